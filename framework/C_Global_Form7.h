#pragma once
// TCF_Global_Form7: the toolbar shell of the third window generation, with Enter as Tab.
#include "framework/C_Global_Form5.h"
#include "platform/data/TDataSet.h"
#include "platform/data/TField.h"

class TCF_Global_Form7 : public ui::TForm {
    NORIX_CLASS(TCF_Global_Form7, ui::TForm)
public:
    explicit TCF_Global_Form7(core::TComponent* owner);

    ui::TPanel* Panel_ToolBar;
    ui::TBevel* Bevel_Panel;
    ui::TPanel* Panel_TopToolBar;
    ui::TToolBar* ToolBar1;
    ui::TToolButton* Template_Separator1;
    ui::TPanel* Panel_Separator_1;

    // Each named field gets exactly `flags` and stops being required; an unknown name raises
    // the dataset's "field not found" error.
    void SetFlagField(db::TDataSet* DataSet, const QStringList& Field, db::TProviderFlags Flags);
    // The fields named in `keys` identify the row in generated updates; every other field leaves
    // the where clause and keeps its other flags.
    void SetFlagKey(db::TDataSet* DataSet, const QStringList& Keys);

protected:
    void FormKeyPress(core::TObject* Sender, QChar& Key) override;
};
