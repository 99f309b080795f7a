// What a point-of-sale program does with a coupon after its send: query it at the manager,
// resolve a pending one, resend with repair, cancel before the cash closing, void a number range,
// discard the manager's copy, print or preview, mail and fetch its XML.
#include "edoc/U_eDoc.h"
#include "edoc/manager/SaidasDocumento.h"
#include "edoc/pos/ComumNFCe.h"
#include "edoc/pos/RetornoNFCe.h"
#include "edoc/pos/U_SAT.h"

#include "framework/Componentes.h"
#include "globals/U_NORIX.h"
#include "core/Exceptions.h"
#include "platform/data/TDatabase.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"

#include <QDir>
#include <QFile>

using namespace edoc::nfce;

namespace {

// Reads one configuration column as text. A null, closed or empty dataset gives an empty string
// instead of an error, so callers such as ImprimirNFe_NFCeManagerEdoc must treat empty as "not
// configured". The null test has to stay first, because the other two dereference q.
QString parametro(db::TDataSet* q, const char* nome)
{
    return q && q->Active() && !q->IsEmpty() ? q->FieldByName(QLatin1String(nome))->AsString() : QString();
}

// A file name of the temporary folder for a key: only its letters and digits, so that no key
// names another folder.
QString arquivoTemporario(const QString& chave, const QString& extensao)
{
    // isLetterOrNumber also accepts accented letters, hence the extra limit to codes below 128. A
    // key "../35-A" becomes "35A". A key with nothing left becomes "documento", so all such keys
    // share one file. Only the key is filtered; extensao is appended as given.
    QString nome;
    for (const QChar c : chave)
        if (c.isLetterOrNumber() && c.unicode() < 128)
            nome += c;
    return TF_eDoc::GetNomeDiretorioTemp() + (nome.isEmpty() ? QStringLiteral("documento") : nome) + extensao;
}

} // namespace

// ---- server date, temporary folder -----------------------------------------------------------------

core::TDateTime TF_eDoc::ServerDate()
{
    // Takes the date from the database, so a wrong clock on the till does not reach cancellation
    // dates or the year of a voided range. The quoted alias keeps its mixed case in Oracle, but
    // the value is read by position.
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_DataServidor"),
                                        QStringLiteral("SELECT SYSDATE \"Data\" FROM DUAL")));
    q->SetDatabase(conexaoNFCe());
    q->Open();
    return q->Fields(0)->AsDateTime();
}

// Same value as ServerDate, with any standard exception replaced by one fixed message, so the
// database's own text is lost here. cancelarCupom uses this form; InutilizarNFCe calls ServerDate
// directly and lets the original error through.
core::TDateTime TF_eDoc::fDataServidor()
{
    try {
        return ServerDate();
    } catch (const std::exception&) {
        throw core::Exception(QStringLiteral("Erro ao buscar a Data Servidor"));
    }
}

// The slash at the end is part of the contract: arquivoTemporario appends the file name straight
// to this string.
QString TF_eDoc::GetNomeDiretorioTemp()
{
    return QDir::tempPath() + u'/';
}

// ---- query, resolve ---------------------------------------------------------------------------------

edoc::TRetornoManager TF_eDoc::ConsultarNFCe(double id_Cupom, const QString& chave_Acesso, ui::TRichEdit* mmFita,
                                             TTipoEnvioNFCe TipoEnvio)
{
    logNFCe(mmFita, id_Cupom, kTracos);
    logNFCe(mmFita, id_Cupom, QStringLiteral("Consultando NFCe..."));
    logNFCe(mmFita, id_Cupom, QStringLiteral("   Aguardando retorno da SEFAZ..."));
    // The result is logged and handed back, and nothing here applies it to the coupon.
    // ResolverNFCe, by contrast, passes what it finds to aplicarRetornoNFCe.
    const edoc::TRetornoManager r = consultarNFCePorChave(chave_Acesso, TipoEnvio, id_Cupom);
    logNFCe(mmFita, id_Cupom, QStringLiteral("   ") + r.descricaoRetorno);
    logNFCe(mmFita, id_Cupom, QStringLiteral("Término da Consulta."));
    logNFCe(mmFita, id_Cupom, kTracos);
    return r;
}

