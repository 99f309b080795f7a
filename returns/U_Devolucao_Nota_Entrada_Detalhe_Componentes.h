#pragma once
// Builders of the return editor's components, shared by the units of TF_Devolucao_Nota_Entrada_Detalhe.
#include "framework/C_Global_Form.h"
#include "framework/Componentes.h"
#include "platform/data/TDataSource.h"
#include "platform/data/TQuery.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/db/DBCtrls.h"
#include "platform/ui/db/DBGrids.h"

namespace devolucao_detalhe {

// A captioned data-aware edit: the caption above, the edit 16 px below it.
inline ui::TDBEdit* CriaEdit(core::TComponent* owner, ui::TWinControl* parent, db::TDataSource* source,
                             const QString& name, const QString& field, const QString& caption, int left, int top,
                             int width)
{
    if (!caption.isEmpty())
        CriaLabel(owner, parent, QStringLiteral("Lb") + name, caption, left, top);
    auto* e = new ui::TDBEdit(owner);
    e->SetName(name);
    e->SetParent(parent);
    e->SetBounds(left, top + 16, width, 21);
    e->SetTabStop(true);
    e->SetDataSource(source);
    e->SetDataField(field);
    return e;
}

// A read-only description beside a code edit; never a tab stop.
inline ui::TDBEdit* CriaDescricao(core::TComponent* owner, ui::TWinControl* parent, db::TDataSource* source,
                                  const QString& name, const QString& field, int left, int top, int width)
{
    ui::TDBEdit* e = CriaEdit(owner, parent, source, name, field, QString(), left, top, width);
    e->SetReadOnly(true);
    e->SetTabStop(false);
    e->SetColor(ui::clBtnFace);
    return e;
}

inline ui::TSpeedButton* CriaBotaoPesquisaDoCampo(core::TComponent* owner, ui::TWinControl* parent, const QString& name,
                                           int left, int top, const QString& hint = {})
{
    auto* b = new ui::TSpeedButton(owner);
    b->SetName(name);
    b->SetParent(parent);
    b->SetBounds(left, top + 16, 23, 21);
    b->SetCaption(QStringLiteral("..."));
    if (!hint.isEmpty()) {
        b->SetHint(hint);
        b->SetShowHint(true);
    }
    return b;
}

inline ui::TSpeedButton* CriaBotaoBarra(core::TComponent* owner, ui::TWinControl* parent, const QString& name,
                                        const QString& caption, int left)
{
    auto* b = new ui::TSpeedButton(owner);
    b->SetName(name);
    b->SetParent(parent);
    b->SetBounds(left, 4, 80, 26);
    b->SetCaption(caption);
    return b;
}

inline ui::TDBGrid* CriaGrade(core::TComponent* owner, ui::TWinControl* parent, const QString& name,
                              db::TDataSource* source,
                              std::initializer_list<std::pair<const char*, const char*>> colunas)
{
    auto* g = new ui::TDBGrid(owner);
    g->SetName(name);
    g->SetParent(parent);
    g->SetAlign(ui::alClient);
    g->SetDataSource(source);
    for (auto [campo, titulo] : colunas) {
        ui::TColumn* c = g->Columns()->Add();
        c->SetFieldName(QLatin1String(campo));
        c->Title()->SetCaption(QString::fromUtf8(titulo));
    }
    return g;
}

} // namespace devolucao_detalhe
