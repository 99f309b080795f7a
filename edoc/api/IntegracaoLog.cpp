/*
 * Records integration calls in the Oracle log table and keeps the resource row's pointer and last
 * message in step with them. A status is first turned into a Situacao, which travels inside a
 * LinhaLog to GravadorLog::Grava; that settles older pending rows if asked, inserts the new row
 * and may then update the resource, all in one transaction. GravadorLog holds on to its queries
 * between calls, while GravaLinhaLog builds one for a single line. Separately,
 * LoginDaConexaoCompartilhada copies the shared connection's login to another connection.
 */
#include "edoc/api/IntegracaoLog.h"

#include "globals/U_NORIX.h"
#include "core/Exceptions.h"
#include "core/TComponent.h"
#include "platform/data/TDatabase.h"
#include "platform/data/TQuery.h"

#include <cmath>

namespace integracao {

namespace {
// Windows' "connection refused", the code the log's table keeps for a service that is not online.
constexpr int ConexaoRecusada = 10061;
// A call that could not be made (a missing setting) or failed here.
constexpr int FalhaLocal = 999;
} // namespace

// The number in the result goes to RESOLVE_INTEGRACAO: 0 for a finished call, 1 for one that a
// later call may settle. The ranges have gaps, and what falls in them reaches the last line: 404
// is pending on the client's side, but 422 is reported as unknown, still with 1.
Situacao situacaoPorStatus(int status)
{
    if (status >= 200 && status <= 299)
        return {QStringLiteral("Integração Concluida"), QStringLiteral("Integração OK"), 0};
    if (status >= 300 && status <= 414)
        return {QStringLiteral("Integração Pendente (Cliente)"), QStringLiteral("Integração com pendências"), 1};
    if (status >= 500 && status <= 511)
        return {QStringLiteral("Integração Pendente (Servidor)"), QStringLiteral("Integração com pendências"), 1};
    if (status == FalhaLocal)
        return {QStringLiteral("Integração Pendente (Falha)"), QStringLiteral("Integração com pendências"), 1};
    if (status == ConexaoRecusada)
        return {QStringLiteral("Conexão Recusada (Servidor não está online)"), QStringLiteral("Não Houve Integração"), 1};
    return {QStringLiteral("ERRO DESCONHECIDO"), QStringLiteral("Integração com pendências"), 1};
}

QString nomeOperacao(int kind)
{
    static const QString operacoes[] = {QStringLiteral("INCLUSÃO"), QStringLiteral("ALTERAÇÃO"),
                                        QStringLiteral("CONSULTA"), QStringLiteral("EXCLUSÃO"), QStringLiteral("PATCH")};
    // Any kind outside 0 to 4 is named as the last entry: 2 gives CONSULTA, 7 gives PATCH.
    return operacoes[kind < 0 || kind > 4 ? 4 : kind];
}

// Queries are built and dropped for this one line. Code that logs many calls should keep a
// GravadorLog of its own and call Grava on it.
void GravaLinhaLog(db::TDatabase& conexao, const LinhaLog& l)
{
    GravadorLog(conexao).Grava(l);
}

namespace {
// The day and second a moment's text shows, its milliseconds rounded as TDateTime does.
std::pair<qint64, qint64> segundoMostrado(core::TDateTime quando)
{
    // The fraction is taken without its sign because a TDateTime before day zero still counts its
    // time forward: -1.25 is day -1 at 06:00. Rounding to milliseconds comes before the cut to
    // seconds, so 12:00:00.9996 gives 43201, not 43200.
    const double dia = std::trunc(quando.value);
    return {qint64(dia), std::llround(std::fabs(quando.value - dia) * 86400000.0) / 1000};
}

core::Owned<db::TQuery> preparada(db::TDatabase& conexao, const QString& sql)
{
    core::Owned<db::TQuery> q(new db::TQuery);
    q->SetDatabase(&conexao);
    q->SQL.SetText(sql);
    return q;
}
} // namespace

// An insert with its parameters looked up once, so that later rows just set values. The pointers
// belong to q and hold as long as its SQL text is not replaced.
struct GravadorLog::Insercao {
    core::Owned<db::TQuery> q;
    db::TParam *id = nullptr, *recurso, *quando, *identificador, *chave, *situacao, *resolve, *envio, *retorno, *mensagem;

