/*
 * Carries out Cielo checkout operations for an order: payment links, payment queries, capture and
 * cancellation. The public operations all go through executa, which loads and checks the order,
 * builds the path and body, renews the access token if needed, sends the request and stores the
 * outcome. Link operations are stored by registraLink, the others in executa itself, each updating
 * the order and adding a history row. That history is read back later, for the amount sent and the
 * link's validity. Callers get "OK" or a message to show, with the raw answer in AJsonRetorno.
 */
#include "edoc/api/CieloCheckout.h"

#include "edoc/api/CieloRespostas.h"
#include "edoc/api/QuorvaneCheckoutConn.h"
#include "core/Exceptions.h"
#include "core/TDateTime.h"
#include "platform/data/TDatabase.h"
#include "platform/data/TQuery.h"

#include <QJsonObject>
#include <QUrl>
#include <memory>

namespace {

// An item's weight: shipped items their weighed quantity, unit items their average weight, others
// their quantity. `ExpedidoPesado` narrows the shipped branch (the description's rule).
QString PesoItem(const char* expedidoPesado)
{
    // The argument is spliced in as an SQL condition, so it must be literal text from this code.
    // The first branch that holds wins: a shipped item with QUANTIDADE_PESO 0 falls back to
    // QUANTIDADE, because NULLIF turns the 0 into null. An unshipped item of 10 units averaging
    // 2.5 weighs 25.
    return QStringLiteral("CASE WHEN ") + QLatin1String(expedidoPesado)
        + QStringLiteral(" THEN NVL(NULLIF(I.QUANTIDADE_PESO, 0), I.QUANTIDADE)"
                         " WHEN I.TIPO_UNIDADE_MEDIDA = 'U' THEN I.QUANTIDADE * NVL(PR.PESO_MEDIO_ESTOQUE, NVL(PR.PESO_LIQUIDO, 0))"
                         " ELSE NVL(I.QUANTIDADE, 0) END");
}

// An item's value in cents-rounded currency: by the weighed or shipped quantity once shipped,
// kilogram products by their average weight.
const char* const ValorItem = R"(NVL(ROUND(CASE
    WHEN I.EXPEDIDO = 1 AND I.TIPO_UNIDADE_MEDIDA = 'U' AND NVL(PR.CODIGO_UNIDADE_PESO, PR.CODIGO_UNIDADE_MEDIDA) = 'KG'
      THEN NVL(NULLIF(I.QUANTIDADE_PESO, 0), I.QUANTIDADE * NVL(PR.PESO_MEDIO_ESTOQUE, NVL(PR.PESO_LIQUIDO, 0))) * I.VALOR_UNITARIO
    WHEN I.EXPEDIDO = 1 AND I.TIPO_UNIDADE_MEDIDA = 'U' THEN NVL(NULLIF(I.QUANTIDADE_EXPEDIDO, 0), I.QUANTIDADE) * I.VALOR_UNITARIO
    WHEN I.EXPEDIDO = 1 THEN NVL(NULLIF(I.QUANTIDADE_PESO, 0), I.QUANTIDADE) * I.VALOR_UNITARIO
    WHEN I.TIPO_UNIDADE_MEDIDA = 'U' AND NVL(PR.CODIGO_UNIDADE_PESO, PR.CODIGO_UNIDADE_MEDIDA) = 'KG'
      THEN I.QUANTIDADE * NVL(PR.PESO_MEDIO_ESTOQUE, NVL(PR.PESO_LIQUIDO, 0)) * I.VALOR_UNITARIO
    ELSE NVL(I.QUANTIDADE, 0) * I.VALOR_UNITARIO END, 2), 0))";

