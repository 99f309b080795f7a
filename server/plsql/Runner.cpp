// Runs a compiled block on a session. Expressions and SQL go through the session's own cursors, so
// functions, conversions and errors are those of SQL; only control flow, variables and calls of the
// stand-in routines are handled here.
#include "server/Engine.h"
#include "server/Routines.h"
#include "server/WideNumber.h"
#include "server/functions/Decimal.h"
#include "server/functions/FunctionCall.h"
#include "server/plsql/Exceptions.h"
#include "server/plsql/Program.h"

#include <cmath>
#include <map>
#include <optional>
#include <unordered_map>

namespace server::plsql {

namespace {

// A value travelling through the run. NULL is a null QVariant and still carries a type, because
// binding it to a cursor needs one. A PL/SQL boolean is recognised by the QVariant holding a bool,
// since its Oracle type is plain Number.
struct Value {
    QVariant value;
    OracleType type = OracleType::Unknown;
};

// The current row of a cursor FOR loop.
struct Row {
    std::vector<ColumnInfo> columns;
    std::vector<QVariant> values;
};

// Gives the type a variable's value is labelled with, also while it is NULL. A record has no
// single type and yields Unknown.
OracleType oracleType(VarType type)
{
    switch (type) {
    case VarType::Number:
    case VarType::Integer:
    case VarType::Boolean: return OracleType::Number;
    case VarType::Varchar2: return OracleType::Varchar2;
    case VarType::Date: return OracleType::Date;
    case VarType::Record: break;
    }
    return OracleType::Unknown;
}

bool isText(const QVariant& v) { return v.typeId() == QMetaType::QString; }

// The detail is appended directly to the fixed text, so a non-empty one has to bring its own
// leading colon and space.
[[noreturn]] void valueError(const QString& detail)
{
    throw OracleError(6502, QStringLiteral("ORA-06502: PL/SQL: numeric or value error%1").arg(detail));
}

// Holds the state of one run of one block. Variables and records share the slot numbering of the
// whole program, nested blocks included: slots_ has the plain values and rows_ the current rows of
// loop records. It works on its own copy of the binds, so a run that throws leaves the caller's
// untouched.
class Runner {
public:
    Runner(const Program& program, Session& session, const Binds& binds)
        : program_(program), session_(session), binds_(binds),
          slots_(program.variables.size()), rows_(program.variables.size())
    {
    }

    // Both checks come before the first statement, so a missing bind or a bad procedure call fails
    // while the block has not yet changed anything.
    void run()
    {
        checkBinds();
        resolveCalls(program_.main);
        execute(program_.main);
    }

    const Binds& binds() const { return binds_; }

private:
    // ---- before running: what Oracle would refuse when compiling the block ----------------------

    void checkBinds() const
    {
        for (const QString& name : program_.parameters) {
            if (!binds_.contains(name))
                throw OracleError(1008, QStringLiteral("ORA-01008: not all variables bound"));
        }
    }

    // Walks the body, the handlers and everything nested in them, including branches that would
    // not be taken, so a bad procedure call is refused even where it would not run. Function calls
    // inside expressions are not visited; they are resolved when evaluated.
    void resolveCalls(const Block& block)
    {
        resolveCalls(block.body);
        for (const Handler& h : block.handlers)
            resolveCalls(h.body);
    }
    void resolveCalls(const Statements& statements)
    {
        for (const Statement& s : statements)
            resolveCalls(s);
    }
    void resolveCalls(const Statement& statement)
    {
        if (const auto* call = std::get_if<ProcedureCall>(&statement.node)) {
            const Routine* routine = Routines::instance().find(call->call.routine);
            if (!routine)
                compileError(call->call.offset, QStringLiteral("PLS-00201: identifier '%1' must be declared")
                                                    .arg(call->call.routine));
            if (routine->returns)
                compileError(call->call.offset, QStringLiteral("PLS-00221: '%1' is not a procedure or is "
                                                               "undefined").arg(call->call.routine));
            // Called only for its checks: the positions are dropped here and worked out again by
            // invoke().
            argumentPositions(*routine, call->call);
        } else if (const auto* nested = std::get_if<NestedBlock>(&statement.node)) {
            resolveCalls(*nested->block);
        } else if (const auto* branches = std::get_if<If>(&statement.node)) {
            for (const Branch& b : branches->branches)
                resolveCalls(b.body);
            resolveCalls(branches->otherwise);
        } else if (const auto* loop = std::get_if<CursorFor>(&statement.node)) {
            resolveCalls(loop->body);
        }
    }