    Insercao(db::TDatabase& conexao, const QString& sql, bool numerada) : q(preparada(conexao, sql))
    {
        // The unnumbered form has NEXTVAL in place of this parameter, so id stays null there and
        // must not be used.
        if (numerada)
            id = q->ParamByName(QStringLiteral("ID_INTEGRACAO_LOG"));
        recurso = q->ParamByName(QStringLiteral("ID_INTEGRACAO_RECURSO"));
        quando = q->ParamByName(QStringLiteral("TIMESTAMP_LOG"));
        identificador = q->ParamByName(QStringLiteral("IDENTIFICADOR"));
        chave = q->ParamByName(QStringLiteral("CHAVE"));
        situacao = q->ParamByName(QStringLiteral("SITUACAO"));
        resolve = q->ParamByName(QStringLiteral("RESOLVE_INTEGRACAO"));
        envio = q->ParamByName(QStringLiteral("JSON_ENVIO"));
        retorno = q->ParamByName(QStringLiteral("JSON_RETORNO"));
        mensagem = q->ParamByName(QStringLiteral("MENSAGEM_RETORNO"));
    }
};

// One UPDATE serves both columns, with MOVE and ULTIMA choosing which of them changes. DECODE
// treats two nulls as equal, which a plain comparison would not, so the row is touched only when a
// chosen column would really get another value. With MOVE 1, ULTIMA 0 and the pointer text already
// stored, no row matches.
struct GravadorLog::Ponteiro {
    core::Owned<db::TQuery> q;
    db::TParam *move, *ponteiro, *ultima, *mensagem, *recurso;