// Money as whole cents written as plain digits, as the operator takes it (weight in thousandths).
// The description: one entry per item ("Produto - 1.234,500(KG) - R$ 10,00|"), joined by the
// database, at most 512 characters.
QString SqlPedido()
{
    // 1234.5 is formatted as 1.234,50 and becomes 123450. Both separators are removed, so the
    // result is the same whichever of them the session uses for decimals. The mask holds nine
    // whole digits; Oracle fills a larger number with # signs, which numeroOuZero reads as 0.
    const QString cents = QStringLiteral("REPLACE(REPLACE(TO_CHAR(%1, 'fm999G999G999D00'), '.', ''), ',', '')");
    // VALOR_ENVIADO comes from the order's newest history row, and the left join keeps orders that
    // have none. VALOR_TOTAL_NOTA sums the receivables and falls back to the sent value, so
    // without receivables the two are equal. WM_CONCAT puts commas between entries that already
    // end in a bar, hence the replacement of "|," by "|". The cut to 512 comes before it, so the
    // text can only get shorter.
    return QStringLiteral(R"(SELECT P.SEQUENCIAL_PEDIDO, P.NUMERO_PEDIDO, P.ID_LINK, P.ORDER_NUMBER_LINK, P.CARTAO_SITUACAO,
       E.TIPO_INTEGRACAO_API, E.ID_INTEGRACAO_API,
       )") + cents.arg(QStringLiteral("NVL(H.VALOR, 0)")) + QStringLiteral(R"( VALOR_ENVIADO,
       )") + cents.arg(QStringLiteral(R"(NVL((SELECT SUM(T.VALOR)
                                     FROM NORIX_FIN.RELACIONAMENTO_TITULO_RECEBER R
                                    INNER JOIN NORIX_FIN.TITULO_RECEBER T
                                       ON (T.SEQUENCIAL_TITULO_RECEBER = R.SEQUENCIAL_TITULO_RECEBER)
                                    WHERE R.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO), NVL(H.VALOR, 0)))"))
        + QStringLiteral(R"( VALOR_TOTAL_NOTA,
       )") + cents.arg(QStringLiteral("NVL(NORIX_VEN.PKG_PEDIDO.BUSCA_VALOR_PRE_AUTORIZACAO(P.SEQUENCIAL_PEDIDO), 0)"))
        + QStringLiteral(R"( VALOR_TOTAL,
       REPLACE(REPLACE(TO_CHAR(NVL((SELECT SUM()") + PesoItem("I.EXPEDIDO = 1") + QStringLiteral(R"()
                                     FROM NORIX_VEN.ITEM_PEDIDO I JOIN NORIX_VEN.PRODUTO PR ON PR.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO
                                    WHERE I.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO), 0), 'fm999G999G999D000'), '.', ''), ',', '') PESO,
       (SELECT REPLACE(SUBSTR(WM_CONCAT(RPAD(SUBSTR(PR.DESCRICAO, 1, 20), 20) || ' - ' || TO_CHAR()")
        + PesoItem("I.EXPEDIDO = 1 AND PR.EMBALAGEM = 'L'") + QStringLiteral(R"(, '9G999D000')
                                        || '(KG) - R$' || TO_CHAR()") + QLatin1String(ValorItem) + QStringLiteral(R"(, '999G999D00') || '|'), 1, 512), '|,', '|')
          FROM NORIX_VEN.ITEM_PEDIDO I JOIN NORIX_VEN.PRODUTO PR ON PR.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO
         WHERE I.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO) DESCRICAO_PRODUTOS
  FROM NORIX_VEN.PEDIDO P
 INNER JOIN NORIX_FIN.ESPECIE_COBRANCA E ON (E.ID_ESPECIE_COBRANCA = P.ID_ESPECIE_COBRANCA)
  LEFT JOIN NORIX_VEN.HISTORICO_TRANSACAO_CARTAO H
    ON (H.ID_HISTORICO_TRANSACAO_CARTAO = (SELECT MAX(X.ID_HISTORICO_TRANSACAO_CARTAO)
                                             FROM NORIX_VEN.HISTORICO_TRANSACAO_CARTAO X
                                            WHERE X.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO))
 WHERE P.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO)");
}

// Whether the order's link still holds: its latest pre-authorisation's validity, else its
// delivery date, not yet past.
const char* const SqlVigenciaLink = R"(SELECT NVL(MAX(H.VIGENCIA_AUTORIZACAO), P.DATA_ENTREGA) VIGENCIA
  FROM NORIX_VEN.HISTORICO_TRANSACAO_CARTAO H
 INNER JOIN NORIX_VEN.PEDIDO P ON (P.SEQUENCIAL_PEDIDO = H.SEQUENCIAL_PEDIDO)
 WHERE H.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO AND H.OPERACAO = 'A'
 GROUP BY P.DATA_ENTREGA
HAVING NVL(MAX(H.VIGENCIA_AUTORIZACAO), P.DATA_ENTREGA) >= SYSDATE)";

// Carries a message meant for the user. It does not derive from std::exception, so a handler for
// that type does not see it and it needs a catch of its own.
struct FalhaCartao {
    QString mensagem;
};

// Empty or unreadable text counts as 0. The conversion expects plain digits with a point for
// decimals: "123450" is read, "1.234,50" gives 0.
double numeroOuZero(const QString& texto)
{
    bool ok = false;
    const double v = texto.trimmed().toDouble(&ok);
    return ok ? v : 0;
}

// Runs one statement on the given connection. The text is set before binds is called, since the
// parameters are looked up by name in it. Nothing is committed here; statements that belong
// together are grouped by the caller with RunInTransaction.
void executaSql(db::TDatabase& conexao, const QString& sql, const std::function<void(db::TQuery&)>& binds)
{
    std::unique_ptr<db::TQuery> q(new db::TQuery);
    q->SetDatabase(&conexao);
    q->SQL.SetText(sql);
    binds(*q);
    q->ExecSQL();
}