// Asks the manager to finish a document it holds in an intermediate state, then applies the state
// found afterwards. Failures are logged and not thrown, so a caller has to query again to learn
// the outcome, as ReenviarNFCe does. result receives the manager's reply only if one arrived; on
// the early return and on a transport failure it keeps the caller's value.
void TF_eDoc::ResolverNFCe(double id_cupom, const QString& chave_Acesso, ui::TRichEdit* mmFita,
                           TTipoEnvioNFCe TipoEnvio, QString& result)
{
    logNFCe(mmFita, id_cupom, kTracos);
    logNFCe(mmFita, id_cupom, QStringLiteral("Consultando a ") + palavraTipo(TipoEnvio) + QStringLiteral("..."));
    edoc::TRetornoManager r = consultarNFCePorChave(chave_Acesso, TipoEnvio, id_cupom);
    static const QStringList pendentes = {QStringLiteral("P"), QStringLiteral("REGISTRADA"), QStringLiteral("ENVIADA"),
                                          QStringLiteral("RECEBIDA"), QStringLiteral("REJEITADA")};
    // The state tested is the manager's, fetched just before, not the one stored in the coupon. An
    // empty state, as for an unknown document, is also turned away here.
    if (!pendentes.contains(r.situacao)) {
        logNFCe(mmFita, id_cupom, QStringLiteral("Somente os Cupons com a situação em: Processamento, Registrado, "
                                                 "Enviado ou Recebido podem ser resolvidos!"));
        logNFCe(mmFita, id_cupom, kTracos);
        return;
    }
    try {
        logNFCe(mmFita, id_cupom, QStringLiteral("Resolvendo..."));
        // Lets the window paint the log line before the request starts. It also handles waiting
        // user events, so other handlers may run at this point.
        ui::Application->ProcessMessages();
        const QString resposta = Manager.post(kApi + caminhoTipo(TipoEnvio) + QStringLiteral("/resolve"),
                                              {{QStringLiteral("chaveNota"), chave_Acesso}});
        ui::Application->ProcessMessages();
        // Filled before validaException, which may throw. TratarRejeicaoManagerNFCe needs the text
        // of a refused reply, and would get nothing if these two lines changed places.
        result = edoc::ReplaceCaracteres(resposta);
        validaException(resposta);
        r = consultarNFCePorChave(chave_Acesso, TipoEnvio, id_cupom);
        aplicarRetornoNFCe(r, mmFita, TipoEnvio);
        logNFCe(mmFita, id_cupom, r.descricaoRetorno);
    } catch (const edoc::EManagerTransporte& e) {
        // No answer at all: the manager may still be working on it, so the coupon stays pending.
        logNFCe(mmFita, id_cupom, QStringLiteral("   ") + msg(e));
    } catch (const std::exception& e) {
        // The manager's copy is discarded before the coupon goes back through
        // marcarCupomDigitacao, and a failed discard skips that step, since DescartarNFCe throws
        // into the inner catch. Three texts skip the discard but still reset the coupon: handle
        // not found, contingency mode and standby. This branch also catches errors raised by the
        // second query or by aplicarRetornoNFCe, not just by the resolve request.
        const QString texto = msg(e);
        logNFCe(mmFita, id_cupom, QStringLiteral("   ") + texto);
        try {
            if (!texto.contains(QLatin1String("EspdManNFCeHandleNotFoundException"))
                && !texto.contains(QStringLiteral("O ManagerEdoc está em modo de contingência"))
                && !texto.contains(QLatin1String("EspdManNFCeStandByException")))
                DescartarNFCe(id_cupom, chave_Acesso, mmFita, TipoEnvio);
            marcarCupomDigitacao(id_cupom);
        } catch (const std::exception& f) {
            logNFCe(mmFita, id_cupom, QStringLiteral("   ") + msg(f));
        }
    }
    logNFCe(mmFita, id_cupom, kTracos);
}

// Clears the coupon's offline contingency flag when the reply to a resolve names a late issue date
// or the standby exception. Any other text, including an empty one, leaves the database alone. The
// reply is put in upper case first, so both searches ignore case.
void TF_eDoc::TratarRejeicaoManagerNFCe(const QString& retorno, double idCupom)
{
    const QString texto = retorno.toUpper();
    if (!texto.contains(QLatin1String("DATA-HORA DE EMISSAO ATRASADA"))
        && !texto.contains(QStringLiteral("EspdManNFCeStandByException").toUpper()))
        return;
    db::TDatabase* conexao = conexaoNFCe();
    // The condition on the old value 1 makes a repeated call harmless: a coupon whose flag is
    // already 0 matches no row.
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_ResolverContingencia"), QStringLiteral(
        "update norix_pdv.cupom set resolver_contingencia_offline = 0 where resolver_contingencia_offline = 1 "
        "and id_Cupom = :id_Cupom")));
    q->SetDatabase(conexao);
    q->ParamByName(QStringLiteral("id_Cupom"))->SetValue(idCupom);
    q->ExecSQL();
    // Commits only when no explicit transaction is open; otherwise the change waits for whoever
    // opened it.
    if (!conexao->InTransaction())
        conexao->Commit();
}