    [[noreturn]] void compileError(int offset, const QString& message) const
    {
        raiseCompileError(program_.text, offset, message);
    }

    // For each parameter of the routine, the argument given for it (-1: left out, default used).
    std::vector<int> argumentPositions(const Routine& routine, const CallSpec& call) const
    {
        auto wrong = [&]() {
            compileError(call.offset, QStringLiteral("PLS-00306: wrong number or types of arguments in call "
                                                     "to '%1'").arg(call.routine));
        };
        const auto& parameters = routine.parameters;
        if (call.args.size() > parameters.size())
            wrong();
        std::vector<int> positions(parameters.size(), -1);
        // An unnamed argument goes to the parameter at its own position, a named one to the
        // parameter of that name. With parameters (a, b, c) and the call (1, c => 3) the result is
        // {0, -1, 1}, and the call then stands only if b has a default.
        for (int i = 0; i < int(call.args.size()); ++i) {
            const Arg& arg = call.args[size_t(i)];
            int p = i;
            if (!arg.name.isEmpty()) {
                p = -1;
                for (int k = 0; k < int(parameters.size()); ++k) {
                    if (parameters[size_t(k)].name.compare(arg.name, Qt::CaseInsensitive) == 0)
                        p = k;
                }
            }
            // An unknown name leaves p at -1, and a position already filled means the same
            // parameter was given twice, as in (1, a => 2) where a comes first.
            if (p < 0 || p >= int(parameters.size()) || positions[size_t(p)] >= 0)
                wrong();
            positions[size_t(p)] = i;
            // An OUT or IN OUT parameter needs a place to write back to; invoke() assigns to the
            // argument's target without testing again.
            if (parameters[size_t(p)].direction != BindDirection::In && !arg.assignable)
                compileError(call.offset, QStringLiteral("PLS-00363: expression '%1' cannot be used as an "
                                                         "assignment target").arg(arg.value.source));
        }
        for (size_t p = 0; p < parameters.size(); ++p) {
            if (positions[p] < 0 && !parameters[p].hasDefault)
                wrong();
        }
        return positions;
    }

    // ---- statements ----------------------------------------------------------------------------

    void execute(const Block& block)
    {
        // Declarations run in order, so a later initial value can use an earlier variable. They
        // stand outside the try below, so an error here goes past this block's own handlers to the
        // enclosing block, as in PL/SQL. Each entry into the block sets its variables afresh, also
        // when it sits in a loop.
        for (const Declaration& d : block.declarations) {
            const Variable& v = program_.variables[size_t(d.slot)];
            slots_[size_t(d.slot)] = d.initial ? convert(evaluate(*d.initial), v) : Value{{}, oracleType(v.type)};
        }
        if (block.handlers.empty()) {
            execute(block.body);
            return;
        }
        const Handler* handler = nullptr;
        std::optional<OracleError> error;
        try {
            execute(block.body);
            return;
        } catch (const OracleError& e) {
            // What Oracle would have refused when compiling the block no handler may swallow.
            if (e.code() == 6550)
                throw;
            // The first handler that matches wins, because later matches do not replace it. An
            // error nobody here catches goes on to the enclosing block.
            for (const Handler& h : block.handlers) {
                const bool caught = h.others || std::find(h.codes.begin(), h.codes.end(), e.code()) != h.codes.end();
                if (caught && !handler)
                    handler = &h;
            }
            if (!handler)
                throw;
            error = e;
        }
        // The handler runs after the catch has ended and outside the try, so an error it raises
        // leaves this block instead of being caught here again. While it runs its error is on top
        // of handling_, where SQLCODE, SQLERRM and a plain RAISE find it. Pop takes it off even
        // when the handler throws, so an outer handler sees its own error again.
        handling_.push_back(*error);
        struct Pop {
            std::vector<OracleError>& stack;
            ~Pop() { stack.pop_back(); }
        } pop{handling_};
        execute(handler->body);
    }

    void execute(const Statements& statements)
    {
        // Overload resolution picks the execute() for the node's type, so a new kind of statement
        // needs an overload of its own before this compiles.
        for (const Statement& s : statements)
            std::visit([this](const auto& node) { execute(node); }, s.node);
    }

