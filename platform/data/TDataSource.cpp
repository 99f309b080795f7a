#include "platform/data/TDataSource.h"
#include "platform/data/TDataSet.h"

#include <QCoreApplication>
#include <algorithm>

namespace db {

namespace {

// The data sources with links that have not heard of a Close yet; they are told once the program
// is back in its event loop, unless something told them earlier.
std::vector<TDataSource*>& sourcesWithUntold()
{
    static std::vector<TDataSource*> sources;
    return sources;
}

} // namespace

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

void TDataLink::Settle()
{
    if (source_)
        source_->tellUntold(this);
}

TDataSource::TDataSource(core::TComponent* owner) : core::TComponent(owner) {}

TDataSource::~TDataSource()
{
    forgetUntold();
    SetDataSet(nullptr);
    for (TDataLink* l : std::vector<TDataLink*>(links_))
        l->SetDataSource(nullptr);
}

bool TDataSource::links(const TDataLink* link) const
{
    return std::find(links_.begin(), links_.end(), link) != links_.end();
}

bool TDataSource::untold(const TDataLink* link) const
{
    return std::find(untold_.begin(), untold_.end(), link) != untold_.end();
}

void TDataSource::unlink(TDataLink* link)
{
    links_.erase(std::remove(links_.begin(), links_.end(), link), links_.end());
    untold_.erase(std::remove(untold_.begin(), untold_.end(), link), untold_.end());
    if (untold_.empty())
        forgetUntold();
}

void TDataSource::forgetUntold()
{
    untold_.clear();
    auto& all = sourcesWithUntold();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

void TDataSource::tellUntold(TDataLink* link)
{
    const auto it = std::find(untold_.begin(), untold_.end(), link);
    if (it == untold_.end())
        return;
    untold_.erase(it);
    if (untold_.empty())
        forgetUntold();
    link->ActiveChanged();
    if (links(link))
        link->StateChanged();
}

void TDataSource::tellUntold()
{
    if (untold_.empty()) {
        forgetUntold();
        return;
    }
    const std::vector<TDataLink*> untold = std::move(untold_);
    forgetUntold();
    for (TDataLink* l : untold)
        if (links(l))
            l->ActiveChanged();
    for (TDataLink* l : untold)
        if (links(l))
            l->StateChanged();
}

void TDataSource::TellPendingCloses()
{
    while (!sourcesWithUntold().empty())
        sourcesWithUntold().front()->tellUntold();
}

void TDataSource::deliverClose()
{
    if (!enabled_)
        return;
    // Without an event loop nothing would tell them later: every link hears at once.
    const bool later = QCoreApplication::instance() != nullptr;
    for (TDataLink* l : std::vector<TDataLink*>(links_)) {
        if (!links(l) || untold(l))
            continue;
        if (later && l->CanHearOfCloseLater()) {
            untold_.push_back(l);
            continue;
        }
        l->ActiveChanged();
    }
    if (untold_.empty())
        return;
    auto& all = sourcesWithUntold();
    if (std::find(all.begin(), all.end(), this) != all.end())
        return;
    if (all.empty())
        QMetaObject::invokeMethod(QCoreApplication::instance(), [] { TellPendingCloses(); }, Qt::QueuedConnection);
    all.push_back(this);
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
    bool closing = false;
    if (!untold_.empty()) {
        if (notice == Notice::ActiveChanged && State() != dsInactive)
            forgetUntold();   // opened again: the links that missed its Close hear of both now
        else if (notice == Notice::StateChanged && State() == dsInactive)
            closing = true;   // the Close's own change of state, which they hear of later
        else
            tellUntold();
    }
    for (TDataLink* l : std::vector<TDataLink*>(links_)) {
        if (!links(l) || (closing && untold(l)))
            continue;   // unlinked by an earlier handler, or not told yet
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