// Sets the state to 'B'. The COMMIT sits inside the PL/SQL block, so it also makes permanent any
// other pending work of the same database session. Do not call this in the middle of a transaction
// that may still have to be rolled back.
void TF_eDoc::marcarCupomNaoTransmitido(double id_cupom)
{
    try {
        core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_NaoTransmitido"), QStringLiteral(
            "BEGIN\n  UPDATE NORIX_PDV.CUPOM SET SITUACAO = 'B' WHERE ID_CUPOM = :ID_CUPOM;\n  COMMIT;\nEND;")));
        q->SetDatabase(conexaoNFCe());
        q->ParamByName(QStringLiteral("ID_CUPOM"))->SetValue(id_cupom);
        q->ExecSQL();
    } catch (const std::exception& e) {
        throw core::Exception(QStringLiteral("Problemas ao setar a situação da NFCe para Não Transmitido\r") + msg(e));
    }
}

// Compares the stored state of a coupon with the manager's and takes the smallest step that brings
// them together: update the local record, resolve, or send again. A new send happens only when the
// manager reports no state at all, which keeps a document it already holds from being sent twice.
// A coupon without an access key returns false before the manager is asked.
bool TF_eDoc::ReenviarNFCe(double idCupom, ui::TRichEdit* mmFita, const edoc::TFormaEmissao& FormaEmissaoSelecionada,
                           const QString& UserName, TTipoEnvioNFCe TipoEnvio, int docPendente)
{
    abrirCupom(idCupom);
    const QString chave = Q_NFCe->FieldByName(QStringLiteral("CHAVE_ACESSO"))->AsString();
    const QString situacao = Q_NFCe->FieldByName(QStringLiteral("SITUACAO"))->AsString();
    if (chave.isEmpty())
        return false;
    edoc::TRetornoManager r = consultarNFCePorChave(chave, TipoEnvio, idCupom);
    // Authorised at the manager means success whatever the local state is. The local record is
    // written only if it differs, so running this again on a coupon already 'A' changes nothing.
    if (r.situacao == u"A") {
        if (situacao != u"A") {
            logNFCe(mmFita, idCupom, QStringLiteral("O Cupom está AUTORIZADO na SEFAZ e no sistema não. Será feita a "
                                                    "atualização da situação no sistema."));
            marcarCupomAutorizado(r);
            logNFCe(mmFita, idCupom, QStringLiteral("Atualização realizada!"));
            logNFCe(mmFita, idCupom, r.descricaoRetorno);
        }
        return true;
    }
    // Cancelled at the manager returns false, since the coupon cannot be sent again. The local
    // record is brought into line if needed, with the manager's own cancellation date rather than
    // the current one.
    if (r.situacao == u"C") {
        logNFCe(mmFita, idCupom, QStringLiteral("O Cupom está CANCELADO na SEFAZ e no sistema não. Será feita a "
                                                "atualização da situação no sistema."));
        if (situacao != u"C") {
            marcarCupomCancelado(idCupom, r.dataCancelamento, QStringLiteral("Cancelamento da NFCe"), UserName);
            // marcarCupomCancelado does not commit, so this method has to, unless a caller's
            // transaction is open and will do it.
            db::TDatabase* conexao = conexaoNFCe();
            if (!conexao->InTransaction())
                conexao->Commit();
            logNFCe(mmFita, idCupom, QStringLiteral("Atualização realizada!"));
            logNFCe(mmFita, idCupom, r.descricaoRetorno);
        }
        return false;
    }
    if (r.situacao == u"RECEBIDA" || r.situacao == u"ENVIADA" || r.situacao == u"REGISTRADA" || r.situacao == u"P") {
        QString resultado;
        ResolverNFCe(idCupom, chave, mmFita, TipoEnvio, resultado);
        // If ResolverNFCe got no reply, resultado is still empty and the call below changes
        // nothing.
        if (docPendente == 1)
            TratarRejeicaoManagerNFCe(resultado, idCupom);
        // ResolverNFCe reports no final state, so the manager is asked once more, and only an
        // authorised document counts as success.
        r = consultarNFCePorChave(chave, TipoEnvio, idCupom);
        aplicarRetornoNFCe(r, mmFita, TipoEnvio);
        return r.situacao == u"A";
    }
    // States not handled above, REJEITADA for example, end here without a new send. The result is
    // true unless the description contains EXCEPTION in upper or lower case.
    if (!r.situacao.isEmpty()) {
        r = consultarNFCePorChave(chave, TipoEnvio, idCupom);
        logNFCe(mmFita, idCupom, r.descricaoRetorno);
        return !r.descricaoRetorno.contains(QLatin1String("EXCEPTION"), Qt::CaseInsensitive);
    }
    // The manager has no document of the coupon.
    if (situacao == u"P")
        marcarCupomDigitacao(idCupom);
    // An ignored coupon, local state 'I', whose SITUACAO_CUPOM_IGNORADO is 'N' is closed as not
    // transmitted instead of being sent. This must come before EnviarNFCe, which would otherwise
    // send it.
    if (Q_NFCe->FieldByName(QStringLiteral("SITUACAO_CUPOM_IGNORADO"))->AsString() == u"N" && situacao == u"I") {
        marcarCupomNaoTransmitido(idCupom);
        logNFCe(mmFita, idCupom, QStringLiteral("Documento Não encontrado. Cupom foi ANULADA"));
        return false;
    }
    return EnviarNFCe(idCupom, mmFita, FormaEmissaoSelecionada, TipoEnvio);
}

