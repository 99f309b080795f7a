/*
 * Checks that a DisabledControls scope gives back the controls and the right cursor position
 * however a walk over the rows ends. A data source counts the refreshes a control would get, and
 * one lambda walks the query for four cases: each position mode, with and without an exception.
 */
#include "DataFixture.h"
#include "platform/data/DisabledControls.h"
#include "platform/data/TDataSource.h"

#include <stdexcept>

using namespace db;

namespace {

class DisabledControlsScope : public datatest::DataTest {};

// Every way out of a walk: the controls follow again, and the cursor is where the walk found it
// (or where it left it, when asked); a control sees one refresh, not one per record.
TEST_F(DisabledControlsScope, EveryWayOutRestoresTheControlsAndThePosition)
{
    for (int id = 1; id <= 3; ++id)
        addItem(id, QStringLiteral("n%1").arg(id), id);
    TQuery* q = query(QStringLiteral("SELECT ID FROM NORIX.TESTE_ITEM ORDER BY ID"));
    q->Open();
    TDataSource source(&owner);
    source.SetDataSet(q);
    int refreshes = 0;
    source.OnDataChange = [&](TDataSource&, TField*) { ++refreshes; };
    const auto walk = [&](DisabledControls::Position position, bool fail) {
        // Local to the lambda, so unwinding destroys it before the exception reaches EXPECT_THROW.
        DisabledControls scope(q, position);
        for (q->First(); !q->Eof(); q->Next())
            if (fail && q->FieldByName(QStringLiteral("ID"))->AsInteger() == 3)
                throw std::runtime_error("falhou");
    };
    struct Case {
        const char* name;
        DisabledControls::Position position;
        bool fail;
        int idAfter;
    };
    for (const Case& c : {Case{"kept", DisabledControls::KeepPosition, false, 2},
                          Case{"kept on an exception", DisabledControls::KeepPosition, true, 2},
                          Case{"left where the walk ended", DisabledControls::LeavePosition, false, 3},
                          Case{"left on an exception", DisabledControls::LeavePosition, true, 3}}) {
        SCOPED_TRACE(c.name);
        // Starting on row 2 tells a restored cursor from one left on row 3, where both kinds of
        // walk end.
        q->First();
        q->Next();
        refreshes = 0;
        if (c.fail)
            EXPECT_THROW(walk(c.position, true), std::runtime_error);
        else
            walk(c.position, false);
        EXPECT_FALSE(q->ControlsDisabled());
        EXPECT_EQ(q->FieldByName(QStringLiteral("ID"))->AsInteger(), c.idAfter);
        // The walk stands on three rows, so one refresh for each would break this limit.
        EXPECT_LE(refreshes, 2);
    }
}

} // namespace