// One row of the order's card history; an invalid date or an empty text is stored empty.
struct Historico {
    QString operacao;
    core::TDateTime data, evento, vigencia;
    double valor = 0;
    // False stores a null value, which keeps "no amount" apart from an amount of 0.
    bool temValor = true;
    int status = 0;
    QString link, bandeira, autorizacao;
};

// Adds a history row and leaves the transaction to the caller, so that the row stands or falls
// with the order's update.
void insereHistorico(db::TDatabase& conexao, double pedido, const Historico& h)
{
    // A date whose value is 0 counts as not set and is bound as null.
    const auto dataOuNula = [](db::TQuery& q, const char* nome, core::TDateTime d) {
        if (d.value != 0)
            q.ParamByName(QLatin1String(nome))->SetAsDateTime(d);
        else
            q.ParamByName(QLatin1String(nome))->SetValue(QVariant());
    };
    // The id comes from the sequence, and SqlPedido takes the highest id as the order's latest
    // row. Another way of numbering would change which row supplies the sent value.
    executaSql(conexao, QStringLiteral(R"(INSERT INTO NORIX_VEN.HISTORICO_TRANSACAO_CARTAO
  (ID_HISTORICO_TRANSACAO_CARTAO, SEQUENCIAL_PEDIDO, OPERACAO, DATA, DATA_EVENTO, VIGENCIA_AUTORIZACAO, VALOR, STATUS,
   LINK_PREAUTORIZACAO, BANDEIRA, CODIGO_AUTORIZACAO)
VALUES (NORIX_VEN.SQ_HISTORICO_TRANSACAO_CARTAO.NEXTVAL, :SEQUENCIAL_PEDIDO, :OPERACAO, :DATA, :DATA_EVENTO,
        :VIGENCIA_AUTORIZACAO, :VALOR, :STATUS, :LINK_PREAUTORIZACAO, :BANDEIRA, :CODIGO_AUTORIZACAO))"),
               [&](db::TQuery& q) {
                   q.ParamByName(QStringLiteral("SEQUENCIAL_PEDIDO"))->SetAsFloat(pedido);
                   q.ParamByName(QStringLiteral("OPERACAO"))->SetAsString(h.operacao);
                   dataOuNula(q, "DATA", h.data);
                   dataOuNula(q, "DATA_EVENTO", h.evento);
                   dataOuNula(q, "VIGENCIA_AUTORIZACAO", h.vigencia);
                   if (h.temValor)
                       q.ParamByName(QStringLiteral("VALOR"))->SetAsFloat(h.valor);
                   else
                       q.ParamByName(QStringLiteral("VALOR"))->SetValue(QVariant());
                   q.ParamByName(QStringLiteral("STATUS"))->SetAsInteger(h.status);
                   // The three optional texts share one rule, so they are walked as pairs of
                   // parameter name and pointer to the text.
                   for (auto [nome, texto] : {std::pair{"LINK_PREAUTORIZACAO", &h.link}, {"BANDEIRA", &h.bandeira},
                                              {"CODIGO_AUTORIZACAO", &h.autorizacao}}) {
                       if (texto->isEmpty())
                           q.ParamByName(QLatin1String(nome))->SetValue(QVariant());
                       else
                           q.ParamByName(QLatin1String(nome))->SetAsString(*texto);
                   }
               });
}

} // namespace

TCieloCheckout::TCieloCheckout(core::TComponent* owner) : core::TComponent(owner)
{
    SetName(QStringLiteral("CieloCheckout"));
}

int TCieloCheckout::StatusPagamento(const QString& palavra)
{
    return edoc::cartao::StatusPagamento(palavra);
}

QString TCieloCheckout::getCamposJsonString(const QString& json, const QString& value)
{
    return edoc::cartao::CampoJson(json, value);
}

// The one link operation that does not need a stored link id. It is also the one that refreshes
// the order's pre-authorisation percentage before the order is read.
QString TCieloCheckout::CriarLinkPagamento(const QString& AIdPedido, QString& AJsonRetorno)
{
    return executa(Operacao::CriarLink, AIdPedido, AJsonRetorno);
}

// Needs a stored link id. The answer is recorded just as for a new link, with another history row
// and another call for the notification.
QString TCieloCheckout::AtualizarLinkPagamento(const QString& AIdPedido, QString& AJsonRetorno)
{
    return executa(Operacao::AtualizarLink, AIdPedido, AJsonRetorno);
}

// Although it only queries the operator, its answer is stored as for a created link: the id and
// address are rewritten and CARTAO_SITUACAO returns to P.
QString TCieloCheckout::ConsultarLinkPagamento(const QString& AIdPedido, QString& AJsonRetorno)
{
    return executa(Operacao::ConsultarLink, AIdPedido, AJsonRetorno);
}

// Clears the link from the order once the request gives OK; the answer's text is not examined.
QString TCieloCheckout::ExcluirLinkPagamento(const QString& AIdPedido, QString& AJsonRetorno)
{
    return executa(Operacao::ExcluirLink, AIdPedido, AJsonRetorno);
}

