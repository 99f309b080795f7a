// The payment receipts ("&Recibo") and the cheque request ("Solicitação de C&heque") of the
// payables list: both print the titles selected in the grid, passed to their queries through the
// key list.
#include "payables/U_Relatorio_Solicitacao_Cheque.h"
#include "payables/U_Titulo_Pagar.h"
#include "payables/U_Titulo_Pagar_DataPagamento.h"

#include "framework/Componentes.h"
#include "framework/U_Preview.h"
#include "globals/U_NORIX.h"
#include "platform/data/TDatabase.h"
#include "platform/data/TField.h"

using namespace U_NORIX;

namespace {

// Closing first makes the query run again, so it reads the key list just filled rather than
// keeping the rows of an earlier print.
void Reabre(db::TQuery* q)
{
    q->Close();
    q->Open();
}

} // namespace

// Fills key list 0 with the selected titles, loads the company data, lets the configured layout
// decide which query and checks apply, and previews the report that Layout returns. The company,
// the payment date and the title number in the message come from the current row alone, not from
// the whole selection.
void TF_Titulo_Pagar::B_ReciboClick(core::TObject*)
{
    if (!Q_TituloPagar->Active() || Q_TituloPagar->IsEmpty())
        return;
    ui::TBookmarkList& selecionados = DBGrid1->SelectedRows();
    const db::TBookmark atual = Q_TituloPagar->GetBookmark();
    // The current row must itself be selected, because later steps read from it: with rows 3 and 5
    // selected and the cursor on row 7, the message appears and nothing prints.
    if (selecionados.Count() == 0 || !selecionados.Find(atual)) {
        ui::MessageDlg(QStringLiteral("ATENÇÃO: É necessário selecionar o(s) Título(s) !"), ui::mtInformation, {ui::mbOK});
        if (DBGrid1->CanFocus())
            DBGrid1->SetFocus();
        return;
    }
    LimpaClausulaIn(0);
    {
        Q_TituloPagar->DisableControls();
        // The destructor returns to the starting row and re-enables the controls even if an insert
        // throws. The block has to end before the code below reads the current row again.
        struct Volta {
            db::TQuery* q;
            db::TBookmark b;
            ~Volta()
            {
                q->GotoBookmark(b);
                q->EnableControls();
            }
        } volta{Q_TituloPagar, atual};
        for (int i = 0; i < selecionados.Count(); ++i) {
            Q_TituloPagar->GotoBookmark(selecionados[i]);
            InsereClausulaIn(0, Q_TituloPagar->FieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR"))->Value());
        }
    }
    // Created at the first print and reused afterwards, which is why its queries are closed before
    // they take a new company.
    if (!F_DataPagamento)
        F_DataPagamento = core::Create<TF_Titulo_Pagar_DataPagamento>(this);
    TF_Titulo_Pagar_DataPagamento& d = *F_DataPagamento;
    const QVariant empresa = Q_TituloPagar->FieldByName(QStringLiteral("CODIGO_EMPRESA"))->Value();
    for (db::TQuery* q : {d.Q_Empresa_Report, d.Q_Firma}) {
        q->Close();
        q->ParamByName(QStringLiteral("CODIGO_EMPRESA"))->SetValue(empresa);
        q->Open();
    }
    const QString layout = LeConfiguracao(QStringLiteral("IMPRIME_RECIBO_PAGAR")).toString().trimmed();
    // LAYOUT_D sets both flags, so it asks for a date and uses Q_Recibo; LAYOUT_B sets only
    // porFavorecido and skips the date; a value outside B to F sets neither and uses
    // Q_Recibo_layoutA.
    const bool datado = layout == QLatin1String("LAYOUT_C") || layout == QLatin1String("LAYOUT_D");
    const bool porFavorecido = datado || layout == QLatin1String("LAYOUT_B") || layout == QLatin1String("LAYOUT_E")
                               || layout == QLatin1String("LAYOUT_F");
    if (datado) {
        core::Owned<db::TQuery> ultimo(CriaQuery(nullptr, QStringLiteral("Q_UltimoPagamento"), QStringLiteral(R"(
SELECT /*PRG #4043*/ MAX(X.DATA_PAGAMENTO) DATA_PAGAMENTO FROM (
SELECT P.DATA_PAGAMENTO FROM NORIX_FIN.PAGAMENTO_TITULO P
  JOIN NORIX_FIN.TIPO_BAIXA TB ON TB.CODIGO_TIPO_BAIXA = P.CODIGO_TIPO_BAIXA
 WHERE P.SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR AND TB.PAGAR = 1 AND TB.TIPO IN ('B', 'C', 'D')
UNION ALL
SELECT F.DATA_PAGAMENTO FROM NORIX_FIN.PAGAMENTO_FATURA F
  JOIN NORIX_FIN.TIPO_BAIXA TB ON TB.CODIGO_TIPO_BAIXA = F.CODIGO_TIPO_BAIXA
 WHERE F.SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR AND TB.PAGAR = 1 AND TB.TIPO IN ('B', 'C', 'D')) X)")));
        ultimo->ParamByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR"))
            ->SetValue(Q_TituloPagar->FieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR"))->Value());
        ultimo->Open();
        db::TField* data = ultimo->FieldByName(QStringLiteral("DATA_PAGAMENTO"));
        // MAX without grouping returns one row even when no payment matches, so the lack of
        // payments shows as a null and not as an empty result.
        if (data->IsNull()) {
            ui::MessageDlg(QStringLiteral("Não existe Pagamento nesta data!"), ui::mtWarning, {ui::mbOK});
            return;
        }
        // The latest payment date is the starting value in the dialog; leaving it without OK ends
        // the print.
        d.data_pagamento->SetDate(data->AsDateTime().dateOnly());
        if (d.ShowModal() != ui::mrOk)
            return;
    }
    if (porFavorecido) {
        Reabre(d.Q_Recibo);
        const QVariant primeiro = d.Q_Recibo->IsEmpty() ? QVariant()
                                                          : d.Q_Recibo->FieldByName(QStringLiteral("CODIGO_FORNECEDOR"))->Value();
        if (d.ValorPago(primeiro) <= 0) {
            ui::MessageDlg(QStringLiteral("Não existe pagamento para o título ")
                               + Q_TituloPagar->FieldByName(QStringLiteral("NUMERO_TITULO"))->AsString() + QLatin1Char('!'),
                           ui::mtWarning, {ui::mbOK});
            return;
        }
    } else {
        Reabre(d.Q_Recibo_layoutA);
    }
    // Declared before the preview so that it is destroyed after it, as the preview is given only a
    // plain pointer.
    std::unique_ptr<rpt::TReport> recibo = d.Layout(layout);
    core::Owned<TF_Preview> preview(core::Create<TF_Preview>(this));
    preview->Execute(recibo.get());
}

// Collects the selected keys, prints the request from them and then marks the same titles in the
// database. Each early return comes before the update and leaves PEDIDO_CHEQUE as it was.
void TF_Titulo_Pagar::b_solicitacaoClick(core::TObject*)
{
    if (!Q_TituloPagar->Active() || Q_TituloPagar->IsEmpty())
        return;
    // The selected titles in the order of the list.
    QVariantList chaves;
    {
        ui::TBookmarkList& selecionados = DBGrid1->SelectedRows();
        Q_TituloPagar->DisableControls();
        struct Volta {
            db::TQuery* q;
            ~Volta()
            {
                q->First();
                q->EnableControls();
            }
        } volta{Q_TituloPagar};
        // Walking the list rather than the selection gives list order: rows picked as 5 and then 2
        // are added as 2, 5.
        for (Q_TituloPagar->First(); !Q_TituloPagar->Eof(); Q_TituloPagar->Next())
            if (selecionados.Find(Q_TituloPagar->GetBookmark()))
                chaves << Q_TituloPagar->FieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR"))->Value();
    }
    if (chaves.isEmpty())
        return;
    LimpaClausulaIn(TF_Relatorio_Solicitacao_Cheque::Chave);
    for (const QVariant& chave : chaves)
        InsereClausulaIn(TF_Relatorio_Solicitacao_Cheque::Chave, chave);
    TF_Relatorio_Solicitacao_Cheque relatorio(nullptr);
    relatorio.Q_Relatorio->Open();
    if (relatorio.Q_Relatorio->IsEmpty())
        return;
    // Only a request that printed marks its titles; a cancelled or failed print leaves them.
    if (!relatorio.Print())
        return;
    db::TDatabase* base = Q_TituloPagar->Database();
    // The update takes its keys from the CLAUSULA_IN rows filled before printing, so that list
    // must not be cleared or refilled between there and here.
    base->RunInTransaction([&] {
        core::Owned<db::TQuery> marca(CriaQuery(nullptr, QStringLiteral("Q_PedidoCheque"), QStringLiteral(R"(
UPDATE /*PRG #4043*/ NORIX_FIN.TITULO_PAGAR SET PEDIDO_CHEQUE = 1
 WHERE SEQUENCIAL_TITULO_PAGAR IN (SELECT C.NUMERO FROM NORIX.CLAUSULA_IN C WHERE C.CHAVE = :CHAVE))")));
        marca->ParamByName(QStringLiteral("CHAVE"))->SetAsInteger(TF_Relatorio_Solicitacao_Cheque::Chave);
        marca->ExecSQL();
    });
}
