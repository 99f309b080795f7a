#include "server/Routines.h"

namespace server {

namespace packages {
void registerAll(Routines& routines);   // generated from server/packages/
}

// The table is never deleted, so pointers to its routines last until the process ends.
Routines& Routines::instance()
{
    static Routines* const routines = [] {
        auto* r = new Routines();
        packages::registerAll(*r);
        return r;
    }();
    return *routines;
}

void Routines::add(Routine routine)
{
    routine.qualifiedName = routine.qualifiedName.toUpper();
    for (RoutineParameter& p : routine.parameters)
        p.name = p.name.toUpper();
    // Overwriting in place keeps the address and position, so a connection holding the pointer
    // runs the new body.
    if (Routine* existing = byName_.value(routine.qualifiedName)) {
        *existing = std::move(routine);
        return;
    }
    routines_.push_back(std::make_unique<Routine>(std::move(routine)));
    byName_.insert(routines_.back()->qualifiedName, routines_.back().get());
}

const Routine* Routines::find(const QString& qualifiedName) const
{
    return byName_.value(qualifiedName.toUpper());
}

std::vector<const Routine*> Routines::all() const
{
    std::vector<const Routine*> out;
    out.reserve(routines_.size());
    for (const auto& r : routines_)
        out.push_back(r.get());
    return out;
}

QString Routines::sqliteName(const QString& qualifiedName)
{
    return qualifiedName.toUpper().replace(u'.', QLatin1String("__"));
}

void raiseApplicationError(int code, const QString& text)
{
    // Either sign gives the same error: -20001 and 20001 both become ORA-20001.
    const int number = code < 0 ? -code : code;
    throw OracleError(number, QStringLiteral("ORA-%1: %2").arg(number, 5, 10, QLatin1Char('0')).arg(text));
}

} // namespace server
