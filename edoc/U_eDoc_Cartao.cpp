// Card payments of load invoices: the payment query before a send and the capture after it.
#include "edoc/U_eDoc.h"
#include "edoc/api/CieloCheckout.h"
#include "framework/Componentes.h"
#include "globals/U_NORIX.h"
#include "core/Exceptions.h"
#include "core/FormatFloat.h"

namespace {

// The card-paid orders of the selected notes: `autorizadas` those already authorised (the
// capture), else the notes still to be sent (the check before the send).
core::Owned<db::TQuery> vendasCartao(bool autorizadas)
{
    // CLAUSULA_IN must already hold the notes under key 1 when this opens. NVL turns a null
    // SITUACAO into 'D', so a note with no situation yet counts as still to be sent; a bare null
    // <> 'A' would be unknown and drop the row. A note tied to several orders gives one row for
    // each order.
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_VendasCartao"), QStringLiteral(R"(SELECT DISTINCT N.ID_NOTA_FISCAL, N.ESPECIE || ' ' || N.NUMERO_DOCUMENTO DOCUMENTO, P.SEQUENCIAL_PEDIDO,
       E.TIPO_INTEGRACAO_API, N.VALOR_TOTAL
  FROM NORIX_NFE.NOTA_FISCAL N
 INNER JOIN NORIX_MAT.NOTA_SAIDA S ON (S.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL)
 INNER JOIN NORIX_VEN.PEDIDO P ON (P.SEQUENCIAL_PEDIDO = S.SEQUENCIAL_PEDIDO)
 INNER JOIN NORIX_FIN.ESPECIE_COBRANCA E ON (E.ID_ESPECIE_COBRANCA = P.ID_ESPECIE_COBRANCA)
 WHERE N.ID_NOTA_FISCAL IN (SELECT NUMERO FROM NORIX.CLAUSULA_IN WHERE CHAVE = 1)
   AND E.TIPO = 'CT' AND E.TIPO_INTEGRACAO_API = 1
   AND ((:AUTORIZADAS = 1 AND N.SITUACAO = 'A') OR (:AUTORIZADAS = 0 AND NVL(N.SITUACAO, 'D') <> 'A'))
 ORDER BY N.ID_NOTA_FISCAL)")));
    q->ParamByName(QStringLiteral("AUTORIZADAS"))->SetAsInteger(autorizadas ? 1 : 0);
    q->Open();
    return q;
}

// Text for the log only; the decision is taken on the number. Any code outside 1 to 7, zero
// included, falls to the default.
QString descricaoStatus(int status)
{
    switch (status) {
    case 1: return QStringLiteral("Pendente");
    case 2: return QStringLiteral("Pago");
    case 3: return QStringLiteral("Negado");
    case 4: return QStringLiteral("Expirado");
    case 5: return QStringLiteral("Cancelado");
    case 6: return QStringLiteral("Não Finalizado");
    case 7: return QStringLiteral("Autorizado");
    default: return QStringLiteral("Chargeback");
    }
}

} // namespace

