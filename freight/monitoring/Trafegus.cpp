/*
 * Registers a load at Trafegus as a trip, puts the trip into effect and cancels it.
 * EnviaViagemTrafegus runs the chain: vehicle, driver, assistant and carrier are looked up and
 * inserted when unknown, then the trip is posted and activated. The look-ups, inserts and changes
 * share busca, insere and atualiza, which work from small records of names, texts and callbacks.
 * Results and failures travel in the v fields of m; some steps raise, others return with vErro
 * set, so the chain tests both. InserirViagem stores the trip's id, which activation and
 * cancellation read back, so it has to come before them.
 */
#include "freight/monitoring/Trafegus.h"

#include "freight/monitoring/JsonMonitoramento.h"
#include "freight/monitoring/MonitoramentoViagens.h"
#include "core/Exceptions.h"
#include "core/TDateTime.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>
#include <functional>

namespace freight {

namespace {

// The left joins keep the load's row even when it has no assistant. POSSUI_ENTREGADOR therefore
// carries the answer: 1 when either assistant field of the load is filled, 0 when both are null.
const QString SqlAjudante = QStringLiteral(R"(SELECT T.RAZAO_SOCIAL, M.NOME MOTORISTA_NOME,
       E1.ID_ENTIDADE ID_ENTIDADE_ENTREGADOR, E1.CPF_CNPJ CPF_CNPJ_ENTREGADOR, A1.NOME ENTREGADOR_NOME,
       E2.ID_ENTIDADE ID_ENTIDADE_ENTREGADOR2, E2.CPF_CNPJ CPF_CNPJ_ENTREGADOR2, A2.NOME ENTREGADOR_NOME2,
       CASE WHEN R.CODIGO_ENTREGADOR IS NULL AND R.CODIGO_ENTREGADOR2 IS NULL THEN 0 ELSE 1 END POSSUI_ENTREGADOR
  FROM NORIX_VEN.ROMANEIO R
  LEFT JOIN NORIX_VEN.TRANSPORTADORA T ON (T.SEQUENCIAL_TRANSPORTADORA = R.SEQUENCIAL_TRANSPORTADORA)
  LEFT JOIN NORIX_RH.FUNCIONARIO M ON (M.CODIGO_FUNCIONARIO = R.CODIGO_MOTORISTA)
  LEFT JOIN NORIX_RH.FUNCIONARIO A1 ON (A1.CODIGO_FUNCIONARIO = R.CODIGO_ENTREGADOR)
  LEFT JOIN NORIX_VEN.ENTIDADE E1 ON (E1.ID_ENTIDADE = A1.ID_ENTIDADE)
  LEFT JOIN NORIX_RH.FUNCIONARIO A2 ON (A2.CODIGO_FUNCIONARIO = R.CODIGO_ENTREGADOR2)
  LEFT JOIN NORIX_VEN.ENTIDADE E2 ON (E2.ID_ENTIDADE = A2.ID_ENTIDADE)
 WHERE R.CODIGO_EMPRESA = :CODIGO_EMPRESA
   AND R.SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO)");

// A company of 0 reads the load of any company.
const QString SqlInserirViagem = QStringLiteral(R"(SELECT R.SEQUENCIAL_ROMANEIO VIAG_CODIGO_EXTERNO,
       CASE WHEN EXISTS (SELECT 1
                           FROM NORIX_MAT.NOTA_SAIDA N2
                          INNER JOIN NORIX_NFE.NOTA_FISCAL NF ON (NF.ID_NOTA_FISCAL = N2.ID_NOTA_FISCAL)
                          INNER JOIN NORIX_FIS.EMPRESA EM ON (EM.CODIGO_EMPRESA = N2.CODIGO_EMPRESA)
                          WHERE N2.SEQUENCIAL_ROMANEIO = R.SEQUENCIAL_ROMANEIO
                            AND NF.UF_DEST <> EM.UF) THEN '2' ELSE '1' END VIAG_TTRA_CODIGO,
       PA.CODIGO_PGR_PADRAO VIAG_PGPG_CODIGO, T.CGC DOCUMENTO_TRANSPORTADOR, T.RAZAO_SOCIAL, T.ID_ENTIDADE,
       ROUND(SUM(NVL(N.VALOR_TOTAL, 0)), 2) VIAG_VALOR_CARGA
  FROM NORIX_VEN.ROMANEIO R
 INNER JOIN NORIX_MAT.NOTA_SAIDA N ON (N.SEQUENCIAL_ROMANEIO = R.SEQUENCIAL_ROMANEIO)
 INNER JOIN NORIX_VEN.TRANSPORTADORA T ON (T.SEQUENCIAL_TRANSPORTADORA = R.SEQUENCIAL_TRANSPORTADORA)
  LEFT JOIN NORIX_VEN.PARAMETROS PA ON (PA.CODIGO_EMPRESA = R.CODIGO_EMPRESA)
 WHERE R.SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO
   AND (R.CODIGO_EMPRESA = :CODIGO_EMPRESA OR :CODIGO_EMPRESA_TODAS = 0)
   AND NVL(R.SITUACAO, 'X') <> 'C'
 GROUP BY R.SEQUENCIAL_ROMANEIO, PA.CODIGO_PGR_PADRAO, T.CGC, T.RAZAO_SOCIAL, T.ID_ENTIDADE)");

// Inner join: a load without a known vehicle gives no row, and the trip then carries an empty
// vehicle list.
const QString SqlVeiculo = QStringLiteral(R"(SELECT E.NUMERO_PLACA PLACA, E.UF_PLACA
  FROM NORIX_VEN.ROMANEIO R
 INNER JOIN NORIX_FRO.EQUIPAMENTO E ON (E.CODIGO_EQUIPAMENTO = R.CODIGO_VEICULO)
 WHERE R.CODIGO_EMPRESA = :CODIGO_EMPRESA
   AND R.SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO)");

// The driver's document is held by the entity, not by the employee. A driver without an entity
// gives no row here.
const QString SqlMotorista = QStringLiteral(R"(SELECT F.NOME MOTORISTA_NOME, EN.CPF_CNPJ CPF_MOTO
  FROM NORIX_VEN.ROMANEIO R
 INNER JOIN NORIX_RH.FUNCIONARIO F ON (F.CODIGO_FUNCIONARIO = R.CODIGO_MOTORISTA)
 INNER JOIN NORIX_VEN.ENTIDADE EN ON (EN.ID_ENTIDADE = F.ID_ENTIDADE)
 WHERE R.CODIGO_EMPRESA = :CODIGO_EMPRESA
   AND R.SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO)");

// The company has no coordinates of its own in this query: they come from the customer record with
// the same CGC and are null when there is none. That join may match more than one customer; the
// reader takes the first row.
const QString SqlOrigem = QStringLiteral(R"(SELECT E.NOME_FANTASIA, E.ENDERECO, E.CEP, E.NUMERO, E.BAIRRO, E.CIDADE, E.UF,
       E.CODIGO_MUNICIPIO, C.LATITUDE REFE_LATITUDE, C.LONGITUDE REFE_LONGITUDE
  FROM NORIX_VEN.ROMANEIO R
 INNER JOIN NORIX_FIS.EMPRESA E ON (E.CODIGO_EMPRESA = R.CODIGO_EMPRESA)
  LEFT JOIN NORIX_FIN.CLIENTE C ON (C.CGC = E.CGC)
 WHERE R.CODIGO_EMPRESA = :CODIGO_EMPRESA
   AND R.SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO)");

// The points of the load's orders (the delivery place, else the customer) in loading order: the
// first loaded is delivered last, the trip's destination. Points abroad are no stop of the trip.
const QString SqlLocais = QStringLiteral(R"(SELECT DISTINCT PT.CODIGO_CLIENTE, PT.SEQUENCIAL_LOCAL_ENTREGA, PT.ORDEM_CARREGAMENTO,
       SUBSTR(REPLACE(REPLACE(REPLACE(PT.NOME_FANTAZIA, 'Ç', 'C'), 'Ã', 'A'), 'Õ', 'O'), 1, 30) NOME_FANTASIA,
       TRIM(REPLACE(REPLACE(REPLACE(PT.ENDERECO, 'Ç', 'C'), 'Ã', 'A'), 'Õ', 'O')) ENDERECO, TRIM(PT.NUMERO) NUMERO,
       SUBSTR(PT.CIDADE, 1, 30) MUNICIPIO, SUBSTR(PT.BAIRRO, 1, 30) BAIRRO, PT.UF ESTADO, NORIX.SO_NUMERO(PT.CEP) CEP,
       SUBSTR(PT.LATITUDE, 1, 10) LATITUDE, SUBSTR(PT.LONGITUDE, 1, 10) LONGITUDE,
       SUBSTR(REPLACE(REPLACE(REPLACE(PT.CGC, '.', ''), '/', ''), '-', ''), 1, 14) CNPJ,
       CI.CODIGO_IBGE CODIGO_MUNICIPIO_IBGE
  FROM (SELECT P.ORDEM_CARREGAMENTO, C.CODIGO_CLIENTE, C.NOME_FANTAZIA, C.CGC, LE.SEQUENCIAL_LOCAL_ENTREGA,
               CASE WHEN LE.SEQUENCIAL_LOCAL_ENTREGA IS NULL THEN C.ENDERECO ELSE LE.ENDERECO END ENDERECO,
               CASE WHEN LE.SEQUENCIAL_LOCAL_ENTREGA IS NULL THEN C.NUMERO ELSE LE.NUMERO END NUMERO,
               CASE WHEN LE.SEQUENCIAL_LOCAL_ENTREGA IS NULL THEN C.CIDADE ELSE LE.CIDADE END CIDADE,
               CASE WHEN LE.SEQUENCIAL_LOCAL_ENTREGA IS NULL THEN C.BAIRRO ELSE LE.BAIRRO END BAIRRO,
               CASE WHEN LE.SEQUENCIAL_LOCAL_ENTREGA IS NULL THEN C.UF ELSE LE.UF END UF,
               CASE WHEN LE.SEQUENCIAL_LOCAL_ENTREGA IS NULL THEN C.CEP ELSE LE.CEP END CEP,
               CASE WHEN LE.SEQUENCIAL_LOCAL_ENTREGA IS NULL THEN C.LATITUDE ELSE LE.LATITUDE END LATITUDE,
               CASE WHEN LE.SEQUENCIAL_LOCAL_ENTREGA IS NULL THEN C.LONGITUDE ELSE LE.LONGITUDE END LONGITUDE,
               CASE WHEN LE.SEQUENCIAL_LOCAL_ENTREGA IS NULL THEN C.CODIGO_CIDADE ELSE LE.CODIGO_CIDADE END CODIGO_CIDADE
          FROM NORIX_VEN.PEDIDO P
         INNER JOIN NORIX_FIN.CLIENTE C ON (C.CODIGO_CLIENTE = P.CODIGO_CLIENTE)
          LEFT JOIN NORIX_VEN.LOCAL_ENTREGA LE ON (LE.SEQUENCIAL_LOCAL_ENTREGA = P.SEQUENCIAL_LOCAL_ENTREGA)
         WHERE P.CODIGO_EMPRESA = :CODIGO_EMPRESA
           AND P.SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO) PT
  LEFT JOIN NORIX_FIN.CIDADE CI ON (CI.CODIGO_CIDADE = PT.CODIGO_CIDADE)
 WHERE UPPER(NVL(PT.UF, ' ')) <> 'EX'
 ORDER BY PT.ORDEM_CARREGAMENTO, PT.CODIGO_CLIENTE)");

// The authorised CT-es of the load's invoices to one customer, each once: a CT-e carrying two of
// the customer's invoices is one document of the stop, not two.
const QString SqlConhecimentos = QStringLiteral(R"(SELECT DISTINCT CT.ID_CTE, CT.NUMERO_DOCUMENTO, CT.VALOR_PRESTACAO_SERVICO_TOTAL
  FROM NORIX_MAT.NOTA_SAIDA NS
 INNER JOIN NORIX_FIS.CTE_VIAGEM_PEDIDO CV ON (CV.SEQUENCIAL_NOTA_SAIDA = NS.SEQUENCIAL_NOTA_SAIDA)
 INNER JOIN NORIX_FIS.CTE CT ON (CT.ID_CTE_VIAGEM_PEDIDO = CV.ID_CTE_VIAGEM_PEDIDO AND CT.SITUACAO = 'A')
 WHERE NS.SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO
   AND NS.CODIGO_EMPRESA = :CODIGO_EMPRESA
   AND NS.CODIGO_CLIENTE = :CODIGO_CLIENTE
 ORDER BY CT.ID_CTE)");

// The invoices of one CT-e, limited to this load. The CT-e's situation is not tested again,
// because the ids passed in come from queries that already ask for 'A'.
const QString SqlNFeConhecimento = QStringLiteral(R"(SELECT NF.NUMERO_DOCUMENTO VNFI_NUMERO, NS.SEQUENCIAL_PEDIDO VNFI_PEDIDO,
       NF.VALOR_TOTAL VNFI_VALOR
  FROM NORIX_MAT.NOTA_SAIDA NS
 INNER JOIN NORIX_NFE.NOTA_FISCAL NF ON (NF.ID_NOTA_FISCAL = NS.ID_NOTA_FISCAL)
 INNER JOIN NORIX_FIS.CTE_VIAGEM_PEDIDO CV ON (CV.SEQUENCIAL_NOTA_SAIDA = NS.SEQUENCIAL_NOTA_SAIDA)
 INNER JOIN NORIX_FIS.CTE CT ON (CT.ID_CTE_VIAGEM_PEDIDO = CV.ID_CTE_VIAGEM_PEDIDO)
 WHERE NS.SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO
   AND NS.CODIGO_EMPRESA = :CODIGO_EMPRESA
   AND CT.ID_CTE = :ID_CTE
 ORDER BY NF.NUMERO_DOCUMENTO)");

// Sorted by loading order like SqlLocais, whose first point becomes the destination. The reader
// takes the first row alone, so the ORDER BY decides which CT-e is sent.
const QString SqlPrimeiroConhecimento = QStringLiteral(R"(SELECT CT.ID_CTE, CT.NUMERO_DOCUMENTO, CT.VALOR_PRESTACAO_SERVICO_TOTAL
  FROM NORIX_MAT.NOTA_SAIDA NS
 INNER JOIN NORIX_VEN.PEDIDO P ON (P.SEQUENCIAL_PEDIDO = NS.SEQUENCIAL_PEDIDO)
 INNER JOIN NORIX_FIS.CTE_VIAGEM_PEDIDO CV ON (CV.SEQUENCIAL_NOTA_SAIDA = NS.SEQUENCIAL_NOTA_SAIDA)
 INNER JOIN NORIX_FIS.CTE CT ON (CT.ID_CTE_VIAGEM_PEDIDO = CV.ID_CTE_VIAGEM_PEDIDO AND CT.SITUACAO = 'A')
 WHERE NS.SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO
   AND NS.CODIGO_EMPRESA = :CODIGO_EMPRESA
 ORDER BY P.ORDEM_CARREGAMENTO, CT.ID_CTE)");

// This update and the next one use the same two parameter names, CODIGO and CHAVE, which is what
// lets grava run either of them.
const QString SqlGravaVeiculo = QStringLiteral(R"(UPDATE NORIX_FRO.EQUIPAMENTO SET ID_INTEGRACAO_TRAFEGUS = :CODIGO
 WHERE CODIGO_EQUIPAMENTO = :CHAVE)");
// Keyed by the entity rather than the employee code, and used for drivers and assistants alike.
// Each employee row of that entity receives the code.
const QString SqlGravaPessoa = QStringLiteral(R"(UPDATE NORIX_RH.FUNCIONARIO SET ID_MOTORISTA_TRAFEGUS = :CODIGO
 WHERE ID_ENTIDADE = :CHAVE)");

// The two bodies differ in the new status alone: 1 is sent by AtualizarViagem, 2 by
// CancelarViagem.
const QByteArray CorpoEfetiva = R"( {"status_viagem": {"id_novo_status": 1}})";
const QByteArray CorpoCancela = R"( {"status_viagem": {"id_novo_status": 2}})";

QString codificado(const QString& valor)
{
    // Used for keys placed in an address. A slash in a document would otherwise start a new path
    // level: "123/45" becomes "123%2F45".
    return QString::fromUtf8(QUrl::toPercentEncoding(valor));
}


// The value of a top-level member of an answer as JSON text ("" when absent or not JSON).
QString membroJson(const QString& resposta, const QString& nome)
{
    // Text that is not JSON parses to a null document, for which isObject is false, so it ends
    // here as well.
    const QJsonDocument doc = QJsonDocument::fromJson(resposta.toUtf8());
    if (!doc.isObject() || !doc.object().contains(nome))
        return QString();
    const QJsonValue v = doc.object().value(nome);
    // QJsonDocument holds an array or an object but no bare value, hence the three ways out. For
    // {"error":["a","b"]} the member "error" gives ["a","b"] as text; a plain string goes through
    // json::textoValor.
    if (v.isArray())
        return QString::fromUtf8(QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact));
    if (v.isObject())
        return QString::fromUtf8(QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact));
    return json::textoValor(v);
}

