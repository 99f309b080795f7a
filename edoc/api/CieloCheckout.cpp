#include "edoc/api/CieloCheckout.h"

#include "edoc/api/CieloRespostas.h"
#include "edoc/api/QuorvaneCheckoutConn.h"
#include "platform/core/Exceptions.h"
#include "platform/core/TDateTime.h"
#include "platform/data/TDatabase.h"
#include "platform/data/TQuery.h"

#include <QJsonObject>
#include <QUrl>
#include <memory>

namespace {

// Money as whole cents written as plain digits, as the operator takes it.
const QString SqlPedido = QStringLiteral(R"(SELECT P.SEQUENCIAL_PEDIDO, P.NUMERO_PEDIDO, P.ID_LINK, P.ORDER_NUMBER_LINK, P.CARTAO_SITUACAO,
       E.TIPO_INTEGRACAO_API, E.ID_INTEGRACAO_API,
       REPLACE(REPLACE(TO_CHAR(NVL(H.VALOR, 0), 'fm999G999G999D00'), '.', ''), ',', '') VALOR_ENVIADO,
       REPLACE(REPLACE(TO_CHAR(NVL((SELECT SUM(T.VALOR)
                                     FROM NORIX_FIN.RELACIONAMENTO_TITULO_RECEBER R
                                    INNER JOIN NORIX_FIN.TITULO_RECEBER T
                                       ON (T.SEQUENCIAL_TITULO_RECEBER = R.SEQUENCIAL_TITULO_RECEBER)
                                    WHERE R.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO), NVL(H.VALOR, 0)),
                               'fm999G999G999D00'), '.', ''), ',', '') VALOR_TOTAL_NOTA
  FROM NORIX_VEN.PEDIDO P
 INNER JOIN NORIX_FIN.ESPECIE_COBRANCA E ON (E.ID_ESPECIE_COBRANCA = P.ID_ESPECIE_COBRANCA)
  LEFT JOIN NORIX_VEN.HISTORICO_TRANSACAO_CARTAO H
    ON (H.ID_HISTORICO_TRANSACAO_CARTAO = (SELECT MAX(X.ID_HISTORICO_TRANSACAO_CARTAO)
                                             FROM NORIX_VEN.HISTORICO_TRANSACAO_CARTAO X
                                            WHERE X.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO))
 WHERE P.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO)");

struct FalhaCartao {
    QString mensagem;
};

double numeroOuZero(const QString& texto)
{
    bool ok = false;
    const double v = texto.trimmed().toDouble(&ok);
    return ok ? v : 0;
}

void executaSql(db::TDatabase& conexao, const QString& sql, const std::function<void(db::TQuery&)>& binds)
{
    std::unique_ptr<db::TQuery> q(new db::TQuery);
    q->SetDatabase(&conexao);
    q->SQL.SetText(sql);
    binds(*q);
    q->ExecSQL();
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

QString TCieloCheckout::ConsultarPagamentoCheckoutOrderNumber(const QString& AIdPedido, QString& AJsonRetorno)
{
    return executa(Operacao::ConsultaOrderNumber, AIdPedido, AJsonRetorno);
}

QString TCieloCheckout::CapturarTransacao(const QString& AIdPedido, QString& AJsonRetorno)
{
    return executa(Operacao::Captura, AIdPedido, AJsonRetorno);
}

QString TCieloCheckout::CancelarTransacao(const QString& AIdPedido, QString& AJsonRetorno)
{
    return executa(Operacao::Cancelamento, AIdPedido, AJsonRetorno);
}

void TCieloCheckout::renovaToken(TQuorvaneCheckoutConn& conector, const QString& idApi)
{
    try {
        conector.TDadosAPI->Close();
        conector.TDadosAPI->ParamByName(QStringLiteral("ID_INTEGRACAO_API"))->SetAsFloat(numeroOuZero(idApi));
        conector.TDadosAPI->Open();
        db::TField* validade = conector.TDadosAPI->FieldByName(QStringLiteral("VALIDADE_TOKEN"));
        if (!validade->IsNull() && core::Now() < validade->AsDateTime())
            return;
        QString resultado = QStringLiteral("OK"), resposta;
        int status = 0;
        {
            TQuorvaneCheckoutConn token;
            if (token.RecursoHabilitado(idApi, QStringLiteral("Token")))
                resultado = token.RequestJson(idApi, QStringLiteral("I"), token.RetornaNomeServico(idApi, QStringLiteral("Token")),
                                              QString(), QString(), QJsonObject(), QString(), status, resposta,
                                              QStringLiteral("I"), TAutenticacao::BASIC, false, true);
        }
        if (resultado != u"OK" || status < 200 || status > 299)
            throw FalhaCartao{QStringLiteral("Falha ao gerar o Token de Autenticação.")};
        const edoc::cartao::Token t = edoc::cartao::LeToken(resposta.toUtf8());
        const QString acesso = t.acesso;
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
        throw FalhaCartao{QStringLiteral("Falha ao gerar novo token.")};
    }
}

QString TCieloCheckout::executa(Operacao operacao, const QString& AIdPedido, QString& AJsonRetorno)
{
    AJsonRetorno.clear();
    QString resultado = QStringLiteral("OK");
    try {
        TQuorvaneCheckoutConn conector;
        db::TDatabase& conexao = *conector.FDConnection;
        std::unique_ptr<db::TQuery> TPedido(new db::TQuery);
        TPedido->SetName(QStringLiteral("TPedido"));
        TPedido->SetDatabase(&conexao);
        TPedido->SQL.SetText(SqlPedido);
        TPedido->ParamByName(QStringLiteral("SEQUENCIAL_PEDIDO"))->SetAsFloat(numeroOuZero(AIdPedido));
        TPedido->Open();
        const auto campo = [&](const char* nome) { return TPedido->FieldByName(QString::fromLatin1(nome))->AsString(); };
        if (TPedido->IsEmpty())
            return QStringLiteral("Pedido não foi encontrado, Verifique.");
        if (TPedido->FieldByName(QStringLiteral("TIPO_INTEGRACAO_API"))->AsInteger() != 1)
            return QStringLiteral("Espécie de Cobrança não configurada para Checkout Cielo, Verifique.");
        const QString orderNumber = campo("ORDER_NUMBER_LINK").trimmed();
        if (orderNumber.isEmpty())
            return QStringLiteral("Order Number Link não gerado para o pedido, Verifique.");
        if (operacao == Operacao::Cancelamento && campo("CARTAO_SITUACAO") == u"C")
            return QStringLiteral("A Transação já está cancelado no sistema Cielo, Verifique.");
        const double enviado = numeroOuZero(campo("VALOR_ENVIADO"));
        const double totalNota = numeroOuZero(campo("VALOR_TOTAL_NOTA"));
        if (operacao != Operacao::ConsultaOrderNumber && enviado < totalNota)
            return QStringLiteral("O Valor Total da Nota Fiscal é maior que o Valor enviado para Pagamento Cartão de Crédito, "
                                  "Verifique.");

        static const char* const recursos[] = {"ConsultarPagamentoCheckoutOrderNumber", "CapturarTransacao",
                                               "CancelarTransacao"};
        const QString recurso = QString::fromLatin1(recursos[int(operacao)]);
        const QString idApi = campo("ID_INTEGRACAO_API");
        // The acquirer's number stays one segment of the path, whatever it holds.
        QString parametro = QString::fromLatin1(QUrl::toPercentEncoding(orderNumber));
        if (operacao != Operacao::ConsultaOrderNumber) {
            parametro += operacao == Operacao::Captura ? QStringLiteral("/capture") : QStringLiteral("/void");
            if (campo("VALOR_TOTAL_NOTA") != campo("VALOR_ENVIADO"))
                parametro += QStringLiteral("?amount=") + campo("VALOR_TOTAL_NOTA");
        }
        const QString verbo = operacao == Operacao::ConsultaOrderNumber ? QStringLiteral("G") : QStringLiteral("U");
        if (conector.RecursoHabilitado(idApi, recurso)) {
            try {
                renovaToken(conector, idApi);
                int status = 0;
                resultado = conector.RequestJson(idApi, verbo, conector.RetornaNomeServico(idApi, recurso), recurso, AIdPedido,
                                                 QJsonObject(), parametro, status, AJsonRetorno, verbo, TAutenticacao::OAUTH2,
                                                 false, true);
            } catch (const FalhaCartao& f) {
                return f.mensagem;
            }
        }
        if (resultado != u"OK")
            return resultado;

        // What the operator answered, recorded on the order and in its history in one block.
        if (AJsonRetorno.trimmed().isEmpty())
            return QStringLiteral("Retorno da API vazio. Por favor verifique.");
        const core::TDateTime agora = core::Now();
        const double pedido = TPedido->FieldByName(QStringLiteral("SEQUENCIAL_PEDIDO"))->AsFloat();
        QString situacao, operacaoHistorico, bandeira, autorizacao;
        core::TDateTime evento = agora, vigencia;
        bool temVigencia = false;
        double valor = 0;
        int status = 0;
        if (operacao == Operacao::ConsultaOrderNumber) {
            const edoc::cartao::PagamentoPedido p = edoc::cartao::LePagamentoPedido(AJsonRetorno.toUtf8());
            valor = p.valor;
            evento = p.evento;
            vigencia = p.vigencia;
            temVigencia = true;
            status = p.status;
            autorizacao = p.autorizacao;
            bandeira = p.bandeira;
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
                if (recusas.contains(status))
                    return QStringLiteral("Erro ao capturar a transação: ") + recusas.value(status);
            }
            if (status < 1 || status > 8)
                return resultado;
            situacao = operacao == Operacao::Captura ? QStringLiteral("A") : QStringLiteral("C");
            operacaoHistorico = operacao == Operacao::Captura ? QStringLiteral("V") : QStringLiteral("C");
            valor = totalNota / 100.0;
        }
        conexao.RunInTransaction([&] {
            executaSql(conexao,
                    QStringLiteral("UPDATE NORIX_VEN.PEDIDO SET CARTAO_SITUACAO = :CARTAO_SITUACAO "
                                   "WHERE SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO AND NVL(CARTAO_SITUACAO, ' ') <> :CARTAO_SITUACAO"),
                    [&](db::TQuery& q) {
                        q.ParamByName(QStringLiteral("CARTAO_SITUACAO"))->SetAsString(situacao);
                        q.ParamByName(QStringLiteral("SEQUENCIAL_PEDIDO"))->SetAsFloat(pedido);
                    });
            executaSql(conexao, QStringLiteral(R"(INSERT INTO NORIX_VEN.HISTORICO_TRANSACAO_CARTAO
  (ID_HISTORICO_TRANSACAO_CARTAO, SEQUENCIAL_PEDIDO, OPERACAO, DATA, DATA_EVENTO, VIGENCIA_AUTORIZACAO, VALOR, STATUS,
   BANDEIRA, CODIGO_AUTORIZACAO)
VALUES (NORIX_VEN.SQ_HISTORICO_TRANSACAO_CARTAO.NEXTVAL, :SEQUENCIAL_PEDIDO, :OPERACAO, :DATA, :DATA_EVENTO,
        :VIGENCIA_AUTORIZACAO, :VALOR, :STATUS, :BANDEIRA, :CODIGO_AUTORIZACAO))"),
                    [&](db::TQuery& q) {
                        q.ParamByName(QStringLiteral("SEQUENCIAL_PEDIDO"))->SetAsFloat(pedido);
                        q.ParamByName(QStringLiteral("OPERACAO"))->SetAsString(operacaoHistorico);
                        q.ParamByName(QStringLiteral("DATA"))->SetAsDateTime(agora);
                        q.ParamByName(QStringLiteral("DATA_EVENTO"))->SetAsDateTime(evento);
                        if (temVigencia)
                            q.ParamByName(QStringLiteral("VIGENCIA_AUTORIZACAO"))->SetAsDateTime(vigencia);
                        else
                            q.ParamByName(QStringLiteral("VIGENCIA_AUTORIZACAO"))->SetValue(QVariant());
                        q.ParamByName(QStringLiteral("VALOR"))->SetAsFloat(valor);
                        q.ParamByName(QStringLiteral("STATUS"))->SetAsInteger(status);
                        q.ParamByName(QStringLiteral("BANDEIRA"))->SetAsString(bandeira);
                        q.ParamByName(QStringLiteral("CODIGO_AUTORIZACAO"))->SetAsString(autorizacao);
                    });
        });
    } catch (const FalhaCartao& f) {
        return f.mensagem;
    } catch (const core::Exception& e) {
        return e.message();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
    return resultado;
}