    void execute(const NullStatement&) {}
    void execute(const NestedBlock& s) { execute(*s.block); }
    void execute(const Commit&) { session_.commit(); }
    void execute(const Rollback&) { session_.rollback(); }

    void execute(const Assignment& s) { assign(s.target.ref, evaluate(s.value)); }

    void execute(const ProcedureCall& s)
    {
        // The result of find() is used without a test because resolveCalls() has already raised an
        // error for an unregistered procedure.
        invoke(*Routines::instance().find(s.call.routine), s.call);
    }

    void execute(const RaiseApplicationError& s)
    {
        // A NULL code becomes 0 here and so fails the range check with ORA-21000.
        const int code = evaluate(s.code).value.toInt();
        if (code < -20999 || code > -20000)
            throw OracleError(21000, QStringLiteral("ORA-21000: error number argument to raise_application_error "
                                                    "of %1 is out of range").arg(code));
        raiseApplicationError(code, evaluate(s.message).value.toString());
    }

    void execute(const SqlStatement& s)
    {
        functions::PlsqlTextScope sql(false);
        // LOCK TABLE leaves here, so the SQL%... attributes keep describing the DML or SELECT INTO
        // before it.
        if (!s.sql.dml) {
            open(s.sql);
            return;
        }
        // Set to 0 first: if the statement throws, a handler finds SQL%ROWCOUNT at 0 and not the
        // count of an earlier statement.
        implicitRows_ = 0;
        implicitRows_ = open(s.sql).rowsAffected();
    }

    void execute(const SelectInto& s)
    {
        functions::PlsqlTextScope sql(false);
        // Stays 0 when no row comes, so SQL%NOTFOUND is true in a NO_DATA_FOUND handler.
        implicitRows_ = 0;
        Cursor& cursor = open(s.sql);
        if (!cursor.next())
            throw predefinedError(1403);
        // TOO_MANY_ROWS leaves SQL%ROWCOUNT at 1, not at the rows the query had.
        implicitRows_ = 1;
        if (cursor.columnCount() != int(s.into.size()))
            throw cursor.columnCount() < int(s.into.size())
                ? OracleError(947, QStringLiteral("ORA-00947: not enough values"))
                : OracleError(913, QStringLiteral("ORA-00913: too many values"));
        // The row is copied out before the second next() moves the cursor on. The targets are
        // assigned only once that call has shown there is no further row, so TOO_MANY_ROWS leaves
        // them as they were.
        std::vector<Value> row;
        for (int i = 0; i < cursor.columnCount(); ++i)
            row.push_back(Value{cursor.value(i), cursor.column(i).type});
        if (cursor.next())
            throw predefinedError(1422);
        for (size_t i = 0; i < row.size(); ++i)
            assign(s.into[i].ref, row[i]);
    }

    void execute(const If& s)
    {
        for (const Branch& b : s.branches) {
            if (isTrue(evaluate(b.condition))) {
                execute(b.body);
                return;
            }
        }
        execute(s.otherwise);
    }

    void execute(const CursorFor& s)
    {
        // Read every row first: the loop sees the rows as they were when it opened, as Oracle's
        // read consistency gives, whatever its body writes.
        std::optional<functions::PlsqlTextScope> sql(std::in_place, false);
        Cursor& cursor = open(s.query);
        std::vector<ColumnInfo> columns;
        for (int i = 0; i < cursor.columnCount(); ++i)
            columns.push_back(cursor.column(i));
        std::vector<std::vector<QVariant>> fetched;
        while (cursor.next()) {
            std::vector<QVariant> values;
            for (int i = 0; i < cursor.columnCount(); ++i)
                values.push_back(cursor.value(i));
            fetched.push_back(std::move(values));
        }
        // The scope covers only the query and its fetching. It ends before the body, whose
        // expressions and statements each set their own.
        sql.reset();
        for (auto& values : fetched) {
            rows_[size_t(s.record)] = Row{columns, std::move(values)};
            execute(s.body);
        }
        // The record has a row only while the loop runs. read() dereferences it without a test, so
        // its fields may be named only inside the body.
        rows_[size_t(s.record)].reset();
    }

    void execute(const Raise& s)
    {
        if (s.code != 0)
            throw predefinedError(s.code);
        // Throws a copy of the innermost error being handled, which outlives the entry that Pop
        // removes on the way out. It needs a running handler, as handling_ must not be empty.
        throw handling_.back();
    }

    // ---- values --------------------------------------------------------------------------------