    explicit Ponteiro(db::TDatabase& conexao)
        : q(preparada(conexao, QStringLiteral(R"(UPDATE NORIX_MAT.INTEGRACAO_RECURSO
   SET PONTEIRO_INTEGRACAO = CASE WHEN :MOVE = 1 THEN :PONTEIRO_INTEGRACAO ELSE PONTEIRO_INTEGRACAO END,
       ULTIMA_MENSAGEM = CASE WHEN :ULTIMA = 1 THEN :ULTIMA_MENSAGEM ELSE ULTIMA_MENSAGEM END
 WHERE ID_INTEGRACAO_RECURSO = :ID_INTEGRACAO_RECURSO
   AND (:MOVE = 1 AND DECODE(PONTEIRO_INTEGRACAO, :PONTEIRO_INTEGRACAO, 0, 1) = 1
        OR :ULTIMA = 1 AND DECODE(ULTIMA_MENSAGEM, :ULTIMA_MENSAGEM, 0, 1) = 1))")))
    {
        move = q->ParamByName(QStringLiteral("MOVE"));
        ponteiro = q->ParamByName(QStringLiteral("PONTEIRO_INTEGRACAO"));
        ultima = q->ParamByName(QStringLiteral("ULTIMA"));
        mensagem = q->ParamByName(QStringLiteral("ULTIMA_MENSAGEM"));
        recurso = q->ParamByName(QStringLiteral("ID_INTEGRACAO_RECURSO"));
    }
};

// The connection is held, not owned, and must outlive this object. No query is built here; Grava
// makes each one when first needed.
GravadorLog::GravadorLog(db::TDatabase& conexao)
    : conexao_(conexao), sequencia_(QStringLiteral("norix_mat.sq_integracao_log"), &conexao)
{
}

// Defined here, where Insercao and Ponteiro are complete types, as the unique_ptr members need in
// order to delete them.
GravadorLog::~GravadorLog() = default;

void GravadorLog::Grava(const LinhaLog& l)
{
    // One transaction, so that rows settled with a new number and the row bearing that number are
    // stored or dropped together.
    conexao_.RunInTransaction([&] {
        // The %1 stands for the source of the row's number: a parameter when the number was taken
        // beforehand, the sequence's NEXTVAL otherwise. Two separate queries are kept for the two
        // texts.
        const QString insercaoSql = QStringLiteral(R"(INSERT INTO NORIX_MAT.INTEGRACAO_LOG
  (ID_INTEGRACAO_LOG, ID_INTEGRACAO_RECURSO, TIMESTAMP_LOG, IDENTIFICADOR, CHAVE, SITUACAO, RESOLVE_INTEGRACAO,
   JSON_ENVIO, JSON_RETORNO, MENSAGEM_RETORNO)
VALUES (%1, :ID_INTEGRACAO_RECURSO, :TIMESTAMP_LOG, :IDENTIFICADOR, :CHAVE, :SITUACAO, :RESOLVE_INTEGRACAO,
        :JSON_ENVIO, :JSON_RETORNO, :MENSAGEM_RETORNO))");
        bool resolveu = false;
        Insercao* insercao = nullptr;
        if (l.resolvePendentes) {
            // The pending rows are settled by the new row's number, taken first.
            const double id = sequencia_.Proxima();
            if (!resolve_)
                resolve_ = preparada(conexao_, QStringLiteral(R"(UPDATE NORIX_MAT.INTEGRACAO_LOG
   SET ID_RESOLVE_INTEGRACAO = :ID_NOVO, RESOLVE_INTEGRACAO = 0
 WHERE ID_INTEGRACAO_RECURSO = :ID_INTEGRACAO_RECURSO
   AND ID_INTEGRACAO_LOG < :ID_NOVO
   AND IDENTIFICADOR = :IDENTIFICADOR
   AND RESOLVE_INTEGRACAO = 1
   AND CHAVE = :CHAVE)"));
            // With new number 120, rows 115 and 118 still at RESOLVE_INTEGRACAO 1 for the same
            // resource, identifier and key get 120 as their resolver and drop to 0.
            db::TQuery& q = *resolve_;
            q.ParamByName(QStringLiteral("ID_NOVO"))->SetAsFloat(id);
            q.ParamByName(QStringLiteral("ID_INTEGRACAO_RECURSO"))->SetAsFloat(l.idRecurso);
            q.ParamByName(QStringLiteral("IDENTIFICADOR"))->SetAsString(l.identificador);
            q.ParamByName(QStringLiteral("CHAVE"))->SetAsString(l.chave);
            q.ExecSQL();
            // Remembered because a call that settled something leaves the resource row alone
            // further down.
            resolveu = q.RowsAffected() > 0;
            if (!insereNumerada_)
                insereNumerada_ = std::make_unique<Insercao>(conexao_, insercaoSql.arg(QStringLiteral(":ID_INTEGRACAO_LOG")), true);
            // Must be the same number the update has just written into the settled rows.
            insereNumerada_->id->SetAsFloat(id);
            insercao = insereNumerada_.get();
        } else {
            // The number taken by the row itself: one statement fewer for every call logged.
            if (!insere_)
                insere_ = std::make_unique<Insercao>(conexao_, insercaoSql.arg(QStringLiteral("NORIX_MAT.SQ_INTEGRACAO_LOG.NEXTVAL")), false);
            insercao = insere_.get();
        }
        // Both forms have these parameters under the same names, so the rest of the filling is
        // shared.
        Insercao& i = *insercao;
        i.recurso->SetAsFloat(l.idRecurso);
        i.quando->SetAsDateTime(l.quando);
        i.identificador->SetAsString(l.identificador);
        i.chave->SetAsString(l.chave);
        i.situacao->SetAsString(l.situacao.situacao);
        i.resolve->SetAsInteger(l.situacao.resolve);
        i.envio->SetAsMemo(l.envio);
        i.retorno->SetAsMemo(l.retorno);
        i.mensagem->SetAsMemo(l.mensagem);
        i.q->ExecSQL();

        // Leaves the lambda early but normally, so the inserted row stands. The resource is passed
        // over when older rows were settled or when neither of its columns was asked for.
        if (resolveu || (!l.movePonteiro && !l.gravaUltimaMensagem))
            return;
        // A resource row that already shows this second and message is left as it is: a task
        // logging many calls a second would write the same row again for each, one more page
        // for every commit to journal and write.
        if (!ponteiro_)
            ponteiro_ = std::make_unique<Ponteiro>(conexao_);
        Ponteiro& p = *ponteiro_;
        p.move->SetAsInteger(l.movePonteiro ? 1 : 0);
        // A task logging thousands of calls writes the same second's text again and again.
        const auto segundo = segundoMostrado(l.quando);
        // Compared by day and shown second: calls within one second reuse the text, and the same
        // time on another day formats it anew.
        if (ponteiroDe_ != segundo) {
            ponteiroTexto_ = core::FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn:ss"), l.quando);
            ponteiroDe_ = segundo;
        }
        // Pointer and message are both bound even when their flag is 0; the SQL then keeps the
        // stored value and ignores the one sent.
        p.ponteiro->SetAsString(ponteiroTexto_);
        p.ultima->SetAsInteger(l.gravaUltimaMensagem ? 1 : 0);
        p.mensagem->SetAsString(l.situacao.ultimaMensagem);
        p.recurso->SetAsFloat(l.idRecurso);
        // Updating no row is a normal outcome here, so the count is not checked.
        p.q->ExecSQL();
    });
}

// The connection given must not be the shared one itself, because its parameters are cleared
// before the shared ones are copied.
void LoginDaConexaoCompartilhada(db::TDatabase& conexao)
{
    // Inside the plug-in the login is the shared connection's: the parameters DBSync left there.
    db::TDatabase* compartilhada = db::TDatabase::FindDatabase(QStringLiteral("Data_Base"));
    const QString servidor = compartilhada ? compartilhada->Params.Values(QStringLiteral("SERVER NAME")).trimmed() : QString();
    // Raised before anything is changed: with no shared connection, or a blank server name,
    // conexao keeps the parameters it had.
    if (servidor.isEmpty())
        throw core::Exception(QStringLiteral("Não foi possível conectar ao banco de dados."));
    // Cleared first so that no earlier setting, such as an old company, survives beside the new
    // login.
    conexao.Params.SetText(QString());
    // Just these three are carried over, plus the company below; other settings of the shared
    // connection do not travel.
    for (const QString& nome : {QStringLiteral("SERVER NAME"), QStringLiteral("USER NAME"), QStringLiteral("PASSWORD")})
        conexao.Params.SetValue(nome, compartilhada->Params.Values(nome));
    const QString empresa = compartilhada->Params.Values(QStringLiteral("DEFAULT COMPANY"));
    // Set only when the shared connection has one, so the parameter is otherwise absent rather
    // than present and empty.
    if (!empresa.isEmpty())
        conexao.Params.SetValue(QStringLiteral("DEFAULT COMPANY"), empresa);
}

} // namespace integracao