// Asks for the payments made through the link. This is where ORDER_NUMBER_LINK gets stored, which
// the order-number query, the capture and the cancellation require.
QString TCieloCheckout::ConsultarPagamentoIDLink(const QString& AIdPedido, QString& AJsonRetorno)
{
    return executa(Operacao::PagamentosLink, AIdPedido, AJsonRetorno);
}

// Looks the payment up by order number and records it when its status is one of the final ones
// handled in executa.
QString TCieloCheckout::ConsultarPagamentoCheckoutOrderNumber(const QString& AIdPedido, QString& AJsonRetorno)
{
    return executa(Operacao::ConsultaOrderNumber, AIdPedido, AJsonRetorno);
}

// Captures the receivables' total, which may be less than the amount sent but not more.
QString TCieloCheckout::CapturarTransacao(const QString& AIdPedido, QString& AJsonRetorno)
{
    return executa(Operacao::Captura, AIdPedido, AJsonRetorno);
}

// Refused when CARTAO_SITUACAO is already C. Like the capture, it works on the receivables' total,
// not above the amount sent.
QString TCieloCheckout::CancelarTransacao(const QString& AIdPedido, QString& AJsonRetorno)
{
    return executa(Operacao::Cancelamento, AIdPedido, AJsonRetorno);
}

// Makes sure a current access token is stored before a request that uses OAUTH2. A token still in
// force costs one query; otherwise a new one is requested and saved with its expiry.
void TCieloCheckout::renovaToken(TQuorvaneCheckoutConn& conector, const QString& idApi)
{
    try {
        conector.TDadosAPI->Close();
        conector.TDadosAPI->ParamByName(QStringLiteral("ID_INTEGRACAO_API"))->SetAsFloat(numeroOuZero(idApi));
        conector.TDadosAPI->Open();
        db::TField* validade = conector.TDadosAPI->FieldByName(QStringLiteral("VALIDADE_TOKEN"));
        // An empty expiry counts as expired, so the first use also leads to a request.
        if (!validade->IsNull() && core::Now() < validade->AsDateTime())
            return;
        QString resultado = QStringLiteral("OK"), resposta;
        int status = 0;
        {
            // The token request has a connector of its own, gone at the closing brace. It
            // authenticates with BASIC, so it does not depend on the token being replaced.
            TQuorvaneCheckoutConn token;
            if (token.RecursoHabilitado(idApi, QStringLiteral("Token")))
                resultado = token.RequestJson(idApi, QStringLiteral("I"), token.RetornaNomeServico(idApi, QStringLiteral("Token")),
                                              QString(), QString(), QJsonObject(), QString(), status, resposta,
                                              QStringLiteral("I"), TAutenticacao::BASIC, false, true);
        }
        // Also covers a Token resource that is not enabled: nothing is sent, resultado stays "OK",
        // but status is still 0 and fails the range.
        if (resultado != u"OK" || status < 200 || status > 299)
            throw FalhaCartao{QStringLiteral("Falha ao gerar o Token de Autenticação.")};
        const edoc::cartao::Token t = edoc::cartao::LeToken(resposta.toUtf8());
        const QString acesso = t.acesso;
        // Date values count in days, so the lifetime in seconds is divided by 86400: 3600 seconds
        // add about 0.0417, one hour.
        const core::TDateTime nova(core::Now().value + double(t.segundos) / 86400.0);
        executaSql(*conector.FDConnection,
                QStringLiteral("UPDATE NORIX_MAT.INTEGRACAO_API SET TOKEN = :TOKEN, VALIDADE_TOKEN = :VALIDADE_TOKEN "
                               "WHERE ID_INTEGRACAO_API = :ID_INTEGRACAO_API"),
                [&](db::TQuery& q) {
                    q.ParamByName(QStringLiteral("TOKEN"))->SetAsString(acesso);
                    q.ParamByName(QStringLiteral("VALIDADE_TOKEN"))->SetAsDateTime(nova);
                    q.ParamByName(QStringLiteral("ID_INTEGRACAO_API"))->SetAsFloat(numeroOuZero(idApi));
                });
    } catch (...) {
        // Any failure above, the FalhaCartao thrown in this try included, leaves as this one
        // message, which executa returns to the user.
        throw FalhaCartao{QStringLiteral("Falha ao gerar novo token.")};
    }
}

