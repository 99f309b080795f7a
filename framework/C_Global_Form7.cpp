/*
 * Sets up the toolbar window with a narrow separator, a bottom line and Enter handling, and gives
 * descendants two helpers that decide how dataset fields take part in generated updates. Both
 * helpers overwrite flags in place, so when they touch the same field the later call wins.
 */
#include "framework/C_Global_Form7.h"

TCF_Global_Form7::TCF_Global_Form7(core::TComponent* owner) : ui::TForm(owner)
{
    SetName(QStringLiteral("CF_Global_Form7"));
    SetCaption(QStringLiteral("<Inserir um Título>"));
    SetKeyPreview(true);
    SetClientWidth(615);
    SetClientHeight(335);
    const TToolBarHeader h = CriaToolBarHeader(this, 70, 26);
    Panel_ToolBar = h.Panel_ToolBar;
    Bevel_Panel = h.Bevel_Panel;
    Panel_TopToolBar = h.Panel_TopToolBar;
    ToolBar1 = h.ToolBar1;
    Template_Separator1 = CriaSeparador(this, ToolBar1, QStringLiteral("Template_Separator1"), 4);
    Panel_Separator_1 = CriaSeparadorInferior(this, ToolBar1);
    OnKeyPress = ui::Method(this, &TCF_Global_Form7::FormKeyPress);
}

void TCF_Global_Form7::FormKeyPress(core::TObject* Sender, QChar& Key)
{
    EnterAsTab(Key, false);
}

void TCF_Global_Form7::SetFlagField(db::TDataSet* DataSet, const QStringList& Field, db::TProviderFlags Flags)
{
    for (const QString& name : Field) {
        db::TField* f = DataSet->FieldByName(name);
        f->ProviderFlags = Flags;
        f->Required = false;
    }
}

// Walks the dataset's own fields, so a key name that matches none is passed over silently, whereas
// SetFlagField raises. Case is ignored: "codigo" marks the field CODIGO.
void TCF_Global_Form7::SetFlagKey(db::TDataSet* DataSet, const QStringList& Keys)
{
    for (int i = 0; i < DataSet->FieldCount(); ++i) {
        db::TField* f = DataSet->Fields(i);
        if (Keys.contains(f->FieldName(), Qt::CaseInsensitive))
            f->ProviderFlags = db::pfInUpdate | db::pfInWhere | db::pfInKey;
        else
            f->ProviderFlags &= ~db::pfInWhere;
    }
}
