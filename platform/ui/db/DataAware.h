#pragma once
// What every data-aware edit adds to the control it is built on: DataSource, DataField, Field and
// the focus protocol of its TFieldDataLink. A class keeps its platform parent for ClassName and
// InheritsFrom, the mixin being invisible there:
//     class TDBEdit : public TDataAware<TCustomEdit> { NORIX_CLASS(TDBEdit, TCustomEdit) ... };
#include "platform/ui/Controls.h"
#include "platform/ui/db/FieldLink.h"

namespace ui {

template <class Base> class TDataAware : public Base {
public:
    using Base::Base;

    db::TDataSource* DataSource() const { return link_.DataSource(); }
    void SetDataSource(db::TDataSource* source) { link_.SetDataSource(source); }
    QString DataField() const { return link_.FieldName(); }
    void SetDataField(const QString& name) { link_.SetFieldName(name); }
    db::TField* Field() const { return link_.Field(); }
    TFieldDataLink* DataLink() { return &link_; }

    // A refresh that waits while the control is hidden runs before the control is read or written.
    QString GetText() const override
    {
        settle();
        return Base::GetText();
    }
    void SetText(const QString& text) override
    {
        settle();
        Base::SetText(text);
    }

    void DoEnter() override
    {
        link_.Enter();
        Base::DoEnter();
    }
    // A refused value raises here, before OnExit, and the focus stays (TForm::SetFocusedControl).
    void DoExit() override
    {
        try {
            link_.Exit();
        } catch (...) {
            if constexpr (requires(Base& b) { b.SelectAll(); })
                this->SelectAll();
            throw;
        }
        Base::DoExit();
    }

protected:
    void settle() const { const_cast<TFieldDataLink&>(link_).Settle(); }
    // Runs a change the user made through the dispatch guard, as every event does.
    void userModified()
    {
        this->Fire([this] { link_.Modified(); });
    }

    TFieldDataLink link_;
};

} // namespace ui