// Common path of the eight operations. The checks go from the order to its link and amounts, and
// each returns its message before anything is sent. The order is changed only after the request
// has given OK, apart from the percentage refreshed for a new link.
QString TCieloCheckout::executa(Operacao operacao, const QString& AIdPedido, QString& AJsonRetorno)
{
    // Cleared first, so an early return does not leave the caller with the answer of a previous
    // call.
    AJsonRetorno.clear();
    QString resultado = QStringLiteral("OK");
    try {
        TQuorvaneCheckoutConn conector;
        db::TDatabase& conexao = *conector.FDConnection;
        std::unique_ptr<db::TQuery> TPedido(new db::TQuery);
        TPedido->SetName(QStringLiteral("TPedido"));
        TPedido->SetDatabase(&conexao);
        TPedido->SQL.SetText(SqlPedido());
        // Relies on the order of the enum: the link operations come first and PagamentosLink is
        // the last of them.
        const bool link = operacao <= Operacao::PagamentosLink;
        // Runs, with its own commit, before the order is opened, so that the amounts selected
        // below already reflect it. An empty or "0" order id skips it and ends in the "not found"
        // message.
        if (operacao == Operacao::CriarLink && !AIdPedido.isEmpty() && AIdPedido != u"0")
            executaSql(conexao, QStringLiteral("BEGIN NORIX_VEN.PKG_PEDIDO.ATUALIZA_PERC_PRE_AUTORIZACAO(:P_SEQUENCIAL_PEDIDO); COMMIT; END;"),
                       [&](db::TQuery& q) { q.ParamByName(QStringLiteral("P_SEQUENCIAL_PEDIDO"))->SetAsFloat(numeroOuZero(AIdPedido)); });
        TPedido->ParamByName(QStringLiteral("SEQUENCIAL_PEDIDO"))->SetAsFloat(numeroOuZero(AIdPedido));
        TPedido->Open();
        const auto campo = [&](const char* nome) { return TPedido->FieldByName(QString::fromLatin1(nome))->AsString(); };
        if (TPedido->IsEmpty())
            return QStringLiteral("Pedido não foi encontrado, Verifique.");
        // The charge type must be set up for this checkout, marked by 1; a null or another number
        // stops here.
        if (TPedido->FieldByName(QStringLiteral("TIPO_INTEGRACAO_API"))->AsInteger() != 1)
            return QStringLiteral("Espécie de Cobrança não configurada para Checkout Cielo, Verifique.");
        const QString idLink = campo("ID_LINK").trimmed();
        // Only the creation can go without a link id, as the others put it in the request's path.
        if (link && operacao != Operacao::CriarLink && idLink.isEmpty())
            return QStringLiteral("ID Link Checkout Cielo não localizado, Verifique.");
        const QString orderNumber = campo("ORDER_NUMBER_LINK").trimmed();
        // The number is filled in by an earlier PagamentosLink query that found a payment.
        if (!link && orderNumber.isEmpty())
            return QStringLiteral("Order Number Link não gerado para o pedido, Verifique.");
        if (operacao == Operacao::Cancelamento && campo("CARTAO_SITUACAO") == u"C")
            return QStringLiteral("A Transação já está cancelado no sistema Cielo, Verifique.");
        // Both amounts are whole cents. An order with no receivables has the two equal and passes
        // the check below; 10000 sent against a note total of 12000 is refused.
        const double enviado = numeroOuZero(campo("VALOR_ENVIADO"));
        const double totalNota = numeroOuZero(campo("VALOR_TOTAL_NOTA"));
        if ((operacao == Operacao::Captura || operacao == Operacao::Cancelamento) && enviado < totalNota)
            return QStringLiteral("O Valor Total da Nota Fiscal é maior que o Valor enviado para Pagamento Cartão de Crédito, "
                                  "Verifique.");

        // Indexed by the enum's number, as is the table of verbs below. A new operation needs an
        // entry in both, at the same position as in the enum.
        static const char* const recursos[] = {"CriarLinkPagamento", "AtualizarLinkPagamento", "ConsultarLinkPagamento",
                                               "ExcluirLinkPagamento", "ConsultarPagamentoIDLink",
                                               "ConsultarPagamentoCheckoutOrderNumber", "CapturarTransacao",
                                               "CancelarTransacao"};
        static const char* const verbos[] = {"I", "U", "G", "D", "G", "G", "U", "U"};
        const QString recurso = QString::fromLatin1(recursos[int(operacao)]);
        const QString verbo = QString::fromLatin1(verbos[int(operacao)]);
        const QString idApi = campo("ID_INTEGRACAO_API");
        // The link's id and the acquirer's number stay one segment of the path, whatever they hold.
        QString parametro;
        // Creation leaves the parameter empty. Otherwise the id is escaped before the suffix is
        // added, so a slash inside it becomes %2F while the one before "payments" still separates.
        if (link && operacao != Operacao::CriarLink) {
            parametro = QString::fromLatin1(QUrl::toPercentEncoding(idLink));
            if (operacao == Operacao::PagamentosLink)
                parametro += QStringLiteral("/payments");
        } else if (!link) {
            parametro = QString::fromLatin1(QUrl::toPercentEncoding(orderNumber));
            if (operacao != Operacao::ConsultaOrderNumber) {
                parametro += operacao == Operacao::Captura ? QStringLiteral("/capture") : QStringLiteral("/void");
                // An amount is given only when it differs from what was sent. With 10000 sent and
                // 8000 on the note, order number 77 gives "77/capture?amount=8000"; with equal
                // values it is just "77/capture".
                if (campo("VALOR_TOTAL_NOTA") != campo("VALOR_ENVIADO"))
                    parametro += QStringLiteral("?amount=") + campo("VALOR_TOTAL_NOTA");
            }
        }
        QJsonObject corpo;
        // Only creation and update have content to send; the other operations pass an empty
        // object. Price and weight go as the digit strings made by the query, in cents and
        // thousandths.
        if (operacao == Operacao::CriarLink || operacao == Operacao::AtualizarLink) {
            corpo = {{"Type", "Asset"},
                     {"name", QStringLiteral("Pedido (") + campo("NUMERO_PEDIDO") + u')'},
                     {"description", campo("DESCRICAO_PRODUTOS")},
                     {"price", campo("VALOR_TOTAL")},
                     {"weight", campo("PESO")},
                     {"shipping", QJsonObject{{"type", "Free"}}},
                     {"SoftDescriptor", QStringLiteral("Pedido") + campo("NUMERO_PEDIDO")}};
            if (operacao == Operacao::CriarLink)
                corpo.insert(QStringLiteral("showDescription"), QStringLiteral("true"));
        }
        // If the resource is not enabled, nothing is sent and AJsonRetorno stays empty, which
        // every operation except ExcluirLink reports further down as an empty answer.
        if (conector.RecursoHabilitado(idApi, recurso)) {
            try {
                // Stays true except for a payments query, the one operation whose link validity is
                // looked up.
                bool vigente = true;
                if (operacao == Operacao::PagamentosLink) {
                    std::unique_ptr<db::TQuery> v(new db::TQuery);
                    v->SetDatabase(&conexao);
                    v->SQL.SetText(QString::fromUtf8(SqlVigenciaLink));
                    v->ParamByName(QStringLiteral("SEQUENCIAL_PEDIDO"))->SetAsFloat(numeroOuZero(AIdPedido));
                    v->Open();
                    // The query's HAVING drops an expired link, so having a row is itself the
                    // answer. An order with no history row of operation A gives no row either and
                    // counts as expired.
                    vigente = !v->IsEmpty();
                }
                // Has to come before the request, which authenticates with OAUTH2. A failure here
                // ends in the inner catch and the request is not made.
                renovaToken(conector, idApi);
                int status = 0;
                resultado = conector.RequestJson(idApi, verbo, conector.RetornaNomeServico(idApi, recurso), recurso, AIdPedido,
                                                 corpo, parametro, status, AJsonRetorno, verbo, TAutenticacao::OAUTH2,
                                                 operacao == Operacao::PagamentosLink, vigente);
            } catch (const FalhaCartao& f) {
                return f.mensagem;
            }
        }
        // A request that did not succeed returns its own text, and neither the order nor the
        // history is touched.
        if (resultado != u"OK")
            return resultado;

        // What the operator answered, recorded on the order and in its history in one block.
        const core::TDateTime agora = core::Now();
        const double pedido = TPedido->FieldByName(QStringLiteral("SEQUENCIAL_PEDIDO"))->AsFloat();
        // Link operations finish in registraLink, with their own transaction; everything below
        // concerns the query by order number, the capture and the cancellation.
        if (link)
            return registraLink(operacao, conexao, pedido, agora, AJsonRetorno);
        if (AJsonRetorno.trimmed().isEmpty())
            return QStringLiteral("Retorno da API vazio. Por favor verifique.");
        QString situacao, operacaoHistorico, bandeira, autorizacao;
        // The event time defaults to now, which capture and cancellation keep; the query replaces
        // it with the time in the answer.
        core::TDateTime evento = agora, vigencia;
        bool temVigencia = false;
        double valor = 0;
        int status = 0;
        // The query takes its amount, dates and codes from the answer, while capture and
        // cancellation take only the status from it.
        if (operacao == Operacao::ConsultaOrderNumber) {
            const edoc::cartao::PagamentoPedido p = edoc::cartao::LePagamentoPedido(AJsonRetorno.toUtf8());
            valor = p.valor;
            evento = p.evento;
            vigencia = p.vigencia;
            temVigencia = true;
            status = p.status;
            autorizacao = p.autorizacao;
            bandeira = p.bandeira;
            // Chooses the order's card situation and the history's operation. Status 3 gives R on
            // the order but C in the history; 4, 5 and 8 give C in both; 2 and 7 give A and F.
            switch (status) {
            case 3: situacao = QStringLiteral("R"); operacaoHistorico = QStringLiteral("C"); break;
            case 4: case 5: case 8: situacao = QStringLiteral("C"); operacaoHistorico = QStringLiteral("C"); break;
            case 2: case 7: situacao = QStringLiteral("A"); operacaoHistorico = QStringLiteral("F"); break;
            default: return resultado;   // pending, not finished or unknown: nothing to record
            }
        } else {
            status = edoc::cartao::LeStatusOperacao(AJsonRetorno.toUtf8());
            if (operacao == Operacao::Captura) {
                static const QHash<int, QString> recusas = {
                    {1, QStringLiteral("Transação em processamento")}, {6, QStringLiteral("Transação em processamento")},
                    {3, QStringLiteral("Transação não autorizada")},   {4, QStringLiteral("Transação expirada")},
                    {5, QStringLiteral("Transação cancelada pelo logista")},
                    {8, QStringLiteral("Transação cancelada pelo cliente")}};
                // Of the statuses 1 to 8, only 2 and 7 get past this for a capture. The
                // cancellation does not consult the table.
                if (recusas.contains(status))
                    return QStringLiteral("Erro ao capturar a transação: ") + recusas.value(status);
            }
            // A status outside 1 to 8 records nothing, yet the call still returns "OK", as the
            // request itself succeeded.
            if (status < 1 || status > 8)
                return resultado;
            situacao = operacao == Operacao::Captura ? QStringLiteral("A") : QStringLiteral("C");
            operacaoHistorico = operacao == Operacao::Captura ? QStringLiteral("V") : QStringLiteral("C");
            // The history holds currency, not cents: 8050 becomes 80.50.
            valor = totalNota / 100.0;
        }
        // The order's situation and its history row are written together, so a failure in the
        // second undoes the first.
        conexao.RunInTransaction([&] {
            // Skips the update when the situation is already the wanted one. NVL is needed for
            // orders without a situation: null compared with A is neither true nor false in SQL,
            // so the row would be missed, while ' ' differs from A and is updated.
            executaSql(conexao,
                    QStringLiteral("UPDATE NORIX_VEN.PEDIDO SET CARTAO_SITUACAO = :CARTAO_SITUACAO "
                                   "WHERE SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO AND NVL(CARTAO_SITUACAO, ' ') <> :CARTAO_SITUACAO"),
                    [&](db::TQuery& q) {
                        q.ParamByName(QStringLiteral("CARTAO_SITUACAO"))->SetAsString(situacao);
                        q.ParamByName(QStringLiteral("SEQUENCIAL_PEDIDO"))->SetAsFloat(pedido);
                    });
            Historico h;
            h.operacao = operacaoHistorico;
            h.data = agora;
            h.evento = evento;
            // Without a validity from the answer the field keeps its empty date, which
            // insereHistorico stores as null.
            if (temVigencia)
                h.vigencia = vigencia;
            h.valor = valor;
            h.status = status;
            h.bandeira = bandeira;
            h.autorizacao = autorizacao;
            insereHistorico(conexao, pedido, h);
        });
    } catch (const FalhaCartao& f) {
        return f.mensagem;
    } catch (const core::Exception& e) {
        // Placed ahead of the std::exception handler to use the class's own message, without the
        // conversion from UTF-8 done below.
        return e.message();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
    return resultado;
}

// Records the outcome of a link operation and returns the text executa hands to its caller. There
// are three routes: deletion, which ignores the answer; creation, update and query of the link,
// which share one; and the link's payments.
QString TCieloCheckout::registraLink(Operacao operacao, db::TDatabase& conexao, double pedido, core::TDateTime agora,
                                     const QString& resposta)
{
    // Binds the order's key, which all the order statements here need; two binders below call it
    // after setting their own values.
    const auto pedidoBind = [&](db::TQuery& q) { q.ParamByName(QStringLiteral("SEQUENCIAL_PEDIDO"))->SetAsFloat(pedido); };
    // Handled before the test for an empty answer, because a deletion may succeed without
    // returning any content.
    if (operacao == Operacao::ExcluirLink) {
        conexao.RunInTransaction([&] {
            executaSql(conexao, QStringLiteral("UPDATE NORIX_VEN.PEDIDO SET ID_LINK = NULL, URL_LINK = NULL, CARTAO_SITUACAO = 'C' "
                                               "WHERE SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO"),
                       pedidoBind);
            Historico h;
            h.operacao = QStringLiteral("C");
            h.data = h.evento = agora;
            // Removing a link moves no money, so the amount is stored as null instead of 0.
            h.temValor = false;
            // The status switches in this code count 5 among the cancelled ones.
            h.status = 5;
            insereHistorico(conexao, pedido, h);
        });
        return QStringLiteral("OK");
    }
    if (resposta.trimmed().isEmpty())
        return QStringLiteral("Retorno da API vazio. Por favor verifique.");
    if (operacao != Operacao::PagamentosLink) {
        // The current time is passed along with the answer, and the resulting link carries its id,
        // address, validity and value.
        const edoc::cartao::Link l = edoc::cartao::LeLink(resposta.toUtf8(), agora);
        conexao.RunInTransaction([&] {
            executaSql(conexao, QStringLiteral("UPDATE NORIX_VEN.PEDIDO SET ID_LINK = :ID_LINK, URL_LINK = :URL_LINK, SITUACAO = 'E', "
                                               "CARTAO_SITUACAO = 'P' WHERE SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO"),
                       [&](db::TQuery& q) {
                           q.ParamByName(QStringLiteral("ID_LINK"))->SetAsString(l.id);
                           q.ParamByName(QStringLiteral("URL_LINK"))->SetAsString(l.url);
                           pedidoBind(q);
                       });
            Historico h;
            // SqlVigenciaLink looks for exactly this operation letter, so the validity stored on
            // this row later decides whether the link still holds.
            h.operacao = QStringLiteral("A");
            h.data = h.evento = agora;
            h.vigencia = l.vigencia;
            h.valor = l.valor;
            h.status = 1;
            h.link = l.url;
            insereHistorico(conexao, pedido, h);
            // Called inside the transaction and, unlike the percentage block in executa, without a
            // COMMIT, so that a failure here also undoes the order's update and the history row.
            executaSql(conexao, QStringLiteral("BEGIN NORIX_VEN.PKG_PEDIDO.INSERIR_NOTIFICACAO_LINK_PGTO(:SEQUENCIAL_PEDIDO); END;"),
                       pedidoBind);
        });
        return QStringLiteral("OK");
    }
    const edoc::cartao::PagamentoLink p = edoc::cartao::LePagamentosLink(resposta.toUtf8());
    // No payment yet is a normal result: the order stays as it is and the caller gets OK.
    if (!p.existe)
        return QStringLiteral("OK");
    QString situacao, cartao, historico;
    // Sets three letters: the order's situation, its card situation and the history's operation.
    // For status 3 the order becomes C while its card shows R. Statuses 2 and 7 are recorded as P
    // here, against F in the query by order number.
    switch (p.status) {
    case 3: situacao = QStringLiteral("C"); cartao = QStringLiteral("R"); historico = QStringLiteral("C"); break;
    case 4: case 5: case 8: situacao = cartao = historico = QStringLiteral("C"); break;
    case 2: case 7: situacao = cartao = QStringLiteral("A"); historico = QStringLiteral("P"); break;
    default: return QStringLiteral("OK");   // pending, not finished or unknown: nothing to record
    }
    // Written in replication mode, so the other database does not send the change back; the mode
    // is left however the block ends.
    executaSql(conexao, QStringLiteral("BEGIN NORIX.PKG_RPL.ENABLE_REPLICATION_MODE; END;"), [](db::TQuery&) {});
    // Replication mode is switched on before the try, so a failure to enter it does not lead to
    // leaving it. From here on both ways out switch it off: the catch and the line after it.
    try {
        conexao.RunInTransaction([&] {
            // NVL keeps the order number already stored when the answer brings none. Overwriting
            // it with null would block capture and cancellation, which refuse an order without it.
            executaSql(conexao, QStringLiteral(R"(UPDATE NORIX_VEN.PEDIDO
   SET ORDER_NUMBER_LINK = NVL(:ORDER_NUMBER_LINK, ORDER_NUMBER_LINK), SITUACAO = :SITUACAO,
       CARTAO_SITUACAO = :CARTAO_SITUACAO, DATA_ALTERACAO = :DATA_ALTERACAO
 WHERE SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO)"),
                       [&](db::TQuery& q) {
                           if (p.orderNumber.trimmed().isEmpty())
                               q.ParamByName(QStringLiteral("ORDER_NUMBER_LINK"))->SetValue(QVariant());
                           else
                               q.ParamByName(QStringLiteral("ORDER_NUMBER_LINK"))->SetAsString(p.orderNumber);
                           q.ParamByName(QStringLiteral("SITUACAO"))->SetAsString(situacao);
                           q.ParamByName(QStringLiteral("CARTAO_SITUACAO"))->SetAsString(cartao);
                           q.ParamByName(QStringLiteral("DATA_ALTERACAO"))->SetAsDateTime(agora);
                           pedidoBind(q);
                       });
            Historico h;
            h.operacao = historico;
            h.data = agora;
            h.evento = p.evento;
            // Fifteen days from now, as date values count in days; the answer's own data is not
            // used for this one.
            h.vigencia = core::TDateTime(agora.value + 15.0);
            h.valor = p.valor;
            h.status = p.status;
            insereHistorico(conexao, pedido, h);
        });
    } catch (...) {
        // Leaves the mode first and then throws the original exception on, so executa can turn it
        // into the message returned.
        executaSql(conexao, QStringLiteral("BEGIN NORIX.PKG_RPL.DISABLE_REPLICATION_MODE; END;"), [](db::TQuery&) {});
        throw;
    }
    executaSql(conexao, QStringLiteral("BEGIN NORIX.PKG_RPL.DISABLE_REPLICATION_MODE; END;"), [](db::TQuery&) {});
    return QStringLiteral("OK");
}
