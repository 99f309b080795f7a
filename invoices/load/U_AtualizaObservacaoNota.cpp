/*
 * Writes one observation text to the invoices selected in the load invoice list. FormShow preloads
 * the memo from the list's current row; B_OKClick then walks the grid's selection and updates the
 * rows whose SITUACAO is 'G', all in one transaction, before handing over to the base dialog. It
 * works on the list's own query, so visiting the bookmarks moves the list's current row.
 */
#include "invoices/load/U_AtualizaObservacaoNota.h"

#include "framework/Componentes.h"
#include "invoices/load/U_nota_faturada.h"
#include "platform/data/TDatabase.h"

TF_AtualizaObservacaoNota::TF_AtualizaObservacaoNota(core::TComponent* owner, TF_Nota_Faturada* lista)
    : TFilter(owner), lista_(lista)
{
    SetName(QStringLiteral("F_AtualizaObservacaoNota"));
    SetCaption(QStringLiteral("Atualizar Observação das Notas "));
    SetClientWidth(460);
    SetClientHeight(260);
    Label1 = CriaLabel(this, this, QStringLiteral("Label1"), QStringLiteral("Observação Corpo"), 12, 40);
    Memo1 = CriaComponente<ui::TMemo>(this, this, QStringLiteral("Memo1"));
    Memo1->SetBounds(12, 56, 436, 150);
    Label2 = CriaLabel(this, this, QStringLiteral("Label2"), QStringLiteral("Opção"), 12, 216);
    AdrockRadioButton1 = CriaComponente<ui::TRadioButton>(this, this, QStringLiteral("AdrockRadioButton1"));
    AdrockRadioButton1->SetBounds(60, 214, 100, 20);
    AdrockRadioButton1->SetCaption(QStringLiteral("Sobrepor"));
    AdrockRadioButton1->SetChecked(true);
    AdrockRadioButton2 = CriaComponente<ui::TRadioButton>(this, this, QStringLiteral("AdrockRadioButton2"));
    AdrockRadioButton2->SetBounds(170, 214, 110, 20);
    AdrockRadioButton2->SetCaption(QStringLiteral("Acrescentar"));
    OnShow = ui::Method(this, &TF_AtualizaObservacaoNota::FormShow);
}

void TF_AtualizaObservacaoNota::FormShow(core::TObject* Sender)
{
    db::TQuery* q = lista_->Q_Nota_Fiscal;
    if (!q->IsEmpty() && !q->FieldByName(QStringLiteral("OBSERVACOES_CORPO"))->IsNull())
        Memo1->SetText(q->FieldByName(QStringLiteral("OBSERVACOES_CORPO"))->AsString());
}

void TF_AtualizaObservacaoNota::B_OKClick(core::TObject* Sender)
{
    db::TQuery* lista = lista_->Q_Nota_Fiscal;
    ui::TBookmarkList& selecionadas = lista_->DBGrid1->SelectedRows();
    // The bookmarks are copied out first, so the loop does not read the grid's selection while
    // GotoBookmark moves the dataset under it.
    std::vector<db::TBookmark> marcas;
    for (int i = 0; i < selecionadas.Count(); ++i)
        marcas.push_back(selecionadas[i]);
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_Observacao"), QStringLiteral(
        "UPDATE /*PRG#6320*/ NORIX_MAT.NOTA_SAIDA SET OBSERVACOES_CORPO = :observacao "
        "WHERE SEQUENCIAL_NOTA_SAIDA = :sequencial_nota_saida")));
    const QString texto = Memo1->Text();
    q->Database()->RunInTransaction([&] {
        for (const db::TBookmark& b : marcas) {
            lista->GotoBookmark(b);
            // Rows in another state are passed over without a message; a selection with no 'G' row
            // updates nothing and still reaches the base handler.
            if (lista->FieldByName(QStringLiteral("SITUACAO"))->AsString() != QLatin1String("G"))
                continue;
            // Appending puts one space between the texts: a stored "A" with "B" in the memo
            // becomes "A B". Overwriting ignores the stored text.
            const QString novo = AdrockRadioButton2->Checked()
                                     ? lista->FieldByName(QStringLiteral("OBSERVACOES_CORPO"))->AsString() + QLatin1Char(' ') + texto
                                     : texto;
            q->ParamByName(QStringLiteral("observacao"))->SetAsString(novo);
            q->ParamByName(QStringLiteral("sequencial_nota_saida"))
                ->SetValue(lista->FieldByName(QStringLiteral("SEQUENCIAL_NOTA_SAIDA"))->Value());
            q->ExecSQL();
        }
    });
    TFilter::B_OKClick(Sender);
}