// ---- cancel ------------------------------------------------------------------------------------------

bool TF_eDoc::caixaFechado(double id_cupom)
{
    // Counts closings of the coupon's own SEQUENCIAL_PDV dated at or after its creation. A coupon
    // created at 14:00 counts as closed once there is a closing at 18:00, but not because of one
    // at 13:00. Equal times count as closed, and an unknown id gives 0 and so false.
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_CaixaFechado"), QStringLiteral(
        "SELECT COUNT(1) FECHAMENTO  FROM NORIX_PDV.FECHAMENTO F, NORIX_PDV.CUPOM C WHERE DATA_FECHAMENTO >= "
        "C.CRIACAO_DATA   AND F.SEQUENCIAL_PDV = C.SEQUENCIAL_PDV   AND C.ID_CUPOM = :ID_CUPOM")));
    q->SetDatabase(conexaoNFCe());
    q->ParamByName(QStringLiteral("ID_CUPOM"))->SetValue(id_cupom);
    q->Open();
    return q->Fields(0)->AsInteger() > 0;
}

// data must be text such as 31/12/2024 18:05:00, because TO_DATE parses it with a fixed mask. Both
// updates run in one PL/SQL block. The EXISTS test is not tied to the coupon's receipts: one
// active payment form with code '05' is enough to set RECEBIMENTO_ENVIADO to 0 on all of them.
void TF_eDoc::marcarCupomCancelado(double id_cupom, const QString& data, const QString& justificativa,
                                   const QString& usuario)
{
    // No commit: the caller's transaction decides.
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_CupomCancelado"), QStringLiteral(R"(BEGIN
  UPDATE NORIX_PDV.CUPOM
     SET SITUACAO = 'C',
         CANCELAMENTO_DATA = TO_DATE(:CANCELAMENTO_DATA, 'DD/MM/YYYY HH24:MI:ss'),
         CANCELAMENTO_MOTIVO = :CANCELAMENTO_MOTIVO,
         CANCELAMENTO_USER = :CANCELAMENTO_USER,
         SITUACAO_WS_OFFLINE = 'P'
   WHERE ID_CUPOM = :ID_CUPOM;
  UPDATE NORIX_PDV.CUPOM_RECEBIMENTO
     SET RECEBIMENTO_ENVIADO = 0
   WHERE ID_CUPOM = :ID_CUPOM
     AND EXISTS (SELECT 1 FROM NORIX_PDV.FORMA_PAGAMENTO FP
                  WHERE FP.CODIGO_FORMA_PGTO_SEFAZ = '05' AND FP.ATIVO = 1);
END;)")));
    q->SetDatabase(conexaoNFCe());
    q->ParamByName(QStringLiteral("CANCELAMENTO_DATA"))->SetValue(data);
    q->ParamByName(QStringLiteral("CANCELAMENTO_MOTIVO"))->SetValue(justificativa);
    q->ParamByName(QStringLiteral("CANCELAMENTO_USER"))->SetValue(usuario);
    q->ParamByName(QStringLiteral("ID_CUPOM"))->SetValue(id_cupom);
    q->ExecSQL();
}