void grava(TMonitoramentoViagens& m, const QString& sql, const QString& codigo, const QString& chave)
{
    // The key is bound as a number and the code as text. An empty or non-numeric key turns into 0,
    // so the update then looks for key 0.
    m.Executa(sql, {{QStringLiteral("CODIGO"), codigo}, {QStringLiteral("CHAVE"), chave.toDouble()}});
}

// An insert of a record Trafegus does not know: POST of {chave: [objeto]}.
struct Insercao {
    // The look-ups build this record with a positional brace list, so the order of the members is
    // part of its use. A member added or moved here shifts the values in each of those lists.
    QString recurso, inicio, identificador, chaveLog;
    QString membro;             // the array's key
    QJsonObject objeto;
    QString campoCodigo;        // the returned code's field
    QString sucesso, prefixoFalha;
    // May be left empty, as for the carrier; insere tests it before the call.
    std::function<void(const QString&)> grava;
};

bool insere(TMonitoramentoViagens& m, const Insercao& e)
{
    m.exibirLog(e.inicio);
    const RecursoIntegracao r = m.RecursoOuAborta(m.vIdApi, e.recurso, e.recurso);
    // The service takes a list even for one record, for example {"veiculo":[{"placa":"..."}]}.
    const QByteArray corpo =
        QJsonDocument(QJsonObject{{e.membro, QJsonArray{e.objeto}}}).toJson(QJsonDocument::Compact);
    const RespostaRest resposta = m.Executa("POST", r.recurso, corpo);
    // Success is judged by the returned code, not by the status: a 2xx answer without the code
    // counts as a failure, and there is then nothing to store.
    const QString codigo = resposta.falhou ? QString() : TMonitoramentoViagens::getCamposJsonString(resposta.texto, e.campoCodigo);
    if (!codigo.isEmpty()) {
        // The code is stored before success is shown or logged, so an exception from the update
        // leaves no success row behind.
        if (e.grava)
            e.grava(codigo);
        m.vMsgRetorno = QStringLiteral("Sucesso");
        m.exibirLog(e.sucesso, CorLog::Verde);
        m.GravarLogIntegracao(e.recurso, 0, e.identificador, resposta.texto, QString::fromUtf8(corpo), e.chaveLog,
                              resposta.status, m.vIdApi);
        return true;
    }
    const QString erro = resposta.falhou ? resposta.erro : membroJson(resposta.texto, QStringLiteral("error"));
    // 999 marks a call that failed or a 2xx that brought no code, so that a failure is not logged
    // with a success status: 200 becomes 999, while 422 stays 422.
    m.vStatusCode = resposta.falhou || (resposta.status >= 200 && resposta.status <= 299) ? 999 : resposta.status;
    m.vRecurso = e.recurso;
    m.vJsonEnvio = QString::fromUtf8(corpo);
    m.vJsonRetorno = resposta.mostrado();
    m.vIdentificador = e.identificador;
    m.vMsgRetorno = QStringLiteral("Falha");
    m.vErro = true;
    m.exibirLog(QStringLiteral("Falha! ") + erro, CorLog::Vermelho);
    m.exibirLog(e.prefixoFalha + erro, CorLog::Vermelho);
    // Ends the run by exception. false is therefore not a result of this function; the bool is
    // there to fit Busca::insere.
    core::Abort();
}