    Value evaluate(const Expr& e)
    {
        switch (e.kind) {
        case Expr::Literal:
            return Value{e.literal, e.literalType};
        case Expr::Reference:
            return read(e.ref);
        case Expr::Call:
            // A registered routine that returns a value is called directly. For any other name the
            // call falls through to its SQL form, so functions known only to SQL are evaluated
            // there.
            if (const Routine* routine = Routines::instance().find(e.call->routine); routine && routine->returns)
                return invoke(*routine, *e.call);
            break;
        case Expr::Sql:
            break;
        }
        functions::PlsqlTextScope plsql(true);
        Cursor& cursor = open(e.sql);
        // A SELECT of an expression from DUAL gives exactly one row, so the result of next() is
        // not tested.
        cursor.next();
        Value result{cursor.value(0), cursor.column(0).type};
        // SQL delivers a condition as a number. It is turned into a real bool, non-zero being
        // true, because convert() accepts nothing else for a BOOLEAN variable; NULL stays NULL.
        if (e.condition)
            result = Value{result.value.isNull() ? QVariant() : QVariant(result.value.toInt() != 0), OracleType::Number};
        return result;
    }

    // NULL counts as not true, so an IF whose condition is NULL moves on to the next branch or to
    // ELSE.
    static bool isTrue(const Value& v) { return !v.value.isNull() && v.value.toBool(); }

    Value read(const Ref& ref) const
    {
        switch (ref.kind) {
        case Ref::BlockBind: {
            const BindSlot& bind = binds_[ref.name];
            return Value{bind.value, bind.type};
        }
        case Ref::Slot:
            return slots_[size_t(ref.slot)];
        case Ref::Attribute:
            return attribute(ref.name);
        case Ref::Field:
            break;
        }
        // Fields are looked up by column name when read, ignoring case, and the first of two equal
        // names wins. An unknown field raises ORA-06550, which no handler of the block catches.
        const Row& row = *rows_[size_t(ref.slot)];
        for (size_t i = 0; i < row.columns.size(); ++i) {
            if (row.columns[i].name.compare(ref.name, Qt::CaseInsensitive) == 0)
                return Value{row.values[i], row.columns[i].type};
        }
        compileError(ref.offset, QStringLiteral("PLS-00302: component '%1' must be declared").arg(ref.name));
    }

    // The implicit cursor's attributes after the last SELECT INTO or DML statement (NULL before
    // any: FOUND, NOTFOUND and ROWCOUNT), and SQLCODE and SQLERRM of the error being handled.
    Value attribute(const QString& name) const
    {
        const bool ran = implicitRows_.has_value();
        if (name == QLatin1String("ROWCOUNT"))
            return Value{ran ? QVariant(*implicitRows_) : QVariant(), OracleType::Number};
        if (name == QLatin1String("FOUND"))
            return Value{ran ? QVariant(*implicitRows_ > 0) : QVariant(), OracleType::Number};
        if (name == QLatin1String("NOTFOUND"))
            return Value{ran ? QVariant(*implicitRows_ == 0) : QVariant(), OracleType::Number};
        if (name == QLatin1String("ISOPEN"))
            return Value{QVariant(false), OracleType::Number};   // closed as soon as its statement ends
        const OracleError* error = handling_.empty() ? nullptr : &handling_.back();
        // With NO_DATA_FOUND being handled this gives 100, with TOO_MANY_ROWS -1422, and outside
        // any handler 0.
        if (name == QLatin1String("SQLCODE")) {
            // NO_DATA_FOUND is +100, as the standard has it; every other error its code negated.
            const int code = !error ? 0 : error->code() == 1403 ? 100 : -error->code();
            return Value{QVariant(code), OracleType::Number};
        }
        // Reached for every name not tested above, which is how SQLERRM is answered.
        return Value{error ? error->text() : QStringLiteral("ORA-0000: normal, successful completion"),
                     OracleType::Varchar2};
    }

    void assign(const Ref& ref, const Value& v)
    {
        // A bind takes the value unconverted. It keeps the type it came with, and only an untyped
        // one adopts the type of the first value assigned. A variable goes through convert() and
        // always ends up in its declared type.
        if (ref.kind == Ref::BlockBind) {
            BindSlot& bind = binds_[ref.name];
            bind.value = v.value;
            if (bind.type == OracleType::Unknown)
                bind.type = v.type;
            return;
        }
        slots_[size_t(ref.slot)] = convert(v, program_.variables[size_t(ref.slot)]);
    }

