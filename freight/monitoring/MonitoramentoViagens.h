#pragma once
// The run context of the trip-monitoring hand-off of one load, shared by the monitoring window and
// the fiscal document manager: the company's settings, the validation of settings and load state,
// the REST client of the monitoring services (Basic for Trafegus; a bearer token for Ravex and
// Pathfind, kept in the API row and reused for 120 minutes after its last request), the failure
// record (`vStatusCode`, `vRecurso`, `vJsonEnvio`, `vIdentificador`) with the run error flag
// `vErro`, and the integration-log rows of every call. Lines for the user go to a log sink.
//
// Credentials travel only to https addresses; passwords and tokens never reach the log.
#include "platform/net/HttpClient.h"

#include "core/TComponent.h"
#include "core/TDateTime.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace db { class TDatabase; class TQuery; }
namespace integracao { class GravadorLog; }

namespace freight {

enum class CorLog { Preto, Vermelho, Verde, Azul, Destaque };
using LogSink = std::function<void(const QString& texto, CorLog cor)>;

// The resource row of an API operation (Q_ParametrosIntegracao).
struct RecursoIntegracao {
    double idIntegracaoApi = 0, idIntegracaoRecurso = 0;
    QString integracao, operador, usuario, senha, token, nomeRecurso, recurso, dataInicial;
};

// A row of a query read whole, its columns by upper-case name: the operations walk these
// snapshots, so a write-back between two calls never moves a cursor under them. The rows of one
// read share their list of names.
class Linha {
public:
    // The column's text; empty when the row has no such column.
    QString operator[](const char* nome) const
    {
        const qsizetype i = coluna(nome);
        return i < 0 ? QString() : textos_[i];
    }
    // The moment a DATA... column holds; none when it is null or there is no such column.
    std::optional<core::TDateTime> momento(const char* nome) const;
    // The column's text from now on, the column added when the row has none of the name.
    void define(const char* nome, const QString& texto);

private:
    friend class TMonitoramentoViagens;
    qsizetype coluna(const char* nome) const;

    QList<QString> nomes_, textos_;
    QList<std::pair<qsizetype, core::TDateTime>> momentos_;   // by the column's place
};

struct RespostaRest {
    int status = 0;
    QString texto;
    bool falhou = false;   // no answer, a time-out, or a status of 500 or more
    QString erro;
    // What the user is shown of it: the answer, or why there was none.
    QString mostrado() const { return falhou ? erro : texto; }
};

// The certificate authorities the installation trusts for its integration services
// (NORIX_INTEGRACAO_CA, a PEM file), besides the system's.
void ConfiaNasAutoridadesDaIntegracao(net::HttpClient& http);

// A number's text without its decimals ("81.0" -> "81").
QString SemDecimais(const QString& texto);

// The load with its orders, vehicle and driver (Q_Romaneio): one row per order.
extern const QString SqlRomaneio;

class TMonitoramentoViagens {
public:
    explicit TMonitoramentoViagens(db::TDatabase* base = nullptr);   // nullptr: "Data_Base"
    ~TMonitoramentoViagens();

    // Set by the caller.
    int vCodigoEmpresa = 0;
    double vSequencialRomaneio = 0;
    LogSink sink;

    // The company's settings (Q_Parametros); read by CarregaParametros.
    QString layoutIntegracao;
    int vIdApi = 0;
    double idApiPathfind = 0, idApiTrafegus = 0, idApiRavex = 0, idApiApisul = 0, codigoPgrPadrao = 0;
    QString idEmpresaRavex, idEmbarcadorRavex, cnpjEmbarcadorApisul;

    // The last call and the run.
    int vStatusCode = 0;
    int vUltimoStatus = 0;      // of the last answer the service gave
    QString ultimoRecurso;      // the last resource row looked up, its name in capitals
    QString vRecurso, vJsonEnvio, vJsonRetorno, vIdentificador, vMsgRetorno;
    QString actionButton;
    bool vErro = false;
    bool vViagemFaturada = false;
    QString accessToken;
    QString statusMonitoramento = QStringLiteral("0");   // as the last validation read it
    double vSequencialPedido = 0, vSequencialNota = 0;   // the order and NF-e being sent
    // Inconsistencies found inside a transaction, written once it has ended (their parameters).
    QList<QList<QPair<QString, QVariant>>> inconsistenciasPendentes;

