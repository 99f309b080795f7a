#pragma once
// A walk over a data set's records that its controls do not follow: while the scope lives the
// data set's controls are disabled, and on every way out (an exception included) they are enabled
// again and, with KeepPosition, the cursor is back on the record it stood on when it began.
#include "platform/data/TDataSet.h"

namespace db {

class DisabledControls {
public:
    enum Position { KeepPosition, LeavePosition };
    // A null data set makes the scope do nothing (a walk that disables only in some cases).
    explicit DisabledControls(TDataSet* dataSet, Position position = KeepPosition);
    // Restores unless Restore() did. On the way out of an exception a failure to restore is not
    // raised (the first failure is the one to report); otherwise it is.
    ~DisabledControls() noexcept(false);

    // Restores now, before the scope ends.
    void Restore();

    DisabledControls(const DisabledControls&) = delete;
    DisabledControls& operator=(const DisabledControls&) = delete;

private:
    TDataSet* dataSet_;
    TBookmark bookmark_;
    int exceptionsAtStart_;
};

} // namespace db
