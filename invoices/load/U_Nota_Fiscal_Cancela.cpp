/*
 * Modal dialog that cancels the row on which the invoice list's Q_Nota_Fiscal stands. FormShow
 * decides whether a reprint may be asked for, B_OKClick asks for confirmation and calls Cancela,
 * and FormClose reloads the list whatever the outcome. The invoice, order and company keys are
 * read straight from the list's dataset, so its cursor must stay on the same row while the dialog
 * is open. The caller learns the result from Cancelou after ShowModal returns.
 */
#include "invoices/load/U_Nota_Fiscal_Cancela.h"

#include "framework/Componentes.h"
#include "globals/U_NORIX.h"
#include "invoices/load/U_nota_faturada.h"
#include "core/Exceptions.h"
#include "platform/data/TDatabase.h"
#include "platform/data/Transaction.h"

using namespace U_NORIX;

// Q_Nota is only prepared here; Cancela binds the order and opens it to see which invoices of that
// order are not yet 'C'.
TF_Nota_Fiscal_Cancela::TF_Nota_Fiscal_Cancela(core::TComponent* owner, TF_Nota_Faturada* lista)
    : TFilter(owner), lista_(lista)
{
    SetName(QStringLiteral("F_Nota_Fiscal_Cancela"));
    SetCaption(QStringLiteral("Cancelamento de Nota Fiscal de Saída"));
    SetClientWidth(380);
    SetClientHeight(130);
    Label1 = CriaLabel(this, this, QStringLiteral("Label1"), QStringLiteral("Motivo do Cancelamento"), 12, 44);
    Edit1 = CriaComponente<ui::TEdit>(this, this, QStringLiteral("Edit1"));
    Edit1->SetBounds(12, 60, 356, 21);
    // The text is written to NOTA_SAIDA.OBSERVACOES_LIVROS_FISCAIS, so check that column's width
    // before raising this limit.
    Edit1->SetMaxLength(40);
    CheckBox1 = CriaCheckBox(this, this, QStringLiteral("CheckBox1"), QStringLiteral("Gerar uma nova nota para re-impressão"),
                             12, 92, 300);
    Q_Nota = CriaQuery(this, QStringLiteral("Q_Nota"), QStringLiteral(
        "SELECT /*PRG# 4497*/ * FROM NORIX_MAT.NOTA_SAIDA WHERE SEQUENCIAL_PEDIDO = :sequencial_pedido AND SITUACAO <> 'C'"));
    OnShow = ui::Method(this, &TF_Nota_Fiscal_Cancela::FormShow);
    OnClose = ui::Method(this, &TF_Nota_Fiscal_Cancela::FormClose);
}

void TF_Nota_Fiscal_Cancela::FormShow(core::TObject* Sender)
{
    const QString metodo = LeConfiguracao(QStringLiteral("calculo_faturamento")).toString();
    // A reprint can be asked only for an invoice in situation 'I' and under a billing method other
    // than METODO_B and METODO_H. An invoice in situation 'G', for example, shows the box greyed
    // out.
    CheckBox1->SetEnabled(lista_->Q_Nota_Fiscal->FieldByName(QStringLiteral("SITUACAO"))->AsString() == QLatin1String("I")
                          && metodo != QLatin1String("METODO_B") && metodo != QLatin1String("METODO_H"));
}

void TF_Nota_Fiscal_Cancela::B_OKClick(core::TObject* Sender)
{
    TFilter::B_OKClick(Sender);
    if (ui::MessageDlg(QStringLiteral("Confirma o cancelamento da Nota de Saida!"), ui::mtInformation, ui::mbYesNo)
        != ui::mrYes)
        return;
    Cancela();
    // Reached only when Cancela returned normally. An exception there leaves Cancelou false, and
    // the list then writes no audit line.
    Cancelou = true;
    ui::MessageDlg(QStringLiteral("Cancelamento Concluído!"), ui::mtInformation, {ui::mbOK});
}

