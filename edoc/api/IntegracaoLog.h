#pragma once
// The one writer of NORIX_MAT.INTEGRACAO_LOG: the situation a call's HTTP status stands for, and
// the row of a logged call written with its resource's pointer in one transaction. The
// integration connector and the trip-monitoring service both log through here.
#include "globals/U_NORIX.h"
#include "core/TComponent.h"
#include "core/TDateTime.h"

#include <QString>
#include <memory>
#include <utility>

namespace db { class TDatabase; class TParam; class TQuery; }

namespace integracao {

struct Situacao {
    QString situacao, ultimaMensagem;
    int resolve = 1;   // 1 pending, 0 done
};
// 200-299 done; 300-414 client, 500-511 server, 999 a local failure, 10061 refused; else unknown.
Situacao situacaoPorStatus(int status);
// "INCLUSÃO", "ALTERAÇÃO", "CONSULTA", "EXCLUSÃO", "PATCH" for kinds 0 to 4 (others: "PATCH").
QString nomeOperacao(int kind);

struct LinhaLog {
    double idRecurso = 0;
    QString identificador, chave, envio, retorno, mensagem;
    Situacao situacao;
    core::TDateTime quando;
    bool movePonteiro = true;      // the resource's PONTEIRO_INTEGRACAO := quando
    bool gravaUltimaMensagem = false;
    // Earlier pending rows of the same resource, identifier and key are settled by the new row;
    // when there were any, the resource's pointer and last message stay as they are.
    bool resolvePendentes = false;
};
// Writes the row.
void GravaLinhaLog(db::TDatabase& conexao, const LinhaLog& linha);

// The same writer for a task that logs many calls on one connection: its statements are prepared
// once. Inside a transaction of the caller's a row joins it, so that the row and what the caller
// wrote with it are committed together; a row that fails leaves the caller's work in place.
class GravadorLog {
public:
    explicit GravadorLog(db::TDatabase& conexao);
    ~GravadorLog();
    void Grava(const LinhaLog& linha);

private:
    // A log row's insertion prepared once, with its parameters at hand.
    struct Insercao;
    struct Ponteiro;
    db::TDatabase& conexao_;
    U_NORIX::SequenciaPreparada sequencia_;
    core::Owned<db::TQuery> resolve_;
    std::unique_ptr<Insercao> insere_, insereNumerada_;
    std::unique_ptr<Ponteiro> ponteiro_;
    std::pair<qint64, qint64> ponteiroDe_{-1, -1};   // the day and second ponteiroTexto_ shows
    QString ponteiroTexto_;
};

// A second connection's login: the shared connection's server, user, password and company.
void LoginDaConexaoCompartilhada(db::TDatabase& conexao);

} // namespace integracao
