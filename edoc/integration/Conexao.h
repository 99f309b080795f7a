#pragma once
// The webhook connector: posts a JSON document to a resource of an integration API named in
// NORIX_MAT.INTEGRACAO_API (its address, Basic user and password), judges the answer by its
// "status" and "message" members and writes one NORIX_MAT.INTEGRACAO_LOG row per call, settling
// the earlier pending rows of the same key. It works on a database login of its own, opened when
// it is made. The API is found by its exact name, for the enabled check and the address alike.
//
// Credentials travel only to verified https addresses (the system's certificate authorities,
// plus the PEM file that the setting NORIX_INTEGRACAO_CA names); they are never logged.
#include "core/TComponent.h"
#include "platform/net/HttpClient.h"

#include <QString>

namespace db { class TDatabase; class TQuery; }

class TConexao : public core::TComponent {
    NORIX_CLASS(TConexao, core::TComponent)
public:
    explicit TConexao(core::TComponent* owner = nullptr);   // connects; a refused login raises
    ~TConexao() override;

    db::TDatabase* Conexao;
    db::TQuery* TDadosAPI;
    db::TQuery* TIntegracaoRecurso;

    // On the shared connection: the API of that name has an address and a resource of that name.
    static bool RecursoHabilitado(const QString& ANomeApi, const QString& ANomeRecurso);
    // The resource's service path; the resource's name when there is none.
    static QString RetornaNomeServico(const QString& ANomeApi, const QString& ANomeRecurso);
    static QString RetornaOperacao(const QString& AOperacao);

    // Sends `AJson` (JSON text) with the verb of `AOperacao` ("I" POST, "U" PUT, "D" DELETE) to the
    // API's address + "/" + `AServico`. Answers "OK", the answer text (`AJsonRetorno` not "N"), an
    // HTTP error's body or an error JSON; a failure to reach the API, an answer without "status"
    // and "message" or one whose status is not "OK" is logged and raised with its message.
    QString RequestJson(const QString& ANomeApi, const QString& AOperacao, const QString& AServico,
                        const QString& Aid_integracao, const QString& AJson, int& AStatusCode,
                        const QString& AMetodoLog, const QString& AJsonRetorno);

    net::HttpClient& Cliente() { return http_; }

private:
    void RegistraLogIntegracao(const QString& AServico, const QString& AMetodoLog, int AStatusCode,
                               const QString& AChave, const QString& AJsonEnvio, const QString& ARetorno,
                               const QString& ANomeApi, const QString& AErro);
    QString RetornaNomeRecurso(const QString& ANomeApi, const QString& AServico);

    net::HttpClient http_;
};