// Reason, server cancellation, freed batches and the order's closing: one transaction.
void TF_Nota_Fiscal_Cancela::Cancela()
{
    db::TQuery* lista = lista_->Q_Nota_Fiscal;
    const QVariant nota = lista->FieldByName(QStringLiteral("SEQUENCIAL_NOTA_SAIDA"))->Value();
    const QVariant pedido = lista->FieldByName(QStringLiteral("SEQUENCIAL_PEDIDO"))->Value();
    // A tick in a disabled box does not count: checked and enabled gives 1, checked but disabled
    // gives 0. The value goes both to the server procedure and to the order's REIMPRIMIR_NOTA.
    const int reimprimir = CheckBox1->Checked() && CheckBox1->Enabled() ? 1 : 0;
    const TContextoRomaneio* contexto = lista_->Contexto();
    // The list may have no load context; marchant is then false, so no batches are freed here.
    const bool marchant = contexto && contexto->MarchantOuDistribuido();
    // Opened before the first write, so that the steps below stand or fall together; Commit is
    // reached only if none of them threw.
    db::Transaction transacao(*Q_Nota->Database());

    // Runs one statement on a query of its own, which Owned frees even when ExecSQL throws. Each
    // key of the map is looked up as a parameter, so it must match a name in the SQL text.
    const auto executa = [](const QString& sql, const QVariantMap& binds) {
        core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_Cancela"), sql));
        for (auto it = binds.begin(); it != binds.end(); ++it)
            q->ParamByName(it.key())->SetValue(it.value());
        q->ExecSQL();
    };
    executa(QStringLiteral("BEGIN /*PRG# 4497*/ UPDATE NORIX_MAT.NOTA_SAIDA SET OBSERVACOES_LIVROS_FISCAIS = :motivo "
                           "WHERE SEQUENCIAL_NOTA_SAIDA = :nota; END;"),
            {{QStringLiteral("motivo"), Edit1->Text()}, {QStringLiteral("nota"), nota}});

    const QString ramo = RamoAtividadeEmpresa(lista->FieldByName(QStringLiteral("CODIGO_EMPRESA"))->AsFloat());
    // The branch is that of the invoice's own company, not of the user's current one. METODO_B
    // takes the server path whatever the branch.
    const bool pelosServidor = ramo == QLatin1String("FRIG") || ramo == QLatin1String("SOAP") || ramo == QLatin1String("AGRI")
                               || LeConfiguracao(QStringLiteral("calculo_faturamento")).toString() == QLatin1String("METODO_B");
    if (pelosServidor) {
        executa(QStringLiteral("BEGIN NORIX_VEN.PKG_PEDIDO.CANCELAR_NOTA_SAIDA(:SEQUENCIAL_PEDIDO, :SEQUENCIAL_NOTA_SAIDA, "
                               ":REIMPRIMIR_NOTA); END;"),
                {{QStringLiteral("SEQUENCIAL_PEDIDO"), pedido},
                 {QStringLiteral("SEQUENCIAL_NOTA_SAIDA"), nota},
                 {QStringLiteral("REIMPRIMIR_NOTA"), reimprimir}});
        // With a reprint asked, the batches keep their link to the invoice items. Otherwise the
        // block takes the invoice's batches with DISTRIBUIDO = 1 and resets both the flag and the
        // item link, so that they can be distributed again.
        if (!reimprimir && marchant)
            executa(QStringLiteral(R"(BEGIN /*PRG# 4497*/
  FOR L IN (SELECT L.ID_ITEM_PEDIDO_LOTE FROM NORIX_VEN.ITEM_PEDIDO_LOTE L, NORIX_VEN.ITEM_SAIDA_PRODUTO I
             WHERE L.ID_ITEM_SAIDA_PRODUTO = I.ID_ITEM_SAIDA_PRODUTO AND L.DISTRIBUIDO = 1
               AND I.SEQUENCIAL_NOTA_SAIDA = :nota) LOOP
    UPDATE NORIX_VEN.ITEM_PEDIDO_LOTE SET DISTRIBUIDO = 0, ID_ITEM_SAIDA_PRODUTO = NULL
     WHERE ID_ITEM_PEDIDO_LOTE = L.ID_ITEM_PEDIDO_LOTE;
  END LOOP;
END;)"),
                    {{QStringLiteral("nota"), nota}});
    } else {
        // Without the server's cancellation the invoice itself is cancelled here: an order closed
        // over an invoice left open would report a cancellation that did not happen.
        executa(QStringLiteral("UPDATE /*PRG# 4497*/ NORIX_MAT.NOTA_SAIDA SET SITUACAO = 'C', DATA_CANCELAMENTO = SYSDATE, "
                               "USUARIO_CANCELAMENTO = USER WHERE SEQUENCIAL_NOTA_SAIDA = :nota"),
                {{QStringLiteral("nota"), nota}});
    }

    // Stays true when the load is not marchant or distributed and the invoice was cancelled here:
    // the order is then closed without looking for its other invoices.
    bool fechaPedido = true;
    if (marchant || pelosServidor) {
        Q_Nota->Close();
        Q_Nota->ParamByName(QStringLiteral("sequencial_pedido"))->SetValue(pedido);
        Q_Nota->Open();
        // Must run after the cancellation above, because it looks for invoices of the order that
        // are not 'C'. If an order has two invoices and one of them is still 'I', the result is
        // not empty and the order stays open.
        fechaPedido = Q_Nota->IsEmpty();
        Q_Nota->Close();
    }
    if (fechaPedido)
        executa(QStringLiteral("UPDATE /*PRG# 4497*/ NORIX_VEN.PEDIDO SET SITUACAO = 'C', REIMPRIMIR_NOTA = :reimprimir "
                               "WHERE SEQUENCIAL_PEDIDO = :pedido"),
                {{QStringLiteral("reimprimir"), reimprimir}, {QStringLiteral("pedido"), pedido}});
    transacao.Commit();
}

void TF_Nota_Fiscal_Cancela::FormClose(core::TObject* Sender, ui::TCloseAction& Action)
{
    TFilter::FormClose(Sender, Action);
    // Reloads even when the user gave up. Ativa_Query finds the same invoice again by its key, so
    // the list keeps its place.
    if (lista_->Contexto())
        lista_->Ativa_Query(lista_->Contexto()->SequencialRomaneio());
}