// A change of a record Trafegus holds: PUT of {chave: [objeto]} on the resource followed by the
// record's key; status 200 with the returned code is success (one alteration row), anything else
// ends the run silently after its red line, the failure record filled.
struct Atualizacao {
    // Filled by position as well, so the order counts. recurso is the name the caller passed, used
    // for the resource and the log row; nomeRecurso is the fixed name kept in the failure record.
    QString recurso, nomeRecurso, inicio, chave, identificador, chaveLog;
    QString membro;             // the array's key
    QJsonObject objeto;
    QString campoCodigo;        // the returned code's field
    QString prefixoFalha;
    // Must be set: atualiza calls it without a test, and an empty std::function would throw.
    std::function<void(const QString&)> grava;
};

bool atualiza(TMonitoramentoViagens& m, double AIdAPI, const Atualizacao& a)
{
    m.exibirLog(a.inicio);
    const RecursoIntegracao r = m.RecursoOuAborta(AIdAPI, a.recurso, a.nomeRecurso);
    const QByteArray corpo = QJsonDocument(QJsonObject{{a.membro, QJsonArray{a.objeto}}}).toJson(QJsonDocument::Compact);
    // Fills the failure record and aborts, so the lines after a call to it run only when there was
    // no failure. It captures corpo by reference, which is why the body is built first.
    const auto falha = [&](int status, const QString& texto) {
        m.vStatusCode = status;
        m.vRecurso = a.nomeRecurso;
        m.vJsonEnvio = QString::fromUtf8(corpo);
        m.vJsonRetorno = texto;
        m.vIdentificador = a.identificador;
        m.vMsgRetorno = QStringLiteral("Falha");
        m.vErro = true;
        m.exibirLog(a.prefixoFalha + texto, CorLog::Vermelho);
        core::Abort();
    };
    // Without the record's key the address would name the whole collection.
    if (a.chave.trimmed().isEmpty())
        falha(999, QStringLiteral("registro sem código na Trafegus"));
    const RespostaRest resposta = m.Executa("PUT", r.recurso + codificado(a.chave), corpo);
    // Stricter than insere: only status 200 is read for a code, so a 201 ends in the failure
    // branch even if its body holds one.
    const QString codigo = resposta.falhou || resposta.status != 200
                               ? QString()
                               : TMonitoramentoViagens::getCamposJsonString(resposta.texto, a.campoCodigo);
    // A failed call or a 200 without the code is recorded as 999; another status is kept as it
    // came, so 404 stays 404.
    if (codigo.isEmpty())
        falha(resposta.falhou || resposta.status == 200 ? 999 : resposta.status, resposta.mostrado());
    // Stores the code again even if it is the one already held, then the alteration row is
    // written.
    a.grava(codigo);
    m.vStatusCode = resposta.status;
    m.vMsgRetorno = QStringLiteral("Sucesso");
    m.GravarLogIntegracao(a.recurso, 1, a.identificador, resposta.texto, QString::fromUtf8(corpo), a.chaveLog, resposta.status,
                          AIdAPI);
    return true;
}

