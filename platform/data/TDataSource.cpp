/*
 * Carries a dataset's notices to the links and events that follow it. A link and its source point
 * at each other, so SetDataSource and unlink keep both sides in step. Notices pass through
 * deliver, which calls the links first and the source's own event after them; a disabled source
 * passes nothing on and reports dsInactive.
 */
#include "platform/data/TDataSource.h"
#include "platform/data/TDataSet.h"

#include <algorithm>

namespace db {

// The ActiveChanged call made from here reaches the empty base version, because the derived part
// is already gone.
TDataLink::~TDataLink() { SetDataSource(nullptr); }

void TDataLink::SetDataSource(TDataSource* source)
{
    if (source_ == source)
        return;
    if (source_)
        source_->unlink(this);
    source_ = source;
    if (source_)
        source_->links_.push_back(this);
    // Comes after both sides are updated, so a handler that asks Active() or DataSet() gets the
    // new source's answer.
    ActiveChanged();
}

TDataSet* TDataLink::DataSet() const { return source_ ? source_->DataSet() : nullptr; }
bool TDataLink::Active() const { return source_ && source_->State() != dsInactive; }

bool TDataLink::Editing() const
{
    const TDataSetState s = source_ ? source_->State() : dsInactive;
    return s == dsEdit || s == dsInsert;
}

bool TDataLink::Edit()
{
    if (source_ && !Editing())
        source_->Edit();
    return Editing();
}

TDataSource::TDataSource(core::TComponent* owner) : core::TComponent(owner) {}

TDataSource::~TDataSource()
{
    SetDataSet(nullptr);
    // Walks a copy, since SetDataSource(nullptr) comes back through unlink and changes links_.
    for (TDataLink* l : std::vector<TDataLink*>(links_))
        if (l)
            l->SetDataSource(nullptr);
}

void TDataSource::unlink(TDataLink* link)
{
    const auto at = std::find(links_.begin(), links_.end(), link);
    if (at == links_.end())
        return;
    // Erasing now would shift the links under deliver's index. With A, B and C, if A's handler
    // unlinks B the list becomes A, null, C, and C is still met at index 2.
    if (delivering_ > 0) {
        *at = nullptr;
        holes_ = true;
    } else {
        links_.erase(at);
    }
}

void TDataSource::SetDataSet(TDataSet* dataSet)
{
    if (dataSet_ == dataSet)
        return;
    if (dataSet_) {
        auto& s = dataSet_->sources_;
        s.erase(std::remove(s.begin(), s.end(), this), s.end());
    }
    dataSet_ = dataSet;
    if (dataSet_)
        dataSet_->sources_.push_back(this);
    deliver(Notice::ActiveChanged);
    deliver(Notice::StateChanged);
}

void TDataSource::SetEnabled(bool enabled)
{
    if (enabled_ == enabled)
        return;
    enabled_ = true;   // so that the links hear about the change either way
    deliver(Notice::ActiveChanged);
    enabled_ = enabled;
    if (enabled_)
        deliver(Notice::ActiveChanged);
}

TDataSetState TDataSource::State() const
{
    return dataSet_ && enabled_ ? dataSet_->State() : dsInactive;
}

void TDataSource::Edit()
{
    if (AutoEdit && State() == dsBrowse)
        dataSet_->Edit();
}

void TDataSource::deliver(Notice notice, TField* field, int distance)
{
    if (!enabled_)
        return;
    // The links there as the notice begins hear it; one unlinked by an earlier handler is left a
    // hole until the outermost notice ends, so that none is visited twice or skipped.
    ++delivering_;
    // The destructor also runs when a handler throws, so the count stays right. A notice raised
    // inside another takes delivering_ from 2 to 1 and leaves the holes; the outer one reaches 0
    // and compacts.
    struct Done {
        TDataSource* s;
        ~Done()
        {
            if (--s->delivering_ == 0 && s->holes_) {
                s->links_.erase(std::remove(s->links_.begin(), s->links_.end(), nullptr), s->links_.end());
                s->holes_ = false;
            }
        }
    } done{this};
    // Links added by a handler land past count and wait for the next notice; indexing also
    // survives a reallocation by push_back.
    const std::size_t count = links_.size();
    for (std::size_t i = 0; i < count; ++i) {
        TDataLink* l = links_[i];
        if (!l)
            continue;
        switch (notice) {
        case Notice::ActiveChanged: l->ActiveChanged(); break;
        case Notice::StateChanged: l->StateChanged(); break;
        case Notice::DataSetChanged: l->DataSetChanged(); break;
        case Notice::Scrolled: l->DataSetScrolled(distance); break;
        case Notice::RecordChanged: l->RecordChanged(field); break;
        case Notice::ControlsDisabled: l->ControlsDisabledChanged(true); break;
        case Notice::ControlsEnabled: l->ControlsDisabledChanged(false); break;
        case Notice::UpdateData: l->UpdateData(); break;
        case Notice::RowsLoaded: l->RowsLoaded(); break;
        }
    }
    switch (notice) {
    case Notice::StateChanged:
    case Notice::ActiveChanged:
        if (notice == Notice::StateChanged && OnStateChange)
            OnStateChange(*this);
        // The null field stands for the whole record; while State() is dsInactive, as after a
        // close, no OnDataChange is raised.
        if (notice == Notice::ActiveChanged && OnDataChange && State() != dsInactive)
            OnDataChange(*this, nullptr);
        break;
    case Notice::DataSetChanged:
    case Notice::Scrolled:
    case Notice::RecordChanged:
        if (OnDataChange)
            OnDataChange(*this, field);
        break;
    case Notice::UpdateData:
        if (OnUpdateData)
            OnUpdateData(*this);
        break;
    default:
        break;
    }
}

} // namespace db
