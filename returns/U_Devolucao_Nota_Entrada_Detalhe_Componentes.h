#pragma once
// Builders of the return editor's components, shared by the units of TF_Devolucao_Nota_Entrada_Detalhe.
#include "framework/C_Global_Form.h"
#include "framework/Componentes.h"
#include "platform/data/TDataSource.h"
#include "platform/data/TQuery.h"
#include "platform/data/TUpdateSQL.h"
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

// Opens a query whose open handler gives its fields their display formats: its controls are told
// only afterwards, so that they show formatted from the start.
inline void AbreFormatada(db::TQuery* q)
{
    q->DisableControls();
    try {
        q->Open();
    } catch (...) {
        q->EnableControls();
        throw;
    }
    q->EnableControls();
}

// The display format of the named fields the dataset has.
inline void FormataCampos(db::TDataSet& d, std::initializer_list<const char*> campos, const QString& formato)
{
    for (const char* c : campos)
        if (db::TField* f = d.FindField(QLatin1String(c)))
            f->DisplayFormat = formato;
}

// One assignment of an update statement: the column and the expression of its new value.
struct Coluna {
    const char* nome;
    const char* valor = nullptr;   // ":NOME" when empty
};

// The statements that write a cached list of the editor into its table, keyed by one column. The
// tag follows the first keyword of each statement. An empty column list leaves that kind out.
inline db::TUpdateSQL* CriaAtualizacao(core::TComponent* owner, db::TQuery* query, const QString& name,
                                       const QString& tabela, const QString& chave,
                                       std::initializer_list<Coluna> insere, std::initializer_list<Coluna> altera,
                                       const QString& marca = QStringLiteral("/*PRG# 1612*/ "))
{
    auto* u = new db::TUpdateSQL(owner);
    u->SetName(name);
    const auto valor = [](const Coluna& c) {
        return c.valor ? QString::fromUtf8(c.valor) : QStringLiteral(":") + QLatin1String(c.nome);
    };
    if (insere.size() > 0) {
        QStringList nomes, valores;
        for (const Coluna& c : insere) {
            nomes << QLatin1String(c.nome);
            valores << valor(c);
        }
        u->InsertSQL.SetText(QStringLiteral("insert %1into %2 (%3) values (%4)")
                                 .arg(marca, tabela, nomes.join(QStringLiteral(", ")), valores.join(QStringLiteral(", "))));
    }
    if (altera.size() > 0) {
        QStringList sets;
        for (const Coluna& c : altera)
            sets << QLatin1String(c.nome) + QStringLiteral(" = ") + valor(c);
        u->ModifySQL.SetText(QStringLiteral("update %1%2 set %3 where %4 = :OLD_%4")
                                 .arg(marca, tabela, sets.join(QStringLiteral(", ")), chave));
    }
    u->DeleteSQL.SetText(QStringLiteral("delete %1from %2 where %3 = :OLD_%3").arg(marca, tabela, chave));
    query->SetUpdateObject(u);
    return u;
}

// A list of the editor writes each posted or deleted row at once: applied and forgotten, so that a
// later reopen or an outer rollback cannot lose or repeat it.
inline void GravaCadaLinha(db::TQuery* query)
{
    const auto grava = [](db::TDataSet& d) {
        d.ApplyUpdates();
        d.CommitUpdates();
    };
    query->AfterPost = grava;
    query->AfterDelete = grava;
}

} // namespace devolucao_detalhe
