/*
 * Short factories that create a query, data source or control, name it, place it and wire it to
 * its data, so that window constructors stay compact. Each takes the owner, and the visual ones
 * mostly a parent too, except where a page or grid column is attached through its container.
 * AcomodaGruposDeOpcoes is different: it runs over components that already exist and makes room
 * for their captions.
 */
#include "framework/Componentes.h"

#include <algorithm>

#include "platform/ui/db/DBGrids.h"

db::TQuery* CriaQuery(core::TComponent* owner, const QString& name, const QString& sql)
{
    auto* q = CriaComponente<db::TQuery>(owner, nullptr, name);
    q->SetDatabaseName(QStringLiteral("Data_Base"));
    // An empty text leaves the query without SQL, for a caller that fills it in later.
    if (!sql.isEmpty())
        q->SQL.SetText(sql);
    return q;
}

db::TDataSource* CriaFonte(core::TComponent* owner, const QString& name, db::TDataSet* dataSet)
{
    auto* ds = CriaComponente<db::TDataSource>(owner, nullptr, name);
    ds->SetDataSet(dataSet);
    return ds;
}

// Lists the companies the permission function allows, plus a row with code 0 for "all", which
// bypasses that function. Whoever reads the chosen code must treat 0 as no single company. TO_CHAR
// keeps a leading space for the sign, so company 5 is shown as "( 05) " and its name.
db::TQuery* CriaQueryEmpresas(core::TComponent* owner)
{
    return CriaQuery(owner, QStringLiteral("Q_Empresa"), QStringLiteral(
        R"(SELECT CODIGO_EMPRESA, '(' || TO_CHAR(CODIGO_EMPRESA, '09') || ') ' || RAZAO_SOCIAL RAZAO_SOCIAL
  FROM NORIX_FIS.EMPRESA
 WHERE NORIX.PERMISSAO_EMPRESA(CODIGO_EMPRESA) = 1
UNION
SELECT 0, '<Todas>' FROM DUAL
 ORDER BY 2)"));
}

ui::TLabel* CriaLabel(core::TComponent* owner, ui::TWinControl* parent, const QString& name,
                      const QString& caption, int left, int top)
{
    auto* l = CriaComponente<ui::TLabel>(owner, parent, name);
    l->SetCaption(caption);
    l->SetLeft(left);
    l->SetTop(top);
    return l;
}

ui::TPanel* CriaPainel(core::TComponent* owner, ui::TWinControl* parent, const QString& name, ui::TAlign align,
                       int height)
{
    auto* p = CriaComponente<ui::TPanel>(owner, parent, name);
    p->SetCaption(QString());
    p->SetAlign(align);
    // Zero keeps the panel's own height, as for one that fills its parent.
    if (height > 0)
        p->SetHeight(height);
    return p;
}

// Widens radio groups, or gives them fewer columns, until their captions fit. Run it after the
// groups have their items, parent and position, because all three are measured. Five options of 90
// px in five columns need 460 px; with a limit of 388 they drop to four columns and 370 px. That
// takes two rows instead of one, so a 40 px high group grows by 18 to 58.
void AcomodaGruposDeOpcoes(core::TComponent* owner)
{
    for (core::TComponent* c : owner->ComponentList()) {
        auto* g = dynamic_cast<ui::TCustomRadioGroup*>(c);
        const int n = g ? g->Items()->Count() : 0;
        if (n == 0 || !g->Parent())
            continue;
        int opcao = 0;
        for (int i = 0; i < n; ++i)
            opcao = std::max(opcao, g->Buttons(i)->Widget()->sizeHint().width());
        // The limit is the room up to the parent's right edge less 4 px, but never below the
        // present width, so a group is not made narrower.
        const int limite = std::max(g->Width(), g->Parent()->ClientWidth() - g->Left() - 4);
        int colunas = std::max(1, g->Columns());
        while (colunas > 1 && colunas * opcao + 10 > limite)
            --colunas;
        const int largura = std::min(limite, colunas * opcao + 10);
        // Nothing to do when the columns stay and the width already suffices; a second run over an
        // adjusted group therefore ends here.
        if (colunas == g->Columns() && largura <= g->Width())
            continue;
        const int linhasAntes = (n + g->Columns() - 1) / std::max(1, g->Columns());
        const int linhas = (n + colunas - 1) / colunas;
        // One row's height is taken from the present size, less 22 px, divided by the old row
        // count; each extra row adds that much.
        const int altura = g->Height() + (linhas - linhasAntes) * ((g->Height() - 22) / std::max(1, linhasAntes));
        g->SetColumns(colunas);
        g->SetBounds(g->Left(), g->Top(), std::max(g->Width(), largura), altura);
    }
}

ui::TPageControl* CriaPaginas(core::TComponent* owner, ui::TWinControl* parent, const QString& name)
{
    auto* pc = CriaComponente<ui::TPageControl>(owner, parent, name);
    pc->SetAlign(ui::alClient);
    return pc;
}

ui::TTabSheet* CriaAba(core::TComponent* owner, ui::TPageControl* pages, const QString& name, const QString& caption)
{
    // Created without a parent, because SetPageControl below attaches it to the pages.
    auto* t = CriaComponente<ui::TTabSheet>(owner, nullptr, name);
    t->SetCaption(caption);
    t->SetPageControl(pages);
    return t;
}

ui::TCheckBox* CriaCheckBox(core::TComponent* owner, ui::TWinControl* parent, const QString& name,
                            const QString& caption, int left, int top, int width, bool checked)
{
    auto* c = CriaComponente<ui::TCheckBox>(owner, parent, name);
    c->SetCaption(caption);
    c->SetBounds(left, top, width, 17);
    // Set before the caller can bind a click handler, so the starting state triggers none.
    c->SetChecked(checked);
    return c;
}

ui::TDBEdit* CriaDBEdit(core::TComponent* owner, ui::TWinControl* parent, const QString& name,
                        db::TDataSource* source, const QString& field, int left, int top, int width)
{
    auto* e = CriaComponente<ui::TDBEdit>(owner, parent, name);
    e->SetBounds(left, top, width, 21);
    e->SetDataSource(source);
    e->SetDataField(field);
    return e;
}

void CriaCamposSomenteLeitura(core::TComponent* owner, ui::TWinControl* parent, db::TDataSource* source,
                              std::initializer_list<CampoSomenteLeitura> campos, bool tabStop)
{
    for (const CampoSomenteLeitura& c : campos) {
        // The caption is read as UTF-8 so that its accents survive; component and column names are
        // read as Latin-1.
        auto* e = CriaCampoRotulado<ui::TDBEdit>(owner, parent, QLatin1String(c.nome), QString::fromUtf8(c.legenda), source,
                                                 QLatin1String(c.coluna), c.left, c.top, c.width);
        e->SetReadOnly(true);
        e->SetTabStop(tabStop);
        e->SetColor(ui::clBtnFace);
    }
}

ui::TSpeedButton* CriaSpeedButton(core::TComponent* owner, ui::TWinControl* parent, const QString& name,
                                  const QString& caption, int left, int top, int width, int height)
{
    auto* b = CriaComponente<ui::TSpeedButton>(owner, parent, name);
    b->SetBounds(left, top, width, height);
    b->SetCaption(caption);
    return b;
}

ui::TSpeedButton* CriaBotaoPesquisa(core::TComponent* owner, ui::TWinControl* parent, const QString& name,
                                    int left, int top, int height)
{
    return CriaSpeedButton(owner, parent, name, QStringLiteral("..."), left, top, 23, height);
}

ui::TDBLookupComboBox* CriaLookupCombo(core::TComponent* owner, ui::TWinControl* parent, const QString& name,
                                       int left, int top, int width, db::TDataSource* source, const QString& field,
                                       db::TDataSource* listSource, const QString& keyField, const QString& listField)
{
    auto* c = CriaComponente<ui::TDBLookupComboBox>(owner, parent, name);
    c->SetBounds(left, top, width, 21);
    // Each binding is optional: a null source or empty name leaves that property untouched for the
    // caller to set. The list side is filled in before the data side, so the combo knows its
    // choices before it is tied to a record's field.
    if (listSource)
        c->SetListSource(listSource);
    if (!keyField.isEmpty())
        c->SetKeyField(keyField);
    if (!listField.isEmpty())
        c->SetListField(listField);
    if (source)
        c->SetDataSource(source);
    if (!field.isEmpty())
        c->SetDataField(field);
    return c;
}

ui::TColumn* CriaColuna(ui::TDBGrid* grid, const QString& field, const QString& title, int width)
{
    ui::TColumn* c = grid->Columns()->Add();
    c->SetFieldName(field);
    c->Title()->SetCaption(title);
    // A width of zero or less keeps the column's default.
    if (width > 0)
        c->SetWidth(width);
    return c;
}
