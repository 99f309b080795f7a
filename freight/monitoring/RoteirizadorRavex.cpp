/*
 * Turns the routes planned at Ravex into loads and asks Ravex to cancel them. obterRotas fetches
 * one day of routes, skips those already on a load and gives the others to importaRota, which asks
 * for a route's orders before it opens its transaction. A failure leaves its record in the v
 * fields of m and then ends through core::Abort, so nothing after falhaImportacao or a refused
 * cancela runs. The period's pointer moves last, and not at all when importaRota returned false.
 * cancelarRota takes the id from the window's load and cancels the route first, its orders second.
 */
#include "freight/monitoring/RoteirizadorRavex.h"

#include "freight/monitoring/Cadastros.h"
#include "freight/monitoring/ChamadaRavex.h"
#include "freight/monitoring/JsonMonitoramento.h"
#include "freight/monitoring/MonitoramentoViagens.h"
#include "globals/U_NORIX.h"
#include "core/Exceptions.h"
#include "platform/data/TDatabase.h"

#include <QUrl>
#include <cmath>

namespace freight {

namespace {

// A load in situation 'C' does not count, so its route can be imported again. The NVL matters: a
// null situation compared with 'C' would yield no match, and the route would be loaded twice.
const QString SqlRotaImportada = QStringLiteral(R"(SELECT SEQUENCIAL_ROMANEIO FROM NORIX_VEN.ROMANEIO
 WHERE ID_INTEGRACAO_RAVEX = :ID_ROTA
   AND CODIGO_EMPRESA = :CODIGO_EMPRESA
   AND NVL(SITUACAO, 'X') <> 'C')");

const QString SqlInsereRetorno = QStringLiteral(R"(INSERT INTO NORIX_VEN.RETORNO_ROTEIRIZADOR
  (ID_RETORNO_ROTEIRIZADOR, CODIGO_EMPRESA, DATA_IMPORTACAO, NOME_ARQUIVO, SITUACAO)
VALUES (:ID_RETORNO, :CODIGO_EMPRESA, SYSDATE, 'Retorno Integração RAVEX', 'F'))");

// KM_INICIAL is 0 and :KM fills both KM_FINAL and the planned total, so the final reading equals
// the route's distance. The values pair with the columns by position: a column added in the middle
// needs its value at the same place.
const QString SqlInsereRomaneio = QStringLiteral(R"(INSERT INTO NORIX_VEN.ROMANEIO
  (ID_INTEGRACAO_RAVEX, ID_RETORNO_ROTEIRIZADOR, SEQUENCIAL_ROMANEIO, CODIGO_EMPRESA, EXPORTACAO, EXPEDIDO, VALOR_FRETE,
   POSSUI_ROMANEIO_TRANSBORDO, KM_INICIAL, VALE, SOBRA, EM_EXPEDICAO, IMPRESSO_FATURAMENTO, IMPRESSO_ESTOQUE, NAO_POSSUI_BO,
   NAO_POSSUI_CHEQUE, PAGAR_DESCARGA, PAGAR_ENTREGA, DESPESA_ADICIONAL_FRETE, EXPEDICAO_PALM, VALOR_PEDAGIO, LIBERADO,
   TIPO_TRANSPORTE, LOCAL_EXPEDICAO, FRETE, CODIGO_MODALIDADE_FRETE, DATA, DATA_SAIDA, KM_FINAL,
   KM_TOTAL_VIAGEM_ROTEIRIZACAO, USUARIO_VISTO, CODIGO_VEICULO)
VALUES (:ID_ROTA, :ID_RETORNO, :SEQUENCIAL_ROMANEIO, :CODIGO_EMPRESA, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 1,
        'PR', 'L', 'E', :MODALIDADE, SYSDATE, SYSDATE, :KM,
        :KM, :USUARIO, :CODIGO_VEICULO))");

// What decides whether an order may join the route's load: its company, the load it is on
// already, its situation.
const QString SqlPedidoRota = QStringLiteral(R"(SELECT PE.CODIGO_EMPRESA, R.SEQUENCIAL_ROMANEIO ROMANEIO_ATUAL, PE.SITUACAO
  FROM NORIX_VEN.PEDIDO PE
  LEFT JOIN NORIX_VEN.ROMANEIO R ON (R.SEQUENCIAL_ROMANEIO = PE.SEQUENCIAL_ROMANEIO)
 WHERE PE.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO)");

// Writes one row per linked order under the import row, whose ID_RETORNO was drawn beforehand and
// is shared with the load.
const QString SqlInsereRotaPedido = QStringLiteral(R"(INSERT INTO NORIX_VEN.RETORNO_ROTEIRIZADOR_PEDIDO
  (ID_RETORNO_ROTEIRIZADOR_PEDIDO, ID_RETORNO_ROTEIRIZADOR, CODIGO_EMPRESA, PLACA, ORDEM_CARREGAMENTO, SEQUENCIAL_PEDIDO)
VALUES (NORIX_VEN.SQ_RETORNO_ROTEIRIZADOR_PEDIDO.NEXTVAL, :ID_RETORNO, :CODIGO_EMPRESA, :PLACA, :ORDEM, :SEQUENCIAL_PEDIDO))");

// Overwrites whatever load the order was on, without a condition of its own; the check made with
// SqlPedidoRota has to come first.
const QString SqlVinculaPedido = QStringLiteral(R"(UPDATE NORIX_VEN.PEDIDO
   SET SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO, ORDEM_CARREGAMENTO = :ORDEM, USUARIO_INCLUSAO_ROMANEIO = :USUARIO,
       DATA_INCLUSAO_ROMANEIO = SYSDATE
 WHERE SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO)");

// An answer of the route planner: status 200 and "success" "true".
bool sucesso(const RespostaRest& r)
{
    // Judges the call and its status alone. The body is judged by the json reader that each caller
    // joins to this test, so a 200 with an unreadable body still counts as a failure there.
    return !r.falhou && r.status == 200;
}

// A failure of the import: its record for the button's log row, the red line, a silent end.
[[noreturn]] void falhaImportacao(TMonitoramentoViagens& m, int status, const QString& mensagem = QString())
{
    // The record has to be complete before the Abort below, as nothing after it runs. A status of
    // 0 stands for a call that failed without an answer. obterRotas later looks at vIdentificador
    // to learn whether this function has already run.
    m.vStatusCode = status;
    m.vRecurso = QStringLiteral("obterRotas");
    m.vJsonEnvio = QStringLiteral("{}");
    m.vIdentificador = QStringLiteral("Atualização de Rotas Pendente");
    m.vErro = true;
    if (!mensagem.isEmpty())
        m.exibirLog(mensagem, CorLog::Vermelho);
    m.exibirLog(QStringLiteral("Atenção! Falha na Atualização de Rotas"), CorLog::Vermelho);
    core::Abort();
}

// Tries the pointer with its time first, then as a day alone, which gives that day's midnight.
// Text that fits neither format, or none at all, falls back to today without a message.
core::TDateTime inicioDoPeriodo(const RecursoIntegracao& recurso)
{
    const QString texto = recurso.dataInicial.trimmed();
    for (const char* formato : {"dd/MM/yyyy HH:mm:ss", "dd/MM/yyyy"}) {
        const QDateTime d = QDateTime::fromString(texto, QString::fromLatin1(formato));
        if (d.isValid())
            return core::TDateTime::fromQDateTime(d);
    }
    // The value counts days and its fraction is the time of day, so floor gives midnight: 45000.75
    // becomes 45000.
    return core::TDateTime(std::floor(core::Now().value));
}

// One route: its orders asked for, then its import row, load and links written as one unit.
// False when an order of it could not be linked (another company's, or on a load already): the
// route stays, and the import ends after it so that the period is asked again.
bool importaRota(TMonitoramentoViagens& m, RoteirizacaoRavex& r, double AIdAPI, const json::RotaPlanejada& rota)
{
    m.exibirLog(QStringLiteral("Iniciando Roteirização"));
    // A blank default still has to fill :MODALIDADE, so "0" is sent in its place.
    const QString modalidade = r.fretePadrao.trimmed().isEmpty() ? QStringLiteral("0") : r.fretePadrao.trimmed();
    // Drawn before the transaction because the vehicle look-up is given the number too. A route
    // that fails later leaves the number unused.
    const double romaneio = U_NORIX::ProximaSequencia(QStringLiteral("NORIX_VEN.SQ_ROMANEIO"));
    r.vSequencialRomaneio = romaneio;
    const int veiculo = LocalizaVeiculoPlaca(m, rota.placa, m.vCodigoEmpresa, romaneio);
    // Set before the orders are fetched, so after a failure it names the route being tried, not
    // the last one finished.
    r.vIdRota = rota.id;

    m.exibirLog(QStringLiteral("Localizando Ítens Rotas..."));
    const RecursoIntegracao recurso = m.RecursoOuAborta(AIdAPI, QStringLiteral("obterItensRota"), QStringLiteral("obterItensRotas"));
    QString endereco = recurso.recurso;
    // The id is percent-encoded to stay one part of the address: "12/7" goes out as "12%2F7" and
    // adds no path level.
    endereco.replace(QStringLiteral(":id_rota"), QString::fromUtf8(QUrl::toPercentEncoding(rota.id)));
    const RespostaRest itens = m.Executa("GET", endereco, "{}");
    QList<json::PedidoRota> pedidos;
    // This ends the import before the transaction opens, so a route whose orders cannot be read
    // leaves no row of its own. Routes imported earlier in the same run stay.
    if (!sucesso(itens) || !json::pedidosDaRota(itens.texto, pedidos))
        falhaImportacao(m, itens.falhou ? 0 : itens.status,
                        QStringLiteral("Atenção! Falha na Atualização de Ítens Rotas - ") + itens.mostrado()
                            + QStringLiteral(", verifique no console de integração"));

    const double idRetorno = U_NORIX::ProximaSequencia(QStringLiteral("NORIX_VEN.SQ_RETORNO_ROTEIRIZADOR"));
    const QString usuario = U_NORIX::UsuarioBanco();
    const QString chaveLog = json::campoTexto(itens.texto, QStringLiteral("id"));
    // One log row per order, keyed by its number and holding the whole answer. The status is 200
    // even for an order that was not linked, because the fetch itself worked; the identifier tells
    // what became of the order.
    const auto log = [&](const QString& identificador, const QString& chave) {
        m.GravarLogIntegracao(QStringLiteral("obterItensRota"), 0, identificador, itens.texto, QStringLiteral("{}"), chave,
                              200, AIdAPI);
    };
    // Changed from inside the transaction through the lambda's reference capture, and returned
    // once the transaction has ended.
    bool completa = true;
    // The import row and the load go in first, as the order rows carry idRetorno and the orders
    // are then pointed at the load's number. An exception raised in here takes the whole route
    // back.
    m.Base().RunInTransaction([&] {
        m.Executa(SqlInsereRetorno, {{QStringLiteral("ID_RETORNO"), idRetorno}, {QStringLiteral("CODIGO_EMPRESA"), m.vCodigoEmpresa}});
        // The distance comes in metres and is stored in kilometres: 152000 is written as 152.
        m.Executa(SqlInsereRomaneio, {{QStringLiteral("ID_ROTA"), rota.id},
                                      {QStringLiteral("ID_RETORNO"), idRetorno},
                                      {QStringLiteral("SEQUENCIAL_ROMANEIO"), romaneio},
                                      {QStringLiteral("CODIGO_EMPRESA"), m.vCodigoEmpresa},
                                      {QStringLiteral("MODALIDADE"), modalidade},
                                      {QStringLiteral("KM"), rota.metros / 1000},
                                      {QStringLiteral("USUARIO"), usuario},
                                      {QStringLiteral("CODIGO_VEICULO"), veiculo}});
        // Lives across the loop so that an order without a position takes the one before it: 5,
        // missing, 8 gives 5, 5, 8. When the first two are missing, both get 1. It is set before
        // the checks below, so a skipped order still hands its position on.
        double ordem = 0;
        int posicao = 0;
        for (const json::PedidoRota& item : pedidos) {
            ++posicao;
            const double pedido = item.numero;
            // A missing loading order is the one before it; on the route's first order, its place.
            if (item.temOrdem)
                ordem = item.ordem;
            else if (posicao == 1)
                ordem = posicao;
            // Goes through qint64 because QString::number on a double keeps six significant
            // digits: 1234567 would read 1.23457e+06 in the log and the messages.
            const QString numero = QString::number(qint64(pedido));
            const QList<Linha> linhas = m.LeLinhas(SqlPedidoRota, {{QStringLiteral("SEQUENCIAL_PEDIDO"), pedido}});
            // value(0) returns a default row for an empty list, where first() would not be
            // allowed. The tests below look at isEmpty before they read a field of it.
            const Linha situacao = linhas.value(0);
            // An order that does not exist is refused with the same message as another company's.
            // ROMANEIO_ATUAL comes through a left join, so an order whose load number matches no
            // load counts as free.
            if (linhas.isEmpty() || situacao["CODIGO_EMPRESA"].toDouble() != m.vCodigoEmpresa
                || !situacao["ROMANEIO_ATUAL"].isEmpty()) {
                m.exibirLog(linhas.isEmpty() || situacao["CODIGO_EMPRESA"].toDouble() != m.vCodigoEmpresa
                                ? QStringLiteral("Pedido não é da empresa corrente")
                                : QStringLiteral("Pedido já está vinculado a um romaneio"),
                            CorLog::Vermelho);
                // Holds the period back without undoing the route: the loop goes on, and the other
                // orders are linked and kept.
                completa = false;
                log(QStringLiteral("Atualização de Ítens Rotas Pendente"), numero);
                continue;
            }
            // Situations C and R are both reported as cancelled. Such an order is left out without
            // touching completa, so it does not keep the pointer from moving.
            if (situacao["SITUACAO"] == u"C" || situacao["SITUACAO"] == u"R") {
                const QString texto = QStringLiteral("O Pedido ") + numero + QStringLiteral(" está cancelado e não será vinculado ao Romaneio ")
                                      + QString::number(qint64(romaneio));
                m.exibirLog(texto, CorLog::Vermelho);
                log(texto, numero);
                continue;
            }
            m.Executa(SqlInsereRotaPedido, {{QStringLiteral("ID_RETORNO"), idRetorno},
                                            {QStringLiteral("CODIGO_EMPRESA"), m.vCodigoEmpresa},
                                            {QStringLiteral("PLACA"), rota.placa},
                                            {QStringLiteral("ORDEM"), ordem},
                                            {QStringLiteral("SEQUENCIAL_PEDIDO"), pedido}});
            // Takes the same ordem as the row above, so the import record and the order agree on
            // the loading position.
            m.Executa(SqlVinculaPedido, {{QStringLiteral("SEQUENCIAL_ROMANEIO"), romaneio},
                                         {QStringLiteral("ORDEM"), ordem},
                                         {QStringLiteral("USUARIO"), usuario},
                                         {QStringLiteral("SEQUENCIAL_PEDIDO"), pedido}});
            log(QStringLiteral("Atualização de Ítens Rotas Concluído"), numero.isEmpty() ? chaveLog : numero);
        }
    });
    return completa;
}

} // namespace

QString FretePadraoEmpresa(TMonitoramentoViagens& m)
{
    // No value is passed for :CODIGO_EMPRESA; binding it is left to LeLinhas. Without a parameter
    // row the default row is read, and importaRota turns an empty mode into "0".
    return m.LeLinhas(QStringLiteral("SELECT FRETE_PADRAO FROM NORIX_VEN.PARAMETROS WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA"))
        .value(0)["FRETE_PADRAO"];
}

bool obterRotas(TMonitoramentoViagens& m, RoteirizacaoRavex& r, double AIdAPI, const QString& ARecurso)
{
    m.exibirLog(QStringLiteral("Localizando Rotas"));
    const RecursoIntegracao recurso = m.RecursoOuAborta(AIdAPI, ARecurso, QStringLiteral("obterRotas"));
    const core::TDateTime inicio = inicioDoPeriodo(recurso);
    // The period is exactly one day from the pointer, time included: a start of 45000.5 ends at
    // 45001.5. The parameters are joined straight to the resource's text, which therefore has to
    // end with its own "?" or "&".
    const QString endereco = recurso.recurso + QStringLiteral("pDataInicial=") + TMonitoramentoViagens::dataIso(inicio)
                             + QStringLiteral("&pDataFinal=") + TMonitoramentoViagens::dataIso(core::TDateTime(inicio.value + 1));
    const RespostaRest resposta = m.Executa("GET", endereco, "{}");
    QList<json::RotaPlanejada> rotas;
    // The log row is written here, with the answer itself, before falhaImportacao fills the record
    // and leaves. Below this block the list of routes has been read.
    if (!sucesso(resposta) || !json::rotasPlanejadas(resposta.texto, rotas)) {
        const int status = resposta.falhou ? 0 : resposta.status;
        m.GravarLogIntegracao(ARecurso, 0, QStringLiteral("Rotas Pendente"), resposta.mostrado(), QStringLiteral("{}"),
                              json::campoTexto(resposta.texto, QStringLiteral("id")), status, AIdAPI);
        falhaImportacao(m, status);
    }
    m.vStatusCode = 200;
    bool completa = true;
    // A period without routes counts as complete: completa stays true and the pointer moves as
    // after an import.
    if (rotas.isEmpty()) {
        m.exibirLog(QStringLiteral("Nenhuma Roteirização Disponível..."), CorLog::Destaque);
    } else {
        m.exibirLog(QStringLiteral("Rotas Localizadas"));
        try {
            for (const json::RotaPlanejada& rota : rotas) {
                const QString importada =
                    m.LeLinhas(SqlRotaImportada, {{QStringLiteral("ID_ROTA"), rota.id}}).value(0)["SEQUENCIAL_ROMANEIO"];
                // Without an id the route could not be recognised on a later run, so it is passed
                // over. The pointer still moves.
                if (rota.id.isEmpty()) {
                    m.exibirLog(QStringLiteral("Rota sem id na resposta da Ravex: não importada"), CorLog::Destaque);
                    continue;
                }
                // This test lets the same period be asked again: routes saved by an earlier run
                // are skipped rather than loaded a second time.
                if (!importada.isEmpty()) {
                    m.exibirLog(QStringLiteral("Rota ") + rota.id + QStringLiteral(" já importada no romaneio ") + SemDecimais(importada),
                                CorLog::Destaque);
                    continue;
                }
                // The route that returned false has already been saved with the orders it could
                // take. The routes after it wait for the next run, which the unmoved pointer makes
                // start at the same place.
                if (!importaRota(m, r, AIdAPI, rota)) {
                    completa = false;
                    break;
                }
                m.exibirLog(QStringLiteral("Roteirização id: ") + r.vIdRota + QStringLiteral(" concluída..."), CorLog::Verde);
            }
        } catch (const core::EAbort&) {
            // An empty vIdentificador shows that the end came from elsewhere, such as
            // RecursoOuAborta, and that the failure record is still to be filled. When it is
            // filled, the same exception simply goes on. This handler stands before the general
            // one so that a silent end is not shown as an error.
            if (m.vIdentificador.isEmpty())
                falhaImportacao(m, m.vStatusCode);
            throw;
        } catch (const core::Exception& e) {
            // Any other core::Exception, for instance from a write in the transaction, becomes a
            // red line and then the same silent end. The status recorded is the last one set in m.
            falhaImportacao(m, m.vStatusCode, QStringLiteral("Atenção! ") + e.message());
        }
    }
    // An order that could not join its route's load leaves the period to be asked again.
    if (!completa)
        return true;
    m.GravarLogIntegracao(ARecurso, 0, QStringLiteral("Roteirização id: ") + r.vIdRota + QStringLiteral(" concluída..."),
                          resposta.texto, QStringLiteral("{}"), json::campoTexto(resposta.texto, QStringLiteral("id")), 200,
                          AIdAPI);
    // The text is written in the first format that inicioDoPeriodo tries. Change one and the other
    // has to follow, or the next run falls back to today.
    m.Executa(QStringLiteral("UPDATE NORIX_MAT.INTEGRACAO_RECURSO SET PONTEIRO_INTEGRACAO = :PONTEIRO "
                             "WHERE ID_INTEGRACAO_RECURSO = :ID"),
              {{QStringLiteral("PONTEIRO"), core::Now().toQDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"))},
               {QStringLiteral("ID"), recurso.idIntegracaoRecurso}});
    return true;
}

namespace {

// Sends one cancellation and returns true or does not return at all: a refusal fills the failure
// record and aborts. Status 200 is not enough here, since "success" must also read "true". dado
// receives the answer's "data", which the callers put in their log row.
bool cancela(TMonitoramentoViagens& m, double AIdAPI, const QString& ARecurso, const QString& idRota, QString& dado)
{
    const RecursoIntegracao recurso = m.RecursoOuAborta(AIdAPI, ARecurso, ARecurso);
    QString endereco = recurso.recurso;
    endereco.replace(QStringLiteral(":roteiro_integracao_ravex"), QString::fromUtf8(QUrl::toPercentEncoding(idRota)));
    const RespostaRest resposta = m.Executa("PUT", endereco, "{}");
    if (!resposta.falhou && resposta.status == 200
        && json::campoTexto(resposta.texto, QStringLiteral("success")) == u"true") {
        m.vStatusCode = 200;
        dado = json::campoTexto(resposta.texto, QStringLiteral("data"));
        return true;
    }
    m.vStatusCode = resposta.falhou ? 0 : resposta.status;
    m.vRecurso = ARecurso;
    m.vJsonEnvio = QStringLiteral("{}");
    m.vIdentificador = QStringLiteral("Cancelamento da Roteirização Pendente");
    m.vErro = true;
    m.exibirLog(QStringLiteral("Atenção! Falha no Cancelamento da Roteirização - ") + resposta.mostrado()
                    + QStringLiteral(", verifique no console de integração"),
                CorLog::Vermelho);
    core::Abort();
}

} // namespace

bool cancelarPedido(TMonitoramentoViagens& m, RoteirizacaoRavex&, double AIdAPI, const QString& ARecurso, const QString& idRota)
{
    // cancela aborts on refusal, so the green line and the log row below are reached only for an
    // accepted cancellation.
    m.exibirLog(QStringLiteral("Cancelando Pedidos..."));
    QString dado;
    cancela(m, AIdAPI, ARecurso, idRota, dado);
    m.exibirLog(QStringLiteral("Roteirização Cancelada com sucesso..."), CorLog::Verde);
    m.GravarLogIntegracao(ARecurso, 1, dado, QString(), QStringLiteral("{}"), m.chaveRomaneio(), 200, AIdAPI);
    return true;
}

QString RotaDoRomaneio(TMonitoramentoViagens& m)
{
    const QString idRota =
        m.LeLinhas(QStringLiteral("SELECT ID_INTEGRACAO_RAVEX FROM NORIX_VEN.ROMANEIO "
                                  "WHERE SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO AND CODIGO_EMPRESA = :CODIGO_EMPRESA"))
            .value(0)["ID_INTEGRACAO_RAVEX"];
    // Empty both when the load is not found for the company and when its Ravex id is null.
    if (idRota.isEmpty())
        m.exibirLog(QStringLiteral("Atenção! O romaneio não veio de uma rota da Ravex: não há rota a cancelar"), CorLog::Vermelho);
    return idRota;
}

bool cancelarRota(TMonitoramentoViagens& m, RoteirizacaoRavex& r, double AIdAPI, const QString& ARecurso)
{
    m.exibirLog(QStringLiteral("Cancelando Rota..."));
    // Only the route the window's load was made from: another load's route is never this one's to cancel.
    const QString idRota = RotaDoRomaneio(m);
    if (idRota.isEmpty())
        return false;
    QString dado;
    cancela(m, AIdAPI, ARecurso, idRota, dado);
    // The orders have a resource of their own, hence the fixed name instead of ARecurso. If this
    // call aborts, the route's log row below is not written: it stands for both cancellations
    // accepted.
    cancelarPedido(m, r, AIdAPI, QStringLiteral("cancelarPedido"), idRota);
    m.GravarLogIntegracao(ARecurso, 1, dado, QString(), QStringLiteral("{}"), m.chaveRomaneio(), 200, AIdAPI);
    return true;
}

} // namespace freight