    // Oracle's implicit conversion into a variable's declared type, done by the SQL functions so
    // that the session's number and date formats apply as they do in SQL.
    Value convert(Value v, const Variable& var)
    {
        // Oracle treats the empty string as NULL. Doing this first means that '' is refused for a
        // NOT NULL variable and needs no conversion for a number or date.
        if (isText(v.value) && v.value.toString().isEmpty())
            v.value = QVariant();
        if (v.value.isNull()) {
            if (var.notNull)
                valueError(QString());
            return Value{QVariant(), oracleType(var.type)};
        }
        // Booleans convert to and from nothing: a bool for a NUMBER variable and a number for a
        // BOOLEAN one both raise VALUE_ERROR.
        const bool boolean = v.value.typeId() == QMetaType::Bool;
        if ((var.type == VarType::Boolean) != boolean)
            valueError(QString());
        switch (var.type) {
        case VarType::Boolean:
        case VarType::Record:
            return v;
        case VarType::Number:
        case VarType::Integer:
            if (isText(v.value))
                v = sqlFunction(QStringLiteral("TO_NUMBER(:V)"), v);
            if (var.scale >= 0)
                v.value = fitted(v.value, var.precision, var.scale);
            return Value{v.value, OracleType::Number};
        case VarType::Varchar2:
            if (!isText(v.value))
                v = sqlFunction(QStringLiteral("TO_CHAR(:V)"), v);
            // Checked after the conversion to text, so a number too long for the variable fails
            // too. Text is never cut to fit, and the length counts QString's UTF-16 units.
            if (v.value.toString().size() > var.size)
                valueError(QStringLiteral(": character string buffer too small"));
            return Value{v.value, OracleType::Varchar2};
        case VarType::Date:
            if (isText(v.value))
                v = sqlFunction(QStringLiteral("TO_DATE(:V)"), v);
            return Value{v.value, OracleType::Date};
        }
        return v;
    }

    // A number as NUMBER(p,s) holds it: rounded to s places, VALUE_ERROR past p - s digits before
    // the point (p 0: any).
    static QVariant fitted(const QVariant& number, int precision, int scale)
    {
        using functions::Decimal;
        Decimal d;
        // A WideNumber is loaded from its stored bytes and not by way of a double, which would
        // keep only 15 to 17 significant digits.
        if (number.typeId() == qMetaTypeId<WideNumber>()) {
            const QByteArray& stored = number.value<WideNumber>().stored;
            Decimal::fromStored(stored.constData(), int(stored.size()), d);
        } else if (number.typeId() == QMetaType::Double) {
            d = Decimal::fromDouble(number.toDouble());
        } else {
            d = Decimal::fromInteger(number.toLongLong());
        }
        // Rounding comes before the digit check because it can add a digit. For NUMBER(3,1), which
        // allows two digits before the point, 99.94 becomes 99.9 and fits, while 99.96 becomes 100
        // and is refused.
        d.roundTo(scale);
        if (precision > 0 && d.integerDigitCount() > precision - scale)
            valueError(QStringLiteral(": number precision too large"));
        long long integer = 0;
        switch (d.form()) {
        case Decimal::Form::Integer: d.toInteger(integer); return integer;
        case Decimal::Form::Double: return d.toDouble();
        case Decimal::Form::Stored: break;
        }
        return wideNumberValue(d.toStored());
    }

    // Evaluates a one-argument conversion whose text names the argument as :V. Its cursors are
    // kept by text and not in cursors_, because that map goes by the address of a SqlText in the
    // program and the one here is a local.
    Value sqlFunction(const QString& call, const Value& argument)
    {
        SqlText sql;
        sql.text = QStringLiteral("SELECT %1 FROM DUAL").arg(call);
        functions::PlsqlTextScope plsql(true);
        auto& cursor = conversions_[sql.text];
        if (!cursor)
            cursor = session_.prepare(sql.text);
        cursor->clearBindings();
        cursor->bind(QStringLiteral("V"), argument.value, BindDirection::In, argument.type);
        cursor->execute();
        cursor->next();
        return Value{cursor->value(0), cursor->column(0).type};
    }