// Shared frame of a cancellation; pedido makes the actual request and reports what the manager
// holds afterwards. Refusals and errors end in the log, errors also in a dialog, and none is
// thrown, so a caller cannot tell the outcome from the return. The local state is read anew and
// must be 'A' before anything is changed.
void TF_eDoc::cancelarCupom(double id_Cupom, const QString& documento, const QString& recusa,
                            const QString& Justificativa, ui::TRichEdit* mmFita, const QString& UserName,
                            const std::function<CancelamentoCupom()>& pedido)
{
    logNFCe(mmFita, id_Cupom, kTracos);
    logNFCe(mmFita, id_Cupom, QStringLiteral("Cancelando ") + documento + QStringLiteral("..."));
    // Q_Cancelamento_NFCe has to exist before it is used, and it is closed first so that Open runs
    // again with this coupon's id instead of keeping the rows of the previous one.
    criarQueriesNFCe();
    Q_Cancelamento_NFCe->Close();
    Q_Cancelamento_NFCe->ParamByName(QStringLiteral("P_ID_CUPOM"))->SetValue(id_Cupom);
    Q_Cancelamento_NFCe->Open();
    if (Q_Cancelamento_NFCe->FieldByName(QStringLiteral("SITUACAO"))->AsString() != u"A") {
        ui::MessageDlg(recusa, ui::mtWarning, {ui::mbOK});
    } else {
        db::TDatabase* conexao = conexaoNFCe();
        // Only a transaction started here is committed or rolled back here. Inside a caller's
        // transaction both are left to the caller, including the undoing of the local mark after a
        // refusal.
        const bool propria = !conexao->InTransaction();
        if (propria)
            conexao->StartTransaction();
        const auto desfaz = [&] {
            if (propria && conexao->InTransaction())
                conexao->Rollback();
        };
        try {
            if (caixaFechado(id_Cupom))
                throw core::Exception(QStringLiteral("Fechamento de caixa já realizado."));
            // The coupon is marked before the request goes out. A local failure, such as a closed
            // till or a rejected update, therefore stops the process while the manager's document
            // is still untouched; a refusal by the manager is then undone by the rollback. In the
            // format, nn stands for minutes, as mm is the month.
            marcarCupomCancelado(id_Cupom, core::FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn:ss"), fDataServidor()),
                                 Justificativa, UserName);
            const CancelamentoCupom c = pedido();
            // The state found by pedido decides, not the mere absence of an error in the reply.
            if (c.resultado.situacao == u"C") {
                core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_ProtocoloCancelamento"), QStringLiteral(
                    "UPDATE NORIX_PDV.CUPOM SET NORIX_PDV.CUPOM.CANCELAMENTO_PROTOCOLO = :CANCELAMENTO_PROTOCOLO "
                    "WHERE NORIX_PDV.CUPOM.ID_CUPOM = :P_ID_CUPOM")));
                q->SetDatabase(conexao);
                q->ParamByName(QStringLiteral("CANCELAMENTO_PROTOCOLO"))->SetValue(c.resultado.protocoloCancelamento);
                q->ParamByName(QStringLiteral("P_ID_CUPOM"))->SetValue(id_Cupom);
                try {
                    q->ExecSQL();
                } catch (const std::exception& e) {
                    // Rethrown with context to reach the outer catch, which rolls back the local
                    // mark although the manager already reports 'C'. The 'C' branch of
                    // ReenviarNFCe is what brings such a coupon back into line.
                    throw core::Exception(
                        QStringLiteral("Ocorreu o seguinte erro ao atualizar no banco de dados o XML de cancelamento: ")
                        + msg(e));
                }
                logNFCe(mmFita, id_Cupom, QStringLiteral("   Evento Registrado e Vinculado a ") + documento + u'!',
                        ui::clGreen);
                if (propria)
                    conexao->Commit();
            } else {
                logNFCe(mmFita, id_Cupom, QStringLiteral("   ") + c.recusa, ui::clRed);
                desfaz();
            }
        } catch (const std::exception& e) {
            ui::MessageDlg(QStringLiteral("Ocorreu um erro durante o cancelamento do Cupom! ") + msg(e), ui::mtError,
                           {ui::mbOK});
            desfaz();
            logNFCe(mmFita, id_Cupom, QStringLiteral("   ") + msg(e), ui::clRed);
        }
    }
    // Ends the green or red used above, so later log lines are not coloured by this result.
    corNormal(mmFita);
    logNFCe(mmFita, id_Cupom, kTracos);
}

