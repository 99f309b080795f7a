/*
 * Disables a data set's controls on construction and undoes that once, in Restore() or the
 * destructor, whichever comes first.
 */
#include "platform/data/DisabledControls.h"

#include <exception>
#include <utility>

namespace db {

DisabledControls::DisabledControls(TDataSet* dataSet, Position position)
    : dataSet_(dataSet), exceptionsAtStart_(std::uncaught_exceptions())
{
    if (!dataSet_)
        return;
    if (position == KeepPosition)
        bookmark_ = dataSet_->GetBookmark();
    dataSet_->DisableControls();
}

DisabledControls::~DisabledControls() noexcept(false)
{
    // A higher count than at construction means this scope is being unwound, where a second
    // escaping exception would terminate the program.
    if (std::uncaught_exceptions() <= exceptionsAtStart_) {
        Restore();
        return;
    }
    try {
        Restore();
    } catch (const std::exception&) {
        // Already leaving on a failure: that one is what the caller must see.
    }
}

void DisabledControls::Restore()
{
    // Cleared first, so the destructor does not restore again after Restore() ran or threw.
    TDataSet* dataSet = std::exchange(dataSet_, nullptr);
    if (!dataSet)
        return;
    try {
        if (bookmark_.isValid() && dataSet->BookmarkValid(bookmark_))
            dataSet->GotoBookmark(bookmark_);
    } catch (...) {
        dataSet->EnableControls();
        throw;
    }
    dataSet->EnableControls();
}

} // namespace db
