/*
 * Registers a load's trip with the monitoring service over SOAP, and looks up or cancels that
 * registration. EnviaSMP, BuscaSMP and CancelaSMP share their steps: smpDoRomaneio reads the SMP
 * stored on the load, leRecurso reads the token and address, a Porta makes the call, and the
 * answer is shown and logged. The stored SMP is the state they share: EnviaSMP goes ahead only
 * without one, the other two only with one. montaSMP builds the request from the load, vehicle,
 * driver and delivery queries, and SqlGravaSMP writes the outcome back to the load.
 */
#include "freight/monitoring/Apisul.h"

#include "bindings/monitoramento/Ports.h"
#include "freight/monitoring/MonitoramentoViagens.h"
#include "core/Exceptions.h"
#include "platform/soap/HttpTransport.h"

#include <QUrl>

namespace freight {

namespace {

namespace smpws = bindings::monitoramento;
namespace SmpModelo = smpws::ApisulLog_Integracao_Modelo;
namespace SmpChamada = smpws::ApisulLog_Integracao_Modelo_Chamada;

// The column holds number and year in one text, as EnviaSMP writes it and DivideSMP splits it;
// CancelaSMP sets it back to null.
const QString SqlSMPRomaneio = QStringLiteral(R"(SELECT ID_INTEGRACAO_APISUL
  FROM NORIX_VEN.ROMANEIO
 WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA
   AND SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO)");

// The inner joins drop a load whose carrier is not found, and montaSMP takes the empty result as
// an error instead of sending an SMP without a carrier.
const QString SqlRomaneioApisul = QStringLiteral(R"(SELECT R.SEQUENCIAL_ROMANEIO, R.CODIGO_VEICULO, R.CODIGO_MOTORISTA,
       REPLACE(REPLACE(R.PLACA_VEICULO, ' ', ''), '-', '') PLACA_VEICULO,
       NVL(R.STATUS_MONITORAMENTO, '0') STATUS_MONITORAMENTO, T.RAZAO_SOCIAL TRANSPORTADORA_NOME,
       T.CGC TRANSPORTADORA_CNPJ, R.DATA_SAIDA ESTIMATIVAINICIO, R.DATA_SAIDA, E.CGC CNPJ_EMPRESA, R.OBSERVACOES
  FROM NORIX_VEN.ROMANEIO R
 INNER JOIN NORIX_FIS.EMPRESA E ON (E.CODIGO_EMPRESA = R.CODIGO_EMPRESA)
 INNER JOIN NORIX_VEN.TRANSPORTADORA T ON (T.SEQUENCIAL_TRANSPORTADORA = R.SEQUENCIAL_TRANSPORTADORA)
 WHERE R.CODIGO_EMPRESA = :CODIGO_EMPRESA
   AND R.SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO)");

// A vehicle whose fleet type is not found drops out of the inner joins, and montaSMP then leaves
// the vehicle list unset without an error.
const QString SqlVeiculoApisul = QStringLiteral(R"(SELECT V.CODIGO_EQUIPAMENTO CODIGO_VEICULO,
       REPLACE(REPLACE(V.NUMERO_PLACA, ' ', ''), '-', '') PLACA, V.UF_PLACA, V.CODIGO_TIPO,
       TF.DESCRICAO TIPOFROTA, T.CGC TRANSPORTADORA_CNPJ, V.RASTREADOR, V.ID_FABRICANTE_RASTREADOR ID_FABRICANTE,
       V.ID_TIPO_COMUNICACAO
  FROM NORIX_VEN.ROMANEIO R
 INNER JOIN NORIX_FRO.EQUIPAMENTO V ON (V.CODIGO_EQUIPAMENTO = R.CODIGO_VEICULO)
 INNER JOIN NORIX_FRO.TIPO_FROTA TF ON (TF.CODIGO_TIPO = V.CODIGO_TIPO)
 INNER JOIN NORIX_VEN.TRANSPORTADORA T ON (T.SEQUENCIAL_TRANSPORTADORA = R.SEQUENCIAL_TRANSPORTADORA)
 WHERE R.CODIGO_EMPRESA = :CODIGO_EMPRESA
   AND R.SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO)");

// TIPOMOTORISTA is 2 when the driver's entity has type 'J' and 1 otherwise, null included.
// montaSMP sends it as the type of the document in CPF_CNPJ_MOTO, not as the type of driver.
const QString SqlMotoristaApisul = QStringLiteral(R"(SELECT F.NOME MOTORISTA_NOME, ET.CPF_CNPJ CPF_CNPJ_MOTO,
       CASE WHEN ET.TIPO_ENTIDADE = 'J' THEN 2 ELSE 1 END TIPOMOTORISTA
  FROM NORIX_VEN.ROMANEIO R
 INNER JOIN NORIX_RH.FUNCIONARIO F ON (F.CODIGO_FUNCIONARIO = R.CODIGO_MOTORISTA)
 INNER JOIN NORIX_VEN.ENTIDADE ET ON (ET.ID_ENTIDADE = F.ID_ENTIDADE)
 WHERE R.CODIGO_EMPRESA = :CODIGO_EMPRESA
   AND R.SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO)");

// One point per order of the load: the order's delivery place when it has one, else its customer
// (the customer the goods are shipped to when set, else the buyer); a point abroad ("EX") has no
// address the service could reach. The cargo value is what the load's billing relates to the
// order. `filtro` narrows the orders.
QString pontosDosPedidos(const QString& filtro)
{
    // The grouping includes the order, so MAX only carries the other columns through and merges
    // nothing across orders. The NVL to a blank keeps a point with no state: in Oracle NULL <>
    // 'EX' is not true and would drop it. VALOR is null when the load's billing has nothing for
    // the order.
    return QStringLiteral(R"(SELECT 1 GRUPO, MAX(P.ORDEM_CARREGAMENTO) ORDEM, NVL(P.CODIGO_CLIENTE_REMESSA, P.CODIGO_CLIENTE) CODIGO_CLIENTE,
               SUBSTR(REPLACE(REPLACE(REPLACE(MAX(C.NOME_FANTAZIA), 'Ç', 'C'), 'Ã', 'A'), 'Õ', 'O'), 1, 30) NOME_FANTASIA,
               TRIM(REPLACE(REPLACE(REPLACE(MAX(NVL(LE.ENDERECO, C.ENDERECO)), 'Ç', 'C'), 'Ã', 'A'), 'Õ', 'O')) ENDERECO,
               MAX(NVL(LE.NUMERO, C.NUMERO)) NUMERO, SUBSTR(MAX(NVL(LE.CIDADE, C.CIDADE)), 1, 30) MUNICIPIO,
               SUBSTR(MAX(NVL(LE.BAIRRO, C.BAIRRO)), 1, 30) BAIRRO, MAX(NVL(LE.UF, C.UF)) ESTADO,
               REPLACE(REPLACE(MAX(NVL(LE.CEP, C.CEP)), '-', ''), '.', '') CEP,
               SUBSTR(REPLACE(REPLACE(REPLACE(MAX(C.CGC), '.', ''), '/', ''), '-', ''), 1, 14) CNPJ,
               MAX(CD.CODIGO_IBGE) CODIGO_IBGE, 'DEMAIS PERCURSOS' PROJETO, 'DIVERSOS' TIPO_CARGA,
               (SELECT SUM(VRF.VALOR_TOTAL_CONTABIL)
                  FROM NORIX_VEN.V_RELACAO_FATURAMENTO VRF
                 WHERE VRF.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO
                   AND VRF.SEQUENCIAL_ROMANEIO = P.SEQUENCIAL_ROMANEIO) VALOR,
               P.SEQUENCIAL_PEDIDO
          FROM NORIX_VEN.PEDIDO P
         INNER JOIN NORIX_FIN.CLIENTE C ON (C.CODIGO_CLIENTE = NVL(P.CODIGO_CLIENTE_REMESSA, P.CODIGO_CLIENTE))
          LEFT JOIN NORIX_VEN.LOCAL_ENTREGA LE ON (LE.SEQUENCIAL_LOCAL_ENTREGA = P.SEQUENCIAL_LOCAL_ENTREGA)
          LEFT JOIN NORIX_FIN.CIDADE CD ON (CD.CODIGO_CIDADE = NVL(LE.CODIGO_CIDADE, C.CODIGO_CIDADE))
         WHERE P.CODIGO_EMPRESA = :CODIGO_EMPRESA
           AND P.SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO
           AND NVL(NVL(LE.UF, C.UF), ' ') <> 'EX')")
        + filtro
        + QStringLiteral(R"(
         GROUP BY NVL(P.CODIGO_CLIENTE_REMESSA, P.CODIGO_CLIENTE), P.SEQUENCIAL_LOCAL_ENTREGA, P.SEQUENCIAL_PEDIDO,
                  P.SEQUENCIAL_ROMANEIO)");
}

// The trip's points: the company first (the origin), then the orders, the order loaded last
// first. The address leaves room for "," and the number within 50 characters.
const QString SqlLocalEntregaApisul = QStringLiteral(R"(SELECT CODIGO_CLIENTE, NOME_FANTASIA,
       SUBSTR(ENDERECO, 1, 49 - NVL(LENGTH(NUMERO), 0)) ENDERECO, NUMERO, MUNICIPIO, BAIRRO, ESTADO, CEP, CNPJ,
       CODIGO_IBGE, PROJETO, TIPO_CARGA, VALOR, SEQUENCIAL_PEDIDO
  FROM (SELECT 0 GRUPO, 0 ORDEM, E.CODIGO_EMPRESA CODIGO_CLIENTE, SUBSTR(E.RAZAO_SOCIAL, 1, 30) NOME_FANTASIA,
               TRIM(E.ENDERECO) ENDERECO, E.NUMERO, SUBSTR(E.CIDADE, 1, 30) MUNICIPIO, SUBSTR(E.BAIRRO, 1, 30) BAIRRO,
               E.UF ESTADO, REPLACE(REPLACE(E.CEP, '-', ''), '.', '') CEP,
               SUBSTR(REPLACE(REPLACE(REPLACE(E.CGC, '.', ''), '/', ''), '-', ''), 1, 14) CNPJ,
               E.CODIGO_MUNICIPIO CODIGO_IBGE, 'DEMAIS PERCURSOS' PROJETO, 'DIVERSOS' TIPO_CARGA, NULL VALOR,
               NULL SEQUENCIAL_PEDIDO
          FROM NORIX_VEN.ROMANEIO R
         INNER JOIN NORIX_FIS.EMPRESA E ON (E.CODIGO_EMPRESA = R.CODIGO_EMPRESA)
         WHERE R.CODIGO_EMPRESA = :CODIGO_EMPRESA
           AND R.SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO
        UNION ALL
        )") + pontosDosPedidos(QString()) + QStringLiteral(R"()
 ORDER BY GRUPO, ORDEM DESC, SEQUENCIAL_PEDIDO)");

// The cargo of one order's point: the project and cargo type of its row among the points.
const QString SqlCargaApisul = pontosDosPedidos(QStringLiteral(R"(
           AND P.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO)"));

// Serves both directions: EnviaSMP binds the new state, code and SMP, and CancelaSMP binds 0 and
// two nulls.
const QString SqlGravaSMP = QStringLiteral(R"(UPDATE NORIX_VEN.ROMANEIO
   SET STATUS_MONITORAMENTO = :STATUS, CODIGO_RETORNO_APISUL = :CODIGO, ID_INTEGRACAO_APISUL = :SMP
 WHERE SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO
   AND CODIGO_EMPRESA = :CODIGO_EMPRESA)");

// The load's state once its SMP is at the service; the service's own success code, which may
// run to any number of digits, has its own column.
const QString EstadoSMPInserido = QStringLiteral("1");

struct RecursoSMP {
    qint32 token = 0;
    QString nome;
    double idApi = 0;
    QUrl endereco;
};

// The SMP resource's row as the authentication left it. A token that is not a whole number stops
// the operation, as does an address that is not https.
RecursoSMP leRecurso(TMonitoramentoViagens& m)
{
    const std::optional<RecursoIntegracao> row = m.ParametrosIntegracao(m.vIdApi, QStringLiteral("SMP"));
    if (!row)
        throw core::Exception(QStringLiteral("Atenção, recurso SMP não parametrizado no Console de Integração"));
    RecursoSMP r;
    bool ok = false;
    // toInt takes the whole trimmed text or fails, so an empty token or one like 12a stops here,
    // before a request is sent.
    r.token = row->token.trimmed().toInt(&ok);
    if (!ok)
        throw core::Exception(QStringLiteral("'") + row->token + QStringLiteral("' is not a valid integer value"));
    r.nome = row->nomeRecurso;
    r.idApi = row->idIntegracaoApi;
    r.endereco = QUrl(row->recurso.trimmed());
    if (r.endereco.scheme() != u"https" || r.endereco.host().isEmpty())
        throw core::Exception(QStringLiteral("O serviço de SMP só é chamado por https: ") + row->recurso);
    return r;
}

// The port of one operation, its requests copied (token masked) where the window keeps them.
struct Porta {
    Porta(TMonitoramentoViagens& m, const RecursoSMP& r, const JanelaSMP& janela)
        : transporte(m.Cliente()), porta(transporte, r.endereco)
    {
        // The window's callback is copied into the handler, so the handler does not depend on
        // janela staying alive; a window without a callback gets no copy.
        transporte.setRequestLog(
            [copia = janela.copiaRequest](const QString&, const QByteArray& envelope) {
                if (copia)
                    copia(QString::fromUtf8(envelope));
            },
            {QStringLiteral("token")});
    }
    // Declared before porta because members are built in this order: porta takes the transport in
    // its constructor and must also be destroyed before it.
    soap::HttpTransport transporte;
    smpws::ISMP porta;
};

// The SMP value of the load; the last operation's request copy is cleared, so that a failure logs
// only what this operation sent.
NumeroAnoSMP smpDoRomaneio(TMonitoramentoViagens& m, const JanelaSMP& janela)
{
    if (janela.copiaRequest)
        janela.copiaRequest(QString());
    // No row and an empty column give the same answer, two empty parts, so callers need no
    // separate test for a load that is not found.
    const QList<Linha> linhas = m.LeLinhas(SqlSMPRomaneio);
    return DivideSMP(linhas.isEmpty() ? QString() : linhas.first()["ID_INTEGRACAO_APISUL"]);
}

// The callback runs at the moment of logging, so the entry takes the window's text as it stands
// then; an unset callback gives an empty text.
QString texto(const std::function<QString()>& f)
{
    return f ? f() : QString();
}

// Callers run this before they read textoLog for the log entry; keep that order so that the entry
// can include these messages.
void mostraErros(TMonitoramentoViagens& m, const soap::RecordArray<smpws::ApisulLog_Modelo_Retorno::RetornoMensagem>& erros)
{
    for (int i = 0; i < erros.size(); ++i)
        m.exibirLog(QStringLiteral("Código: ") + QString::number(erros[i]->Codigo()) + QStringLiteral(" - Mensagem: ")
                        + erros[i]->Mensagem(),
                    CorLog::Vermelho);
}

// An empty value becomes 0, so an order without billing can still be sent with a cargo value. Text
// that is not a number throws with its original wording, and EnviaSMP reports it before anything
// is sent.
std::unique_ptr<soap::TXSDecimal> decimal(const QString& valor)
{
    const QString t = TMonitoramentoViagens::decimalPonto(valor.trimmed());
    const std::optional<soap::TXSDecimal> d = soap::TXSDecimal::fromString(t.isEmpty() ? QStringLiteral("0") : t);
    if (!d)
        throw core::Exception(QStringLiteral("Valor inválido para a carga: ") + valor);
    return std::make_unique<soap::TXSDecimal>(*d);
}

// Goes through double so that text with decimals is accepted: 3.0 and 3.9 both give 3. Empty or
// non-numeric text gives 0, not an error.
int inteiro(const QString& valor)
{
    return int(valor.trimmed().toDouble());
}

// Reads the current load query by query and assembles the request. A missing carrier or departure
// date throws, while an empty vehicle, driver or point list is just left unset. Each part is moved
// into its parent, so it must be complete before it is handed over; the caller owns the result.
std::unique_ptr<SmpModelo::SMPModeloIntegracao> montaSMP(TMonitoramentoViagens& m)
{
    auto smp = std::make_unique<SmpModelo::SMPModeloIntegracao>();
    const QList<Linha> romaneio = m.LeLinhas(SqlRomaneioApisul);
    if (romaneio.isEmpty())
        throw core::Exception(QStringLiteral("Romaneio ") + m.chaveRomaneio()
                              + QStringLiteral(" sem transportadora: a SMP não pode ser montada."));
    const Linha& r = romaneio.first();
    const std::optional<core::TDateTime> saida = r.momento("DATA_SAIDA");
    if (!saida)
        throw core::Exception(QStringLiteral("Romaneio ") + m.chaveRomaneio()
                              + QStringLiteral(" sem data de saída: a SMP não pode ser montada."));
    // Midnight of the departure day at the service's offset, with its milliseconds as the service reads it.
    auto inicio = std::make_unique<soap::TXSDateTime>(saida->toQDateTime().date(), 0, 0, 0, 0, -180);
    inicio->setFractionDigits(3);
    smp->setDataInicioViagem(std::move(inicio));
    smp->setIdTipoOperacao(2);
    smp->setCNPJEmbarcador(m.cnpjEmbarcadorApisul);
    smp->setCNPJTransportadora(r["TRANSPORTADORA_CNPJ"]);
    smp->setObservacao(r["OBSERVACOES"]);

    const QList<Linha> veiculos = m.LeLinhas(SqlVeiculoApisul);
    if (!veiculos.isEmpty()) {
        soap::RecordArray<SmpModelo::VeiculoModeloIntegracao> lista;
        for (const Linha& v : veiculos) {
            auto veiculo = std::make_unique<SmpModelo::VeiculoModeloIntegracao>();
            veiculo->setEmitenteCNPJ(v["TRANSPORTADORA_CNPJ"]);
            veiculo->setIdTipoClassificacao(1);
            veiculo->setTipoVeiculo(v["TIPOFROTA"]);
            veiculo->setIdPerfil(1);
            veiculo->setIdTipoFaturamento(2);
            veiculo->setPlaca(v["PLACA"]);
            veiculo->setAutonomo(true);
            // One tracker goes with each vehicle even when the vehicle has no tracker data; its
            // ids are then 0 through inteiro.
            auto rastreador = std::make_unique<SmpModelo::RastreadorModeloIntegracao>();
            rastreador->setIdFabricante(inteiro(v["ID_FABRICANTE"]));
            rastreador->setEmitenteCNPJ(v["TRANSPORTADORA_CNPJ"]);
            rastreador->setNumero(v["RASTREADOR"]);
            rastreador->setIdTipoComunicacao(inteiro(v["ID_TIPO_COMUNICACAO"]));
            soap::RecordArray<SmpModelo::RastreadorModeloIntegracao> rastreadores;
            rastreadores.append(std::move(rastreador));
            veiculo->setRastreadores(std::move(rastreadores));
            lista.append(std::move(veiculo));
        }
        smp->setVeiculos(std::move(lista));
    }

    const QList<Linha> motoristas = m.LeLinhas(SqlMotoristaApisul);
    if (!motoristas.isEmpty()) {
        soap::RecordArray<SmpModelo::MotoristaModeloIntegracao> lista;
        for (const Linha& d : motoristas) {
            auto motorista = std::make_unique<SmpModelo::MotoristaModeloIntegracao>();
            motorista->setNome(d["MOTORISTA_NOME"]);
            motorista->setIdTipoMotorista(1);
            motorista->setNumeroDocumento(d["CPF_CNPJ_MOTO"]);
            motorista->setIdTipoDocumento(inteiro(d["TIPOMOTORISTA"]));
            lista.append(std::move(motorista));
        }
        smp->setMotoristas(std::move(lista));
    }

    // The first row is the company, since GRUPO 0 sorts before the orders. With orders loaded 1, 2
    // and 3 the list is company, 3, 2, 1, so the goods loaded last are the first stop. Oracle puts
    // nulls first in a descending sort, so an order without a loading position comes right after
    // the company.
    const QList<Linha> pontos = m.LeLinhas(SqlLocalEntregaApisul);
    if (!pontos.isEmpty()) {
        soap::RecordArray<SmpModelo::SMPPontoModeloIntegracao> lista;
        // True for the first point alone, which gets type 1 and no cargo; the points after it get
        // type 2 and one cargo each.
        bool origem = true;
        for (const Linha& p : pontos) {
            auto ponto = std::make_unique<SmpModelo::SMPPontoModeloIntegracao>();
            ponto->setIdentificador(SemDecimais(p["CODIGO_CLIENTE"]));
            ponto->setApelido(p["NOME_FANTASIA"]);
            // The query cuts the address to 49 minus the length of the number: with number 1250
            // that leaves 45 characters, and the comma and 4 digits bring the text to 50. Without
            // a number the limit is 49 and the comma still ends the text.
            ponto->setEndereco(p["ENDERECO"] + u',' + p["NUMERO"]);
            ponto->setCidade(p["MUNICIPIO"]);
            ponto->setEstado(p["ESTADO"]);
            ponto->setPais(QStringLiteral("BR"));
            ponto->setCEP(p["CEP"]);
            ponto->setTempoPermanencia(1);
            ponto->setIdTipoPontoSMP(origem ? 1 : 2);
            if (!origem) {
                // The same point query, narrowed to one order, supplies the project and cargo
                // type, while the value comes from the point's own row. It costs one more query
                // for each delivery.
                const QList<Linha> cargaPedido =
                    m.LeLinhas(SqlCargaApisul, {{QStringLiteral("SEQUENCIAL_PEDIDO"), p["SEQUENCIAL_PEDIDO"].toDouble()}});
                // Used when the order has no row, so the point is still sent with a cargo. It
                // needs a name because c only refers to it.
                const Linha semCarga;
                const Linha& c = cargaPedido.isEmpty() ? semCarga : cargaPedido.first();
                auto carga = std::make_unique<SmpModelo::SMPPontoCargaModeloIntegracao>();
                carga->setProjeto(c["PROJETO"]);
                carga->setTipoCarga(c["TIPO_CARGA"]);
                carga->setValorCarga(decimal(p["VALOR"]));
                soap::RecordArray<SmpModelo::SMPPontoCargaModeloIntegracao> cargas;
                cargas.append(std::move(carga));
                ponto->setCargas(std::move(cargas));
            }
            origem = false;
            lista.append(std::move(ponto));
        }
        smp->setPontos(std::move(lista));
    }
    return smp;
}

} // namespace

// 12345/2024 gives 12345 and 2024. Without a slash the whole text goes into the second part and
// the first stays empty; an empty value leaves both empty.
NumeroAnoSMP DivideSMP(const QString& valor)
{
    const int barra = valor.indexOf(u'/');
    if (barra < 0)
        return {QString(), valor};
    return {valor.left(barra), valor.mid(barra + 1)};
}

void EnviaSMP(TMonitoramentoViagens& m, const JanelaSMP& janela)
{
    // A second SMP for the same load is refused here, before the resource is read or the request
    // built. To send the load again, CancelaSMP must first clear the stored one.
    if (!smpDoRomaneio(m, janela).ano.isEmpty()) {
        m.exibirLog(QStringLiteral("Romaneio já possui SMP"), CorLog::Verde);
        return;
    }
    const QString chave = m.chaveRomaneio();
    const QString identificador = QStringLiteral("InsereSMP");
    // Filled in before leRecurso, so that a failure to read the resource row still has a name and
    // an id to be logged under. falha captures by reference and uses the row's own values once
    // they are read.
    RecursoSMP recurso;
    recurso.nome = QStringLiteral("SMP");
    recurso.idApi = m.vIdApi;
    // One report per failure: a failed call is shown and logged where it fails, and ends here.
    const auto falha = [&](const QString& mensagem) {
        m.exibirLog(QStringLiteral("Erro: ") + mensagem, CorLog::Vermelho);
        // 500 marks an attempt that ended in an exception, against 400 for one the service
        // answered with errors and 200 for success.
        m.GravarLogIntegracao(recurso.nome, 0, identificador, QStringLiteral("Erro: ") + mensagem,
                              texto(janela.textoRequest), chave, 500, recurso.idApi);
    };
    try {
        m.exibirLog(QStringLiteral("Enviando Romaneio:") + chave);
        recurso = leRecurso(m);
        // Built before the port is created: a load whose data is incomplete throws here and
        // nothing reaches the service.
        const std::unique_ptr<SmpModelo::SMPModeloIntegracao> smp = montaSMP(m);
        Porta porta(m, recurso, janela);
        const auto retorno = porta.porta.InsereSMP(recurso.token, smp.get());
        // An empty answer is turned into an exception so that it ends in falha like a failed call,
        // instead of being dereferenced below.
        if (!retorno)
            throw core::Exception(QStringLiteral("O serviço de SMP não respondeu à inserção."));
        // An answer with errors is not an exception: its messages are shown and logged, and the
        // load's row is left untouched, so it can be sent again.
        if (!retorno->TransacaoOk()) {
            mostraErros(m, retorno->MensagensErro());
            m.GravarLogIntegracao(recurso.nome, 0, identificador, texto(janela.textoLog), texto(janela.textoRequest),
                                  chave, 400, recurso.idApi);
            return;
        }
        // Number before year, the order in which DivideSMP splits the text.
        const QString smpTexto = QString::number(retorno->NumeroSMP()) + u'/' + QString::number(retorno->AnoSMP());
        const auto& sucessos = retorno->MensagensSucesso();
        for (int i = 0; i < sucessos.size(); ++i) {
            m.exibirLog(QStringLiteral("Código: ") + QString::number(sucessos[i]->Codigo()) + QStringLiteral(" - ")
                            + sucessos[i]->Mensagem(),
                        CorLog::Verde);
            // Each success message writes the load again with the same SMP and its own code, so
            // with several messages the last code stays.
            m.Executa(SqlGravaSMP, {{QStringLiteral("STATUS"), EstadoSMPInserido},
                                    {QStringLiteral("CODIGO"), double(sucessos[i]->Codigo())},
                                    {QStringLiteral("SMP"), smpTexto},
                                    {QStringLiteral("SEQUENCIAL_ROMANEIO"), m.vSequencialRomaneio},
                                    {QStringLiteral("CODIGO_EMPRESA"), double(m.vCodigoEmpresa)}});
        }
        const auto& avisos = retorno->MensagensAviso();
        for (int i = 0; i < avisos.size(); ++i)
            m.exibirLog(QStringLiteral("Código: ") + QString::number(avisos[i]->Codigo()) + QStringLiteral(" - ")
                            + avisos[i]->Mensagem(),
                        CorLog::Azul);
        m.exibirLog(QStringLiteral("SMP Inserido"), CorLog::Verde);
        m.GravarLogIntegracao(recurso.nome, 0, identificador, texto(janela.textoLog), texto(janela.textoRequest), chave,
                              200, recurso.idApi);
        // The manager's success flag: the load is at the service.
        m.vViagemFaturada = true;
    } catch (const core::Exception& e) {
        falha(e.message());
    }
}

void BuscaSMP(TMonitoramentoViagens& m, const JanelaSMP& janela)
{
    const NumeroAnoSMP smp = smpDoRomaneio(m, janela);
    if (smp.numero.isEmpty()) {
        m.exibirLog(QStringLiteral("Romaneio não possui SMP, necessita ser enviado"), CorLog::Azul);
        return;
    }
    const QString chave = m.chaveRomaneio();
    m.exibirLog(QStringLiteral("Iniciando Busca Romaneio:") + chave);
    // Outside the try below, so a missing or invalid resource row is raised to the caller instead
    // of being logged here as in EnviaSMP.
    const RecursoSMP recurso = leRecurso(m);
    const QString identificador = QStringLiteral("BuscaSMP");
    // Declared outside the try, which covers just the call, so that the answer can be judged after
    // it.
    std::unique_ptr<smpws::ApisulLog_Integracao_Modelo_Retorno::RetornoBuscaSMP> retorno;
    try {
        SmpChamada::BuscaSMPModeloIntegracao busca;
        busca.setNumeroSMP(smp.numero.toInt());
        busca.setAnoSMP(qint16(smp.ano.toInt()));
        Porta porta(m, recurso, janela);
        retorno = porta.porta.BuscaSMP(recurso.token, &busca);
        if (!retorno)
            throw core::Exception(QStringLiteral("O serviço de SMP não respondeu à busca."));
    } catch (const core::Exception& e) {
        m.exibirLog(QStringLiteral("Erro: ") + e.message(), CorLog::Vermelho);
        m.GravarLogIntegracao(recurso.nome, 0, identificador, QStringLiteral("Erro: ") + e.message(), QString(), chave,
                              500, recurso.idApi);
        return;
    }
    if (!retorno->TransacaoOk()) {
        mostraErros(m, retorno->MensagensErro());
        m.GravarLogIntegracao(recurso.nome, 0, identificador, texto(janela.textoLog), QString(), chave, 400, recurso.idApi);
        return;
    }
    m.GravarLogIntegracao(recurso.nome, 0, identificador, texto(janela.textoLog), QString(), chave, 200, recurso.idApi);
    // An answer without an SMP record shows an empty line instead of failing.
    m.exibirLog(retorno->SMP() ? retorno->SMP()->Status() : QString(), CorLog::Verde);
}

void CancelaSMP(TMonitoramentoViagens& m, const JanelaSMP& janela)
{
    // The resource is read before the load here, so a missing row is reported even for a load that
    // has no SMP.
    const RecursoSMP recurso = leRecurso(m);
    const NumeroAnoSMP smp = smpDoRomaneio(m, janela);
    if (smp.numero.isEmpty()) {
        m.exibirLog(QStringLiteral("Romaneio não possui SMP, necessita ser enviado"), CorLog::Azul);
        return;
    }
    const QString chave = m.chaveRomaneio();
    m.exibirLog(QStringLiteral("Cancelando Romaneio:") + chave);
    const QString identificador = QStringLiteral("CancelamentoSMP");
    std::unique_ptr<smpws::ApisulLog_Integracao_Modelo_Retorno::RetornoCancelaSMP> retorno;
    try {
        SmpChamada::CancelaSMPModeloIntegracao cancela;
        cancela.setNumeroSMP(smp.numero.toInt());
        cancela.setAnoSMP(qint16(smp.ano.toInt()));
        Porta porta(m, recurso, janela);
        retorno = porta.porta.CancelaSMP(recurso.token, &cancela);
        if (!retorno)
            throw core::Exception(QStringLiteral("O serviço de SMP não respondeu ao cancelamento."));
    } catch (const core::Exception& e) {
        m.exibirLog(QStringLiteral("Erro: ") + e.message(), CorLog::Vermelho);
        m.GravarLogIntegracao(recurso.nome, 0, identificador, QStringLiteral("Erro: ") + e.message(), QString(), chave,
                              400, recurso.idApi);
        return;
    }
    if (!retorno->TransacaoOk()) {
        mostraErros(m, retorno->MensagensErro());
        m.GravarLogIntegracao(recurso.nome, 0, identificador, texto(janela.textoLog), QString(), chave, 400, recurso.idApi);
        return;
    }
    // The service may answer without errors and still not have cancelled. The load then keeps its
    // SMP, since clearing it would let EnviaSMP register the same trip twice.
    if (!retorno->SMPCancelada())
        return;
    // With the stored SMP null, DivideSMP returns two empty parts, which is what lets EnviaSMP
    // send the load again.
    m.Executa(SqlGravaSMP, {{QStringLiteral("STATUS"), QStringLiteral("0")},
                            {QStringLiteral("CODIGO"), QVariant()},
                            {QStringLiteral("SMP"), QVariant()},
                            {QStringLiteral("SEQUENCIAL_ROMANEIO"), m.vSequencialRomaneio},
                            {QStringLiteral("CODIGO_EMPRESA"), double(m.vCodigoEmpresa)}});
    m.GravarLogIntegracao(recurso.nome, 0, identificador, texto(janela.textoLog), QString(), chave, 200, recurso.idApi);
    m.exibirLog(QStringLiteral("Cancelamento SMP Concluído"), CorLog::Verde);
}

} // namespace freight