void TF_eDoc::CancelarNFCe(double id_Cupom, const QString& chave_Acesso, const QString& Justificativa,
                           ui::TRichEdit* mmFita, const QString& UserName, TTipoEnvioNFCe TipoEnvio)
{
    // The lambda captures by reference, which holds because cancelarCupom runs it before
    // returning. An exception from the request or from validaException passes into cancelarCupom's
    // catch and undoes the local mark.
    cancelarCupom(
        id_Cupom, palavraTipo(TipoEnvio),
        QStringLiteral("Atenção! Somente é permitido cancelar uma nota fiscal de consumidor eletrônica na situação "
                       "\"Autorizada\"!"),
        Justificativa, mmFita, UserName, [&] {
            // Each value its own field: a "&" in the justification stays in the justification.
            const QString resposta = Manager.post(kApi + caminhoTipo(TipoEnvio) + QStringLiteral("/cancela"),
                                                  {{QStringLiteral("ChaveNota"), chave_Acesso},
                                                   {QStringLiteral("Justificativa"), Justificativa},
                                                   {QStringLiteral("CNPJ"), parametro(Q_Parametros_NFCe_DBE, "CNPJ")},
                                                   {QStringLiteral("Grupo"), parametro(Q_Parametros_NFCe_DBE, "EDOC_GRUPO")}});
            validaException(resposta);
            QString resto = resposta;
            CancelamentoCupom c;
            c.resultado.protocoloCancelamento = edoc::proximoCampo(resto, delimitador());
            c.resultado.codigoRetorno = edoc::proximoCampo(resto, delimitador());
            // With the protocol and the code taken off the front, what remains is the manager's
            // explanation, shown if the cancellation did not take effect. The query on the next
            // line replaces c.resultado as a whole, so the protocol that gets stored is the one
            // from the query.
            c.recusa = resto;
            c.resultado = consultarNFCePorChave(chave_Acesso, TipoEnvio, id_Cupom);
            return c;
        });
}

// ---- void, discard ---------------------------------------------------------------------------------

edoc::TRetornoManager TF_eDoc::InutilizarNFCe(const QString& Serie, const QString& NotaIni, const QString& NotaFin,
                                              const QString& motivo, bool MostrarExcecao, TTipoEnvioNFCe TipoEnvio)
{
    // Two digits of the server's year: 2024 gives "24".
    const QString ano = ServerDate().toQDateTime().toString(QStringLiteral("yy"));
    const QString resposta = Manager.post(kApi + caminhoTipo(TipoEnvio) + QStringLiteral("/inutiliza"),
                                          {{QStringLiteral("Ano"), ano},
                                           {QStringLiteral("Serie"), Serie},
                                           {QStringLiteral("NFIni"), NotaIni},
                                           {QStringLiteral("NFFin"), NotaFin},
                                           {QStringLiteral("CNPJ"), parametro(Q_Parametros_NFCe_DBE, "CNPJ")},
                                           {QStringLiteral("Justificativa"), motivo}});
    edoc::TRetornoManager r;
    QString resto = resposta;
    // The reply is read as protocol, code and free text, in that order. With | as delimiter,
    // "135|102|Texto" gives protocolo 135, codigoRetorno 102 and descricaoRetorno "Texto". The
    // whole reply is kept in retorno_completo.
    r.protocolo = edoc::proximoCampo(resto, delimitador());
    r.codigoRetorno = edoc::proximoCampo(resto, delimitador());
    r.descricaoRetorno = resto;
    r.retorno_completo = resposta;
    // Without MostrarExcecao a refused range comes back like an accepted one, and the caller has
    // to look at codigoRetorno. With it, acceptance needs code 102 and none of the refusal words.
    // Both spellings of the rejection are searched because ignoring case does not make "ç" equal
    // to "c".
    if (MostrarExcecao) {
        const bool aceito = resposta.contains(QLatin1String("|102|")) && !resposta.contains(QLatin1String("EXCEPTION"))
                            && !resposta.contains(QLatin1String("REJEICAO"), Qt::CaseInsensitive)
                            && !resposta.contains(QStringLiteral("Rejeição"), Qt::CaseInsensitive);
        // Section 2 is the third field up to the end, so the exception carries the explanation
        // without protocol and code: "0|999|Rejeição: x" raises "Rejeição: x".
        if (!aceito)
            throw core::Exception(resposta.section(delimitador(), 2));
    }
    return r;
}

// Any failure leaves as a core::Exception with a prefix, so callers cannot tell a transport
// failure from a refusal by its type. ResolverNFCe depends on the throw to avoid resetting a
// coupon whose copy was not discarded.
void TF_eDoc::DescartarNFCe(double id_cupom, const QString& chave_Acesso, ui::TRichEdit* mmFita,
                            TTipoEnvioNFCe TipoEnvio)
{
    logNFCe(mmFita, id_cupom, kTracos);
    logNFCe(mmFita, id_cupom, QStringLiteral("   Descartando ") + palavraTipo(TipoEnvio) + QStringLiteral("..."));
    QString resposta;
    try {
        resposta = Manager.post(kApi + caminhoTipo(TipoEnvio) + QStringLiteral("/descarta"),
                                {{QStringLiteral("chaveNota"), chave_Acesso}});
        validaException(resposta);
    } catch (const std::exception& e) {
        throw core::Exception(QStringLiteral("Problemas ao descartar no Manager e-Doc! ") + msg(e));
    }
    logNFCe(mmFita, id_cupom, QStringLiteral("   ") + resposta);
    logNFCe(mmFita, id_cupom, kTracos);
}

