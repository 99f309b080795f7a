// What the manager says of a manifest, applied to its row: the situation writers, the stored XML,
// the query by key and the result line; resolve and discard; the service status and the mode.
#include "edoc/mdfe/GerenciadorMDFe.h"

#include "edoc/U_eDoc.h"
#include "framework/Componentes.h"
#include "platform/data/TDatabase.h"
#include "platform/ui/Dialogs.h"

namespace edoc {

namespace {

// Brings the rows of NORIX_FIS.MDFE into line with the manager's answers and keeps the window's
// status and mode controls up to date. An answer is read into a TRetornoManager;
// processarSituacaoMDFe stores its XML and picks the writer for its situation letter, and
// exibirResultadoMDFe logs the outcome. The writers run blocks that commit by themselves, so an
// update stands even when a later step fails. Resolving chains these steps: query by key, post if
// still unresolved, write, show.
const QString kApiMDFe = QStringLiteral("/ManagerAPIWeb/mdfe/");

QString mensagemDe(const std::exception& e)
{
    return QString::fromUtf8(e.what());
}

} // namespace

// Can be called from an error handler: a list that fails to reopen is logged and not raised, and a
// null or closed `processados` means a plain refresh. Otherwise `processados` is walked to its
// end, so its cursor position is lost.
void GerenciadorMDFe::reselecionarMDFe(db::TDataSet* processados)
{
    // The manifests' own list, also when the tab joined a load's or a trip's window.
    db::TQuery* lista = e_.Q_MDFe;
    try {
        lista->Close();
        lista->Open();
    } catch (const core::EAbort&) {
        throw;
    } catch (const std::exception& ex) {
        e_.exibirLog(mensagemDe(ex), ui::clBlack);
        return;
    }
    // Not a unit of work of its own: whatever an interrupted step left open is given up, as the
    // list has just been read anew (no scope of this routine began it).
    db::TDatabase* banco = lista->Database();
    // Comes before the ticks are set, so it cannot undo them. Updates made through executa have
    // already committed and are not affected.
    if (banco && banco->InTransaction())
        banco->Rollback();
    if (!processados || !processados->Active())
        return;
    try {
        for (processados->First(); !processados->Eof(); processados->Next()) {
            // A processed manifest may no longer be in the reopened list; it is passed over and
            // the others are still ticked.
            if (!lista->Locate(QStringLiteral("ID_MDFE"), processados->FieldByName(QStringLiteral("ID_MDFE"))->Value()))
                continue;
            lista->Edit();
            lista->FieldByName(QStringLiteral("SEL"))->SetValue(1);
            lista->Post();
        }
    } catch (const core::EAbort&) {
        throw;
    } catch (const std::exception&) {
        // The marks are a convenience: the rows as reopened stay.
    }
}

// The XML is stored first, whatever the situation, so a failure there raises before the situation
// is written. "D" acts only in a resolve (flagResolve 1); with another flag, or with a letter not
// listed, the row keeps its situation.
void GerenciadorMDFe::processarSituacaoMDFe(TRetornoManager& r, int flagResolve)
{
    gravarXMLMDFe(r);
    const QString& s = r.situacao;
    if (s == u"E")
        setarSituacaoMDFeEncerrado(r);
    else if (s == u"A")
        setarSituacaoMDFeAutorizado(r);
    else if (s == u"G")
        setarSituacaoMDFeDenegado(r.id_documento);
    else if (s == u"C")
        setarSituacaoMDFeCancelado(r.id_documento, r.chaveAcesso);
    else if (s == u"P")
        setarSituacaoMDFeProcessamento(r.id_documento);
    else if (s == u"D" && flagResolve == 1) {
        // Committed before the discard, so if the manager refuses to discard, the row is already
        // back in typing.
        setarSituacaoMDFeDigitacao(r.id_documento);
        descartarMDFe(r.chaveAcesso);
    }
}

void GerenciadorMDFe::gravarXMLMDFe(const TRetornoManager& r)
{
    // The XML that came with the answer is preferred; the manager is asked for it by key only when
    // that one is empty.
    QString xml = r.xmlDestinatario;
    if (xml.isEmpty()) {
        try {
            xml = e_.Manager.get(kApiMDFe + QStringLiteral("consulta"),
                                 {{QStringLiteral("limite"), QStringLiteral("1")},
                                  {QStringLiteral("Campos"), QStringLiteral("xml")},
                                  {QStringLiteral("Visao"), QStringLiteral("TspdMDFe")},
                                  {QStringLiteral("Filtro"), QStringLiteral("chave=") + r.chaveAcesso}});
        } catch (const core::EAbort&) {
            throw;
        } catch (const std::exception&) {
            xml.clear();   // no XML this time: the one stored stays
        }
    }
    // Keeps a blank answer, or one the check recognises as a manager error, from overwriting the
    // XML already in the row.
    if (xml.trimmed().isEmpty() || validaExceptionSemRetornarExcecao(xml))
        return;
    executa(QStringLiteral(R"(begin
  update norix_fis.mdfe set arquivo_mdfe = :xml where id_mdfe = :id_mdfe;
  commit;
end;)"),
            {{QStringLiteral("xml"), xml}, {QStringLiteral("id_mdfe"), r.id_documento}},
            QStringLiteral("Problemas ao setar o XML no MDFe!\r"));
}

void GerenciadorMDFe::setarSituacaoMDFeAutorizado(const TRetornoManager& r)
{
    if (r.situacao != u"A")
        return;
    // The date arrives as text and is converted by the database, day before month: 05/03 is 5
    // March. Text in another layout makes the block fail, and the error is raised with the prefix
    // below.
    executa(QStringLiteral(R"(begin
  update norix_fis.mdfe set situacao_mdfe = 'A',
         data_autorizacao = TO_DATE(:data, 'dd/MM/YYYY HH24:MI:ss'),
         numero_protocolo = :protocolo
   where id_mdfe = :id_mdfe;
  commit;
end;)"),
            {{QStringLiteral("data"), r.dataAutorizacao},
             {QStringLiteral("protocolo"), r.protocolo},
             {QStringLiteral("id_mdfe"), r.id_documento}},
            QStringLiteral("Problemas ao setar a MDFe para Autorizada\r"));
}

void GerenciadorMDFe::setarSituacaoMDFeEncerrado(const TRetornoManager& r)
{
    // This guard matters for encerrarMDFe, which passes the answer on without looking at its
    // letter; processarSituacaoMDFe has already tested it.
    if (r.situacao != u"E")
        return;
    // USER is the login of the database session, so usuario_encerramento records whoever this
    // connection is logged in as.
    executa(QStringLiteral(R"(begin
  update norix_fis.mdfe set situacao_mdfe = 'E',
         data_encerramento = TO_DATE(:data, 'dd/MM/YYYY HH24:MI:ss'),
         numero_protocolo_encerramento = :protocolo, usuario_encerramento = USER
   where id_mdfe = :id_mdfe;
  commit;
end;)"),
            {{QStringLiteral("data"), r.dataEncerramento},
             {QStringLiteral("protocolo"), r.protocoloEncerramento},
             {QStringLiteral("id_mdfe"), r.id_documento}},
            QStringLiteral("Problemas ao setar a MDFe para Encerrada\r"));
}

// Also sets forma_emissao back to 1, the normal mode, so a manifest sent in contingency does not
// keep that mode when it returns to typing.
void GerenciadorMDFe::setarSituacaoMDFeDigitacao(double id_mdfe)
{
    executa(QStringLiteral(R"(begin
  update norix_fis.mdfe set situacao_mdfe = 'D', forma_emissao = 1
   where id_mdfe = :id_mdfe;
  commit;
end;)"),
            {{QStringLiteral("id_mdfe"), id_mdfe}}, QStringLiteral("Problemas ao setar a MDFe em digitação\r"));
}

// `update` is pasted into the block, so it must be fixed text without a closing semicolon, with
// its values passed as parameters. The commit runs while replication mode is still on. On failure
// the inner handler switches the mode off and raises again, so executa still sees the error.
void GerenciadorMDFe::executaReplicando(const QString& update, const QVariantMap& valores, const QString& prefixo)
{
    executa(QStringLiteral("begin\n  begin\n    norix.pkg_rpl.enable_replication_mode;\n    ") + update
                + QStringLiteral(R"(;
    commit;
    norix.pkg_rpl.disable_replication_mode;
  exception
    when others then
      norix.pkg_rpl.disable_replication_mode;
      raise;
  end;
end;)"),
            valores, prefixo);
}

void GerenciadorMDFe::setarSituacaoMDFeDenegado(double id_mdfe)
{
    // With an empty prefix, a failure shows the database's text alone.
    executaReplicando(QStringLiteral("update norix_fis.mdfe set situacao_mdfe = 'G' where id_mdfe = :id_mdfe"),
                      {{QStringLiteral("id_mdfe"), id_mdfe}}, QString());
}

void GerenciadorMDFe::setarSituacaoMDFeCancelado(double id_mdfe, const QString& chave_acesso)
{
    // The caller hands over only the ID and the key, so the cancellation date is fetched here.
    // Both requests come before the update: if either raises, the row stays as it was.
    const TRetornoManager consulta = consultarMDFePorChave(chave_acesso, id_mdfe);
    const QString xml = e_.buscarXmlCancelamento(QStringLiteral("mdfe/consulta"), QStringLiteral("xmlcancdestinatario"),
                                                 QStringLiteral("TspdMDFe"), chave_acesso,
                                                 QStringLiteral("</procCancMDFe>"));
    executaReplicando(QStringLiteral(R"(update norix_fis.mdfe set situacao_mdfe = 'C', usuario_cancelamento = USER,
           xml_cancelamento = :xml,
           data_cancelamento = TO_DATE(:data, 'DD/MM/YYYY HH24:MI:SS')
     where id_mdfe = :id_mdfe)"),
                      {{QStringLiteral("xml"), xml},
                       {QStringLiteral("data"), consulta.dataCancelamento},
                       {QStringLiteral("id_mdfe"), id_mdfe}},
                      QStringLiteral("Problemas ao setar a MDFe Cancelado\r"));
}

// The ID is not part of the request, which filters by key; it goes only to lerRetornoManager. That
// routine reads the fields asked for here, so the field list and its reading have to change
// together.
TRetornoManager GerenciadorMDFe::consultarMDFePorChave(const QString& chave, double id_mdfe)
{
    e_.setarParametrosEDoc(QVariant());
    const QString retorno = e_.Manager.get(
        kApiMDFe + QStringLiteral("consulta"),
        {{QStringLiteral("limite"), QStringLiteral("1")},
         {QStringLiteral("Campos"), QStringLiteral("nprotenvio,chave,cstat,motivo,situacao,envemail,email,dtCancelamento,"
                                                   "dtAutorizacao,nmdf,serie,nprotcanc,dtencerramento,nprotenc")},
         {QStringLiteral("Filtro"), QStringLiteral("chave=") + chave}});
    return e_.lerRetornoManager(retorno, id_mdfe);
}

void GerenciadorMDFe::exibirResultadoMDFe(const TRetornoManager& r)
{
    const QString& s = r.situacao;
    const QString inicio = QStringLiteral("MDFe: ") + r.numero_documento + QStringLiteral(" : Resultado: ");
    // These two cases omit the return code. "P" in contingency gives the description alone in
    // green, while "P" in normal mode falls through to the code, two spaces and the description in
    // red.
    if ((s == u"P" && r.descricaoFormaEmissao == u"CONTINGENCIA") || s == u"C") {
        e_.exibirLog(inicio + r.descricaoRetorno, ui::clGreen);
        return;
    }
    const QString linha = inicio + r.codigoRetorno.trimmed() + QStringLiteral("  ") + r.descricaoRetorno;
    if (s == u"P" || s == u"D" || s == u"G")
        e_.exibirLog(linha, ui::clRed);
    else if (s == u"A" || s == u"E")
        e_.exibirLog(linha, ui::clGreen);
    else
        e_.exibirLog(linha, ui::clBlack);
}

// ---- resolve and discard ------------------------------------------------------------------------

void GerenciadorMDFe::gerenciaResolveMDFe(db::TQuery* selecao)
{
    e_.RichProgresso->Clear();
    if (retornaModoMDFe().codigo != 1) {
        ui::MessageDlg(QStringLiteral("Atenção! Somente é possível utilizar o Resolve no modo Normal!"), ui::mtWarning,
                       {ui::mbOK});
        return;
    }
    try {
        if (!verificaSelecaoMDFe(QStringLiteral("R")))
            return;
        if (!selecao->IsEmpty())
            atualizarStatusMDFe();
        // Starts at the row the cursor is on, without First(), so `selecao` has to arrive at its
        // first row. resolverMDFe logs its own errors, so one failed manifest does not stop the
        // next; only an EAbort does.
        for (; !selecao->Eof(); selecao->Next()) {
            resolverMDFe(selecao->FieldByName(QStringLiteral("ID_MDFE"))->AsInteger(),
                         selecao->FieldByName(QStringLiteral("CHAVE_ACESSO"))->AsString());
            e_.exibirLog(QString(), ui::clBlack);
        }
        reselecionarMDFe(selecao);
    } catch (const core::EAbort&) {
        reselecionarMDFe(selecao);
        throw;
    } catch (const std::exception& ex) {
        reselecionarMDFe(selecao);
        e_.exibirLog(mensagemDe(ex), ui::clRed);
    }
}

QString GerenciadorMDFe::numeroSelecionado() const
{
    db::TQuery* selecao = e_.Q_MDFeSelecionado;
    // Tested in this order so that no field is read from a null, closed or finished query. The
    // number belongs to the selection's current row, not to the ID being resolved, and is used
    // only in the log record.
    return selecao && selecao->Active() && !selecao->Eof() ? selecao->FieldByName(QStringLiteral("NUMERO_MDFE"))->AsString()
                                                            : QString();
}

// Errors other than EAbort end in the progress log, and the caller gets `r` as far as it was
// filled.
TRetornoManager GerenciadorMDFe::resolverMDFe(int id_mdfe, const QString& chave)
{
    TRetornoManager r;
    try {
        e_.exibirLog(QStringLiteral("Consultando MDFe ..."), ui::clBlack);
        r = consultarMDFePorChave(chave, id_mdfe);
        const QString s = r.situacao.toUpper();
        // Only an unfinished situation is posted for resolving, and an empty one counts as
        // unfinished. If the manager already says "A", nothing is posted and the row is simply
        // brought up to "A" below.
        if (s == u"P" || s.isEmpty() || s == u"REGISTRADA" || s == u"ENVIADA" || s == u"REJEITADA") {
            e_.exibirLog(QStringLiteral("Setando parâmetros ..."), ui::clBlack);
            e_.exibirLog(QStringLiteral("Resolvendo MDFe..."), ui::clBlack);
            QString retorno;
            try {
                retorno = e_.Manager.post(kApiMDFe + QStringLiteral("resolve"), {{QStringLiteral("chaveNota"), chave}});
                // Recorded before the validation so that a refusal leaves its trace too; the
                // answer is cut to 1800 characters.
                e_.Registra_Log_Retorno(QStringLiteral("F_eDoc"), QStringLiteral("insert"),
                                        QStringLiteral("Resolve MDFE - ") + numeroSelecionado() + QStringLiteral(" - ")
                                            + retorno.left(1800).trimmed());
                e_.validaException(retorno);
            } catch (const EManagerTransporte&) {
                throw;   // no answer: the manager may hold the manifest authorised, so it stays "P"
            } catch (const std::exception& ex) {
                // The manager answered that it cannot resolve: the manifest goes back to typing,
                // and is discarded there unless the manager no longer knows it.
                setarSituacaoMDFeDigitacao(id_mdfe);
                if (!mensagemDe(ex).contains(QLatin1String("EspdManMDFeHandleNotFoundException")))
                    descartarMDFe(chave);
                // Goes to the outer handler, which logs it. The processing below is skipped, so
                // the row keeps the "D" just committed.
                throw;
            }
            e_.processarRetornoManager(id_mdfe, chave, r, true, QString(), retorno);
        } else if (r.descricaoRetorno.isEmpty()) {
            r.descricaoRetorno = QStringLiteral("MDFe Resolvido, faça as correções e transmita novamente");
        }
        e_.exibirLog(QStringLiteral("Processando retorno..."), ui::clBlack);
        processarSituacaoMDFe(r, 1);
        exibirResultadoMDFe(r);
    } catch (const core::EAbort&) {
        throw;
    } catch (const std::exception& ex) {
        e_.exibirLog(mensagemDe(ex), ui::clRed);
    }
    return r;
}

void GerenciadorMDFe::descartarMDFe(const QString& chave)
{
    try {
        e_.validaException(e_.Manager.post(kApiMDFe + QStringLiteral("descarta"), {{QStringLiteral("chaveNota"), chave}}));
    } catch (const core::EAbort&) {
        throw;
    } catch (const std::exception& ex) {
        // Wraps the error in a new exception with the text appended, so callers can no longer tell
        // its type, a transport failure included.
        throw core::Exception(QStringLiteral("Problemas ao descartar MDFe do Manager e-Doc!") + mensagemDe(ex));
    }
}

// ---- status and mode ----------------------------------------------------------------------------

void GerenciadorMDFe::atualizarStatusMDFe()
{
    // The button's state doubles as the throttle: while it is disabled no request is made, and
    // callers such as the closing go on without a fresh status.
    if (!e_.btnAtualizaStatus->Enabled())
        return;
    e_.btnAtualizaStatus->SetEnabled(false);
    e_.exibirLog(QStringLiteral("Consultando Status do Serviço..."), ui::clBlack);
    QString retorno;
    try {
        retorno = e_.Manager.get(kApiMDFe + QStringLiteral("status"));
    } catch (...) {
        // Without an answer there is no throttle to wait for: the user may ask again.
        e_.btnAtualizaStatus->SetEnabled(true);
        throw;
    }
    // Tested before validaException so that an expired certificate ends the routine here, without
    // an exception and without touching the labels.
    const bool vencido = e_.verificarCertificadoVencido(retorno);
    e_.btnAtualizaStatus->SetEnabled(false);   // until the throttle timer, or for good with the certificate expired
    if (vencido)
        return;
    e_.validaException(retorno);
    lerStatusMDFe(retorno);
    // Wipes everything logged so far, so callers have to ask for the status before writing lines
    // they want to keep.
    e_.RichProgresso->Clear();
    e_.TimerAtualizaStatus->SetEnabled(true);
}

void GerenciadorMDFe::lerStatusMDFe(const QString& retorno)
{
    const StatusMDFe s = lerStatusServicoMDFe(retorno);
    e_.lblAmbiente->SetCaption(s.ambiente);
    // Only the exact text "Normal" selects item 0; anything else, an empty mode included, counts
    // as contingency (item 1) and shows the reason box.
    const int item = s.modo == u"Normal" ? 0 : 1;
    e_.comboModo->SetItemIndex(item);
    // The tag keeps the mode the manager last reported, even after the user picks another item in
    // the combo.
    e_.comboModo->SetTag(item);
    e_.GroupBoxMotivoContingencia->SetVisible(item == 1);
    e_.lblSefaz->SetCaption(s.sefaz);
}

void GerenciadorMDFe::alterarModoMDFe(const QString& modo)
{
    try {
        e_.RichProgresso->Clear();
        e_.exibirLog(QStringLiteral("Solicitando alteração de modo ..."), ui::clBlack);
        const QString retorno = e_.Manager.get(kApiMDFe + QStringLiteral("modo"), {{QStringLiteral("Modo"), modo}});
        e_.exibirLog(QStringLiteral("recuperando retorno ..."), ui::clBlack);
        e_.validaException(retorno);
        // Both checks come before any control changes, so a refused change goes to the handler
        // with the reason box untouched.
        e_.validarModo(retorno);
        // Compared in upper case, so "Normal" and "NORMAL" are the same; any other text is handled
        // as contingency.
        if (modo.toUpper() != u"NORMAL") {
            e_.GroupBoxMotivoContingencia->SetVisible(true);
            ui::MessageDlg(QStringLiteral("Modo de Emissão alterado com sucesso para Contingência \rInforme o Motivo da "
                                          "Contingência."),
                           ui::mtInformation, {ui::mbOK});
        } else {
            e_.GroupBoxMotivoContingencia->SetVisible(false);
            ui::MessageDlg(QStringLiteral("Modo de Emissão alterado com sucesso para Normal"), ui::mtInformation,
                           {ui::mbOK});
        }
    } catch (const core::EAbort&) {
        throw;
    } catch (const std::exception& ex) {
        e_.exibirLog(QString(), ui::clRed);
        e_.exibirLog(mensagemDe(ex), ui::clRed);
        ui::MessageDlg(QStringLiteral("Problemas ao alterar Modo! Verifique a mensagem em vermelho no campo Progresso!\r")
                           + mensagemDe(ex),
                       ui::mtError, {ui::mbOK});
        try {
            // Puts the combo back to the mode the manager really has, as the change failed; while
            // the status button is disabled this does nothing.
            atualizarStatusMDFe();
        } catch (const core::EAbort&) {
            throw;
        } catch (const std::exception& s) {
            // A failure of this second request is only logged, as the user has already been told
            // of the first.
            e_.exibirLog(mensagemDe(s), ui::clRed);
        }
    }
}

} // namespace edoc
