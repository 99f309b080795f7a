#pragma once
// Windows are built in code: each component created, named and placed as the window's design has
// it. These are the few shapes every window repeats; each caller sets what is its own afterwards.
#include <initializer_list>

#include "platform/data/TDataSource.h"
#include "platform/data/TQuery.h"
#include "platform/ui/Ui.h"
#include "platform/ui/db/DBCtrls.h"

namespace ui {
class TColumn;
class TDBGrid;
}

// A component of class T owned by `owner`, named `name` and, for a control, placed on `parent`.
template <class T>
T* CriaComponente(core::TComponent* owner, ui::TWinControl* parent, const QString& name)
{
    auto* c = new T(owner);
    c->SetName(name);
    if constexpr (std::is_base_of_v<ui::TControl, T>)
        if (parent)
            c->SetParent(parent);
    return c;
}

// A query on the shared alias "Data_Base".
db::TQuery* CriaQuery(core::TComponent* owner, const QString& name, const QString& sql = {});
db::TDataSource* CriaFonte(core::TComponent* owner, const QString& name, db::TDataSet* dataSet);
// "Q_Empresa" of the list windows: the companies the user may see as "( 01) Name" (the Oracle format
// "09" leaves a blank before the digits), with "<Todas>" (code 0), by the text shown.
db::TQuery* CriaQueryEmpresas(core::TComponent* owner);

ui::TLabel* CriaLabel(core::TComponent* owner, ui::TWinControl* parent, const QString& name,
                      const QString& caption, int left, int top);
ui::TPanel* CriaPainel(core::TComponent* owner, ui::TWinControl* parent, const QString& name, ui::TAlign align,
                       int height = 0);
// The radio groups `owner` owns whose options do not fit side by side: each widens up to its
// parent's right edge, then takes fewer columns (growing down) until its widest option fits. For
// windows whose groups were laid out without their captions' width.
void AcomodaGruposDeOpcoes(core::TComponent* owner);
// A page control filling its parent, and one of its pages.
ui::TPageControl* CriaPaginas(core::TComponent* owner, ui::TWinControl* parent, const QString& name);
ui::TTabSheet* CriaAba(core::TComponent* owner, ui::TPageControl* pages, const QString& name, const QString& caption);
ui::TCheckBox* CriaCheckBox(core::TComponent* owner, ui::TWinControl* parent, const QString& name,
                            const QString& caption, int left, int top, int width, bool checked = false);
// A data-aware edit of one field, 21 pixels high.
ui::TDBEdit* CriaDBEdit(core::TComponent* owner, ui::TWinControl* parent, const QString& name,
                        db::TDataSource* source, const QString& field, int left, int top, int width);
// A data-aware control of one field, 21 pixels high, under its caption (label "Lb_" + name).
template <class T>
T* CriaCampoRotulado(core::TComponent* owner, ui::TWinControl* parent, const QString& name, const QString& caption,
                     db::TDataSource* source, const QString& field, int left, int top, int width)
{
    CriaLabel(owner, parent, QStringLiteral("Lb_") + name, caption, left, top - 16);
    auto* c = CriaComponente<T>(owner, parent, name);
    c->SetBounds(left, top, width, 21);
    c->SetDataSource(source);
    c->SetDataField(field);
    return c;
}
// One shown-only field of a panel of them: its control's name, its column, its caption and place.
struct CampoSomenteLeitura {
    const char* nome;
    const char* coluna;
    const char* legenda;   // UTF-8
    int left, top, width;
};
// Read-only edits in the button-face colour, each under its caption, for `campos` of `source`.
void CriaCamposSomenteLeitura(core::TComponent* owner, ui::TWinControl* parent, db::TDataSource* source,
                              std::initializer_list<CampoSomenteLeitura> campos, bool tabStop = true);
// A speed button with its caption, 25 pixels high unless told.
ui::TSpeedButton* CriaSpeedButton(core::TComponent* owner, ui::TWinControl* parent, const QString& name,
                                  const QString& caption, int left, int top, int width, int height = 25);
// The small "..." button beside a code field that opens its search.
ui::TSpeedButton* CriaBotaoPesquisa(core::TComponent* owner, ui::TWinControl* parent, const QString& name,
                                    int left, int top, int height = 21);
// A lookup combo box, 21 pixels high: it lists `listField` of `listSource` and keeps `keyField`;
// with a data source it writes that key into `field`. Either pair may be left out and set later.
ui::TDBLookupComboBox* CriaLookupCombo(core::TComponent* owner, ui::TWinControl* parent, const QString& name,
                                       int left, int top, int width, db::TDataSource* source = nullptr,
                                       const QString& field = {}, db::TDataSource* listSource = nullptr,
                                       const QString& keyField = {}, const QString& listField = {});
// A date edit (ui::TDateEdit, ui::TcxDateEdit), 21 pixels high.
template <class T>
T* CriaDateEdit(core::TComponent* owner, ui::TWinControl* parent, const QString& name, int left, int top, int width)
{
    auto* d = CriaComponente<T>(owner, parent, name);
    d->SetBounds(left, top, width, 21);
    return d;
}
// A column of a data grid showing `field` under `title`; a width of 0 leaves the grid to size it.
ui::TColumn* CriaColuna(ui::TDBGrid* grid, const QString& field, const QString& title, int width = 0);
// A column of a grid view (table, data or banded) named `name`, showing `field` (none when empty)
// under `caption`; a width of 0 leaves the view to size it. It has the view's own column type.
template <class View>
auto* CriaColunaVisao(View* view, const QString& name, const QString& field, const QString& caption, int width = 0)
{
    auto* c = view->CreateColumn();
    c->SetName(name);
    if (!field.isEmpty())
        c->DataBinding()->SetFieldName(field);
    c->SetCaption(caption);
    if (width > 0)
        c->SetWidth(width);
    return c;
}