// ---- print, preview ----------------------------------------------------------------------------------

QString TF_eDoc::ImprimirNFe_NFCeManagerEdoc(const QString& ID_CUPOM, const QString& chave_acesso,
                                             TTipoEnvioNFCe TipoEnvio, const QString& TipoImpressao)
{
    Q_UNUSED(ID_CUPOM);
    // An empty or blank key returns before any request. After that the kind of document decides
    // first, then the configured FORMA_IMPRESSAO together with TipoImpressao, where "R" is a
    // reprint. The return value is the manager's reply for the "E" and "P" reprints and empty in
    // all other cases.
    const QString chave = chave_acesso.trimmed();
    if (chave.isEmpty())
        return {};
    edoc::SaidasDocumento saidas(*this);
    // For anything but an NFC-e the PDF is downloaded and opened on screen, whatever printing form
    // is configured. fileName() strips the folder again, so arquivoTemporario serves here only to
    // clean the key.
    if (TipoEnvio != TTipoEnvioNFCe::teNFCE) {
        U_NORIX::AbreArquivo(saidas.baixarPdf(kApi + QStringLiteral("nfe/imprime"),
                                              {{QStringLiteral("chavenota"), chave},
                                               {QStringLiteral("url"), QStringLiteral("1")},
                                               {QStringLiteral("ModoImpressao"), QStringLiteral("PDF")}},
                                              QFileInfo(arquivoTemporario(chave, QString())).fileName()));
        return {};
    }
    const QString forma = parametro(Q_Parametros_NFCe_DBE, "FORMA_IMPRESSAO");
    const QString impressora = parametro(Q_Parametros_NFCe_DBE, "NFCE_IMPRESSORA");
    const bool reimpressao = TipoImpressao == u"R";
    if (forma == u"E" && reimpressao) {
        net::Fields campos{{QStringLiteral("ChaveNota"), chave},
                           {QStringLiteral("Url"), QStringLiteral("0")},
                           {QStringLiteral("ModoImpressao"), QStringLiteral("impressora")}};
        // The printer is named only if one is configured; an empty Impressora field is never sent
        // on this path.
        if (!impressora.isEmpty())
            campos.append({QStringLiteral("Impressora"), impressora});
        campos.append({QStringLiteral("quantidade"), QStringLiteral("1")});
        campos.append({QStringLiteral("TextoLivre"), QStringLiteral("SEGUNDA VIA")});
        return Manager.get(kApi + QStringLiteral("nfce/imprime"), campos);
    }
    if (forma == u"P" && reimpressao)
        return Manager.post(kApi + QStringLiteral("printmanager"),
                            {{QStringLiteral("chave"), chave},
                             {QStringLiteral("Visao"), QStringLiteral("TspdNFCe")},
                             {QStringLiteral("sincronizadopm"), QStringLiteral("0")},
                             {QStringLiteral("cnpj"), parametro(Q_Parametros_NFCe_DBE, "CNPJ")},
                             {QStringLiteral("grupo"), parametro(Q_Parametros_NFCe_DBE, "EDOC_GRUPO")}});
    // The form "L" downloads the PDF and prints it from this machine, at the first print as well
    // as at a reprint. Only the reprint carries the text SEGUNDA VIA.
    if (forma == u"L") {
        net::Fields campos{{QStringLiteral("chavenota"), chave}, {QStringLiteral("url"), QStringLiteral("1")}};
        if (reimpressao)
            campos.append({QStringLiteral("TextoLivre"), QStringLiteral("SEGUNDA VIA")});
        U_NORIX::ImprimeArquivo(saidas.baixarPdf(kApi + QStringLiteral("nfce/imprime"), campos,
                                                 QFileInfo(arquivoTemporario(chave, QString())).fileName()));
    }
    // "E" at the first print: the manager printed it at the authorisation ("Impressora=").
    return {};
}

void TF_eDoc::ImprimirNFCe(const QString& chave_acesso, ui::TRichEdit* mmFita)
{
    Q_UNUSED(mmFita);
    // "R" matters: the forms "E" and "P" print nothing for any other type.
    ImprimirNFe_NFCeManagerEdoc(QString(), chave_acesso, TTipoEnvioNFCe::teNFCE, QStringLiteral("R"));
}

void TF_eDoc::PreviewNFCe(const QString& chave_acesso, ui::TRichEdit* mmFita)
{
    logNFCe(mmFita, 0, kTracos);
    logNFCe(mmFita, 0, QStringLiteral("  Gerando PDF..."));
    // Passing TeNFE selects the branch that opens the PDF instead of printing it, and that branch
    // does not read the "I". The log uses coupon id 0 because only the key is known here.
    ImprimirNFe_NFCeManagerEdoc(QString(), chave_acesso, TTipoEnvioNFCe::TeNFE, QStringLiteral("I"));
    logNFCe(mmFita, 0, kTracos);
}