// A look-up by natural key: GET on the resource followed by the key; a 4xx or a failed call
// raises (the button shows and logs it) after the member's own red line.
struct Busca {
    // Unlike the other two records, this one is filled member by member, so the defaults below
    // hold unless a look-up changes them.
    QString recurso, inicio, chave, identificador, chaveLog;
    QString achou, falta, prefixoFalha;
    CorLog corAchou = CorLog::Verde, corFalta = CorLog::Preto;
    // The consultation row written for every answer, before the code is looked at, rather than
    // only for a record found.
    bool registraSempre = false;
    std::function<void(const QString&)> grava;
    // Required, since busca calls it without a test when the record is unknown. grava above it is
    // optional.
    std::function<bool()> insere;
};

bool busca(TMonitoramentoViagens& m, const Busca& b)
{
    m.exibirLog(b.inicio);
    const RecursoIntegracao r = m.RecursoOuAborta(m.vIdApi, b.recurso, b.recurso);
    const QString endereco = r.recurso + codificado(b.chave);
    // Declared outside the try so that the handler can read the status and text. If Executa itself
    // raises, both still have their defaults.
    RespostaRest resposta;
    try {
        resposta = m.Executa("GET", endereco, "{}");
        // Turns a failed call into an exception so that it takes the same way out as an error
        // status raised by TrataErroComunicacao.
        if (resposta.falhou)
            throw core::Exception(resposta.erro);
        TMonitoramentoViagens::TrataErroComunicacao(resposta.status);
    } catch (const core::Exception& e) {
        m.vStatusCode = resposta.status;
        m.vRecurso = b.recurso;
        m.vJsonEnvio = endereco;
        m.vIdentificador = b.identificador;
        m.vMsgRetorno = QStringLiteral("Falha");
        m.vErro = true;
        // The service's own text is preferred; the exception's message is used when the answer has
        // none.
        m.exibirLog(b.prefixoFalha + (resposta.texto.isEmpty() ? e.message() : resposta.texto), CorLog::Vermelho);
        // Passes on the original exception with its type, after the record is complete.
        throw;
    }
    // Written at one of two places below, so a found record gets exactly one consultation row. An
    // unknown record gets one only with registraSempre.
    const auto registra = [&] {
        m.GravarLogIntegracao(b.recurso, 2, b.identificador, resposta.texto, endereco, b.chaveLog, resposta.status, m.vIdApi);
    };
    if (b.registraSempre)
        registra();
    const QString codigo = TMonitoramentoViagens::getCamposJsonString(resposta.texto, QStringLiteral("codigo"));
    // Not finding the record is no error here: the insert takes over, and its result becomes the
    // result of the look-up.
    if (codigo.isEmpty()) {
        m.exibirLog(b.falta, b.corFalta);
        return b.insere();
    }
    if (b.grava)
        b.grava(codigo);
    m.vMsgRetorno = QStringLiteral("Sucesso");
    m.exibirLog(b.achou, b.corAchou);
    if (!b.registraSempre)
        registra();
    return true;
}


// Looks the vehicle up by its plate and inserts it when unknown. Both ways store the code through
// the same gravaVeiculo, keyed by the load's vehicle. The answers name the code differently:
// "codigo" when found, "codigo_veiculo" when inserted.
bool BuscarVeiculoTrafegus(TMonitoramentoViagens& m, const Linha& romaneio)
{
    const QString placa = romaneio["PLACA_VEICULO"];
    const QString veiculo = romaneio["CODIGO_VEICULO"];
    const auto gravaVeiculo = [&m, veiculo](const QString& codigo) { grava(m, SqlGravaVeiculo, codigo, veiculo); };
    Busca b;
    b.recurso = QStringLiteral("BuscarVeiculo");
    b.inicio = QStringLiteral("Buscando veículo");
    b.chave = placa;
    b.identificador = QStringLiteral("BuscarVeiculo Placa: ") + placa;
    b.chaveLog = m.chaveRomaneio();
    b.achou = QStringLiteral("Veículo encontrado, iniciando atualização do veículo");
    b.falta = QStringLiteral("Veículo não encontrado, iniciando inclusão do veículo");
    b.prefixoFalha = QStringLiteral("Atenção! Falha na Busca de Veículo - ");
    b.grava = gravaVeiculo;
    // Captures the locals by reference. That works because busca runs the callback before this
    // function returns; a Busca kept for later would hold dangling references.
    b.insere = [&] {
        return insere(m, {QStringLiteral("EnviarVeiculo"), QStringLiteral("Enviando veículo"),
                          QStringLiteral("EnviarVeiculo Placa: ") + placa, m.chaveRomaneio(), QStringLiteral("veiculo"),
                          QJsonObject{{QStringLiteral("placa"), placa},
                                      {QStringLiteral("tipo_veiculo"), romaneio["TIPO_RODADO"]}},
                          QStringLiteral("codigo_veiculo"), QStringLiteral("Veículo enviado com sucesso!"),
                          QStringLiteral("Atenção! Falha no Envio de Veículo - "), gravaVeiculo});
    };
    return busca(m, b);
}

// Two keys are at work: the driver's document finds the record at Trafegus, while the entity's id
// says where the code is stored and serves as the key of the log rows. The insert is identified by
// the load's number.
bool BuscarMotorista(TMonitoramentoViagens& m, const Linha& romaneio)
{
    const QString entidade = SemDecimais(romaneio["ID_ENTIDADE_MOTORISTA"]);
    const QString identificador = QStringLiteral("BuscarMotorista Romaneio: ") + m.chaveRomaneio();
    const auto gravaMotorista = [&m, entidade](const QString& codigo) { grava(m, SqlGravaPessoa, codigo, entidade); };
    Busca b;
    b.recurso = QStringLiteral("BuscarMotorista");
    b.inicio = QStringLiteral("Buscando motorista");
    b.chave = romaneio["CPF_CNPJ_MOTORISTA"];
    b.identificador = identificador;
    b.chaveLog = entidade;
    b.achou = QStringLiteral("Motorista encontrado, iniciando atualização do motorista");
    b.falta = QStringLiteral("Motorista não encontrado, iniciando inclusão do motorista");
    b.prefixoFalha = QStringLiteral("Atenção! Falha na Busca de Motorista - ");
    b.grava = gravaMotorista;
    b.insere = [&] {
        return insere(m, {QStringLiteral("EnviarMotorista"), QStringLiteral("Enviando Motorista"),
                          QStringLiteral("EnviarMotorista Romaneio: ") + m.chaveRomaneio(), entidade,
                          QStringLiteral("motorista"),
                          QJsonObject{{QStringLiteral("cpf_motorista"), romaneio["CPF_CNPJ_MOTORISTA"]},
                                      {QStringLiteral("nome"), romaneio["NOME"]}},
                          QStringLiteral("codigo_motorista"), QStringLiteral("Motorista enviado com sucesso!"),
                          QStringLiteral("Atenção! Falha no Envio do Motorista - "), gravaMotorista});
    };
    return busca(m, b);
}

