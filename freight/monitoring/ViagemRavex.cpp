/*
 * Sends an invoiced load to Ravex from the top down, trip, deliveries, NF-e and items, and cancels
 * such a trip. Each level needs the id Ravex gave the level above, so the order of the steps is
 * fixed. An id is stored in the database as soon as it is received, and records that already have
 * one are skipped, which lets a stopped send be run again and go on where it ended. The load, the
 * error flag, the log and the connection all live in the TMonitoramentoViagens object passed
 * through every step.
 */
#include "freight/monitoring/ViagemRavex.h"

#include "freight/monitoring/ChamadaRavex.h"
#include "freight/monitoring/MonitoramentoViagens.h"
#include "globals/U_NORIX.h"
#include "core/Exceptions.h"
#include "core/JsonTexto.h"
#include "core/TComponent.h"
#include "core/TDateTime.h"
#include "platform/data/TDatabase.h"
#include "platform/data/TQuery.h"

#include <QHash>
#include <QList>
#include <QUrl>
#include <optional>

namespace freight {

namespace {

// A company of 0 reads the load of any company.
const QString FiltroRomaneio = QStringLiteral(R"(
   AND (R.CODIGO_EMPRESA = :CODIGO_EMPRESA OR :CODIGO_EMPRESA_TODAS = 0)
   AND NVL(R.SITUACAO, 'X') <> 'C')");

// Yields at most one trip, and none when the load is cancelled, is a transhipment or has an order
// with a returned note. The totals are subqueries because joining NOTA_SAIDA would repeat the trip
// once per note. A load not yet at Ravex gets the text '0' as ID_MONITORAMENTO, which both the
// send and the cancellation test for.
const QString SqlViagemFaturada = QStringLiteral(R"(SELECT R.SEQUENCIAL_ROMANEIO IDENTIFICADOR, R.KM_FINAL KMESTIMADO, 0 TEMPERATURAMINIMA,
       0 TEMPERATURAMAXIMA, 'DIS' TIPO,
       (SELECT SUM(NS.PESO_BRUTO) FROM NORIX_MAT.NOTA_SAIDA NS WHERE NS.SEQUENCIAL_ROMANEIO = R.SEQUENCIAL_ROMANEIO) PESOBRUTOTOTAL,
       (SELECT SUM(NS.PESO_LIQUIDO) FROM NORIX_MAT.NOTA_SAIDA NS WHERE NS.SEQUENCIAL_ROMANEIO = R.SEQUENCIAL_ROMANEIO) PESOLIQUIDOTOTAL,
       (SELECT SUM(NS.VALOR_TOTAL) FROM NORIX_MAT.NOTA_SAIDA NS WHERE NS.SEQUENCIAL_ROMANEIO = R.SEQUENCIAL_ROMANEIO) VALOR,
       (SELECT SUM(NS.QUANTIDADE_VOLUMES) FROM NORIX_MAT.NOTA_SAIDA NS WHERE NS.SEQUENCIAL_ROMANEIO = R.SEQUENCIAL_ROMANEIO) QUANTIDADECAIXAS,
       0 DIVISAOEMPRESARIAL, 0 ORIGEMID, 0 DESTINOID, 0 TABELAFRETEID, 0 MOTORISTAID, 0 VIAGEMPLANEJADAID, 0 PROJETOID,
       P.ID_EMBARCADOR_RAVEX, P.ID_EMPRESA_RAVEX UNIDADEID, PR.ID_INTEGRACAO_RAVEX COOPERATIVAID,
       PR.ID_INTEGRACAO_RAVEX TRANSPORTADORAID, E.ID_INTEGRACAO_RAVEX VEICULOID,
       NVL(R.ID_VIAGEM_MONITORAMENTO, '0') ID_MONITORAMENTO
  FROM NORIX_VEN.ROMANEIO R
 INNER JOIN NORIX_FIS.EMPRESA EM ON (EM.CODIGO_EMPRESA = R.CODIGO_EMPRESA)
  LEFT JOIN NORIX_VEN.PARAMETROS P ON (P.CODIGO_EMPRESA = R.CODIGO_EMPRESA)
  LEFT JOIN NORIX_FRO.EQUIPAMENTO E ON (E.CODIGO_EQUIPAMENTO = R.CODIGO_VEICULO)
  LEFT JOIN NORIX_FRO.PROPRIETARIO PR ON (PR.CODIGO_PROPRIETARIO = E.CODIGO_PROPRIETARIO)
 WHERE R.SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO
   AND NVL(R.TRANSBORDO_CARGA, 0) = 0
   AND NOT EXISTS (SELECT 1
                     FROM NORIX_VEN.PEDIDO PE
                    INNER JOIN NORIX_MAT.NOTA_SAIDA NS ON (NS.SEQUENCIAL_PEDIDO = PE.SEQUENCIAL_PEDIDO)
                    INNER JOIN NORIX_MAT.NOTA_DEVOLUCAO ND ON (ND.SEQUENCIAL_NOTA_SAIDA = NS.SEQUENCIAL_NOTA_SAIDA)
                    WHERE PE.SEQUENCIAL_ROMANEIO = R.SEQUENCIAL_ROMANEIO))") + FiltroRomaneio;

// The order loaded last is delivered first.
const QString SqlEntregas = QStringLiteral(R"(SELECT PE.SEQUENCIAL_PEDIDO, PE.ID_ENTREGA_MONITORAMENTO,
       NVL(LE.LATITUDE, C.LATITUDE) LATITUDE, NVL(LE.LONGITUDE, C.LONGITUDE) LONGITUDE,
       (SELECT SUM(NS.PESO_BRUTO) FROM NORIX_MAT.NOTA_SAIDA NS WHERE NS.SEQUENCIAL_PEDIDO = PE.SEQUENCIAL_PEDIDO) PESO_BRUTO,
       (SELECT SUM(NS.PESO_LIQUIDO) FROM NORIX_MAT.NOTA_SAIDA NS WHERE NS.SEQUENCIAL_PEDIDO = PE.SEQUENCIAL_PEDIDO) PESO_LIQUIDO,
       TC.DESCRICAO TIPOCLIENTE, NVL(LE.CIDADE, C.CIDADE) || '/' || NVL(LE.UF, C.UF) CIDADE,
       NVL(LE.BAIRRO, C.BAIRRO) BAIRRO, C.ID_INTEGRACAO_RAVEX PONTOREFERENCIAID
  FROM NORIX_VEN.PEDIDO PE
 INNER JOIN NORIX_VEN.ROMANEIO R ON (R.SEQUENCIAL_ROMANEIO = PE.SEQUENCIAL_ROMANEIO)
 INNER JOIN NORIX_FIN.CLIENTE C ON (C.CODIGO_CLIENTE = PE.CODIGO_CLIENTE)
  LEFT JOIN NORIX_FIN.TIPO_CLIENTE TC ON (TC.SEQUENCIAL_TIPO_CLIENTE = C.SEQUENCIAL_TIPO_CLIENTE)
  LEFT JOIN NORIX_VEN.LOCAL_ENTREGA LE ON (LE.SEQUENCIAL_LOCAL_ENTREGA = PE.SEQUENCIAL_LOCAL_ENTREGA)
 WHERE PE.SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO)") + FiltroRomaneio
    + QStringLiteral("\n ORDER BY PE.ORDEM_CARREGAMENTO DESC, PE.SEQUENCIAL_PEDIDO");

// One row per authorised NF-e of the load, with its first authorised CT-e: an NF-e is one record
// at Ravex however many CT-es carry it.
const QString SqlNotasFiscais = QStringLiteral(R"(SELECT NF.ID_NOTA_FISCAL, NF.NUMERO_DOCUMENTO NUMERO, NF.SERIE, NF.PESO_BRUTO PESOBRUTO,
       NF.PESO_LIQUIDO PESOLIQUIDO, NF.VALOR_TOTAL VALOR, NF.QUANTIDADE_VOLUME QUANTIDADECAIXAS,
       NF.ID_INTEGRACAO_MONITORAMENTO ID_MONITORAMENTO_NOTA, NS.SEQUENCIAL_NOTA_SAIDA, NS.SEQUENCIAL_PEDIDO,
       PE.ID_ENTREGA_MONITORAMENTO NUMEROPEDIDO, R.ID_VIAGEM_MONITORAMENTO, CT.NUMERO_DOCUMENTO NUMEROCTE,
       CT.DATA_EMISSAO DATAEMISSAOCTE, NVL(CT.VALOR_TOTAL_CARGA, 0) VALORCTE, P.ID_EMBARCADOR_RAVEX REMETENDEID
  FROM NORIX_MAT.NOTA_SAIDA NS
 INNER JOIN NORIX_VEN.ROMANEIO R ON (R.SEQUENCIAL_ROMANEIO = NS.SEQUENCIAL_ROMANEIO)
 INNER JOIN NORIX_NFE.NOTA_FISCAL NF ON (NF.ID_NOTA_FISCAL = NS.ID_NOTA_FISCAL)
 INNER JOIN NORIX_VEN.PEDIDO PE ON (PE.SEQUENCIAL_PEDIDO = NS.SEQUENCIAL_PEDIDO AND PE.SEQUENCIAL_ROMANEIO = R.SEQUENCIAL_ROMANEIO)
  LEFT JOIN NORIX_VEN.PARAMETROS P ON (P.CODIGO_EMPRESA = R.CODIGO_EMPRESA)
  LEFT JOIN NORIX_FIS.CTE CT ON (CT.ID_CTE = (SELECT MIN(C2.ID_CTE)
                                                FROM NORIX_FIS.CTE C2
                                               INNER JOIN NORIX_FIS.CTE_VIAGEM_PEDIDO CV ON (CV.ID_CTE_VIAGEM_PEDIDO = C2.ID_CTE_VIAGEM_PEDIDO)
                                               WHERE CV.SEQUENCIAL_NOTA_SAIDA = NS.SEQUENCIAL_NOTA_SAIDA
                                                 AND C2.SITUACAO = 'A'))
 WHERE NS.SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO
   AND NF.SITUACAO = 'A')") + FiltroRomaneio
    + QStringLiteral("\n ORDER BY PE.ORDEM_CARREGAMENTO DESC, NF.ID_NOTA_FISCAL");

// QUANTIDADE in the result is the number of volumes, while the weight comes from the invoiced
// quantity. For a unit of KG that quantity already is the weight; otherwise it is multiplied by
// the product's gross weight, so 10 units of 12.5 give 125. The fixed order keeps an item's
// sequence number the same from one run to the next as long as the items don't change.
const QString SqlItensNotasFiscais = QStringLiteral(R"(SELECT I.ID_ITEM_NOTA, I.CODIGO_PRODUTO REFERENCIAITEM, I.DESCRICAO DESCRICAOITEM,
       I.UNIDADE, I.VALOR_UNITARIO VALORUNITARIO, I.QUANTIDADE_VOLUMES QUANTIDADE,
       CASE WHEN UPPER(I.UNIDADE) = 'KG' THEN I.QUANTIDADE ELSE I.QUANTIDADE * PR.PESO_BRUTO END PESOBRUTO,
       I.ID_INTEGRACAO_MONITORAMENTO, I.ID_NOTA_FISCAL, PR.ID_INTEGRACAO_RAVEX PRODUTOID
  FROM NORIX_NFE.ITEM_NOTA I
 INNER JOIN NORIX_MAT.NOTA_SAIDA NS ON (NS.ID_NOTA_FISCAL = I.ID_NOTA_FISCAL)
 INNER JOIN NORIX_VEN.ROMANEIO R ON (R.SEQUENCIAL_ROMANEIO = NS.SEQUENCIAL_ROMANEIO)
 INNER JOIN NORIX_VEN.PRODUTO PR ON (PR.CODIGO_PRODUTO = I.CODIGO_PRODUTO)
 WHERE I.ID_NOTA_FISCAL = :ID_NOTA_FISCAL
   AND NS.SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO)") + FiltroRomaneio
    + QStringLiteral("\n ORDER BY NS.SEQUENCIAL_NOTA_SAIDA, I.ID_ITEM_NOTA");

// Only the NF-e key is handed over here; the load and company parameters of these queries are left
// to LeLinhas. The default of -1 means a query without :ID_NOTA_FISCAL, so a key of 0 would still
// be bound.
QList<Linha> le(TMonitoramentoViagens& m, const QString& sql, double idNota = -1)
{
    if (idNota >= 0)
        return m.LeLinhas(sql, {{QStringLiteral("ID_NOTA_FISCAL"), idNota}});
    return m.LeLinhas(sql);
}

QString numero(const QString& texto)
{
    return TMonitoramentoViagens::decimalPonto(texto);
}

// A key's text as the number it is: whole ones without the decimal parser.
double chave(const QString& texto)
{
    bool inteiro = false;
    const qlonglong n = texto.toLongLong(&inteiro);
    return inteiro ? double(n) : texto.toDouble();
}

using ravex::Chamada;
using ravex::Resultado;
using ravex::chama;
using ravex::grava;

// Sends one item and stores the id Ravex answers with. The NF-e row must already carry its own
// Ravex id, its delivery's id and the trip's id, since all three go into the address. False means
// the send or the storing failed, and the callers pass it up to end the run.
bool enviarItensNotasFiscais(TMonitoramentoViagens& m, const Linha& nota, const Linha& item, int sequencia)
{
    // The position in the NF-e serves both as sequence and as priority. Fields given as nullptr go
    // out as JSON null, not as missing keys.
    const core::ObjetoJson o{
        {"sequencia", QString::number(sequencia)},
        {"referenciaItem", item["REFERENCIAITEM"]},
        {"descricaoItem", item["DESCRICAOITEM"]},
        {"unidade", item["UNIDADE"]},
        {"valorUnitario", numero(item["VALORUNITARIO"])},
        {"quantidade", numero(item["QUANTIDADE"])},
        {"pesoBruto", numero(item["PESOBRUTO"])},
        {"pesoLiquido", numero(item["PESOBRUTO"])},
        {"prioridade", QString::number(sequencia)},
        {"validoAte", nullptr},
        {"dataFabricacao", nullptr},
        {"produtoId", item["PRODUTOID"]},
    };
    // The list pairs the placeholders of the configured resource address with their values, so the
    // names here must match the ones written in that configuration. NUMEROPEDIDO is the delivery's
    // id at Ravex and not the order number, because the query gives ID_ENTREGA_MONITORAMENTO that
    // name.
    Chamada c{QStringLiteral("enviarItensNotasFiscais"), "POST",
              {{QStringLiteral(":id_viagem_monitoramento"), nota["ID_VIAGEM_MONITORAMENTO"]},
               // The items go under the NF-e's own delivery.
               {QStringLiteral(":id_entrega_monitoramento"), nota["NUMEROPEDIDO"]},
               {QStringLiteral(":id_integracao_monitoramento_nota"), nota["ID_MONITORAMENTO_NOTA"]}},
              QString(), o.toJson(), QStringLiteral("Envio de Itens da Nota Fiscal Pendente"),
              QStringLiteral("Atenção! Falha no Envio de Itens da Nota Fiscal - ")};
    const Resultado r = chama(m, c);
    if (!r.sucesso)
        return false;
    const double idItem = chave(item["ID_ITEM_NOTA"]);
    // The id is what later marks this item as already held by Ravex. If it can't be stored the run
    // stops here, rather than going on with an item that the next run would take for unsent.
    if (!grava(m, QStringLiteral("UPDATE NORIX_NFE.ITEM_NOTA SET ID_INTEGRACAO_MONITORAMENTO = :ID WHERE ID_ITEM_NOTA = :CHAVE"),
               r.dado, idItem, [&] {
                   m.GravarLogIntegracao(c.recurso, 0, QStringLiteral("Envio Itens da Nota Fiscal Concluído"), r.texto,
                                         QString::fromUtf8(c.corpo), SemDecimais(item["ID_ITEM_NOTA"]), r.status, m.vIdApi);
               }))
        return false;
    m.exibirLog(QStringLiteral("Itens da Nota Fiscal enviado com sucesso..."), CorLog::Verde);
    return true;
}

// The items of an NF-e that Ravex does not hold yet; those it holds are named.
bool enviaItens(TMonitoramentoViagens& m, const Linha& nota)
{
    const QList<Linha> itens = le(m, SqlItensNotasFiscais, nota["ID_NOTA_FISCAL"].toDouble());
    // Counts every item, including those skipped, so a resumed send keeps the original positions:
    // with items 1 and 2 already integrated, the next one goes out as 3 and not as 1.
    int sequencia = 0;
    for (const Linha& item : itens) {
        ++sequencia;
        const QString id = SemDecimais(item["ID_ITEM_NOTA"]);
        // A filled id is the only test for an item being at Ravex; nothing is asked of the service
        // here.
        if (!item["ID_INTEGRACAO_MONITORAMENTO"].isEmpty()) {
            m.exibirLog(QStringLiteral("Item Nota Fiscal: ") + id + QStringLiteral(" já está integrado com Ravex"), CorLog::Destaque);
            continue;
        }
        m.exibirLog(QStringLiteral("Item Nota Fiscal: ") + id);
        // The first failure ends the loop. Items sent before it have their ids stored and are
        // passed over next time.
        if (!enviarItensNotasFiscais(m, nota, item, sequencia))
            return false;
    }
    return true;
}

// Sends one NF-e, stores its id and goes straight on to its items. The row is taken by value
// because the new id is written into it before the items are sent, without touching the caller's
// list. False may therefore come from an item after the NF-e itself was accepted and stored.
bool enviarNotasFiscais(TMonitoramentoViagens& m, Linha nota)
{
    // numeroPedido carries the delivery's Ravex id, as the query names it, not the order's own
    // number. The box count is also given as the estimated number of items.
    core::ObjetoJson o{
        {"sequencia", QStringLiteral("1")},
        {"numero", nota["NUMERO"]},
        {"serie", nota["SERIE"]},
        {"tipoOperacao", QStringLiteral("E")},
        {"estimativaInicio", nullptr},
        {"estimativaFim", nullptr},
        {"pesoBruto", numero(nota["PESOBRUTO"])},
        {"pesoLiquido", numero(nota["PESOLIQUIDO"])},
        {"cubagem", 0},
        {"valor", numero(nota["VALOR"])},
        {"quantidadeCaixas", numero(nota["QUANTIDADECAIXAS"])},
        {"observacoes", nullptr},
        {"numeroOrdem", nullptr},
        {"ordemEspecial", false},
        {"remetenteId", nota["REMETENDEID"]},
        {"quantidadeEstimadaItens", numero(nota["QUANTIDADECAIXAS"])},
        {"gerenteId", 0},
        {"supervisorId", 0},
        {"vendedorId", 0},
        {"numeroPedido", nota["NUMEROPEDIDO"]},
    };
    // The three CT-e fields are added only when the NF-e has an authorised CT-e; without one the
    // keys are left out altogether. The query's left join leaves NUMEROCTE empty in that case,
    // while VALORCTE would still read 0.
    if (!nota["NUMEROCTE"].isEmpty()) {
        o.insert("numeroCte", nota["NUMEROCTE"]);
        o.insert("dataEmissaoCte", TMonitoramentoViagens::dataIso(nota.momento("DATAEMISSAOCTE").value_or(core::TDateTime())));
        o.insert("valorCte", numero(nota["VALORCTE"]));
    }
    Chamada c{QStringLiteral("enviarNotasFiscais"), "POST",
              {{QStringLiteral(":id_viagem_monitoramento"), nota["ID_VIAGEM_MONITORAMENTO"]},
               {QStringLiteral(":id_entrega_monitoramento"), nota["NUMEROPEDIDO"]}},
              QString(), o.toJson(), QStringLiteral("Envio de Notas Fiscais Pendente"),
              QStringLiteral("Atenção! Falha no Envio de Notas Fiscais - ")};
    const Resultado r = chama(m, c);
    if (!r.sucesso)
        return false;
    const QString idNota = SemDecimais(nota["ID_NOTA_FISCAL"]);
    // Stored before any item is sent. Should an item fail, the next run finds the NF-e integrated
    // and takes the branch that sends only its remaining items.
    if (!grava(m, QStringLiteral("UPDATE NORIX_NFE.NOTA_FISCAL SET ID_INTEGRACAO_MONITORAMENTO = :ID WHERE ID_NOTA_FISCAL = :CHAVE"),
               r.dado, nota["ID_NOTA_FISCAL"].toDouble(), [&] {
                   m.GravarLogIntegracao(c.recurso, 0, QStringLiteral("Confirmação de Envio de Nota Fiscal Concluído"), r.texto,
                                         QString::fromUtf8(c.corpo), idNota, r.status, m.vIdApi);
               }))
        return false;
    m.exibirLog(QStringLiteral("Nota Fiscal enviada com sucesso"), CorLog::Verde);
    // The row was read when the NF-e had no id, so this field is still empty. The item address is
    // built from it, and without this line the items would be posted under a blank NF-e id.
    nota.define("ID_MONITORAMENTO_NOTA", r.dado);
    m.exibirLog(QStringLiteral("Enviando Itens da Nota Fiscal"));
    return enviaItens(m, nota);
}

// A look-up at Ravex that writes nothing. Found: green, a consultation row keyed to the load; not
// found (any other answer): the `ausente` line in the highlight colour, and the run goes on; no
// answer: the failure record, the red line and `vErro`. False then, or without its resource.
bool localiza(TMonitoramentoViagens& m, const Chamada& c, const QString& achou, const QString& identificador)
{
    std::optional<RecursoIntegracao> recurso;
    // The resource's configuration is fetched into recurso, which is dereferenced just below, so a
    // false answer has to leave the function first.
    if (!m.ValidaRecurso(m.vIdApi, c.recurso, recurso)) {
        m.vErro = true;
        return false;
    }
    const RespostaRest resposta = m.Executa("GET", ravex::endereco(recurso->recurso, c), c.corpo);
    // Only a call without a usable answer counts as a failure. The status, resource, body and
    // pending text are left in m, where they outlive this call and describe what failed.
    if (resposta.falhou) {
        m.vStatusCode = resposta.status;
        m.vRecurso = c.recurso;
        m.vJsonEnvio = QString::fromUtf8(c.corpo);
        m.vIdentificador = c.pendente;
        m.vErro = true;
        m.exibirLog(c.prefixo + resposta.erro + c.final, CorLog::Vermelho);
        return false;
    }
    // Both conditions are needed: an answer of 200 whose "success" is "false" counts as not found,
    // as does a 404. The function still returns true then, so callers must read true as "carry on"
    // and not as "found".
    if (resposta.status == 200 && TMonitoramentoViagens::getCamposJsonString(resposta.texto, QStringLiteral("success")) == u"true") {
        m.exibirLog(achou, CorLog::Verde);
        m.GravarLogIntegracao(c.recurso, 2, identificador, resposta.texto, QString::fromUtf8(c.corpo), m.chaveRomaneio(),
                              resposta.status, m.vIdApi);
    } else {
        m.exibirLog(c.ausente, CorLog::Destaque);
    }
    return true;
}

} // namespace

// Runs the whole send for the load set in m and returns true only if no step failed. A false
// return does not undo anything: the ids stored up to that point stay, and calling it again
// continues from them.
bool EnviaViagemRavex(TMonitoramentoViagens& m)
{
    // Kept in a named variable so that it lasts until the function returns by whichever path; as
    // an unnamed temporary it would end on this same line.
    const TMonitoramentoViagens::MesmaOperacao umaOperacao(m);
    const QList<Linha> viagens = le(m, SqlViagemFaturada);
    if (viagens.isEmpty()) {
        m.exibirLog(QStringLiteral("Atenção! Romaneio ") + m.chaveRomaneio()
                        + QStringLiteral(" não pode ser enviado: cancelado, de transbordo ou com nota devolvida"),
                    CorLog::Vermelho);
        return false;
    }
    const Linha viagem = viagens.first();

    m.exibirLog(QStringLiteral("Localizando Viagem Faturada"));
    {
        // The look-up goes by the load's own number, without decimals. Its result is logged but
        // decides nothing: whether the trip is sent depends on the id stored in the database,
        // tested next.
        Chamada c{QStringLiteral("localizarViagemFaturadaIdentificador"), "GET", {}, SemDecimais(viagem["IDENTIFICADOR"]), "{}",
                  QStringLiteral("Localiza Viagem Faturada Pendente"), QStringLiteral("Atenção! Falha no Localiza Viagem Faturada - "),
                  QStringLiteral(", verifique no console de integração")};
        c.ausente = QStringLiteral("Viagem Faturada não encontrada");
        if (!localiza(m, c, QStringLiteral("Viagem Faturada encontrada"), QStringLiteral("Localiza Viagem Faturada")))
            return false;
    }

    QString idViagem = viagem["ID_MONITORAMENTO"];
    // '0' is what the query puts in place of a null trip id, so it means the trip was never sent
    // or its id was cleared by a cancellation.
    if (idViagem == u"0") {
        m.exibirLog(QStringLiteral("Enviando Viagem Faturada"));
        const core::TDateTime agora = U_NORIX::DataHoraServidor();
        // TDateTime counts in days, so adding 1 to the server's time makes the estimated end
        // exactly 24 hours later: 08:00 today gives 08:00 tomorrow. Fields such as origemId and
        // motoristaId come from constants of 0 in the query, so giving them real values means
        // changing the SQL and not this list.
        const core::ObjetoJson o{
            {"identificador", SemDecimais(viagem["IDENTIFICADOR"])},
            {"estimativaInicio", TMonitoramentoViagens::dataIso(agora)},
            {"estimativaFim", TMonitoramentoViagens::dataIso(core::TDateTime(agora.value + 1))},
            {"temperaturaMinima", viagem["TEMPERATURAMINIMA"]},
            {"temperaturaMaxima", viagem["TEMPERATURAMAXIMA"]},
            {"produto", QString()},
            {"observacoes", QString()},
            {"tipo", viagem["TIPO"]},
            {"pesoBrutoTotal", numero(viagem["PESOBRUTOTOTAL"])},
            {"pesoLiquidoTotal", numero(viagem["PESOLIQUIDOTOTAL"])},
            {"valor", numero(viagem["VALOR"])},
            {"numeroOrdemCarregamento", QString()},
            {"kmEstimado", viagem["KMESTIMADO"]},
            {"quantidadeCaixas", viagem["QUANTIDADECAIXAS"]},
            {"possuiOrdemEspecial", false},
            {"divisaoEmpresarial", viagem["DIVISAOEMPRESARIAL"]},
            {"computarIndicador", true},
            {"origemId", viagem["ORIGEMID"]},
            {"destinoId", viagem["DESTINOID"]},
            {"tabelaFreteId", viagem["TABELAFRETEID"]},
            {"motoristaId", viagem["MOTORISTAID"]},
            {"embarcadorId", viagem["ID_EMBARCADOR_RAVEX"]},
            {"unidadeId", viagem["UNIDADEID"]},
            {"cooperativaId", viagem["COOPERATIVAID"]},
            {"transportadoraId", viagem["TRANSPORTADORAID"]},
            {"veiculoId", viagem["VEICULOID"]},
            {"viagemPlanejadaId", viagem["VIAGEMPLANEJADAID"]},
            {"projetoId", viagem["PROJETOID"]},
        };
        Chamada c{QStringLiteral("enviarViagemFaturada"), "POST", {}, QString(), o.toJson(),
                  QStringLiteral("Envio de Viagem Faturada Pendente"), QStringLiteral("Atenção! Falha no Envio de Viagem Faturada - ")};
        const Resultado r = chama(m, c);
        // A refusal ("success" "false" included) ends the send.
        if (!r.sucesso)
            return false;
        // The trip's id is saved before the first delivery goes out. A later failure then leads
        // the next run into the "já está integrado" branch instead of creating a second trip.
        if (!grava(m, QStringLiteral("UPDATE NORIX_VEN.ROMANEIO SET ID_VIAGEM_MONITORAMENTO = :ID WHERE SEQUENCIAL_ROMANEIO = :CHAVE"),
                   r.dado, m.vSequencialRomaneio, [&] {
                       m.GravarLogIntegracao(c.recurso, 0, QStringLiteral("Confirmação de Envio de Viagem Faturada Concluído"),
                                             r.texto, QString::fromUtf8(c.corpo), QString(), r.status, m.vIdApi);
                   }))
            return false;
        m.exibirLog(QStringLiteral("Viagem Faturada enviada com sucesso"), CorLog::Verde);
        // The deliveries below take the trip id from this variable, because the row in viagem was
        // read before the send and still says '0'.
        idViagem = r.dado;
    } else {
        m.exibirLog(QStringLiteral("Viagem já está integrado com Ravex"), CorLog::Destaque);
    }
    if (m.vErro)
        return false;

    // The rows come in delivery order, last loaded first, and the counter turns that order into
    // the sequence Ravex receives. It also advances for deliveries that are skipped: if the first
    // of three is already there, the other two go out as 2 and 3.
    const QList<Linha> entregas = le(m, SqlEntregas);
    int sequencia = 0;
    for (const Linha& entrega : entregas) {
        ++sequencia;
        const QString pedido = SemDecimais(entrega["SEQUENCIAL_PEDIDO"]);
        // Kept in m as the order now being worked on, and used further down as the key of the
        // update that stores the delivery's id. It must be set before the calls of this round.
        m.vSequencialPedido = entrega["SEQUENCIAL_PEDIDO"].toDouble();
        m.exibirLog(QStringLiteral("Localizando Entrega: ") + pedido);
        // Ravex is asked for the delivery by trip and by the customer's reference point, not by
        // order number. As with the trip, an absent delivery is only logged and the loop continues
        // to the send.
        Chamada busca{QStringLiteral("localizarEntrega"), "GET",
                      {{QStringLiteral(":id_viagem_monitoramento"), idViagem},
                       {QStringLiteral(":id_integracao_ravex_pedido"), entrega["PONTOREFERENCIAID"]}},
                      QString(), "{}", QStringLiteral("Localiza Entrega Pendente"),
                      QStringLiteral("Atenção! Falha no Localiza Entrega - "), QStringLiteral(", verifique no console de integração")};
        busca.ausente = QStringLiteral("Entrega não encontrada");
        if (!localiza(m, busca, QStringLiteral("Entrega encontrada"), QStringLiteral("Localiza Entrega")))
            return false;
        m.exibirLog(QStringLiteral("Enviando Entrega"));
        // The stored id, not the look-up above, tells that a delivery is already at Ravex.
        // Skipping it avoids a second delivery for the same order when a send is resumed.
        if (!entrega["ID_ENTREGA_MONITORAMENTO"].isEmpty() || m.vErro) {
            m.exibirLog(m.vSequencialPedido == 0 ? QStringLiteral("Entrega já está integrado com Ravex")
                                                 : QStringLiteral("Entrega do pedido: ") + pedido
                                                       + QStringLiteral(" já está integrado com Ravex"),
                        CorLog::Destaque);
            continue;
        }
        m.exibirLog(QStringLiteral("Entrega do pedido: ") + pedido);
        const core::ObjetoJson o{
            {"sequencia", QString::number(sequencia)},
            {"quantidadeEstimadaNotasFiscais", QStringLiteral("1")},
            {"latitude", entrega["LATITUDE"]},
            {"longitude", entrega["LONGITUDE"]},
            {"dataEstimadaInicioEntrega", nullptr},
            {"dataEstimadaFimEntrega", nullptr},
            {"pesoBruto", numero(entrega["PESO_BRUTO"])},
            {"pesoLiquido", numero(entrega["PESO_LIQUIDO"])},
            {"cubagem", 0},
            {"tipoCliente", entrega["TIPOCLIENTE"]},
            {"cidade", entrega["CIDADE"]},
            {"bairro", entrega["BAIRRO"]},
            {"pontoReferenciaId", entrega["PONTOREFERENCIAID"]},
            {"agendamentoDataHora", nullptr},
        };
        Chamada c{QStringLiteral("enviarEntregas"), "POST", {{QStringLiteral(":id_viagem_monitoramento"), idViagem}}, QString(),
                  o.toJson(), QStringLiteral("Envio de Entrega Pendente"), QStringLiteral("Atenção! Falha no Envio de Entrega - ")};
        const Resultado r = chama(m, c);
        if (!r.sucesso)
            return false;
        // SqlNotasFiscais reads this column back under the name NUMEROPEDIDO, and the NF-e and
        // item addresses are built from it. All the deliveries must therefore be stored before the
        // NF-e are read.
        if (!grava(m, QStringLiteral("UPDATE NORIX_VEN.PEDIDO SET ID_ENTREGA_MONITORAMENTO = :ID WHERE SEQUENCIAL_PEDIDO = :CHAVE"),
                   r.dado, m.vSequencialPedido, [&] {
                       m.GravarLogIntegracao(c.recurso, 0, QStringLiteral("Confirmação de Envio de Entrega Concluído"), r.texto,
                                             QString::fromUtf8(c.corpo), pedido, r.status, m.vIdApi);
                   }))
            return false;
        m.exibirLog(QStringLiteral("Entrega enviada com sucesso"), CorLog::Verde);
    }

    // The NF-e read afresh: they carry their deliveries' new ids.
    m.exibirLog(QStringLiteral("Enviando Notas Fiscais"));
    for (const Linha& nota : le(m, SqlNotasFiscais)) {
        const QString titulo = QStringLiteral("Nota Fiscal Documento: ") + nota["NUMERO"] + QStringLiteral(" Série: ") + nota["SERIE"];
        // Marks in m the NF-e being worked on, before anything is sent for it.
        m.vSequencialNota = nota["ID_NOTA_FISCAL"].toDouble();
        if (nota["ID_MONITORAMENTO_NOTA"].isEmpty()) {
            m.exibirLog(titulo);
            if (!enviarNotasFiscais(m, nota))
                return false;
        } else {
            m.exibirLog(titulo + QStringLiteral(" já está integrado com Ravex"), CorLog::Destaque);
            m.exibirLog(QStringLiteral("Verificando Itens Pendentes de Nota Fiscal Integrada"));
            // An integrated NF-e may still lack items if an earlier run stopped among them, so its
            // items are checked too. Here the row already holds the NF-e's id from the database
            // and needs no filling in.
            if (!enviaItens(m, nota))
                return false;
        }
    }
    m.exibirLog(QStringLiteral("Notas Fiscal Concluída"), CorLog::Verde);
    return true;
}

// Cancels the trip at Ravex first and clears the stored ids only after it agrees. In the other
// order, a refused cancellation would leave a live trip whose id the database no longer knows.
bool CancelaViagemRavex(TMonitoramentoViagens& m)
{
    m.exibirLog(QStringLiteral("Cancelando Viagem Faturada"));
    const QList<Linha> viagens = le(m, SqlViagemFaturada);
    const QString idViagem = viagens.isEmpty() ? QString() : viagens.first()["ID_MONITORAMENTO"];
    // No row and no id end the same way: nothing is called, and false is returned without vErro
    // being set here. The query is the one used for sending, so its conditions on the load apply
    // to cancelling as well.
    if (idViagem.isEmpty() || idViagem == u"0") {
        m.exibirLog(QStringLiteral("Viagem Faturada não integrada com Ravex"), CorLog::Destaque);
        return false;
    }
    Chamada c{QStringLiteral("cancelarViagemFaturada"), "PUT", {{QStringLiteral(":id_viagem_monitoramento"), idViagem}},
              QString(), core::ObjetoJson{{"motivoId", 20020}}.toJson(), QStringLiteral("Cancelamento Viagem Faturada Pendente"),
              QStringLiteral("Atenção! Falha no Cancelamento da Viagem Faturada - ")};
    const Resultado r = chama(m, c);
    // On a refusal the ids stay as they are, so the load still counts as integrated.
    if (!r.sucesso)
        return false;
    // Every id of the load goes at once, or none: a half-cleared load would be sent half again.
    const QList<Linha> entregas = le(m, SqlEntregas);
    // Deliveries and NF-e are both read in full before the first update, so the clearing works
    // from fixed lists of keys.
    const QList<Linha> notas = le(m, SqlNotasFiscais);
    try {
        // An exception from any of the updates leaves this block, and the catch below turns it
        // into a false result. The query is tied to the same connection as the transaction; on
        // another one its updates would not be part of it.
        m.Base().RunInTransaction([&] {
            core::Owned<db::TQuery> q(new db::TQuery);
            q->SetDatabase(&m.Base());
            // One query object serves all the statements. The text is set before the parameter is
            // looked up, since the parameter belongs to the text, and each SQL passed in must name
            // its key :CHAVE.
            auto limpa = [&](const QString& sql, double chave) {
                q->SQL.SetText(sql);
                q->ParamByName(QStringLiteral("CHAVE"))->SetAsFloat(chave);
                q->ExecSQL();
            };
            limpa(QStringLiteral("UPDATE NORIX_VEN.ROMANEIO SET ID_VIAGEM_MONITORAMENTO = NULL WHERE SEQUENCIAL_ROMANEIO = :CHAVE"),
                  m.vSequencialRomaneio);
            for (const Linha& e : entregas)
                limpa(QStringLiteral("UPDATE NORIX_VEN.PEDIDO SET ID_ENTREGA_MONITORAMENTO = NULL WHERE SEQUENCIAL_PEDIDO = :CHAVE"),
                      e["SEQUENCIAL_PEDIDO"].toDouble());
            for (const Linha& n : notas) {
                limpa(QStringLiteral("UPDATE NORIX_NFE.NOTA_FISCAL SET ID_INTEGRACAO_MONITORAMENTO = NULL WHERE ID_NOTA_FISCAL = :CHAVE"),
                      n["ID_NOTA_FISCAL"].toDouble());
                // Cleared by NF-e and not item by item, so a single update covers all its items.
                // Were they left filled, a new send would create the NF-e again but skip its items
                // as already integrated.
                limpa(QStringLiteral("UPDATE NORIX_NFE.ITEM_NOTA SET ID_INTEGRACAO_MONITORAMENTO = NULL WHERE ID_NOTA_FISCAL = :CHAVE"),
                      n["ID_NOTA_FISCAL"].toDouble());
            }
        });
    } catch (const core::Exception& e) {
        // The cancellation at Ravex can't be taken back at this point, while the database still
        // holds the old ids. The message tells the user that the two sides differ, and vErro marks
        // the run as failed.
        m.vErro = true;
        m.exibirLog(QStringLiteral("Atenção! Viagem cancelada na Ravex, mas os identificadores não foram limpos - ") + e.message(),
                    CorLog::Vermelho);
        return false;
    }
    m.exibirLog(QStringLiteral("Viagem Faturada cancelada com sucesso"), CorLog::Verde);
    // Written only after the ids are cleared, so this row stands for a cancellation finished on
    // both sides. Its second argument is 1, where the sends above use 0 and the look-ups 2.
    m.GravarLogIntegracao(c.recurso, 1, QStringLiteral("Cancelamento Viagem Faturada Concluído"), r.texto,
                          QString::fromUtf8(c.corpo), QString(), r.status, m.vIdApi);
    return true;
}

} // namespace freight