// ---- e-mail, XML -------------------------------------------------------------------------------------

void TF_eDoc::EnviarEmailNFCe(double idCupom, const QString& Emails, const QString& Chave_Acesso, ui::TRichEdit* mmFita,
                              TTipoEnvioNFCe TipoEnvio)
{
    if (Emails.isEmpty())
        return;
    logNFCe(mmFita, idCupom, kTracos);
    logNFCe(mmFita, idCupom, QStringLiteral("Enviando e-mail..."));
    QString resposta;
    // Runs on both paths, so the log block is closed even when the request fails. It captures
    // resposta by reference and prints what it holds at that moment: the reply, or nothing if the
    // post itself threw.
    const auto fim = [&] {
        logNFCe(mmFita, idCupom, QStringLiteral("   ") + resposta);
        logNFCe(mmFita, idCupom, QStringLiteral("   E-mail enviado para: ") + Emails);
        logNFCe(mmFita, idCupom, kTracos);
    };
    try {
        // Two fields, each encoded on its own, so the manager reads the addresses and the key apart.
        resposta = Manager.post(kApi + caminhoTipo(TipoEnvio) + QStringLiteral("/email"),
                                {{QStringLiteral("EmailDestinatario"), Emails}, {QStringLiteral("ChaveNota"), Chave_Acesso}});
        validaException(resposta);
    } catch (...) {
        // The log is finished first, then the same exception goes on with its type intact, so the
        // caller still has to handle it.
        fim();
        throw;
    }
    fim();
}

void TF_eDoc::RecuperarXMLNFCe(const QString& chave_acesso, ui::TRichEdit* mmFita, double id_Cupom,
                               TTipoEnvioNFCe TipoEnvio)
{
    if (chave_acesso.trimmed().isEmpty())
        return;
    const bool nfce = TipoEnvio == TTipoEnvioNFCe::teNFCE;
    logNFCe(mmFita, id_Cupom, kTracos);
    logNFCe(mmFita, id_Cupom, QStringLiteral("Recuperando o xml..."));
    // The filter asks for an authorised document only, so the XML of a pending or cancelled coupon
    // is not returned. Descending handle puts the highest one first if several match.
    const QString resposta = Manager.get(kApi + caminhoTipo(TipoEnvio) + QStringLiteral("/consulta"),
                                         {{QStringLiteral("Campos"), QStringLiteral("xmldestinatario")},
                                          {QStringLiteral("Visao"), nfce ? QStringLiteral("TspdNFCe") : QStringLiteral("TspdNFe")},
                                          {QStringLiteral("Filtro"), QStringLiteral("chave=") + chave_acesso
                                                                         + QStringLiteral(" and situacao=AUTORIZADA")},
                                          {QStringLiteral("Limite"), QStringLiteral("100")},
                                          {QStringLiteral("Inicio"), QStringLiteral("0")},
                                          {QStringLiteral("Ordem"), QStringLiteral("handle desc")}});
    validaException(resposta);
    const QString xml = edoc::extrairXMLCDATA(resposta);
    // An answer without XML is not an error: it gives a log line and no file.
    if (!xml.trimmed().isEmpty()) {
        const QString arquivo = arquivoTemporario(chave_acesso, QStringLiteral(".xml"));
        QFile f(arquivo);
        // Truncate removes the rest of an older, longer file of the same key. write returns -1 on
        // failure, and the exception leaves before the user is offered the file.
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(xml.toUtf8()) < 0)
            throw core::Exception(QStringLiteral("Não foi possível gravar o arquivo ") + arquivo);
        // Closing flushes the buffered text to disk, so it must come before the file is opened in
        // another program.
        f.close();
        logNFCe(mmFita, id_Cupom, QStringLiteral("   Arquivo xml gerado em: ") + arquivo);
        // Format 'f' with no decimals keeps the id readable: 1234567 would otherwise appear as
        // 1.23457e+06.
        if (ui::MessageDlg(QStringLiteral("Deseja visualizar o arquivo XML referente ao cupom nº ")
                               + QString::number(id_Cupom, 'f', 0) + u'?',
                           ui::mtConfirmation, {ui::mbYes, ui::mbNo})
            == ui::mrYes)
            U_NORIX::AbreArquivo(arquivo);
    } else {
        logNFCe(mmFita, id_Cupom, QStringLiteral("  Não foi possível recuperar o xml."));
    }
    logNFCe(mmFita, id_Cupom, kTracos);
}