// Works on the ENTREGADOR columns of the row from SqlAjudante, those of the load's first
// assistant. Its code is stored by the same update as a driver's, keyed by the entity.
bool BuscarAjudante(TMonitoramentoViagens& m, const Linha& ajudante)
{
    const QString entidade = SemDecimais(ajudante["ID_ENTIDADE_ENTREGADOR"]);
    const auto gravaAjudante = [&m, entidade](const QString& codigo) { grava(m, SqlGravaPessoa, codigo, entidade); };
    Busca b;
    b.recurso = QStringLiteral("BuscarAjudante");
    b.inicio = QStringLiteral("Buscando Ajudante");
    b.chave = ajudante["CPF_CNPJ_ENTREGADOR"];
    b.identificador = QStringLiteral("BuscarAjudante Romaneio:") + m.chaveRomaneio();
    b.chaveLog = entidade;
    b.achou = QStringLiteral("Ajudante encontrado, iniciando atualização do ajudante");
    // The two colours are the reverse of the defaults: black for found, green for not found.
    b.corAchou = CorLog::Preto;
    b.falta = QStringLiteral("Ajudante não encontrado, iniciando inclusão do ajudante");
    b.corFalta = CorLog::Verde;
    // The consultation is logged before the code is read, so a row remains even when the assistant
    // is unknown and an insert follows.
    b.registraSempre = true;
    b.prefixoFalha = QStringLiteral("Atenção! Falha na Busca do Ajudante - ");
    b.grava = gravaAjudante;
    b.insere = [&] {
        // The assistant's code comes back as "codigo_ajudante"; "codigo_embarcador" is the shipper's.
        return insere(m, {QStringLiteral("EnviarAjudante"), QStringLiteral("Enviando ajudante"),
                          QStringLiteral("EnviarAjudante Romaneio: ") + m.chaveRomaneio(), entidade,
                          QStringLiteral("ajudante"),
                          QJsonObject{{QStringLiteral("cpf_ajudante"), ajudante["CPF_CNPJ_ENTREGADOR"]},
                                      {QStringLiteral("nome"), ajudante["ENTREGADOR_NOME"]}},
                          QStringLiteral("codigo_ajudante"), QStringLiteral("Ajudante enviado com sucesso!"),
                          QStringLiteral("Atenção! Falha no Envio do Ajudante - "), gravaAjudante});
    };
    return busca(m, b);
}

bool BuscarTransportador(TMonitoramentoViagens& m)
{
    // The trip's own query is used because it already joins the carrier. Its inner joins need an
    // invoice and a carrier, and it leaves out loads in situation 'C', so any of the three makes
    // the list empty.
    const QList<Linha> viagem = m.LeLinhas(SqlInserirViagem);
    if (viagem.isEmpty()) {
        m.vErro = true;
        m.exibirLog(QStringLiteral("Atenção! Romaneio ") + m.chaveRomaneio()
                        + QStringLiteral(" sem transportador ou sem notas: não pode ser enviado"),
                    CorLog::Vermelho);
        // Ends with false and vErro set rather than by exception, and EnviaViagemTrafegus stops on
        // it. No call has been made for the carrier at this point.
        return false;
    }
    const QString documento = viagem.first()["DOCUMENTO_TRANSPORTADOR"];
    const QString razao = viagem.first()["RAZAO_SOCIAL"];
    // grava stays unset: the carrier's code is not stored, since the trip names its carrier by
    // document.
    Busca b;
    b.recurso = QStringLiteral("BuscarTransportador");
    b.inicio = QStringLiteral("Buscando Transportador");
    b.chave = documento;
    b.identificador = QStringLiteral("BuscarTransportador Romaneio: ") + m.chaveRomaneio();
    b.chaveLog = documento;
    b.achou = QStringLiteral("Transportador encontrado");
    b.falta = QStringLiteral("Transportador não encontrado, iniciando inclusão do transportador");
    b.corFalta = CorLog::Verde;
    b.prefixoFalha = QStringLiteral("Atenção! Falha na Busca do Transportador - ");
    // The same name goes out as "nome" and "razao_social", and the person type is the fixed
    // "pjur". The empty braces at the end leave grava unset for the insert too.
    b.insere = [&] {
        return insere(m, {QStringLiteral("EnviarTransportador"), QStringLiteral("Enviando Transportador"),
                          QStringLiteral("EnviarTransportador Romaneio: ") + m.chaveRomaneio(), documento,
                          QStringLiteral("transportador"),
                          QJsonObject{{QStringLiteral("documento_transportador"), documento},
                                      {QStringLiteral("tipo_pessoa"), QStringLiteral("pjur")},
                                      {QStringLiteral("nome"), razao},
                                      {QStringLiteral("razao_social"), razao}},
                          QStringLiteral("codigo_transportador"), QStringLiteral("Transportador enviado com sucesso!"),
                          QStringLiteral("Atenção! Falha no Envio do Transportador - "), {}});
    };
    return busca(m, b);
}

// A local date-time as Trafegus reads it: ISO 8601 with milliseconds and the UTC offset.
QString dataTrafegus(const QDateTime& quando)
{
    // The offset is in seconds, negative west of UTC, and is written out by hand because the
    // format below has no zone part.
    const int offset = quando.offsetFromUtc();
    QString sufixo = QStringLiteral("Z");
    // The sign is taken apart first, as dividing a negative number would give negative hours and
    // minutes. -10800 seconds become 180 minutes and "-03:00"; 19800 become 330 and "+05:30"; 0
    // keeps the "Z".
    if (offset != 0) {
        const int minutos = qAbs(offset) / 60;
        sufixo = QString(offset < 0 ? u'-' : u'+') + QStringLiteral("%1:%2").arg(minutos / 60, 2, 10, QChar(u'0'))
                                                           .arg(minutos % 60, 2, 10, QChar(u'0'));
    }
    return quando.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + sufixo;
}

// Builds the JSON common to a stop and to the destination from a row of SqlLocais. The address is
// a parameter because the two differ: a stop gets address and number joined within the limit, the
// destination the plain address.
QJsonObject local(const Linha& l, const QString& endereco, const QString& cidadeIbge)
{
    return QJsonObject{{QStringLiteral("vloc_descricao"), l["NOME_FANTASIA"]},
                       {QStringLiteral("logradouro"), endereco},
                       {QStringLiteral("complemento"), QString()},
                       {QStringLiteral("cep"), l["CEP"]},
                       {QStringLiteral("numero"), l["NUMERO"]},
                       {QStringLiteral("bairro"), l["BAIRRO"]},
                       {QStringLiteral("cida_descricao_ibge"), cidadeIbge},
                       {QStringLiteral("sigla_estado"), l["ESTADO"]},
                       {QStringLiteral("pais"), QString()},
                       {QStringLiteral("refe_latitude"), l["LATITUDE"]},
                       {QStringLiteral("refe_longitude"), l["LONGITUDE"]}};
}

