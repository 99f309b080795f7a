// Cancellation of the selected notes (NF-e, NFS-e) and voiding of number ranges: the button's guard, the user's right, the
// selection checks, the cancellation dialog's answers, the cancel at the manager inside the
// transaction of the server procedure, and the cancelled mark of the note's row.
#include "edoc/U_eDoc.h"

#include "edoc/dialogs/U_Inutilizacao_CTe.h"
#include "edoc/dialogs/U_Inutilizacao_eDoc.h"
#include "edoc/dialogs/U_eDocCancelamento.h"
#include "edoc/mdfe/GerenciadorMDFe.h"
#include "framework/Componentes.h"
#include "globals/U_NORIX.h"
#include "platform/data/Transaction.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"

namespace {

// Common prefix of the manager's routes in these methods: the relative part is appended to it, so
// "nfe/cancela" becomes "/ManagerAPIWeb/nfe/cancela". The prefix ends in a slash, and the appended
// parts must not start with one.
const QString kApi = QStringLiteral("/ManagerAPIWeb/");
const QString kErroCancelamento = QStringLiteral("Ocorreu um erro durante o cancelamento da NFe.\rVerifique a mensagem "
                                                 "destacada em vermelho no campo \"Progresso\" !");
const QString kErroCancelamentoCTe = QStringLiteral("Ocorreu um erro durante o cancelamento da CTe.\rVerifique a "
                                                    "mensagem destacada em vermelho no campo \"Progresso\" !");

// The bytes of `what()` are decoded as UTF-8, which keeps the accents of the Portuguese messages
// intact when the text is shown in the log or wrapped in a new exception.
QString msg(const std::exception& e)
{
    return QString::fromUtf8(e.what());
}

QString texto(db::TDataSet* ds, const char* nome)
{
    return ds->FieldByName(QLatin1String(nome))->AsString();
}

// A throwaway query: it is created with a null owner, unlike the member queries created with
// `this`, so its lifetime hangs on the returned handle. Keep that handle in a local until the last
// field has been read.
core::Owned<db::TQuery> consulta(const QString& nome, const QString& sql)
{
    return core::Owned<db::TQuery>(CriaQuery(nullptr, nome, sql));
}

// Inside a catch block: raises again; an unexpected failure is first reported in `aviso` (when
// given) and goes on with its own text. The step's transaction scope undoes its work on the way out.
[[noreturn]] void falhou(const QString& aviso = {})
{
    // The bare `throw` raises the exception being handled again, just to sort it by type. With no
    // exception in flight it would end the program through std::terminate, hence the rule that
    // this runs inside a catch block.
    try {
        throw;
    } catch (const core::EAbort&) {
        // An abort leaves with its own type and without a message box, because cancelarFacade and
        // cancelaSelecionados have a separate handler for it that re-enables the buttons and logs
        // nothing.
        throw;
    } catch (const std::exception& e) {
        if (!aviso.isEmpty())
            ui::MessageDlg(aviso, ui::mtError, {ui::mbOK});
        // What goes on is a plain core::Exception with the same text. Callers can rely on the
        // message, but no longer on the original exception type.
        throw core::Exception(msg(e));
    }
}

// How the refusals of a selection name one kind of document.
struct NomesDocumento {
    QString plural;      // "Não é permitido o cancelamento da(s) nota(s) ..."
    QString autorizadas; // "... somente é permitido o cancelamento de notas fiscais Autorizadas! "
    QString uma;         // "Atenção! Selecione uma nota para prosseguir! "
    QString sigla;       // "... pois existe NFe selecionada ..."; empty for a kind never sent in SCAN
};
const NomesDocumento kNotas{QStringLiteral("nota(s)"), QStringLiteral("notas fiscais"), QStringLiteral("nota"),
                            QStringLiteral("NFe")};
const NomesDocumento kCTes{QStringLiteral("CTe(s)"), QStringLiteral("CTe"), QStringLiteral("CTe"), QStringLiteral("CTe")};
// The empty `sigla` does more than drop a word: it makes recusaComum skip the SCAN test, and so
// verificaSelecaoCancelamentoMDFe can pass an empty function for the emission mode. Giving this
// entry a `sigla` means supplying a real function there too.
const NomesDocumento kMDFes{QStringLiteral("MDFe(s)"), QStringLiteral("MDFe"), QStringLiteral("MDFe"), QString()};

// What the walk over the selected documents counted.
struct SelecaoContada {
    // Holds document numbers, not ids, as they go straight into the refusal text joined by commas.
    QStringList naoAutorizadas;
    int contadas = 0;
    int scan = 0;
};

// Counts a selected row for the shared refusals: a situation outside `aceitas` lists its number.
void contaDocumento(SelecaoContada& c, db::TDataSet* ds, const char* situacao, const char* numero,
                    const QStringList& aceitas = {QStringLiteral("A")})
{
    // The row is counted before its situation is looked at, so a refused document still counts as
    // selected. The "select one" refusal therefore means that no row at all was passed in.
    ++c.contadas;
    if (!aceitas.contains(texto(ds, situacao)))
        c.naoAutorizadas << texto(ds, numero);
    // The situation and number columns are named by the caller, but FORMA_EMISSAO is fixed: a
    // query handed to this function has to select a column of that name. Value 3 is the one the
    // SCAN refusal is about.
    if (ds->FieldByName(QStringLiteral("FORMA_EMISSAO"))->AsInteger() == 3)
        ++c.scan;
}

// The refusals every kind shares, in their order: documents not authorised, none counted, a SCAN
// document while the manager is not in SCAN (`modoEmissao` is asked only then). Empty: none applies.
QString recusaComum(const SelecaoContada& s, const NomesDocumento& n, const std::function<int()>& modoEmissao)
{
    // With documents 101 and 105 outside the accepted situations, the text reads "... da(s)
    // nota(s) 101,105 pois somente ...". One such document refuses the whole selection, including
    // the authorised ones.
    if (!s.naoAutorizadas.isEmpty())
        return QStringLiteral("Não é permitido o cancelamento da(s) ") + n.plural + u' ' + s.naoAutorizadas.join(u',')
               + QStringLiteral(" pois somente é permitido o cancelamento de ") + n.autorizadas
               + QStringLiteral(" Autorizadas! ");
    if (s.contadas == 0)
        return QStringLiteral("Atenção! Selecione uma ") + n.uma + QStringLiteral(" para prosseguir! ");
    // The order of the three tests matters. The empty `sigla` stops the evaluation before
    // `modoEmissao` is called, and calling an empty std::function throws std::bad_function_call.
    // The count comes second, so the emission mode is not looked up for a selection without SCAN
    // documents.
    if (!n.sigla.isEmpty() && s.scan > 0 && modoEmissao() != 3)
        return QStringLiteral("Atenção! Para prosseguir altere o modo de emissão para SCAN, pois existe ") + n.sigla
               + QStringLiteral(" selecionada transmitida em Contigência SCAN ");
    return {};
}

// Shows a refusal; true when there is none.
bool semRecusa(const QString& recusa)
{
    if (recusa.isEmpty())
        return true;
    ui::MessageDlg(recusa, ui::mtWarning, {ui::mbOK});
    return false;
}

} // namespace

void TF_eDoc::criarControlesCancelamento()
{
    btnCancela->OnClick = ui::Method(this, &TF_eDoc::btnCancelaClick);
    btnInutiliza->OnClick = ui::Method(this, &TF_eDoc::btnInutilizaClick);
}

void TF_eDoc::btnInutilizaClick(core::TObject*)
{
    // The progress text is wiped before the user's right is checked, so messages of an earlier
    // operation disappear even when the voiding is then refused.
    RichProgresso->Clear();
    inutilizarFacade();
}

void TF_eDoc::inutilizarFacade()
{
    // The argument is spliced into the middle of the refusal: here it gives "... não tem permissão
    // para inutilizar numeração de documentos fiscais ...", which is why it ends in "de". The
    // cancel path passes just the verb "cancelar".
    if (!usuarioPodeAlterarDocumentos(QStringLiteral("inutilizar numeração de")))
        return;
    if (abaMDFeAtiva()) {
        ui::MessageDlg(QStringLiteral("Falta Desenvolver!"), ui::mtWarning, {ui::mbOK});
        return;
    }
    if (abaCTeAtiva()) {
        // The issuer is looked up before the dialog exists because the constructor takes it. It is
        // also kept in the form's member, and it is 0 when the visible list is closed or empty.
        FEmitente_CTe = emitenteCTeCorrente();
        core::Owned<TF_Inutilizacao_CTe> dialogo(new TF_Inutilizacao_CTe(this, FEmitente_CTe));
        // The dialog talks to the manager through its own Manager object. Copying the timeout
        // makes its calls wait as long as those of this form.
        dialogo->Manager.http().setTimeoutMs(Manager.http().timeoutMs());
        dialogo->ShowModal();
        return;
    }
    core::Owned<TF_Inutilizacao_eDoc> dialogo(new TF_Inutilizacao_eDoc(this));
    dialogo->Manager.http().setTimeoutMs(Manager.http().timeoutMs());
    // The kind has to be set before ShowModal, which does not return until the dialog is closed: 1
    // for service notes, 0 for the other notes.
    dialogo->setarTipoInutilizacao(abaNFSeAtiva() ? 1 : 0);
    dialogo->ShowModal();
}

