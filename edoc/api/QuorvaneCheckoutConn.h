#pragma once
// The integration connector: one REST call to a resource of an integration API configured in
// NORIX_MAT.INTEGRACAO_API / INTEGRACAO_RECURSO, authenticated with HTTP Basic or an OAuth2
// bearer token, with one row of NORIX_MAT.INTEGRACAO_LOG per call of a configured resource (the
// one writer of that log). It works on a database login of its own, opened on first use with the
// shared connection's parameters, the role and the language settings; it never raises to its
// callers: each call answers "OK" or the text of an error JSON.
//
// Credentials travel only to verified https addresses (the system's certificate authorities,
// plus the PEM file that the setting NORIX_INTEGRACAO_CA names); passwords and tokens are never
// logged.
#include "core/TComponent.h"
#include "platform/net/HttpClient.h"

#include <QJsonObject>
#include <QString>
#include <optional>

namespace db { class TDatabase; class TQuery; }

enum class TAutenticacao { BASIC, OAUTH2 };

class TQuorvaneCheckoutConn : public core::TComponent {
    NORIX_CLASS(TQuorvaneCheckoutConn, core::TComponent)
public:
    explicit TQuorvaneCheckoutConn(core::TComponent* owner = nullptr);
    ~TQuorvaneCheckoutConn() override;

    db::TDatabase* FDConnection;
    db::TQuery* TDadosAPI;
    db::TQuery* TIntegracaoRecurso;

    // `AOperacao` and `AMetodoLog`: "I" POST, "U" PUT, "G" GET, "D" DELETE, anything else PATCH.
    // `AParametro` is joined to `AServico` with one "/". With `AVerificaVigencia` and a link no
    // longer valid (`ADataVigente` false), a 404 with an empty answer is the synthetic "EXPIRED"
    // answer and counts as "OK".
    QString RequestJson(const QString& AIdAPI, const QString& AOperacao, const QString& AServico,
                        const QString& ARecurso, const QString& Aid_integracao, const QJsonObject& AJson,
                        const QString& AParametro, int& AStatusCode, QString& AJsonRetorno,
                        const QString& AMetodoLog, TAutenticacao AAutenticacao, bool AVerificaVigencia,
                        bool ADataVigente);
    bool RecursoHabilitado(const QString& AIdAPI, const QString& ANomeRecurso);
    QString RetornaNomeServico(const QString& AIdAPI, const QString& ANomeRecurso);
    static QString RetornaOperacao(const QString& AOperacao);
    static QJsonObject RetornaHeadJson(const QString& ADocumento, const QString& AOperacao, const QString& Aid_integracao);

    // The synthetic answer of an expired link; its dates are the present moment in UTC.
    static QString RetornaJsonExpirado(const QString& AProductId);
    static QString RetornaErroJson(const QString& AMensagem);
    // The HTTP client of the calls (tests and callers may add certificate authorities).
    net::HttpClient& Cliente() { return http_; }

private:
    static int RetornaMetodo(const QString& AOperacao);
    void RegistraLogIntegracao(const QString& AIdAPI, const QString& ARecurso, int AMetodoLog, int AStatusCode,
                               const QString& AChave, const QString& AJsonEnvio, const QString& ARetorno);
    void FDConnectionBeforeConnect(db::TDatabase& conexao);
    // The resource's service path; none when the API has no such resource or no address.
    std::optional<QString> servicoRecurso(const QString& AIdAPI, const QString& ANomeRecurso);
    void abreRecurso(const QString& AIdAPI, const QString& ANomeRecurso);

    net::HttpClient http_;
};