QJsonArray conhecimentos(TMonitoramentoViagens& m, const QList<Linha>& ctes)
{
    // Makes one query per CT-e for its invoices. A CT-e for which none is found is still sent,
    // with an empty "notas_fiscais".
    QJsonArray lista;
    for (const Linha& c : ctes) {
        QJsonArray notas;
        // Only the CT-e's id is passed; the load and company that the query also names are left
        // for LeLinhas to bind.
        for (const Linha& n : m.LeLinhas(SqlNFeConhecimento, {{QStringLiteral("ID_CTE"), c["ID_CTE"].toDouble()}}))
            notas.append(QJsonObject{{QStringLiteral("vnfi_numero"), SemDecimais(n["VNFI_NUMERO"])},
                                     {QStringLiteral("vnfi_pedido"), SemDecimais(n["VNFI_PEDIDO"])},
                                     {QStringLiteral("vnfi_valor"), TMonitoramentoViagens::decimalPonto(n["VNFI_VALOR"])}});
        lista.append(QJsonObject{{QStringLiteral("vlco_numero"), SemDecimais(c["NUMERO_DOCUMENTO"])},
                                 {QStringLiteral("vlco_valor"),
                                  TMonitoramentoViagens::decimalPonto(c["VALOR_PRESTACAO_SERVICO_TOTAL"])},
                                 {QStringLiteral("notas_fiscais"), notas}});
    }
    return lista;
}

} // namespace

// The address and number of a stop within the 50 characters Trafegus keeps: the address is cut,
// never the number.
QString EnderecoTrafegus(const QString& endereco, const QString& numero)
{
    // The 1 is the comma. With number "1234" and an address of 46 characters the sum is 51, so the
    // address is cut to 49 - 4 = 45 and the result has 45 + 1 + 4 = 50. With an empty number the
    // comma stays at the end.
    QString e = endereco.trimmed();
    const QString n = numero.trimmed();
    if (e.size() + 1 + n.size() > 50)
        e = e.left(49 - n.size());
    return e + u',' + n;
}

// Gathers the trip from several queries into {"viagem":[{...}]}. The present time is a parameter,
// so the forecast follows the caller's clock. It changes no record and sends nothing;
// InserirViagem posts the result.
QByteArray CorpoViagemTrafegus(TMonitoramentoViagens& m, const core::TDateTime& agora)
{
    const QList<Linha> viagem = m.LeLinhas(SqlInserirViagem);
    const QList<Linha> romaneio = m.LeLinhas(SqlRomaneio);
    QJsonObject v;
    // The query groups by load, so one row is the usual case; a second one would overwrite the
    // first. Without a row these members are simply absent from the body.
    for (const Linha& l : viagem) {
        v[QStringLiteral("viag_codigo_externo")] = SemDecimais(l["VIAG_CODIGO_EXTERNO"]);
        // The query gives '2' when at least one invoice goes to a state other than the company's,
        // and '1' otherwise.
        v[QStringLiteral("viag_ttra_codigo")] = l["VIAG_TTRA_CODIGO"];
        v[QStringLiteral("viag_pgpg_codigo")] = SemDecimais(l["VIAG_PGPG_CODIGO"]);
        v[QStringLiteral("documento_transportador")] = l["DOCUMENTO_TRANSPORTADOR"];
        v[QStringLiteral("viag_valor_carga")] = QString::number(TMonitoramentoViagens::decimalPonto(l["VIAG_VALOR_CARGA"]).toDouble(), 'f', 2);
    }
    QJsonArray veiculos, motoristas;
    for (const Linha& l : m.LeLinhas(SqlVeiculo))
        veiculos.append(QJsonObject{{QStringLiteral("placa"), l["PLACA"]}});
    for (const Linha& l : m.LeLinhas(SqlMotorista))
        motoristas.append(QJsonObject{{QStringLiteral("cpf_moto"), l["CPF_MOTO"]}});
    // Both lists are set even when empty, so the members are present in the body in any case.
    v[QStringLiteral("veiculos")] = veiculos;
    v[QStringLiteral("motoristas")] = motoristas;
    const QDateTime inicio = agora.toQDateTime();
    // The start is forecast 600 seconds, ten minutes, from now. The end is counted from now as
    // well, not from that start, which leaves 23 hours and 50 minutes between the two.
    v[QStringLiteral("viag_previsao_inicio")] = dataTrafegus(inicio.addSecs(600));
    v[QStringLiteral("viag_previsao_fim")] = dataTrafegus(inicio.addSecs(24 * 3600));
    v[QStringLiteral("coordenadas")] = romaneio.isEmpty() ? QString() : romaneio.first()["POLYLINE_ROTEIRIZADOR"];
    const QList<Linha> origem = m.LeLinhas(SqlOrigem);
    // Without a row the member "origem" is left out rather than sent blank.
    if (!origem.isEmpty()) {
        const Linha& o = origem.first();
        // The city's IBGE code, as for every other stop of the trip.
        v[QStringLiteral("origem")] = QJsonObject{{QStringLiteral("vloc_descricao"), o["NOME_FANTASIA"]},
                                                  {QStringLiteral("logradouro"), o["ENDERECO"]},
                                                  {QStringLiteral("complemento"), QString()},
                                                  {QStringLiteral("cep"), o["CEP"]},
                                                  {QStringLiteral("numero"), o["NUMERO"]},
                                                  {QStringLiteral("bairro"), o["BAIRRO"]},
                                                  {QStringLiteral("cida_descricao_ibge"), o["CODIGO_MUNICIPIO"]},
                                                  {QStringLiteral("sigla_estado"), o["UF"]},
                                                  {QStringLiteral("pais"), QString()},
                                                  {QStringLiteral("refe_latitude"), o["REFE_LATITUDE"]},
                                                  {QStringLiteral("refe_longitude"), o["REFE_LONGITUDE"]}};
    }
    // The loading order is part of the DISTINCT, so a customer whose orders have two different
    // positions appears as two stops. The sort puts the destination first.
    const QList<Linha> pontos = m.LeLinhas(SqlLocais);
    QJsonArray locais;
    for (const Linha& p : pontos) {
        QJsonObject o = local(p, EnderecoTrafegus(p["ENDERECO"], p["NUMERO"]), SemDecimais(p["CODIGO_MUNICIPIO_IBGE"]));
        const QList<Linha> ctes =
            m.LeLinhas(SqlConhecimentos, {{QStringLiteral("CODIGO_CLIENTE"), p["CODIGO_CLIENTE"].toDouble()}});
        // The member is added only when the customer has an authorised CT-e; a stop without one is
        // still sent.
        if (!ctes.isEmpty())
            o[QStringLiteral("conhecimentos")] = conhecimentos(m, ctes);
        locais.append(o);
    }
    v[QStringLiteral("locais")] = locais;
    // The destination is copied from the first point, which also stays in "locais". A load without
    // points has an empty list and no "destino".
    if (!pontos.isEmpty()) {
        const Linha& d = pontos.first();
        QJsonObject destino = local(d, d["ENDERECO"], SemDecimais(d["CODIGO_MUNICIPIO_IBGE"]));
        const QList<Linha> primeiro = m.LeLinhas(SqlPrimeiroConhecimento);
        // The destination carries a single CT-e, the first in loading order, whereas its entry
        // among the stops carries all those of the customer. The braces make a list of one row for
        // conhecimentos.
        if (!primeiro.isEmpty())
            destino[QStringLiteral("conhecimentos")] = conhecimentos(m, {primeiro.first()});
        v[QStringLiteral("destino")] = destino;
    }
    return QJsonDocument(QJsonObject{{QStringLiteral("viagem"), QJsonArray{v}}}).toJson(QJsonDocument::Compact);
}