// The issuer (entity code) of the CT-e the visible list stands on; 0 when there is none.
double TF_eDoc::emitenteCTeCorrente()
{
    // Two grids can show CT-es: the tab of CT-es has Q_Cte behind it, and when that tab is hidden
    // the list is Q_Viagem. The current row of the chosen list decides the issuer, not the marked
    // rows.
    db::TQuery* lista = TabSheetCTe->TabVisible() ? Q_Cte : Q_Viagem;
    if (!lista->Active() || lista->IsEmpty())
        return 0;
    auto q = consulta(QStringLiteral("Q_EmitenteCTe"), QStringLiteral(R"(/*PRG# 2101*/
SELECT E.CODIGO_ENTIDADE
  FROM NORIX_FIS.CTE C, NORIX_VEN.ENTIDADE E
 WHERE E.ID_ENTIDADE = C.EMITENTE_ID_ENTIDADE
   AND C.ID_CTE = :ID_CTE)"));
    q->ParamByName(QStringLiteral("ID_CTE"))->SetValue(lista->FieldByName(QStringLiteral("ID_CTE"))->Value());
    q->Open();
    return q->IsEmpty() ? 0 : q->FieldByName(QStringLiteral("CODIGO_ENTIDADE"))->AsFloat();
}

// The database flag works in the negative: 1 means the user may not change data. A null is turned
// into 0 by NVL and thus counts as permission. A refusal is shown here, so callers simply return
// on false.
bool TF_eDoc::usuarioPodeAlterarDocumentos(const QString& acao)
{
    auto q = consulta(QStringLiteral("Q_PermissaoUsuario"),
                      QStringLiteral("SELECT NVL(NORIX.PKG_NORIX.GET_NO_UPDATE, 0) NO_UPDATE FROM DUAL"));
    q->Open();
    if (q->FieldByName(QStringLiteral("NO_UPDATE"))->AsInteger() != 1)
        return true;
    ui::MessageDlg(QStringLiteral("Atenção! O seu usuário não tem permissão para ") + acao
                       + QStringLiteral(" documentos fiscais. Solicite a permissão de alteração ao administrador."),
                   ui::mtWarning, {ui::mbOK});
    return false;
}

void TF_eDoc::btnCancelaClick(core::TObject*)
{
    validarDataFaturamentoRomaneio();
    // With FSemControle set the click ends here, before the user's right is checked and before a
    // selection is built. The date validation above has already run by then.
    if (FSemControle) {
        ui::MessageDlg(QStringLiteral("Atenção! \"Não poder ser efetuado o Cancelamento do Documento Fiscal\"! Processo "
                                      "sem Controle."),
                       ui::mtWarning, {ui::mbOK});
        return;
    }
    cancelarFacade();
}

// Takes the cancellation dialog's answers into the form's members, where the database and manager
// steps read them. One set of answers serves the whole selection. confirmaDialogoCancelamento
// looks at `vCancelamentoConfirmado` after the dialog closes; if this method was not called in
// between, the flag still holds the false set before the run.
void TF_eDoc::dadosCancelamento(const QString& justificativa, const QString& motivo, int reimprime,
                                int id_recepcao_produto, int sequencial_pedido_destino, bool cancelamento_nota)
{
    vJustificativaCancelamento = justificativa;
    vMotivoCancelamento = motivo;
    vReimprimeNota = reimprime;
    vIdRecepcaoProduto = id_recepcao_produto;
    vSequencialPedidoDestino = sequencial_pedido_destino;
    vCancelamentoConfirmado = cancelamento_nota;
}

// Entry point of the cancellation. The right is checked once for the three kinds, then the active
// tab picks the path: MDF-e and CT-e leave for their own facades, and what remains is handled as a
// note, NF-e or NFS-e. The note path keeps its own copy of the dialog and error handling because
// it also deals with returns, monitoring and the reprint question.
void TF_eDoc::cancelarFacade()
{
    if (!usuarioPodeAlterarDocumentos(QStringLiteral("cancelar")))
        return;
    if (abaMDFeAtiva()) {
        cancelarMDFeFacade();
        return;
    }
    if (abaCTeAtiva()) {
        cancelarCTeFacade();
        return;
    }
    db::TQuery* selecao = selecionarNFe();
    // The check also fills `notasComOcorrencia_` and `vPossuiNotaSaida`, which
    // gerenciaCancelamento and the dialog use afterwards. It must therefore run on this same
    // selection before the dialog opens.
    if (!verificaSelecaoCancelamento(selecao))
        return;
    if (ui::MessageDlg(QStringLiteral("Deseja realmente Cancelar esta(s) NFe(s)?"), ui::mtConfirmation,
                       {ui::mbYes, ui::mbNo})
        != ui::mrYes)
        return;
    core::Owned<TF_eDocCancelamento> dialogo(
        new TF_eDocCancelamento(this, this, selecao, TabSheetRomaneio->TabVisible()));
    RichProgresso->Clear();
    // Both members outlive a run. A justification left over from the previous one would be taken
    // as typed by cancelarNFeBanco, which looks for a substitute only when the text is blank, and
    // a leftover true flag would pass for a confirmation.
    vJustificativaCancelamento.clear();
    vCancelamentoConfirmado = false;
    // The buttons are disabled for the whole run, so every way out has to enable them again: the
    // abort handler does it before raising again, and the other paths reach the call at the end.
    habilitarOperacoes(false);
    try {
        gerenciaCancelamento(selecao, dialogo.get());
        // Inside the try on purpose: it is reached when the walk over the notes ended without an
        // exception and the user confirmed. After a failure half-way the monitoring step is
        // skipped.
        if (utilizaSistemaMonitoramento && vCancelamentoConfirmado)
            cancelarIntegracaoMonitoramento();
        if (vCancelamentoConfirmado && TabSheetNFe->TabVisible())
            GroupBoxCancelamento->SetVisible(true);
    } catch (const core::EAbort&) {
        habilitarOperacoes(true, true);
        throw;
    } catch (const std::exception& e) {
        // Notes are committed one by one, so those ahead of the failing one may already be
        // cancelled. The list is refreshed before the error is logged to show their new situation.
        atualizarDocumentos(selecao);
        exibirLog(QString(), ui::clRed);
        exibirLog(msg(e), ui::clRed);
    }
    habilitarOperacoes(true, true);
}

// True when the note's order has at least one item in a return occurrence. The link is the order
// number, not the note id, so an occurrence on the order blocks the note that belongs to it.
bool TF_eDoc::VerificaBO(int id_nota)
{
    auto q = consulta(QStringLiteral("Q_VerificaBO"), QStringLiteral(R"(/*PRG# 2101*/
SELECT COUNT(*) QTD
  FROM NORIX_MAT.NOTA_SAIDA S, NORIX_VEN.BOLETIM_OCORRENCIA_DEV_ITEM B
 WHERE S.ID_NOTA_FISCAL = :ID_NOTA_FISCAL
   AND B.SEQUENCIAL_PEDIDO = S.SEQUENCIAL_PEDIDO)"));
    q->ParamByName(QStringLiteral("ID_NOTA_FISCAL"))->SetValue(id_nota);
    q->Open();
    return q->FieldByName(QStringLiteral("QTD"))->AsInteger() > 0;
}

// Walks the selection once and separates two outcomes: a note with a return occurrence is
// announced and left out while the rest goes on, whereas the refusals further down stop the whole
// cancellation.
bool TF_eDoc::verificaSelecaoCancelamento(db::TQuery* selecao)
{
    vPossuiNotaSaida = QStringLiteral("0");
    // The set is rebuilt on each check. gerenciaCancelamento skips the ids in it, and an id kept
    // from an earlier selection would silently leave out a note whose occurrence has since been
    // removed.
    notasComOcorrencia_.clear();
    SelecaoContada contagem;
    for (selecao->First(); !selecao->Eof(); selecao->Next()) {
        const int id = selecao->FieldByName(QStringLiteral("ID_NOTA_FISCAL"))->AsInteger();
        if (VerificaBO(id)) {
            notasComOcorrencia_.insert(id);
            // The number is padded with zeros to eight digits, so note 1234 is shown as
            // [00001234]. A longer number is printed in full.
            ui::MessageDlg(QStringLiteral("Nota fiscal [")
                               + QStringLiteral("%1").arg(selecao->FieldByName(QStringLiteral("NUMERO_DOCUMENTO"))->AsInteger(),
                                                          8, 10, QLatin1Char('0'))
                               + QStringLiteral("] \rcontem Ocorrencia de Devolução não podendo ser cancelada!"),
                           ui::mtInformation, {ui::mbOK});
            // Skipping the count has a visible effect: if three notes are selected and all three
            // have an occurrence, `contadas` stays 0 and the user then gets the "select a note"
            // refusal.
            continue;
        }
        contaDocumento(contagem, selecao, "SITUACAO", "NUMERO_DOCUMENTO");
        // One note of type 1 is enough to turn the flag on for the whole selection. It is text,
        // not a bool, because the dialog's validaReimpressao receives it in that form.
        if (texto(selecao, "TIPO_DOCUMENTO") == u"1")
            vPossuiNotaSaida = QStringLiteral("1");
    }
    // The loop leaves the dataset past its last row; going back to the first gives the following
    // code a current record to read.
    selecao->First();
    QString recusa = recusaComum(contagem, kNotas, [this] { return formaEmissaoSelecionada().codigo; });
    // These two conditions are form flags, not facts read in the loop. They are considered when
    // the shared refusals found nothing, so the user sees one message at a time, the first that
    // applies.
    if (recusa.isEmpty() && V_ValidaSigSifApuracaoFechamentoAbate)
        recusa = QStringLiteral("Atenção! Operação não permitida, Data de Abate está fechada na Apuração do Mapa de "
                                "Abate SIGSIF. Caso seja necessário reabra a apuração.!");
    else if (recusa.isEmpty() && V_ExistGuiaRecolhimento)
        recusa = QStringLiteral("Atenção! Operação não permitida, Nota(s) de Entrada de Acerto selecionada(s) "
                                "possui(em) Guia(s) de Recolhimento de ICMS vinculada(s). Deverá excluir todas as Guia "
                                "Recolhimento ICMS Antes de prosseguir com o cancelamento.");
    return semRecusa(recusa);
}

// Shared by the three kinds. The dialog is modal: its answers arrive through dadosCancelamento
// while ShowModal is running, and the flag read afterwards tells whether to go on. For CT-e and
// MDF-e `vPossuiNotaSaida` is "0", set by their selection checks.
bool TF_eDoc::confirmaDialogoCancelamento(TF_eDocCancelamento* dialogo)
{
    dialogo->MemoJustificativaCancelamento->Clear();
    dialogo->validaReimpressao(vPossuiNotaSaida);
    dialogo->ShowModal();
    return vCancelamentoConfirmado;
}

// Drives the notes once the selection is accepted: lists them in the dialog, waits for the
// confirmation and cancels them one at a time. With notes 10, 11 and 12 selected and an occurrence
// on 11, the dialog lists 10 and 12, and the second loop passes over 11 as well.
void TF_eDoc::gerenciaCancelamento(db::TQuery* selecao, TF_eDocCancelamento* dialogo)
{
    abreParametrosVenda();
    QStringList numeros;
    for (selecao->First(); !selecao->Eof(); selecao->Next())
        if (!notasComOcorrencia_.contains(selecao->FieldByName(QStringLiteral("ID_NOTA_FISCAL"))->AsInteger()))
            numeros << texto(selecao, "NUMERO_DOCUMENTO");
    selecao->First();
    dialogo->mostraDocumentos(numeros);
    if (!confirmaDialogoCancelamento(dialogo))
        return;
    // Copied after the dialog closes, since the answer is given in it. cancelarNFeBanco uses it to
    // choose between the row's reception and order and the dialog's.
    vVariosDocumentosComLeitor = dialogo->vVariosDocumentosComLeitor;
    const bool emiteNFe = empresaEmiteNFe();
    // An exception ends the walk and leaves the later notes untouched. A refusal inside
    // cancelarNFe or an answer that the note was not cancelled returns normally, so the next note
    // is still tried.
    for (selecao->First(); !selecao->Eof(); selecao->Next()) {
        const int id = selecao->FieldByName(QStringLiteral("ID_NOTA_FISCAL"))->AsInteger();
        if (notasComOcorrencia_.contains(id))
            continue;
        // The company setting, read once before the loop, decides the route for the whole
        // selection: through the manager, or in the database alone.
        if (emiteNFe)
            cancelarNFe(texto(selecao, "CHAVE_ACESSO"), id);
        else
            cancelarNotaImpressa(id);
    }
    atualizarDocumentos(selecao);
}

// Stands Q_cancelamento on one note. The query object is created once and kept; closing it before
// changing the parameter forces a new read, so the situation seen by the callers is the one now in
// the database. DATA_CANCELAMENTO_NFE is the stored date, or the database clock when the note has
// none.
void TF_eDoc::abreCancelamento(double id_nota)
{
    if (!Q_cancelamento)
        Q_cancelamento = CriaQuery(this, QStringLiteral("Q_cancelamento"), QStringLiteral(R"(/*PRG# 2101*/
SELECT N.CHAVE_ACESSO, N.ID_NOTA_FISCAL, N.NUMERO_DOCUMENTO, N.SERIE, N.SITUACAO, N.JUSTIFICATIVA_CANCELAMENTO,
       N.DATA_EMISSAO, NVL(N.DATA_CANCELAMENTO, SYSDATE) DATA_CANCELAMENTO_NFE
  FROM NORIX_NFE.NOTA_FISCAL N
 WHERE N.ID_NOTA_FISCAL = :ID_NOTA_FISCAL)"));
    Q_cancelamento->Close();
    Q_cancelamento->ParamByName(QStringLiteral("ID_NOTA_FISCAL"))->SetValue(id_nota);
    Q_cancelamento->Open();
}

// The situation of the first MDF-e carrying the note (or, with `id_nota` 0, the CT-e), when it is
// neither in typing nor cancelled.
QString TF_eDoc::mdfeAtivoDoDocumento(double id_nota, double id_cte)
{
    auto q = consulta(QStringLiteral("Q_MDFeDocumentos"), QStringLiteral(R"(/*PRG# 2101*/
SELECT M.ID_MDFE, M.SITUACAO_MDFE, NORIX_FIS.PKG_MDFE.DESCRICAO_SITUACAO(M.SITUACAO_MDFE) DESCRICAO_SITUACAO
  FROM NORIX_FIS.MDFE M, NORIX_FIS.MDFE_DOCUMENTO D
 WHERE D.ID_MDFE = M.ID_MDFE
   AND ((:ID_CTE = 0 AND D.ID_NOTA_FISCAL = :ID_NOTA_FISCAL) OR (:ID_NOTA_FISCAL = 0 AND D.ID_CTE = :ID_CTE))
 ORDER BY M.ID_MDFE)"));
    // A caller passes one id and 0 for the other, and the zero picks the branch of the OR. For
    // note 500 the values are 500 and 0: the first branch compares the note, and the second is
    // false because the note id is not 0. Two non-zero ids would match nothing.
    q->ParamByName(QStringLiteral("ID_NOTA_FISCAL"))->SetValue(id_nota);
    q->ParamByName(QStringLiteral("ID_CTE"))->SetValue(id_cte);
    q->Open();
    if (q->IsEmpty())
        return {};
    const QString s = texto(q.get(), "SITUACAO_MDFE");
    return s == u"D" || s == u"C" ? QString() : texto(q.get(), "DESCRICAO_SITUACAO");
}

// Cancels one note in both places. The database procedure runs first inside a transaction, then
// the manager is asked, and its answer decides between commit and rollback. That way a refusal by
// the database is known before the manager is asked for something a rollback cannot take back.
void TF_eDoc::cancelarNFe(const QString& chave_acesso, double id_nota)
{
    abreCancelamento(id_nota);
    // The situation is checked again on a fresh read: the selection was loaded before the
    // confirmation and the dialog, and an earlier note's processing may have taken a while, so its
    // copy can be out of date.
    if (texto(Q_cancelamento, "SITUACAO") != u"A") {
        ui::MessageDlg(QStringLiteral("Atenção! Somente é permitido cancelar uma nota fiscal eletrônica na situação "
                                      "\"Autorizada\"!"),
                       ui::mtWarning, {ui::mbOK});
        return;
    }
    const QString mdfe = mdfeAtivoDoDocumento(id_nota, 0);
    if (!mdfe.isEmpty()) {
        ui::MessageDlg(QStringLiteral("Atenção! A Nota Fiscal não poderá ser cancelada pois está ligada a um MDFe que "
                                      "está com a situação \"")
                           + mdfe + QStringLiteral("\"!"),
                       ui::mtWarning, {ui::mbOK});
        return;
    }
    const QVariant dataCancelamento = Q_cancelamento->FieldByName(QStringLiteral("DATA_CANCELAMENTO_NFE"))->Value();
    const QString numero = texto(Q_cancelamento, "NUMERO_DOCUMENTO");
    const QString serie = texto(Q_cancelamento, "SERIE");
    // Marked before the transaction below is opened, so that its rollback does not take the mark
    // away. A note with an unclear outcome can then be told from one that was never sent.
    setarSituacaoNFeProcessamento(id_nota);
    vMensagemCancelamentoNFe.clear();
    const bool nfse = abaNFSeAtiva();
    exibirLog(QStringLiteral("Configurando Cancelamento..."), ui::clBlack);
    db::Transaction transacao(*Q_cancelamento->Database());
    try {
        // Runs ahead of the request for a second reason: it fills a blank
        // `vJustificativaCancelamento`, and the same text is sent to the manager below.
        cancelarNFeBanco(id_nota, dataCancelamento);
        abreParametros();
        exibirLog(QStringLiteral("Carregando dados Cancelamento..."), ui::clBlack);
        exibirLog(QStringLiteral("Recebendo Retorno..."), ui::clBlack);
        edoc::TRetornoManager r;
        // Each typed value travels as its own form field.
        if (nfse) {
            // The service note is identified by series, number and integration id, not by an
            // access key. The id is a double and is converted to an integer first: QString::number
            // on the double 1234567 would give "1.23457e+06".
            const QString retorno = Manager.post(
                kApi + QStringLiteral("nfse/cancela"),
                {{QStringLiteral("NomeCidade"), texto(Q_Parametros, "CIDADE")},
                 {QStringLiteral("SerieRPS"), serie},
                 {QStringLiteral("NumRPS"), numero},
                 {QStringLiteral("IDIntegracao"), QString::number(qint64(id_nota))},
                 {QStringLiteral("CNPJ"), texto(Q_Parametros, "CNPJ")},
                 {QStringLiteral("Grupo"), texto(Q_Parametros, "EDOC_GRUPO")}});
            validaException(retorno);
            // Only the manager's own success answer cancels the service note.
            if (retorno.section(delimitador(), 0, 0).trimmed().compare(QLatin1String("OK"), Qt::CaseInsensitive) == 0) {
                r.situacao = QStringLiteral("C");
                r.dataCancelamento = U_NORIX::DataHoraServidor().toQDateTime().toString(QStringLiteral("dd/MM/yyyy"));
                vMensagemCancelamentoNFe = QStringLiteral("Cancelamento de NFSe feito com sucesso!");
            } else {
                // An answer without the leading OK leaves `r.situacao` unset, so the test below
                // takes the rollback branch and this text becomes the reason in the log.
                vMensagemCancelamentoNFe = retorno.trimmed();
            }
        } else {
            const QString retorno = Manager.post(kApi + QStringLiteral("nfe/cancela"),
                                                 {{QStringLiteral("ChaveNota"), chave_acesso},
                                                  {QStringLiteral("Justificativa"), vJustificativaCancelamento},
                                                  {QStringLiteral("CNPJ"), texto(Q_Parametros, "CNPJ")},
                                                  {QStringLiteral("Grupo"), texto(Q_Parametros, "EDOC_GRUPO")}});
            validaException(retorno);
            // The outcome of an NF-e is not taken from the answer to the request: the note is
            // looked up again by its key, and the situation found there fills `r`.
            r = validaRetornoCancelamento(retorno, id_nota, chave_acesso);
        }
        // Reached without an exception, so a note that was not cancelled is reported in red and
        // the walk goes on with the next one.
        if (r.situacao != u"C") {
            // Not cancelled at the manager: the note stays in processing for a later resolve.
            transacao.Rollback();
            exibirLog(QString(), ui::clRed);
            exibirLog((nfse ? QStringLiteral("NFSe ") : QStringLiteral("NFe ")) + numero
                          + QStringLiteral(" não foi cancelada: ") + vMensagemCancelamentoNFe,
                      ui::clRed);
        } else {
            // Committed before the steps that follow, because the manager has cancelled the note
            // by now. If fetching the XML or writing the final mark fails, the procedure's work
            // stays in the database.
            transacao.Commit();
            // The XML, the protocol and the final mark belong to the NF-e. For a service note the
            // committed procedure is the whole database side.
            if (!nfse) {
                setarSituacaoNFeCancelada(id_nota, chave_acesso, r.protocoloCancelamento, r.dataCancelamento);
                cancelarFaturamentoSupplier(id_nota);
            }
            exibirLog(QString(), ui::clGreen);
            exibirLog(vMensagemCancelamentoNFe, ui::clGreen);
        }
        vMensagemCancelamentoNFe.clear();
    } catch (...) {
        // Errors raised after the commit come through here too, with the same message box. The
        // exception leaves the method, and the walk over the selection stops at this note.
        falhou(kErroCancelamento);
    }
}

edoc::TRetornoManager TF_eDoc::validaRetornoCancelamento(const QString& retorno, double id_nota, const QString& chave)
{
    const QString d = delimitador();
    // Everything from the third part on is the message, with later delimiters kept: an answer made
    // of the parts p, s, m1 and m2 yields m1 and m2 still joined by the delimiter. The first two
    // parts are not read here.
    vMensagemCancelamentoNFe = retorno.section(d, 2).trimmed();
    return consultarNFePorChave(chave, id_nota);
}

// Calls the server's cancellation procedure for one note, using the dialog's answers in the
// members. It does not commit: cancelarNFe and cancelarNotaImpressa do so through their
// transaction, and setarSituacaoNFeCancelada through the commit in the block it runs next.
void TF_eDoc::cancelarNFeBanco(double id_nota, const QVariant& data_cancelamento)
{
    // The justification is taken in this order: the text typed in the dialog, the one stored with
    // the note, a fixed default. Blanks alone count as not typed. The result is written back to
    // the member because later steps read it from there.
    if (vJustificativaCancelamento.trimmed().isEmpty()) {
        const QString guardada = Q_cancelamento && Q_cancelamento->Active()
                                     ? texto(Q_cancelamento, "JUSTIFICATIVA_CANCELAMENTO")
                                     : QString();
        vJustificativaCancelamento = guardada.isEmpty() ? QStringLiteral("Erro na Digitação da Nota Fiscal") : guardada;
    }
    // The reception and destination order: the selected row's when the dialog answered row by
    // row, the dialog's own otherwise; below 1 is none.
    QVariant recepcao, destino;
    // Locate moves the selection query to this note before its columns are read. When the query is
    // closed or does not hold the note, the dialog's values are the sole source.
    if (Q_NFeSelecionada->Active() && Q_NFeSelecionada->Locate(QStringLiteral("ID_NOTA_FISCAL"), id_nota)) {
        const int daNotaRecepcao = Q_NFeSelecionada->FieldByName(QStringLiteral("ID_RECEPCAO_PRODUTO"))->AsInteger();
        const int daNotaDestino = Q_NFeSelecionada->FieldByName(QStringLiteral("SEQUENCIAL_PEDIDO_DESTINO"))->AsInteger();
        // With 7 from the dialog and 12 on the row, the flag decides: 12 when the answers were
        // given row by row, 7 otherwise. If both are below 1 the variant stays unset and is bound
        // that way.
        if (vIdRecepcaoProduto >= 1 || daNotaRecepcao >= 1)
            recepcao = vVariosDocumentosComLeitor ? daNotaRecepcao : vIdRecepcaoProduto;
        if (vSequencialPedidoDestino >= 1 || daNotaDestino >= 1)
            destino = vVariosDocumentosComLeitor ? daNotaDestino : vSequencialPedidoDestino;
    } else {
        if (vIdRecepcaoProduto >= 1)
            recepcao = vIdRecepcaoProduto;
        if (vSequencialPedidoDestino >= 1)
            destino = vSequencialPedidoDestino;
    }
    auto q = consulta(QStringLiteral("Q_CancelarNFe"), QStringLiteral(
        "begin\n  NORIX.PKG_NORIX.SET_USUARIO(USER);\n"
        "  norix_nfe.pkg_nota_fiscal.cancelar_nfe(:id_nota_fiscal, :reimprime_nota, :justificativa, "
        ":data_cancelamento, :motivo_cancelamento, :id_recepcao_fisica, :sequencia_pedido_destino);\nend;"));
    q->ParamByName(QStringLiteral("id_nota_fiscal"))->SetValue(id_nota);
    q->ParamByName(QStringLiteral("reimprime_nota"))->SetValue(vReimprimeNota);
    q->ParamByName(QStringLiteral("justificativa"))->SetValue(vJustificativaCancelamento);
    q->ParamByName(QStringLiteral("data_cancelamento"))->SetValue(data_cancelamento);
    q->ParamByName(QStringLiteral("motivo_cancelamento"))->SetValue(vMotivoCancelamento);
    q->ParamByName(QStringLiteral("id_recepcao_fisica"))->SetValue(recepcao);
    q->ParamByName(QStringLiteral("sequencia_pedido_destino"))->SetValue(destino);
    try {
        q->ExecSQL();
    } catch (const std::exception& e) {
        // The database's raw error text is translated for the user at this point, so the callers
        // log or wrap an already readable message.
        throw core::Exception(U_NORIX::TraduzMensagemErro(msg(e)));
    }
}

// The route for a company that does not issue NF-e. There is no manager to ask, so the procedure
// and its commit complete the cancellation, and no processing mark is needed.
void TF_eDoc::cancelarNotaImpressa(double id_nota)
{
    abreCancelamento(id_nota);
    if (texto(Q_cancelamento, "SITUACAO") != u"A") {
        ui::MessageDlg(QStringLiteral("Atenção! Somente é permitido cancelar uma nota fiscal eletrônica na situação "
                                      "\"Impressa\"!"),
                       ui::mtWarning, {ui::mbOK});
        return;
    }
    db::Transaction transacao(*Q_cancelamento->Database());
    try {
        cancelarNFeBanco(id_nota, Q_cancelamento->FieldByName(QStringLiteral("DATA_CANCELAMENTO_NFE"))->Value());
        transacao.Commit();
        exibirLog(QStringLiteral("Nota ") + texto(Q_cancelamento, "NUMERO_DOCUMENTO") + QStringLiteral(" cancelada."),
                  ui::clGreen);
    } catch (const std::exception& e) {
        // The message box depends on the country setting, but the exception is raised again either
        // way, so the error reaches the progress log and the remaining notes are not tried.
        if (!paisSemNFe())
            ui::MessageDlg(QStringLiteral("Ocorreu um erro durante o cancelamento da Nota.\rVerifique a mensagem "
                                          "destacada em vermelho no campo \"Progresso\" !"),
                           ui::mtError, {ui::mbOK});
        throw core::Exception(msg(e));
    }
}

QString TF_eDoc::buscarXmlCancelamentoNFe(const QString& chave)
{
    // The closing tag tells buscarXmlCancelamento where the document ends. It has to match the
    // XML's root element exactly, otherwise the result is an empty text.
    return buscarXmlCancelamento(QStringLiteral("nfe/consulta"), QStringLiteral("xmlcancdestinatario"),
                                 QStringLiteral("TspdNFe"), chave, QStringLiteral("</procCancNFe>"));
}

// The cancellation XML the manager keeps for a key: the answer without its first 9 characters, up
// to and including `fim`. Any failure gives an empty XML: the cancelled mark is written all the same.
QString TF_eDoc::buscarXmlCancelamento(const QString& consulta, const QString& campo, const QString& visao,
                                       const QString& chave, const QString& fim)
{
    try {
        // Inside this method `consulta` is the route parameter and hides the helper of the same
        // name, so a database query cannot be created here with that helper.
        const QString retorno = Manager.get(kApi + consulta, {{QStringLiteral("limite"), QStringLiteral("1")},
                                                              {QStringLiteral("Campos"), campo},
                                                              {QStringLiteral("Visao"), visao},
                                                              {QStringLiteral("Filtro"), QStringLiteral("chave=") + chave}});
        validaException(retorno);
        const QString corpo = retorno.mid(9);
        const qsizetype p = corpo.indexOf(fim);
        // The tag itself is kept: with "</procCancNFe>", 14 characters long, found at position
        // 200, the first 214 characters are returned. What follows the tag is dropped, and without
        // the tag nothing is returned, as a partial XML would be of no use.
        return p < 0 ? QString() : corpo.left(p + fim.size());
    } catch (const std::exception&) {
        return {};
    }
}

// Writes the final state of a cancelled NF-e: the XML, the protocol, the date and situation C. It
// does not depend on the caller having Q_cancelamento open on the right note, since it checks that
// and reopens it when needed.
void TF_eDoc::setarSituacaoNFeCancelada(double id_nota, const QString& chave, const QString& protocolo,
                                        const QString& data)
{
    const QString prefixo = QStringLiteral("Problemas ao setar a NFe para Cancelada\r");
    if (!Q_cancelamento || !Q_cancelamento->Active() || Q_cancelamento->IsEmpty()
        || Q_cancelamento->FieldByName(QStringLiteral("ID_NOTA_FISCAL"))->AsFloat() != id_nota)
        abreCancelamento(id_nota);
    // Fetched before the database work begins. A failed fetch yields an empty text and not an
    // exception, so it cannot prevent the update below.
    const QString xml = buscarXmlCancelamentoNFe(chave);
    try {
        cancelarNFeBanco(id_nota, Q_cancelamento->FieldByName(QStringLiteral("DATA_CANCELAMENTO_NFE"))->Value());
        // The update runs with the replication mode on, and the block switches it off both on
        // success and in its exception branch before raising again. The block commits by itself.
        // The date arrives as text with the day first, so 05/03 is read as 5 March.
        auto q = consulta(QStringLiteral("Q_NFeCancelada"), QStringLiteral(
            R"(begin
  norix.pkg_rpl.enable_replication_mode;
  update norix_nfe.nota_fiscal set xml_cancelamento = :xml, numero_protocolo_cancelamento = :protocolo,
         situacao = 'C', data_cancelamento = TO_DATE(:data, 'dd/MM/YYYY HH24:MI:ss')
   where id_nota_fiscal = :id_nota;
  norix.pkg_rpl.disable_replication_mode;
  commit;
exception
  when others then
    norix.pkg_rpl.disable_replication_mode;
    raise;
end;)"));
        q->ParamByName(QStringLiteral("xml"))->SetValue(xml);
        q->ParamByName(QStringLiteral("protocolo"))->SetValue(protocolo);
        q->ParamByName(QStringLiteral("data"))->SetValue(data);
        q->ParamByName(QStringLiteral("id_nota"))->SetValue(id_nota);
        q->ExecSQL();
    } catch (const std::exception& e) {
        // The replication mode never outlives the statement, whatever failed.
        try {
            // A second attempt to switch the mode off from outside the block. Its own failure is
            // swallowed so that the error reported to the user is the original one.
            auto off = consulta(QStringLiteral("Q_Replicacao"), QStringLiteral("begin norix.pkg_rpl.disable_replication_mode; end;"));
            off->ExecSQL();
        } catch (const std::exception&) {
        }
        throw core::Exception(prefixo + msg(e));
    }
}

// ---- CT-e --------------------------------------------------------------------------------------

db::TQuery* TF_eDoc::selecionarCTe()
{
    // The chosen ids travel through the table CLAUSULA_IN under key 1. The list must be emptied
    // before the grid's marks are stored, otherwise the ids of the previous selection would be
    // cancelled along with the new ones. The MDF-e selection uses the same key.
    U_NORIX::LimpaClausulaIn(1);
    marcaSelecionados(TabSheetCTe->TabVisible() ? cxGridDBTCTeAvulso : cxGridDBTViagem, QStringLiteral("ID_CTE"));
    return abrirCTeSelecionado();
}

// Builds the same selection from a list of ids, without looking at the grid. An empty list leaves
// key 1 empty, and the query returned then has no rows.
db::TQuery* TF_eDoc::reabrirCTeSelecionado(const QList<double>& ids)
{
    U_NORIX::LimpaClausulaIn(1);
    for (double id : ids)
        U_NORIX::InsereClausulaIn(1, id);
    return abrirCTeSelecionado();
}

db::TQuery* TF_eDoc::abrirCTeSelecionado()
{
    // The query is created once, and closing and opening it reads the ids now under key 1. The
    // outer join keeps a CT-e without a category, which then counts as issued inside the system
    // (0). IMPRESSA is 1 when at least one freight letter of the CT-e has been issued, and 0
    // otherwise.
    if (!Q_CTeSelecionado)
        Q_CTeSelecionado = CriaQuery(this, QStringLiteral("Q_CTeSelecionado"), QStringLiteral(R"(/*PRG# 2101*/
SELECT C.ID_CTE, C.SERIE, C.ESPECIE, C.NUMERO_DOCUMENTO, C.SITUACAO, C.CHAVE_ACESSO, C.FORMA_EMISSAO,
       C.CODIGO_EMPRESA, C.EMITENTE_ID_ENTIDADE, C.DOCUMENTO_MANUAL,
       NVL(CC.DOCUMENTO_EMITIDO_FORA_SISTEMA, 0) DOCUMENTO_EMITIDO_FORA_SISTEMA,
       (SELECT DECODE(COUNT(*), 0, 0, 1) FROM NORIX_FIS.CTE_CARTA_FRETE F, NORIX_FIS.CTE_CARTA_FRETE_EMISSAO E
         WHERE F.ID_CTE = C.ID_CTE AND E.ID_CTE_CARTA_FRETE = F.SEQUENCIAL_CARTA_FRETE) IMPRESSA
  FROM NORIX_FIS.CTE C, NORIX_FIS.CATEGORIA_CTE CC
 WHERE CC.ID_CATEGORIA_CTE(+) = C.CATEGORIA
   AND C.ID_CTE IN (SELECT NUMERO FROM NORIX.CLAUSULA_IN WHERE CHAVE = 1)
 ORDER BY C.SERIE, C.NUMERO_DOCUMENTO)"));
    Q_CTeSelecionado->Close();
    Q_CTeSelecionado->Open();
    return Q_CTeSelecionado;
}

void TF_eDoc::cancelarCTeFacade()
{
    db::TQuery* selecao = selecionarCTe();
    if (!verificaSelecaoCancelamentoCTe(selecao))
        return;
    cancelaSelecionados(selecao, QStringLiteral("Deseja realmente Cancelar esta(s) CTe(s)?"), QStringLiteral("ID_CTE"),
                        &TF_eDoc::gerenciaCancelamentoCTe);
}

// The confirmation, the dialog (only the justification: CT-e and MDF-e carry no shipped boxes) and
// the walk of the selected documents, with the buttons disabled meanwhile; a failure re-marks the
// selection and is logged in red.
void TF_eDoc::cancelaSelecionados(db::TQuery* selecao, const QString& pergunta, const QString& campoId,
                                  void (TF_eDoc::*gerencia)(db::TQuery*, TF_eDocCancelamento*))
{
    // The question comes before the dialog is built and before the log is cleared, so answering no
    // leaves the screen as it was.
    if (ui::MessageDlg(pergunta, ui::mtConfirmation, {ui::mbYes, ui::mbNo}) != ui::mrYes)
        return;
    abreParametrosVenda();
    core::Owned<TF_eDocCancelamento> dialogo(new TF_eDocCancelamento(this, this, nullptr, false));
    RichProgresso->Clear();
    vJustificativaCancelamento.clear();
    vCancelamentoConfirmado = false;
    habilitarOperacoes(false);
    try {
        (this->*gerencia)(selecao, dialogo.get());
    } catch (const core::EAbort&) {
        habilitarOperacoes(true, true);
        throw;
    } catch (const std::exception& e) {
        // The failing document interrupted the walk before its own refresh, so the list is
        // refreshed here. The id column differs by kind, ID_CTE or ID_MDFE, and has to be the one
        // the selection query contains.
        atualizarDocumentos(selecao, campoId);
        exibirLog(QString(), ui::clRed);
        exibirLog(msg(e), ui::clRed);
    }
    // Applies to CT-es alone, recognised by their id column. It also runs after a logged failure,
    // because the handler above does not leave the method and earlier CT-es of the selection may
    // already be cancelled.
    if (vCancelamentoConfirmado && campoId == u"ID_CTE")
        cte().ProcessaAverbacaoSeguro(selecao, true);
    habilitarOperacoes(true, true);
}

bool TF_eDoc::verificaSelecaoCancelamentoCTe(db::TQuery* selecao)
{
    // Reset so that a "1" left by an earlier selection of notes does not reach the dialog's
    // reprint check.
    vPossuiNotaSaida = QStringLiteral("0");
    SelecaoContada contagem;
    for (selecao->First(); !selecao->Eof(); selecao->Next())
        contaDocumento(contagem, selecao, "SITUACAO", "NUMERO_DOCUMENTO");
    selecao->First();
    return semRecusa(recusaComum(contagem, kCTes, [this] { return formaEmissaoSelecionada().codigo; }));
}

void TF_eDoc::gerenciaCancelamentoCTe(db::TQuery* selecao, TF_eDocCancelamento* dialogo)
{
    if (confirmaDialogoCancelamento(dialogo))
        cancelaCadaDocumento(selecao, QStringLiteral("ID_CTE"), &TF_eDoc::cancelarCTe);
}

// Cancels the selected documents from the first; the first failure stops the walk.
void TF_eDoc::cancelaCadaDocumento(db::TQuery* selecao, const QString& campoId, void (TF_eDoc::*cancela)(double))
{
    // A refusal inside the called method, such as a wrong situation, returns normally and the walk
    // goes on. After an exception the refresh below is skipped and cancelaSelecionados does it.
    for (selecao->First(); !selecao->Eof(); selecao->Next())
        (this->*cancela)(selecao->FieldByName(campoId)->AsFloat());
    atualizarDocumentos(selecao, campoId);
}

// One title with money received is enough: with two titles, one at 0 and the other at 150
// received, the count is 1 and the CT-e is held back until the receipt is reversed.
bool TF_eDoc::cteComTituloRecebido(double id_cte)
{
    auto q = consulta(QStringLiteral("Q_CTeTituloRecebido"), QStringLiteral(R"(/*PRG# 2101*/
SELECT COUNT(*) QTD
  FROM NORIX_FIS.CTE_TITULO_RECEBER T
 WHERE T.ID_CTE = :ID_CTE
   AND NORIX_FIN.PKG_TITULO_RECEBER.VALOR_RECEBIDO_TODOS(T.SEQUENCIAL_TITULO_RECEBER) > 0)"));
    q->ParamByName(QStringLiteral("ID_CTE"))->SetValue(id_cte);
    q->Open();
    return q->FieldByName(QStringLiteral("QTD"))->AsInteger() > 0;
}

// MAX makes the query return one row even when nothing matches, and NVL turns its null into 0. A
// CT-e without a category is therefore treated as issued inside the system.
int TF_eDoc::cteEmitidoForaSistema(double id_cte)
{
    auto q = consulta(QStringLiteral("Q_CTeForaSistema"), QStringLiteral(R"(/*PRG# 2101*/
SELECT NVL(MAX(CC.DOCUMENTO_EMITIDO_FORA_SISTEMA), 0) FORA_SISTEMA
  FROM NORIX_FIS.CTE C, NORIX_FIS.CATEGORIA_CTE CC
 WHERE CC.ID_CATEGORIA_CTE = C.CATEGORIA
   AND C.ID_CTE = :ID_CTE)"));
    q->ParamByName(QStringLiteral("ID_CTE"))->SetValue(id_cte);
    q->Open();
    return q->FieldByName(QStringLiteral("FORA_SISTEMA"))->AsInteger();
}

// The block commits by itself, so it must run before cancelarCTe opens its transaction. The P then
// survives a rollback and marks a CT-e whose cancellation was started but not concluded.
void TF_eDoc::setarSituacaoCTeProcessamento(double id_cte)
{
    try {
        auto q = consulta(QStringLiteral("Q_CTeProcessamento"), QStringLiteral(
            R"(begin
  update norix_fis.cte set situacao = 'P', usuario_transmissao = TRIM(USER) where id_cte = :id_cte;
  commit;
end;)"));
        q->ParamByName(QStringLiteral("id_cte"))->SetValue(id_cte);
        q->ExecSQL();
    } catch (const std::exception& e) {
        throw core::Exception(QStringLiteral("Problemas ao setar a CTe em processamento\r") + msg(e));
    }
}

// Needs Q_CancelamentoCTe open on this CT-e, as the stored justification is read from it. The
// procedure does not receive the justification; that is written later by gravaRetornoCancelamento.
// There is no commit here, so the work stays in the caller's transaction.
void TF_eDoc::cancelarCTeBanco(double id_cte, const QVariant& data_cancelamento)
{
    if (vJustificativaCancelamento.trimmed().isEmpty()) {
        const QString guardada = texto(Q_CancelamentoCTe, "JUSTIFICATIVA_CANCELAMENTO");
        vJustificativaCancelamento = guardada.isEmpty() ? QStringLiteral("Erro na Digitação da Nota Fiscal") : guardada;
    }
    auto q = consulta(QStringLiteral("Q_CancelarCTe"), QStringLiteral(
        R"(begin
  NORIX.PKG_NORIX.SET_USUARIO(USER);
  norix_fis.pkg_cte.cancelar_cte(:id_cte, :data_cancelamento, 'C');
end;)"));
    q->ParamByName(QStringLiteral("id_cte"))->SetValue(id_cte);
    q->ParamByName(QStringLiteral("data_cancelamento"))->SetValue(data_cancelamento);
    q->ExecSQL();
}

// Cancels one CT-e: fresh read, three refusals, processing mark, then the procedure and the
// manager inside one transaction. The refusals come before the mark, so a refused CT-e keeps its
// situation A.
void TF_eDoc::cancelarCTe(double id_cte)
{
    if (!Q_CancelamentoCTe)
        Q_CancelamentoCTe = CriaQuery(this, QStringLiteral("Q_CancelamentoCTe"), QStringLiteral(R"(/*PRG# 2101*/
SELECT C.ID_CTE, C.JUSTIFICATIVA_CANCELAMENTO, C.DATA_CANCELAMENTO, C.SITUACAO, C.CHAVE_ACESSO, C.NUMERO_DOCUMENTO,
       E.CPF_CNPJ CNPJ, NVL(C.DATA_CANCELAMENTO, SYSDATE) DATA_CANCELAMENTO_CTE, ES.FUSO_HORARIO FUSO
  FROM NORIX_FIS.CTE C, NORIX_VEN.ENTIDADE E, NORIX_FIS.EMPRESA EM, NORIX_MAT.ESTADO ES
 WHERE E.ID_ENTIDADE(+) = C.EMITENTE_ID_ENTIDADE
   AND EM.CODIGO_EMPRESA(+) = C.CODIGO_EMPRESA
   AND ES.UF(+) = EM.UF
   AND C.ID_CTE = :ID_CTE)"));
    Q_CancelamentoCTe->Close();
    Q_CancelamentoCTe->ParamByName(QStringLiteral("ID_CTE"))->SetValue(id_cte);
    Q_CancelamentoCTe->Open();
    if (texto(Q_CancelamentoCTe, "SITUACAO") != u"A") {
        ui::MessageDlg(QStringLiteral("Atenção! Somente é permitido cancelar uma CTe na situação \"Autorizada\"!"),
                       ui::mtWarning, {ui::mbOK});
        return;
    }
    const QString mdfe = mdfeAtivoDoDocumento(0, id_cte);
    if (!mdfe.isEmpty()) {
        ui::MessageDlg(QStringLiteral("Atenção! O CTe não poderá ser cancelado pois está ligado a um MDFe que está com a "
                                      "situação \"")
                           + mdfe + QStringLiteral("\"!"),
                       ui::mtWarning, {ui::mbOK});
        return;
    }
    if (cteComTituloRecebido(id_cte)) {
        ui::MessageDlg(QStringLiteral("Atenção! O CTe não poderá ser cancelado pois possui Título a Receber baixado. "
                                      "Estorne a baixa do título antes de cancelar o CTe!"),
                       ui::mtWarning, {ui::mbOK});
        return;
    }
    const QString chave = texto(Q_CancelamentoCTe, "CHAVE_ACESSO");
    const QString cnpj = texto(Q_CancelamentoCTe, "CNPJ");
    const QString fuso = texto(Q_CancelamentoCTe, "FUSO");
    const QString numero = texto(Q_CancelamentoCTe, "NUMERO_DOCUMENTO");
    const QVariant data = Q_CancelamentoCTe->FieldByName(QStringLiteral("DATA_CANCELAMENTO_CTE"))->Value();
    setarSituacaoCTeProcessamento(id_cte);
    vMensagemCancelamentoCTe.clear();
    exibirLog(QStringLiteral("Configurando Cancelamento..."), ui::clBlack);
    db::Transaction transacao(*Q_CancelamentoCTe->Database());
    try {
        cancelarCTeBanco(id_cte, data);
        if (cteEmitidoForaSistema(id_cte) != 0) {
            // Issued outside the system: nothing to cancel at the manager, so the database's
            // cancellation is the whole of it.
            transacao.Commit();
            exibirLog(QString(), ui::clGreen);
            exibirLog(QStringLiteral("CTe ") + numero + QStringLiteral(" emitido fora do sistema cancelado."), ui::clGreen);
            return;
        }
        abreParametros();
        exibirLog(QStringLiteral("Carregando dados Cancelamento..."), ui::clBlack);
        exibirLog(QStringLiteral("Recebendo Retorno..."), ui::clBlack);
        // The CNPJ is that of the CT-e's issuer, read with the document, while the group comes
        // from the general parameters. The time zone belongs to the state of the company that
        // issued it.
        const QString retorno = Manager.post(kApi + QStringLiteral("cte/cancela"),
                                             {{QStringLiteral("ChaveNota"), chave},
                                              {QStringLiteral("Justificativa"), vJustificativaCancelamento},
                                              {QStringLiteral("fuso"), fuso},
                                              {QStringLiteral("CNPJ"), cnpj},
                                              {QStringLiteral("Grupo"), texto(Q_Parametros, "EDOC_GRUPO")}});
        validaException(retorno);
        // A status that is not accepted raises an exception, so the commit on the next line is
        // reached for a cancelled CT-e and for no other outcome.
        validaRetornoCancelamentoCTe(retorno, id_cte);
        transacao.Commit();
        // After the commit on purpose: the mark and protocol are then already stored, and a
        // failure while fetching the date or the XML cannot undo them. "N" skips the extra
        // procedure call, which cancelarCTeBanco has already made.
        setarSituacaoCTeCancelado(id_cte, chave, QStringLiteral("N"));
    } catch (...) {
        falhou(kErroCancelamentoCTe);
    }
}

QString TF_eDoc::validaRetornoCancelamentoCTe(const QString& retorno, double id_cte)
{
    // Statuses 101 and 135 count as cancelled. The block must use the bind names :protocolo,
    // :justificativa and :id, since gravaRetornoCancelamento fills them by name for both kinds of
    // document.
    return gravaRetornoCancelamento(retorno, {QStringLiteral("101"), QStringLiteral("135")}, vMensagemCancelamentoCTe,
                                    QStringLiteral(
        R"(begin
  update norix_fis.cte set numero_protocolo_cancelamento = :protocolo,
         justificativa_cancelamento = :justificativa, usuario_cancelamento = trim(user), situacao = 'C'
   where id_cte = :id;
end;)"), id_cte);
}

// A CT-e or MDF-e cancellation answer: protocol, status and message at the delimiter. A status not
// among `aceitos` raises the message; otherwise `sqlCancelado` writes the protocol and the cancelled
// mark inside the open transaction, and the message is logged in green. Returns the status.
QString TF_eDoc::gravaRetornoCancelamento(const QString& retorno, const QStringList& aceitos, QString& mensagem,
                                          const QString& sqlCancelado, double id)
{
    const QString d = delimitador();
    const QString protocolo = retorno.section(d, 0, 0).trimmed();
    const QString status = retorno.section(d, 1, 1).trimmed();
    // `mensagem` refers to the caller's member and is set before the status is checked, so it
    // holds the manager's text after a refusal too. For the parts 987, 135 and a text, 987 is the
    // protocol and 135 the status.
    mensagem = retorno.section(d, 2).trimmed();
    // An answer without a third part would give an empty error, so the whole answer is used as the
    // message in that case.
    if (!aceitos.contains(status))
        throw core::Exception(mensagem.isEmpty() ? retorno.trimmed() : mensagem);
    auto q = consulta(QStringLiteral("Q_DocumentoCancelado"), sqlCancelado);
    q->ParamByName(QStringLiteral("protocolo"))->SetValue(protocolo);
    q->ParamByName(QStringLiteral("justificativa"))->SetValue(vJustificativaCancelamento);
    q->ParamByName(QStringLiteral("id"))->SetValue(id);
    q->ExecSQL();
    exibirLog(QString(), ui::clGreen);
    exibirLog(mensagem, ui::clGreen);
    return status;
}

// Completes a CT-e that the manager has cancelled. The cancellation date comes from a new query by
// key and the XML from a second one; both are fetched before the update that stores them, and that
// block commits by itself.
void TF_eDoc::setarSituacaoCTeCancelado(double id_cte, const QString& chave, const QString& tipo)
{
    try {
        const QString consultaCTe = Manager.get(
            kApi + QStringLiteral("cte/consulta"),
            {{QStringLiteral("limite"), QStringLiteral("1")},
             {QStringLiteral("Campos"), QStringLiteral("nprotenvio,chave,cstat,motivo,situacao,envemail,emailtomador,"
                                                       "dtCancelamento,dtAutorizacao,numero,serie")},
             {QStringLiteral("Filtro"), QStringLiteral("chave=") + chave}});
        validaException(consultaCTe);
        const edoc::TRetornoManager r = lerRetornoManager(consultaCTe, id_cte);
        const QString xml = buscarXmlCancelamento(QStringLiteral("cte/consulta"), QStringLiteral("xmlctecancelamento"),
                                                  QStringLiteral("TspdCTe"), chave, QStringLiteral("</procCancCTe>"));
        auto q = consulta(QStringLiteral("Q_CTeCanceladoFinal"), QStringLiteral(
            R"(begin
  norix.pkg_rpl.enable_replication_mode;
  update norix_fis.cte set situacao = 'C', xml_cancelamento = :xml,
         data_cancelamento = TO_DATE(:data, 'dd/MM/YYYY HH24:MI:ss')
   where id_cte = :id_cte;
  commit;
  norix.pkg_rpl.disable_replication_mode;
exception
  when others then
    norix.pkg_rpl.disable_replication_mode;
    raise;
end;)"));
        q->ParamByName(QStringLiteral("xml"))->SetValue(xml);
        q->ParamByName(QStringLiteral("data"))->SetValue(r.dataCancelamento);
        q->ParamByName(QStringLiteral("id_cte"))->SetValue(id_cte);
        q->ExecSQL();
        // Type "R" also runs the server's cancellation procedure, for a caller that has not done
        // so itself. It follows the update and has its own commit.
        if (tipo == u"R") {
            auto c = consulta(QStringLiteral("Q_CTeCanceladoServidor"), QStringLiteral(
                "begin\n  norix_fis.pkg_cte.cancelar_cte(:id_cte, sysdate, 'C');\n  commit;\nend;"));
            c->ParamByName(QStringLiteral("id_cte"))->SetValue(id_cte);
            c->ExecSQL();
        }
    } catch (const std::exception& e) {
        throw core::Exception(QStringLiteral("Problemas ao setar a CTe Cancelado\r") + msg(e));
    }
}

// ---- MDF-e -------------------------------------------------------------------------------------

db::TQuery* TF_eDoc::selecionarMDFe()
{
    // Same scheme and same key 1 as the CT-e selection: empty the list, store the marks, reopen
    // the query. Another selection made in between replaces the ids this query would read when
    // reopened.
    U_NORIX::LimpaClausulaIn(1);
    marcaSelecionados(cxGridDBTVMDFe, QStringLiteral("ID_MDFE"));
    if (!Q_MDFeSelecionado)
        Q_MDFeSelecionado = CriaQuery(this, QStringLiteral("Q_MDFeSelecionado"), QStringLiteral(R"(/*9038*/
SELECT M.ID_MDFE, M.NUMERO_MDFE, M.SERIE, M.SITUACAO_MDFE, M.FORMA_EMISSAO, M.CHAVE_ACESSO, M.CODIGO_EMPRESA,
       M.SEQUENCIAL_ROMANEIO, M.NUMERO_PROTOCOLO,
       REPLACE(TO_CHAR(M.DATA_AUTORIZACAO, 'YYYY-MM-DD HH24:MI:SS'), ' ', 'T') DATA_HORA_EVENTO,
       SUBSTR(NORIX_FIS.PKG_MDFE.DESCRICAO_SITUACAO(M.SITUACAO_MDFE), 1, 100) DESCRICAO_SITUACAO
  FROM NORIX_FIS.MDFE M
 WHERE M.ID_MDFE IN (SELECT NUMERO FROM NORIX.CLAUSULA_IN WHERE CHAVE = 1))"));
    Q_MDFeSelecionado->Close();
    Q_MDFeSelecionado->Open();
    return Q_MDFeSelecionado;
}

void TF_eDoc::cancelarMDFeFacade()
{
    db::TQuery* selecao = selecionarMDFe();
    if (!verificaSelecaoCancelamentoMDFe(selecao))
        return;
    cancelaSelecionados(selecao, QStringLiteral("Deseja realmente Cancelar esta(s) MDFe(s)?"), QStringLiteral("ID_MDFE"),
                        &TF_eDoc::gerenciaCancelamentoMDFe);
}

bool TF_eDoc::verificaSelecaoCancelamentoMDFe(db::TQuery* selecao)
{
    vPossuiNotaSaida = QStringLiteral("0");
    SelecaoContada contagem;
    for (selecao->First(); !selecao->Eof(); selecao->Next())
        contaDocumento(contagem, selecao, "SITUACAO_MDFE", "NUMERO_MDFE", {QStringLiteral("A"), QStringLiteral("E")});
    selecao->First();
    // The emission mode function is empty here. That works because `kMDFes` has no `sigla`, and
    // recusaComum then stops before calling it.
    return semRecusa(recusaComum(contagem, kMDFes, {}));
}

void TF_eDoc::gerenciaCancelamentoMDFe(db::TQuery* selecao, TF_eDocCancelamento* dialogo)
{
    if (confirmaDialogoCancelamento(dialogo))
        cancelaCadaDocumento(selecao, QStringLiteral("ID_MDFE"), &TF_eDoc::cancelarMDFe);
}

// Cancels one MDF-e. Unlike the CT-e, no server procedure is called: the one database change in
// the transaction is the mark written by validaRetornoCancelamentoMDFe. There is no handler here
// either, so an error goes up to cancelaSelecionados, which logs it without a message box of its
// own.
void TF_eDoc::cancelarMDFe(double id_mdfe)
{
    auto q = consulta(QStringLiteral("Q_CancelamentoMDFe"), QStringLiteral(R"(/*9038*/
SELECT M.ID_MDFE, M.JUSTIFICATIVA_CANCELAMENTO, M.DATA_CANCELAMENTO, M.SITUACAO_MDFE, M.CHAVE_ACESSO,
       M.EMITENTE_CNPJ CNPJ, NVL(M.DATA_CANCELAMENTO, SYSDATE) DATA_CANCELAMENTO_MDFE,
       REPLACE(TO_CHAR(SYSDATE, 'YYYY-MM-DD HH24:MI:SS'), ' ', 'T') || SESSIONTIMEZONE DATA_HORA_EVENTO
  FROM NORIX_FIS.MDFE M
 WHERE M.ID_MDFE = :ID_MDFE)"));
    q->ParamByName(QStringLiteral("ID_MDFE"))->SetValue(id_mdfe);
    q->Open();
    // Tested on a fresh read and narrower than the selection check, which lets E through as well:
    // a document in situation E gets this warning and is skipped.
    if (texto(q.get(), "SITUACAO_MDFE") != u"A") {
        ui::MessageDlg(QStringLiteral("Atenção! Somente é permitido cancelar uma MDFe na situação \"Autorizada\"!"),
                       ui::mtWarning, {ui::mbOK});
        return;
    }
    const QString chave = texto(q.get(), "CHAVE_ACESSO");
    // Set before the transaction is opened, as with the other kinds, so the mark is not part of
    // what a failure below undoes.
    mdfe().setarSituacaoMDFeProcessamento(id_mdfe);
    vMensagemCancelamentoMDFe.clear();
    exibirLog(QStringLiteral("Configurando Cancelamento..."), ui::clBlack);
    db::Transaction transacao(*q->Database());
    // The moment of the event comes from the database, not from this machine. The blank between
    // day and hour becomes a T and the session's offset is appended, so half past two in the
    // afternoon ends in T14:30:00-03:00 for a session at that offset.
    const QString evento = texto(q.get(), "DATA_HORA_EVENTO");
    exibirLog(QStringLiteral("Carregando dados Cancelamento..."), ui::clBlack);
    exibirLog(QStringLiteral("Recebendo Retorno..."), ui::clBlack);
    const QString retorno = Manager.post(kApi + QStringLiteral("mdfe/cancela"),
                                         {{QStringLiteral("ChaveNota"), chave},
                                          {QStringLiteral("Justificativa"), vJustificativaCancelamento},
                                          {QStringLiteral("DHEvento"), evento}});
    validaException(retorno);
    // Raises when the status is not accepted, which skips the commit and lets the transaction
    // scope undo the work.
    validaRetornoCancelamentoMDFe(retorno, id_mdfe);
    transacao.Commit();
}

QString TF_eDoc::validaRetornoCancelamentoMDFe(const QString& retorno, double id_mdfe)
{
    // For an MDF-e 135 is the one accepted status; 101, which a CT-e also accepts, would raise the
    // manager's message here.
    return gravaRetornoCancelamento(retorno, {QStringLiteral("135")}, vMensagemCancelamentoMDFe, QStringLiteral(
        R"(begin
  update norix_fis.mdfe set numero_protocolo_cancelamento = :protocolo,
         justificativa_cancelamento = :justificativa, usuario_cancelamento = TRIM(USER), situacao_mdfe = 'C'
   where id_mdfe = :id;
end;)"), id_mdfe);
}