    // Runs a statement of the block on its session cursor (prepared once per run), values bound.
    Cursor& open(const SqlText& sql)
    {
        // The address of the compiled SqlText identifies the statement, so one inside a loop is
        // prepared once and executed many times. Opening the same text again resets the cursor
        // returned here, so callers take their values out before running anything that could lead
        // back to it.
        auto& cursor = cursors_[&sql];
        if (!cursor)
            cursor = session_.prepare(sql.text, sql.variables);
        cursor->clearBindings();
        for (const auto& [name, ref] : sql.binds) {
            Value v = read(ref);
            // A boolean is bound as 1 or 0, the numeric form that evaluate() turns back into a
            // bool for conditions.
            if (v.value.typeId() == QMetaType::Bool)
                v.value = v.value.toBool() ? 1 : 0;
            cursor->bind(name, v.value, BindDirection::In, v.type);
        }
        cursor->execute();
        return *cursor;
    }

    Value invoke(const Routine& routine, const CallSpec& call)
    {
        // For a function this is the first check of its arguments, since resolveCalls() looks only
        // at procedure calls.
        const std::vector<int> positions = argumentPositions(routine, call);
        std::vector<QVariant> args(routine.parameters.size());
        for (size_t p = 0; p < args.size(); ++p) {
            const RoutineParameter& parameter = routine.parameters[p];
            if (positions[p] < 0) {
                args[p] = parameter.defaultValue;
                continue;
            }
            const Arg& arg = call.args[size_t(positions[p])];
            // The argument of an OUT parameter is not evaluated, so the routine starts with NULL
            // there. An IN OUT one is evaluated and passed in like an IN one.
            if (parameter.direction == BindDirection::Out)
                continue;
            args[p] = toParameterType(evaluate(arg.value), parameter.type).value;
        }
        RoutineCall routineCall{session_, args};
        // The link is in force only while the routine's body runs: the arguments are evaluated
        // before it begins, and OUT values are assigned after it has ended.
        std::optional<Engine::LinkScope> behind;
        if (!call.link.isEmpty())
            behind.emplace(session_.engine(), call.link);
        Value result{routine.body(routineCall), routine.returns.value_or(OracleType::Unknown)};
        behind.reset();
        // Reached only when the routine returned normally, so one that throws changes none of its
        // OUT arguments. Parameters left out of the call have no target and are passed over.
        for (size_t p = 0; p < args.size(); ++p) {
            if (routine.parameters[p].direction != BindDirection::In && positions[p] >= 0)
                assign(call.args[size_t(positions[p])].target, Value{args[p], routine.parameters[p].type});
        }
        return result;
    }

    Value toParameterType(const Value& v, OracleType type)
    {
        // Borrows convert() by describing the parameter as a variable. The size has to be set, as
        // the default of 0 would refuse any text, while the default scale of -1 leaves numbers
        // unrounded.
        Variable as;
        as.size = 32767;
        switch (type) {
        case OracleType::Number: as.type = VarType::Number; break;
        case OracleType::Varchar2: as.type = VarType::Varchar2; break;
        case OracleType::Date: as.type = VarType::Date; break;
        default: return v;
        }
        // convert() would raise VALUE_ERROR for a bool here, since none of these types is BOOLEAN,
        // so a bool is passed on as it is.
        if (v.value.typeId() == QMetaType::Bool)
            return v;
        return convert(v, as);
    }

    // Held by reference, and cursors_ is keyed by addresses inside it, so the program must outlive
    // the runner and stay unchanged.
    const Program& program_;
    Session& session_;
    Binds binds_;
    std::vector<Value> slots_;
    std::vector<std::optional<Row>> rows_;
    std::vector<OracleError> handling_;   // errors whose handlers are running, for RAISE; and SQLCODE
    std::optional<long long> implicitRows_;   // of the last SELECT INTO or DML statement: SQL%...
    std::unordered_map<const SqlText*, std::unique_ptr<Cursor>> cursors_;
    std::map<QString, std::unique_ptr<Cursor>> conversions_;
};

} // namespace

void run(const Program& program, Session& session, Binds& binds)
{
    // OUT binds reach the caller only when the block succeeds.
    Runner runner(program, session, binds);
    runner.run();
    for (auto it = binds.begin(); it != binds.end(); ++it) {
        // An In bind keeps the caller's value even if the block assigned to it. Only the value is
        // copied back, not the type an untyped bind may have taken on during the run.
        if (it->direction != BindDirection::In)
            it->value = runner.binds()[it.key()].value;
    }
}

} // namespace server::plsql