namespace {

// Has three ways out: true with the trip's id stored, true with vErro set when Trafegus refused
// the trip, and an exception for a failed call or error status. The caller must therefore test
// vErro as well as the result.
bool InserirViagem(TMonitoramentoViagens& m)
{
    m.exibirLog(QStringLiteral("Enviando Viagem"));
    const QString nome = QStringLiteral("InserirViagem");
    const RecursoIntegracao r = m.RecursoOuAborta(m.vIdApi, nome, nome);
    const QString identificador = QStringLiteral("InserirViagem Romaneio: ") + m.chaveRomaneio();
    // These three are declared before the try because the handler reads them. Whatever had been
    // filled when the exception came goes into the failure record.
    QByteArray corpo;
    QString mensagens;
    RespostaRest resposta;
    try {
        corpo = CorpoViagemTrafegus(m, core::Now());
        resposta = m.Executa("POST", r.recurso, corpo);
        if (resposta.falhou)
            throw core::Exception(resposta.erro);
        TMonitoramentoViagens::TrataErroComunicacao(resposta.status);
        // "mensagem" is taken first and "error" when that is empty. Read before the trip's code,
        // as the refusal below shows this text.
        mensagens = membroJson(resposta.texto, QStringLiteral("mensagem"));
        if (mensagens.isEmpty())
            mensagens = membroJson(resposta.texto, QStringLiteral("error"));
        const QString viagem = TMonitoramentoViagens::getCamposJsonString(resposta.texto, QStringLiteral("cod_viagem"));
        if (viagem.isEmpty()) {
            // Refused: nothing reaches the load, and the run stops before the trip is put into effect.
            m.exibirLog(mensagens, CorLog::Vermelho);
            // vErro is what stops the chain, since the function still returns true. The log row
            // gets 999 so that a refusal answered with a 2xx does not look like a success.
            m.vErro = true;
            m.vMsgRetorno = QStringLiteral("Falha");
            m.GravarLogIntegracao(nome, 0, identificador, resposta.texto, QString::fromUtf8(corpo), m.chaveRomaneio(), 999,
                                  m.vIdApi);
            return true;
        }
        m.vStatusCode = resposta.status;
        // Stores the id together with status '1'. AtualizarViagem reads the id back from the load
        // and moves the status to '2'; CancelarViagem moves it to '3'.
        m.Executa(QStringLiteral(R"(UPDATE NORIX_VEN.ROMANEIO SET STATUS_MONITORAMENTO = '1', ID_VIAGEM_TRAFEGUS = :VIAGEM
 WHERE SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO
   AND CODIGO_EMPRESA = :CODIGO_EMPRESA)"),
                  {{QStringLiteral("VIAGEM"), viagem},
                   {QStringLiteral("SEQUENCIAL_ROMANEIO"), m.vSequencialRomaneio},
                   {QStringLiteral("CODIGO_EMPRESA"), m.vCodigoEmpresa}});
        m.exibirLog(QStringLiteral("Viagem enviado com sucesso!"), CorLog::Verde);
        m.vMsgRetorno = QStringLiteral("Sucesso");
        m.vViagemFaturada = true;
        m.GravarLogIntegracao(nome, 0, identificador, resposta.texto, QString::fromUtf8(corpo), m.chaveRomaneio(),
                              resposta.status, m.vIdApi);
        return true;
    } catch (const core::Exception& e) {
        // Fills the failure record but writes no log row, unlike the refusal above, and passes the
        // exception on.
        m.vStatusCode = resposta.status;
        m.vRecurso = nome;
        m.vJsonEnvio = QString::fromUtf8(corpo);
        m.vIdentificador = identificador;
        m.vMsgRetorno = QStringLiteral("Falha");
        m.vErro = true;
        m.exibirLog(QStringLiteral("Atenção! Falha no Envio de Viagem - ") + mensagens, CorLog::Vermelho);
        throw;
    }
}

// The status a refused status change is logged with: a 2xx that did not do it is pending.
int pendente(int status)
{
    // 200 becomes 999 and 404 stays 404. A 201 does not get here, as the callers take it for
    // success first.
    return status >= 200 && status <= 299 ? 999 : status;
}

QString viagemDoRomaneio(TMonitoramentoViagens& m)
{
    // Reads the load afresh, so that an id stored by InserirViagem in the same run is seen. Empty
    // when no load is found or it has no trip yet.
    const QList<Linha> romaneio = m.LeLinhas(SqlRomaneio);
    return romaneio.isEmpty() ? QString() : romaneio.first()["ID_VIAGEM_TRAFEGUS"];
}

} // namespace

bool AtualizarViagem(TMonitoramentoViagens& m, double AIdAPI, const QString& ARecurso)
{
    m.exibirLog(QStringLiteral("Efetivando Viagem"));
    const RecursoIntegracao r = m.RecursoOuAborta(AIdAPI, ARecurso, QStringLiteral("AtualizarViagem"));
    QString endereco = r.recurso;
    // The trip's id comes from the load, so the trip has to be inserted and stored before this
    // runs.
    endereco.replace(QStringLiteral(":id_viagem"), codificado(viagemDoRomaneio(m)));
    const RespostaRest resposta = m.Executa("PUT", endereco, CorpoEfetiva);
    // A call that failed altogether aborts with its record filled, whereas an answer other than
    // 201 goes on below to a log row and a result of false.
    if (resposta.falhou) {
        m.vStatusCode = resposta.status;
        m.vRecurso = QStringLiteral("AtualizarViagem");
        m.vJsonEnvio = QString::fromUtf8(CorpoEfetiva);
        m.vJsonRetorno = resposta.erro;
        m.vIdentificador = QStringLiteral("Efetivando viagem Pendente");
        m.vMsgRetorno = QStringLiteral("Falha");
        m.vErro = true;
        m.exibirLog(QStringLiteral("Atenção! Falha na efetivação da viagem - ") + resposta.erro, CorLog::Vermelho);
        core::Abort();
    }
    // Exactly 201 is success. A 200 counts as refused: vErro is set, the load's status is
    // untouched and the log shows 999.
    const bool efetivada = resposta.status == 201;
    if (efetivada) {
        // Status 2 is written only now, so a load left at '1' has a trip that was inserted but not
        // put into effect.
        m.GravaStatus(QStringLiteral("2"));
        m.exibirLog(QStringLiteral("Viagem Efetivada com sucesso!"), CorLog::Verde);
        m.vMsgRetorno = QStringLiteral("Sucesso");
    } else {
        m.exibirLog(resposta.texto, CorLog::Vermelho);
        m.vMsgRetorno = QStringLiteral("Falha");
        m.vErro = true;
    }
    // Any answer but 201 leaves the trip where it was: a 2xx among them is no success either.
    m.GravarLogIntegracao(ARecurso, 0, QStringLiteral("Efetivando viagem"), resposta.texto, QString::fromUtf8(CorpoEfetiva),
                          m.chaveRomaneio(), efetivada ? resposta.status : pendente(resposta.status), AIdAPI);
    return efetivada;
}

