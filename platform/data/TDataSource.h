#pragma once
// The link between a dataset and the data-aware controls: a data source relays the dataset's
// notifications to its data links (one per control) and to its own events.
#include "platform/data/DataTypes.h"

#include "core/TComponent.h"
#include <vector>

namespace db {

class TDataSource;

// What a data-aware control implements to follow its data source. Every method has an empty
// default; a link registers itself by SetDataSource and unregisters when destroyed.
class TDataLink {
public:
    TDataLink() = default;
    virtual ~TDataLink();
    TDataLink(const TDataLink&) = delete;
    TDataLink& operator=(const TDataLink&) = delete;

    TDataSource* DataSource() const { return source_; }
    void SetDataSource(TDataSource* source);
    TDataSet* DataSet() const;
    bool Active() const;                        // the dataset is open
    bool Editing() const;                       // in edit or insert state
    // Puts the dataset into edit state when the data source allows it (AutoEdit); true when editing.
    bool Edit();

    virtual void ActiveChanged() {}             // opened or closed
    virtual void StateChanged() {}              // any change of State(), editing included
    virtual void DataSetChanged() {}            // the rows as a whole changed (open, post, insert, delete ...)
    virtual void RowsLoaded() {}                // more rows of the result were read; none changed
    virtual void DataSetScrolled(int distance) {}  // the active record moved
    virtual void RecordChanged(TField* field) {}    // a field of the active record changed; nullptr: the whole record
    virtual void ControlsDisabledChanged(bool disabled) {}
    virtual void UpdateData() {}                // before a post: write pending edits into the fields

private:
    friend class TDataSource;
    TDataSource* source_ = nullptr;
};

class TDataSource : public core::TComponent {
    NORIX_CLASS(TDataSource, core::TComponent)
public:
    explicit TDataSource(core::TComponent* owner = nullptr);
    ~TDataSource() override;

    TDataSet* DataSet() const { return dataSet_; }
    void SetDataSet(TDataSet* dataSet);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool AutoEdit = true;
    TDataSetState State() const;                // dsInactive without a dataset or when disabled
    void Edit();                                // Edit on the dataset when AutoEdit and browsing

    std::function<void(TDataSource&, TField*)> OnDataChange;
    std::function<void(TDataSource&)> OnStateChange;
    std::function<void(TDataSource&)> OnUpdateData;

private:
    friend class TDataLink;
    friend class TDataSet;
    enum class Notice { ActiveChanged, StateChanged, DataSetChanged, Scrolled, RecordChanged,
                        ControlsDisabled, ControlsEnabled, UpdateData, RowsLoaded };
    void deliver(Notice notice, TField* field = nullptr, int distance = 0);
    void unlink(TDataLink* link);
    void dataSetDestroyed() { dataSet_ = nullptr; }

    TDataSet* dataSet_ = nullptr;
    bool enabled_ = true;
    std::vector<TDataLink*> links_;   // null where a link left during a notice
    int delivering_ = 0;              // notices under way
    bool holes_ = false;
};

} // namespace db