    // Reads the company's settings; the caption suffix of its layout (" - Trafegus"), empty for none.
    QString CarregaParametros();
    bool ValidaParametrizacao(double AIdAPI, const QString& AIntegracao);
    bool Autenticacao(double AIdAPI, const QString& ARecurso);
    // Raises the user's text of a 4xx status; nothing for any other.
    static void TrataErroComunicacao(int status);
    void GravarLogIntegracao(const QString& ARecurso, int AOperacao, const QString& AIdentificador,
                             const QString& AJsonRetorno, const QString& AJsonEnvio, const QString& AChave,
                             int AStatusCode, double AIdAPI, bool AMovePonteiro = true);
    static QString getCamposJsonString(const QString& json, const QString& value);
    void exibirLog(const QString& texto, CorLog cor = CorLog::Preto);
    // Clears the last call's fields before a button's operation.
    void IniciaOperacao(const QString& acao);

    // The resource row, none when the API has no resource of that name.
    std::optional<RecursoIntegracao> ParametrosIntegracao(double AIdAPI, const QString& ARecurso);
    // While one lives, an operation that calls the same resources thousands of times reads each
    // resource row once (not again for every call and every log row; its PONTEIRO_INTEGRACAO,
    // `dataInicial`, is then the one read first) and prepares each statement of LeLinhas and
    // GravaId once.
    class MesmaOperacao {
    public:
        explicit MesmaOperacao(TMonitoramentoViagens& m);
        ~MesmaOperacao();
        MesmaOperacao(const MesmaOperacao&) = delete;
        MesmaOperacao& operator=(const MesmaOperacao&) = delete;

    private:
        TMonitoramentoViagens& m_;
        bool dono_;
    };
    // The resource checks that precede every operation: false (failure record and red lines
    // filled) when credentials or the resource are missing.
    bool ValidaRecurso(double AIdAPI, const QString& ARecurso, std::optional<RecursoIntegracao>& row);
    // The same checks ending the operation silently (its red lines shown, `vRecurso` := `nome`).
    RecursoIntegracao RecursoOuAborta(double AIdAPI, const QString& ARecurso, const QString& nome);
    // Writes the load's monitoring state.
    void GravaStatus(const QString& status);

    // One REST call with the authentication chosen by Autenticacao; `corpo` is sent as JSON
    // (an empty object for a bodiless call). Trafegus calls carry X-App-Trafegus.
    RespostaRest Executa(const QByteArray& metodo, const QString& endereco, const QByteArray& corpo,
                         const net::Headers& extras = {});

    // Text of a database number with its decimal comma as a point ("1234,50" -> "1234.50").
    static QString decimalPonto(const QString& texto);
    // A local date-time as ISO 8601 in UTC with milliseconds: "2026-12-19T13:05:00.000Z".
    static QString dataIso(const core::TDateTime& quando);
    // The text of a JSON request or answer with its secrets (passwords, tokens) masked.
    static QString semSegredos(const QString& json);

    // The rows of a query of the load: its parameters SEQUENCIAL_ROMANEIO, CODIGO_EMPRESA and
    // CODIGO_EMPRESA_TODAS (0 reads any company's) bound where the text has them, then `extras`.
    QList<Linha> LeLinhas(const QString& sql, const QList<QPair<QString, QVariant>>& extras = {});
    // Stores the id a service gave a record: `sql` with its parameters :ID (the id, as text) and
    // :CHAVE (the record's key), in the caller's transaction.
    void GravaId(const QString& sql, const QString& id, double chave);
    // Runs one statement in its own transaction, its parameters bound by name.
    void Executa(const QString& sql, const QList<QPair<QString, QVariant>>& parametros);

    net::HttpClient& Cliente() { return http_; }
    db::TDatabase& Base() { return *base_; }
    // The load number as the log keys it: without decimals.
    QString chaveRomaneio() const;

private:
    enum class Autenticador { Nenhum, Basico, Portador };
    std::optional<RecursoIntegracao> leRecurso(double AIdAPI, const QString& ARecurso);
    void recusa(const QString& rotulo, const QString& identificador, const QString& mensagem, bool& resultado);

    db::TDatabase* base_;
    std::unique_ptr<integracao::GravadorLog> gravadorLog_;
    // Present while a MesmaOperacao lives: the resource rows read, by API and upper-case name,
    // and the statements prepared, by text.
    struct Operacao;
    std::unique_ptr<Operacao> operacao_;
    db::TQuery& consultaDaOperacao(const QString& sql, core::Owned<db::TQuery>& avulsa);
    net::HttpClient http_;
    Autenticador autenticador_ = Autenticador::Nenhum;
    QString ultimoEndereco_;   // of the last REST call, and its address parsed
    QUrl ultimaUrl_;
    QString usuarioBasico_, senhaBasica_;
    // The headers every REST call sends, with what they were made of: a send makes thousands
    // of calls with the same ones.
    struct Cabecalhos {
        bool feitos = false, trafegus = false;
        Autenticador autenticador = Autenticador::Nenhum;
        QString token, usuario, senha, aplicacao;
        net::Headers lista;
    };
    Cabecalhos cabecalhos_;
    const net::Headers& cabecalhos();
};

} // namespace freight