bool CancelarViagem(TMonitoramentoViagens& m, double AIdAPI, const QString& ARecurso)
{
    m.exibirLog(QStringLiteral("CancelarViagem"));
    const RecursoIntegracao r = m.RecursoOuAborta(AIdAPI, ARecurso, QStringLiteral("CancelarViagem"));
    QString endereco = r.recurso;
    endereco.replace(QStringLiteral(":id_viagem"), codificado(viagemDoRomaneio(m)));
    const RespostaRest resposta = m.Executa("PUT", endereco, CorpoCancela);
    // Handled differently from AtualizarViagem: the failure is logged here and the function
    // returns false, with neither an abort nor vErro set. The caller learns of it from the result
    // alone.
    if (resposta.falhou) {
        m.vStatusCode = resposta.status;
        m.vRecurso = QStringLiteral("CancelarViagem");
        m.vJsonEnvio = QString::fromUtf8(CorpoCancela);
        m.vIdentificador = QStringLiteral("Cancelamento viagem Pendente");
        m.exibirLog(QStringLiteral("Atenção! Falha no cancelamento da viagem - ") + resposta.erro
                        + QStringLiteral(", verique no console de integração"),
                    CorLog::Vermelho);
        m.GravarLogIntegracao(ARecurso, 0, m.vIdentificador, resposta.erro, m.vJsonEnvio, m.chaveRomaneio(),
                              resposta.status, AIdAPI);
        return false;
    }
    // Again 201 alone counts. With another answer the load keeps its status, the text is shown in
    // red and pendente chooses the logged status.
    const bool cancelada = resposta.status == 201;
    if (cancelada) {
        m.GravaStatus(QStringLiteral("3"));
        m.exibirLog(QStringLiteral("Viagem Cancelada com sucesso!"), CorLog::Verde);
    } else {
        m.exibirLog(resposta.texto, CorLog::Vermelho);
    }
    m.GravarLogIntegracao(ARecurso, 0, QStringLiteral("Cancelamento viagem"), resposta.texto, QString::fromUtf8(CorpoCancela),
                          m.chaveRomaneio(), cancelada ? resposta.status : pendente(resposta.status), AIdAPI);
    return cancelada;
}

bool AtualizarVeiculo(TMonitoramentoViagens& m, double AIdAPI, const QString& ARecurso)
{
    const QList<Linha> romaneio = m.LeLinhas(SqlRomaneio);
    // value(0) gives a default row when the load is not found. The plate is then expected to be
    // empty, and atualiza refuses an empty key before it sends anything.
    const Linha r = romaneio.value(0);
    const QString placa = r["PLACA_VEICULO"], veiculo = r["CODIGO_VEICULO"];
    // The plate serves both as the record's key in the address and as a field of the body. The
    // lambda copies veiculo but refers to m, which outlives the call.
    return atualiza(m, AIdAPI,
                    {ARecurso, QStringLiteral("AtualizarVeiculo"), QStringLiteral("Atualizando veículo"), placa,
                     QStringLiteral("AtualizarVeiculo Placa: ") + placa, m.chaveRomaneio(), QStringLiteral("veiculo"),
                     QJsonObject{{QStringLiteral("placa"), placa}, {QStringLiteral("tipo_veiculo"), r["TIPO_RODADO"]}},
                     QStringLiteral("codigo"), QStringLiteral("Atenção! Falha na Atualização do Veículo - "),
                     [&m, veiculo](const QString& codigo) { grava(m, SqlGravaVeiculo, codigo, veiculo); }});
}

bool AtualizarMotorista(TMonitoramentoViagens& m, double AIdAPI, const QString& ARecurso)
{
    const QList<Linha> romaneio = m.LeLinhas(SqlRomaneio);
    const Linha r = romaneio.value(0);
    const QString entidade = SemDecimais(r["ID_ENTIDADE_MOTORISTA"]);
    // The key is the code stored by an earlier look-up or insert, not the driver's document. A
    // driver who has none yet is refused by atualiza with status 999 and nothing is sent.
    return atualiza(m, AIdAPI,
                    {ARecurso, QStringLiteral("AtualizarMotorista"), QStringLiteral("Atualizando motorista"),
                     r["ID_MOTORISTA_TRAFEGUS"], QStringLiteral("AtualizarMotorista Romaneio: ") + m.chaveRomaneio(), entidade,
                     QStringLiteral("motorista"),
                     QJsonObject{{QStringLiteral("cpf_motorista"), r["CPF_CNPJ_MOTORISTA"]}, {QStringLiteral("nome"), r["NOME"]}},
                     QStringLiteral("codigo"), QStringLiteral("Atenção! Falha na Atualização do Motorista - "),
                     [&m, entidade](const QString& codigo) { grava(m, SqlGravaPessoa, codigo, entidade); }});
}

bool AtualizarAjudante(TMonitoramentoViagens& m, double AIdAPI, const QString& ARecurso)
{
    // The row exists even for a load without an assistant, with null fields. The document is the
    // key here, so such a load ends in the empty-key refusal of atualiza.
    const QList<Linha> ajudantes = m.LeLinhas(SqlAjudante);
    const Linha a = ajudantes.value(0);
    const QString entidade = SemDecimais(a["ID_ENTIDADE_ENTREGADOR"]);
    // The assistant's code comes back as "codigo_ajudante", as when it was inserted.
    return atualiza(m, AIdAPI,
                    {ARecurso, QStringLiteral("AtualizarAjudante"), QStringLiteral("Atualizando judante"),
                     a["CPF_CNPJ_ENTREGADOR"], QStringLiteral("AtualizarAjudante Romaneio: ") + m.chaveRomaneio(), entidade,
                     QStringLiteral("ajudante"),
                     QJsonObject{{QStringLiteral("cpf_ajudante"), a["CPF_CNPJ_ENTREGADOR"]},
                                 {QStringLiteral("nome"), a["ENTREGADOR_NOME"]}},
                     QStringLiteral("codigo_ajudante"), QStringLiteral("Atenção! Falha na Atualização do Ajudante - "),
                     [&m, entidade](const QString& codigo) { grava(m, SqlGravaPessoa, codigo, entidade); }});
}

// Runs the steps in an order the trip depends on: the vehicle, people and carrier it names are
// made known first, then it is inserted and put into effect. Nothing here clears vErro, so a value
// left true by an earlier action ends the run after the vehicle step.
bool EnviaViagemTrafegus(TMonitoramentoViagens& m)
{
    const QList<Linha> romaneio = m.LeLinhas(SqlRomaneio);
    if (romaneio.isEmpty()) {
        m.vErro = true;
        m.exibirLog(QStringLiteral("Atenção! Romaneio ") + m.chaveRomaneio()
                        + QStringLiteral(" sem pedidos ou sem veículo: não pode ser enviado"),
                    CorLog::Vermelho);
        return false;
    }
    const Linha& r = romaneio.first();
    // Returns false or raises when the vehicle cannot be settled; a vehicle that is merely unknown
    // is inserted inside the call.
    if (!BuscarVeiculoTrafegus(m, r))
        return false;
    // vErro is tested first in each of these conditions, so after a step that flagged an error the
    // next one is not even called.
    if (m.vErro || !BuscarMotorista(m, r))
        return false;
    const QList<Linha> ajudante = m.LeLinhas(SqlAjudante);
    // The assistant is optional: with the flag at 0 the step is skipped and the run goes on. In
    // that case vErro is not tested here but in the next condition.
    if (!ajudante.isEmpty() && ajudante.first()["POSSUI_ENTREGADOR"] == u"1" && (m.vErro || !BuscarAjudante(m, ajudante.first())))
        return false;
    if (m.vErro || !BuscarTransportador(m))
        return false;
    if (m.vErro || !InserirViagem(m))
        return false;
    // Catches the refused trip, for which InserirViagem returns true with vErro set. Without this
    // test the activation would run for a trip that was not created.
    if (m.vErro)
        return false;
    // The result of the whole run is that of the activation: true means that the trip was created
    // and answered with 201 here.
    return AtualizarViagem(m, m.vIdApi, QStringLiteral("AtualizarViagem"));
}

} // namespace freight
