#pragma once
// The one writer of NORIX_MAT.INTEGRACAO_LOG: the situation a call's HTTP status stands for, and
// the row of a logged call written with its resource's pointer in one transaction. The
// integration connector and the trip-monitoring service both log through here.
#include "core/TDateTime.h"

#include <QString>

namespace db { class TDatabase; }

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
// Writes the row; answers its id.
double GravaLinhaLog(db::TDatabase& conexao, const LinhaLog& linha);

// A second connection's login: the shared connection's server, user, password and company.
void LoginDaConexaoCompartilhada(db::TDatabase& conexao);

} // namespace integracao