// Runs before the send and narrows the selection instead of stopping it: each order is queried,
// then judged on its latest history row, and a note that fails any test is taken out of key 1. The
// remaining notes go on.
void TF_eDoc::verificarPagamentoCartao()
{
    auto vendas = vendasCartao(false);
    if (vendas->IsEmpty())
        return;
    core::Owned<TCieloCheckout> cielo(new TCieloCheckout(this));
    // Only the first row is read, so the descending order decides the result: the newest 'F'
    // operation counts, and the higher id wins between equal dates.
    core::Owned<db::TQuery> historico(CriaQuery(nullptr, QStringLiteral("Q_HistoricoTransacaoCartao"), QStringLiteral(R"(SELECT ID_HISTORICO_TRANSACAO_CARTAO, SEQUENCIAL_PEDIDO, OPERACAO, DATA, VIGENCIA_AUTORIZACAO, VALOR, STATUS,
       DESCRICAO_STATUS, LINK_PREAUTORIZACAO, MOTIVO, BANDEIRA, CODIGO_AUTORIZACAO, DATA_EVENTO
  FROM NORIX_VEN.HISTORICO_TRANSACAO_CARTAO
 WHERE SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO AND OPERACAO = 'F'
 ORDER BY DATA DESC, ID_HISTORICO_TRANSACAO_CARTAO DESC)")));
    bool retida = false;
    for (vendas->First(); !vendas->Eof(); vendas->Next()) {
        const double nota = vendas->FieldByName(QStringLiteral("ID_NOTA_FISCAL"))->AsFloat();
        const QString pedido = vendas->FieldByName(QStringLiteral("SEQUENCIAL_PEDIDO"))->AsString();
        // A note whose payment is not in order stays out of the send, in processing.
        const auto retem = [&](const QString& mensagem) {
            // Works on the note and order of the current turn of the loop. With two orders on one
            // note it may run twice; the second DELETE then finds nothing to remove.
            setarSituacaoNFeProcessamento(nota);
            core::Owned<db::TQuery> fora(CriaQuery(nullptr, QStringLiteral("Q_RetiraNota"), QStringLiteral(
                "DELETE FROM NORIX.CLAUSULA_IN WHERE CHAVE = 1 AND NUMERO = :NUMERO")));
            fora->ParamByName(QStringLiteral("NUMERO"))->SetAsFloat(nota);
            fora->ExecSQL();
            retida = true;
            exibirLog(mensagem, ui::clRed);
        };
        // The try block sits inside the loop so that one failed order doesn't keep the following
        // ones from being checked.
        try {
            exibirLog(QStringLiteral("Integração Vendas Cartão - Consultando Pagamento ...")
                          + vendas->FieldByName(QStringLiteral("DOCUMENTO"))->AsString(),
                      ui::clBlack);
            QString json;
            const QString resultado = cielo->ConsultarPagamentoCheckoutOrderNumber(pedido, json);
            // Any answer other than OK becomes an exception, so a refused query and a failed call
            // end in the same handler.
            if (resultado != u"OK")
                throw core::Exception(resultado);
            // Reopened for each order, and only after the payment query has answered, so that the
            // row judged is the latest one present at that moment.
            historico->Close();
            historico->ParamByName(QStringLiteral("SEQUENCIAL_PEDIDO"))->SetAsFloat(pedido.toDouble());
            historico->Open();
            const int status = historico->FieldByName(QStringLiteral("STATUS"))->AsInteger();
            const double autorizado = historico->FieldByName(QStringLiteral("VALOR"))->AsFloat();
            const double total = vendas->FieldByName(QStringLiteral("VALOR_TOTAL"))->AsFloat();
            // The order of the tests matters: an empty history is reported as expired before its
            // status or amount can be judged. The expiry is compared with the server's clock, not
            // the workstation's.
            if (historico->IsEmpty()
                || U_NORIX::DataHoraServidor() > historico->FieldByName(QStringLiteral("VIGENCIA_AUTORIZACAO"))->AsDateTime())
                retem(QStringLiteral("A Pré Autorização do Cartão de Crédito do Pedido ") + pedido + QStringLiteral(" expirou!"));
            else if (status != 2 && status != 7)
                retem(QStringLiteral("A Pré Autorização do Cartão de Crédito do Pedido ") + pedido + QStringLiteral(" está com status (")
                      + descricaoStatus(status) + u')');
            else if (qRound64(total * 100) > qRound64(autorizado * 100))
                retem(QStringLiteral("O Valor da Nota Fiscal (") + core::FormatFloat(QStringLiteral("#,##0.00"), total)
                      + QStringLiteral(") ultrapassa o valor Pré Autorizado no Cartão de Crédito (")
                      + core::FormatFloat(QStringLiteral("#,##0.00"), autorizado) + u')');
        } catch (const std::exception& e) {
            // A payment that couldn't be checked is treated like a bad one: the note is held back,
            // not sent on the benefit of the doubt.
            retem(U_NORIX::TraduzMensagemErro(QString::fromUtf8(e.what())));
        }
    }
    // An open dataset keeps the rows it has fetched, so it is reopened once after the loop, and
    // only if some note was held back.
    if (retida) {
        Q_NFeSelecionada->Close();
        Q_NFeSelecionada->Open();
    }
}

// The counterpart for notes already in situation 'A': it captures each order's payment and, unlike
// the check before the send, leaves the selection as it is.
void TF_eDoc::capturarPagamentoCartao()
{
    auto vendas = vendasCartao(true);
    if (vendas->IsEmpty())
        return;
    core::Owned<TCieloCheckout> cielo(new TCieloCheckout(this));
    for (vendas->First(); !vendas->Eof(); vendas->Next()) {
        try {
            exibirLog(QStringLiteral("Integração Vendas Cartão - Atualizando valor da transação ...")
                          + vendas->FieldByName(QStringLiteral("DOCUMENTO"))->AsString(),
                      ui::clBlack);
            QString json;
            const QString resultado =
                cielo->CapturarTransacao(vendas->FieldByName(QStringLiteral("SEQUENCIAL_PEDIDO"))->AsString(), json);
            if (resultado != u"OK")
                throw core::Exception(resultado);
            exibirLog(QStringLiteral("Integração Vendas Cartão - Transação OK"), ui::clGreen);
        } catch (const std::exception& e) {
            // A failed capture marks this note and is logged in red, then the loop goes on with
            // the next order; no exception reaches the caller from this handler's own cause.
            setarSituacaoNFeProcessamento(vendas->FieldByName(QStringLiteral("ID_NOTA_FISCAL"))->AsFloat());
            exibirLog(U_NORIX::TraduzMensagemErro(QString::fromUtf8(e.what())), ui::clRed);
        }
    }
}
