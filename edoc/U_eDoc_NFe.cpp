// The manager window's NF-e document path: the tag text, the batch send and its answer, the
// single re-send of an EPEC note, resolve, discard, the stored XML, the situation writers and the
// user's printer for documents the manager prints.
#include "edoc/U_eDoc.h"
#include "edoc/cte/SaidasCTeMDFe.h"
#include "edoc/cte/GerenciadorCTe.h"
#include "edoc/mdfe/GerenciadorMDFe.h"
#include "edoc/nfse/GerenciadorNFSe.h"
#include "edoc/nfe/SaidasNFe.h"
#include "edoc/nfe/ValePallet.h"
#include "edoc/nfe/TagsNFe.h"

#include "framework/Componentes.h"
#include "globals/U_NORIX.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"

using U_NORIX::ProximaSequencia;

namespace {

// Prefix of the manager's routes in this path; document type and action are appended, so kApi +
// "nfe/envia" gives "/ManagerAPIWeb/nfe/envia".
const QString kApi = QStringLiteral("/ManagerAPIWeb/");
// The order of these names matters: enviarLoteNFe reads the answer by position and takes the field
// after the first "|" as the access key, so "chave" has to stay second. The whole line is then
// handed to processarRetornoManager.
const QString kCamposConsulta = QStringLiteral(
    "nprotenvio,chave,cstat,xmotivo,situacao,envemail,email,dtCancelamento,dtAutorizacao,nnf,serie,nprotcanc,"
    "xmldestinatario");

QString msg(const std::exception& e)
{
    return QString::fromUtf8(e.what());
}

// One statement on "Data_Base"; a failure is raised again with `prefixo` before the database's text.
void executa(const QString& sql, const QVariantMap& valores, const QString& prefixo)
{
    try {
        // The query has no owner component; core::Owned holds it, so it is released on the
        // throwing path as well.
        core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_SituacaoNFe"), sql));
        // The map's keys must match the bind names in the SQL. An empty map is allowed and runs
        // the statement as it stands, as the clean-up in denegarNFe does.
        for (auto it = valores.begin(); it != valores.end(); ++it)
            q->ParamByName(it.key())->SetValue(it.value());
        q->ExecSQL();
    } catch (const std::exception& e) {
        // Whatever was caught leaves as core::Exception, so callers can tell failures apart by the
        // prefix and text, not by type.
        throw core::Exception(prefixo + msg(e));
    }
}

// Posts a batch's text and reads back the lines of that batch.
QString enviaLote(TF_eDoc& e, const QStringList& lista, double lote)
{
    // The batch goes out as one CRLF-joined text. The answer to the post is checked first, so a
    // batch the manager rejected is not queried.
    e.validaException(e.Manager.post(kApi + QStringLiteral("nfe/envia"),
                                     {{QStringLiteral("arquivo"), lista.join(QStringLiteral("\r\n"))}}));
    e.exibirLog(QStringLiteral("Processando retorno..."), ui::clBlack);
    // The outcome comes from a second call filtered by the batch number. The number is a double
    // and is written with format 'f' and no decimals: the default format would turn 1234567 into
    // "1.23457e+06" and the filter would match nothing.
    const QString retorno = e.Manager.get(kApi + QStringLiteral("nfe/consulta"),
                                          {{QStringLiteral("Campos"), kCamposConsulta},
                                           {QStringLiteral("Visao"), QStringLiteral("TspdNFe")},
                                           {QStringLiteral("Filtro"), QStringLiteral("lote=") + QString::number(lote, 'f', 0)}});
    e.validaException(retorno);
    return retorno;
}

// Splits an answer into its lines, accepting CRLF and LF alike. Blank lines are dropped but kept
// lines are not trimmed: "a\r\n\r\nb " gives "a" and "b ".
QStringList linhasDe(const QString& texto)
{
    QStringList linhas;
    for (const QString& l : QString(texto).replace(QLatin1String("\r\n"), QLatin1String("\n")).split(u'\n'))
        if (!l.trimmed().isEmpty())
            linhas << l;
    return linhas;
}

} // namespace

// Creates the printing controls and connects the buttons. GroupBoxEdoc and the buttons must
// already exist, and this has to run before carregarPreferenciasImpressao, which uses the check
// box, the combo and the query made here.
void TF_eDoc::criarControlesNFe()
{
    auto* grupo = CriaComponente<ui::TGroupBox>(this, GroupBoxEdoc, QStringLiteral("GroupBoxImpressaoEdoc"));
    grupo->SetCaption(QStringLiteral("Impressão"));
    // Below the contingency reason, inside the manager's group: the caption needs its own line.
    grupo->SetBounds(8, 184, 314, 42);
    CheckUtilizaImpressaoEdoc = CriaComponente<ui::TCheckBox>(this, grupo, QStringLiteral("CheckUtilizaImpressaoEdoc"));
    CheckUtilizaImpressaoEdoc->SetCaption(QStringLiteral("Utilizar Gerenciador eDoc"));
    CheckUtilizaImpressaoEdoc->SetBounds(6, 18, 170, 17);
    CheckUtilizaImpressaoEdoc->OnClick = ui::Method(this, &TF_eDoc::CheckUtilizaImpressaoEdocClick);
    ComboBoxImpressoras = CriaComponente<ui::TComboBox>(this, grupo, QStringLiteral("ComboBoxImpressoras"));
    ComboBoxImpressoras->SetStyle(ui::csDropDownList);
    ComboBoxImpressoras->SetBounds(180, 15, 128, 21);
    // Hidden until the check box is ticked; CheckUtilizaImpressaoEdocClick shows and fills it.
    ComboBoxImpressoras->SetVisible(false);
    ComboBoxImpressoras->OnCloseUp = ui::Method(this, &TF_eDoc::ComboBoxImpressorasCloseUp);
    // Only prepared here. carregarPreferenciasImpressao binds the employee and opens it; the click
    // handler and the writer then read the row from the open query.
    Q_UsuarioPreferencias = CriaQuery(this, QStringLiteral("Q_UsuarioPreferencias"), QStringLiteral(
        "SELECT p.id_usuario_preferencias, p.utiliza_impressao_edoc, p.impressora, p.id_entidade "
        "FROM norix.usuario_preferencias p WHERE id_entidade = :id_entidade"));

    OnCloseQuery = ui::Method(this, &TF_eDoc::FormCloseQuery);
    btnEnvia->OnClick = ui::Method(this, &TF_eDoc::btnEnviaClick);
    btnResolve->OnClick = ui::Method(this, &TF_eDoc::btnResolveClick);
    btnExportaRomaneioExcel->OnClick = ui::Method(this, &TF_eDoc::btnExportaRomaneioExcelClick);

    // Print, preview, e-mail and XML: of the MDF-e on their tab, of the CT-e on the CT-e and trip
    // tabs, of the notes elsewhere.
    auto saida = [this](void (edoc::SaidasNFe::*acao)(db::TQuery*), void (edoc::SaidasCTeMDFe::*outra)(),
                        const QString& importado) {
        // The inner lambda outlives this method, so the method pointers and the text are captured
        // by value. The tabs are tested at each click, not when the buttons are wired.
        return [this, acao, outra, importado](core::TObject*) {
            // An imported document wins over whatever tab is showing. An empty `importado` opts a
            // button out of this branch, which is how the e-mail button always goes on to the tab
            // tests.
            if (dfeImportada() && !importado.isEmpty()) {
                vTipo = importado;
                edoc::SaidasNFe(*this).processarDocumentoImportado(vTipo);
            } else if (TabSheetMDFe->TabVisible() && TabSheetMDFe->Visible()) {
                // The flag is true for the MDF-e and false for the CT-e; the same class serves
                // both, so a wrong flag would act on the other document type.
                edoc::SaidasCTeMDFe saidas(*this, true);
                (saidas.*outra)();
            } else if (TabSheetCTe->TabVisible() || (TabSheetViagem->TabVisible() && TabSheetViagem->Visible())) {
                // For the CT-e tab TabVisible alone is enough, while the MDF-e and trip tabs must
                // also be Visible. The MDF-e test therefore has to come first, or a shown CT-e tab
                // would take its clicks.
                edoc::SaidasCTeMDFe saidas(*this, false);
                (saidas.*outra)();
            } else if (acao == &edoc::SaidasNFe::reenviarEmailFacade && TabSheetNFSe->TabVisible()
                       && TabSheetNFSe->Visible()) {
                // Only the e-mail button has an NFS-e route of its own. The comparison with the
                // method pointer singles it out; the other three fall through to the note outputs
                // on that tab.
                edoc::SaidasNFe(*this).gerenciaReenvioemailsNFSe(selecionarNFe());
            } else {
                edoc::SaidasNFe saidas(*this);
                (saidas.*acao)(selecionarNFe());
            }
        };
    };
    btnImprime->OnClick =
        saida(&edoc::SaidasNFe::imprimeFacade, &edoc::SaidasCTeMDFe::imprimeFacade, QStringLiteral("Imprimir"));
    btnPreview->OnClick =
        saida(&edoc::SaidasNFe::previewFacade, &edoc::SaidasCTeMDFe::previewFacade, QStringLiteral("Visualizar"));
    btnReenvia->OnClick =
        saida(&edoc::SaidasNFe::reenviarEmailFacade, &edoc::SaidasCTeMDFe::reenviarEmailFacade, QString());
    btnExporta->OnClick =
        saida(&edoc::SaidasNFe::exportarXmlFacade, &edoc::SaidasCTeMDFe::exportarXmlFacade, QStringLiteral("Exportar"));
}

// ---- printing preference ---------------------------------------------------------------------

void TF_eDoc::carregarPreferenciasImpressao()
{
    ComboBoxImpressoras->Items()->Clear();
    // The employee is found by the database login: USER is compared with the upper-cased username,
    // so the case in which the username was stored does not matter.
    core::Owned<db::TQuery> f(CriaQuery(nullptr, QStringLiteral("Q_EntidadeUsuario"), QStringLiteral(
        "SELECT f.id_entidade FROM norix_rh.funcionario f WHERE upper(username) = TRIM(USER)")));
    f->Open();
    // Null when the login has no employee. The query below then compares id_entidade with null,
    // which matches no row, so the box ends up unticked and gravarPreferenciasImpressao later
    // writes nothing.
    vEntidadeUsuario_ = f->IsEmpty() ? QVariant() : f->FieldByName(QStringLiteral("ID_ENTIDADE"))->Value();
    // Closed before the new value is bound, so that Open runs the query again for this employee
    // instead of keeping an earlier result.
    Q_UsuarioPreferencias->Close();
    Q_UsuarioPreferencias->ParamByName(QStringLiteral("id_entidade"))->SetValue(vEntidadeUsuario_);
    Q_UsuarioPreferencias->Open();
    const bool usa = !Q_UsuarioPreferencias->IsEmpty()
                     && Q_UsuarioPreferencias->FieldByName(QStringLiteral("UTILIZA_IMPRESSAO_EDOC"))->AsInteger() == 1;
    if (usa) {
        // Setting a box that is already ticked changes nothing and would not run its handler, so
        // the handler is called directly to rebuild the printer list.
        if (CheckUtilizaImpressaoEdoc->Checked())
            CheckUtilizaImpressaoEdocClick(CheckUtilizaImpressaoEdoc);
        else
            CheckUtilizaImpressaoEdoc->SetChecked(true);   // runs the click handler
    } else {
        CheckUtilizaImpressaoEdoc->SetChecked(false);
        ComboBoxImpressoras->SetVisible(false);
    }
}

void TF_eDoc::CheckUtilizaImpressaoEdocClick(core::TObject*)
{
    // The list is rebuilt on each click and the saved printer is selected again, so unticking and
    // ticking the box drops a choice that has not been written yet.
    ComboBoxImpressoras->Items()->Clear();
    if (!CheckUtilizaImpressaoEdoc->Checked()) {
        ComboBoxImpressoras->SetVisible(false);
        return;
    }
    ComboBoxImpressoras->SetVisible(true);
    // The printers come from one parameter separated by ";". Names are trimmed and blanks skipped,
    // so "A; B;;" gives two entries. Without an open parameter row the list stays empty.
    const QString lista = Q_Parametros->Active() && !Q_Parametros->IsEmpty()
                              ? Q_Parametros->FieldByName(QStringLiteral("IMPRESSORAS_EDOC"))->AsString()
                              : QString();
    for (const QString& impressora : lista.split(u';'))
        if (!impressora.trimmed().isEmpty())
            ComboBoxImpressoras->Items()->Add(impressora.trimmed());
    const QString salva = Q_UsuarioPreferencias->Active() && !Q_UsuarioPreferencias->IsEmpty()
                              ? Q_UsuarioPreferencias->FieldByName(QStringLiteral("IMPRESSORA"))->AsString()
                              : QString();
    // A saved printer that is no longer listed gives -1, which max raises to 0, so the first
    // printer is chosen. With an empty list the index stays -1, since there is nothing to select.
    const int indice = ComboBoxImpressoras->Items()->IndexOf(salva);
    ComboBoxImpressoras->SetItemIndex(ComboBoxImpressoras->Items()->Count() ? std::max(indice, 0) : -1);
}

void TF_eDoc::ComboBoxImpressorasCloseUp(core::TObject*)
{
    // Kept on the window until the close request writes it.
}

void TF_eDoc::gravarPreferenciasImpressao()
{
    if (!vEntidadeUsuario_.isValid() || vEntidadeUsuario_.isNull())
        return;   // a user without employee record has no row to keep
    // The values come from the controls, not from the loaded row, so what the user sees at the
    // close request is what gets written.
    const bool usa = CheckUtilizaImpressaoEdoc->Checked();
    const QString impressora = usa ? ComboBoxImpressoras->GetText() : QString();
    try {
        const bool existe = Q_UsuarioPreferencias->Active() && !Q_UsuarioPreferencias->IsEmpty();
        // In the update, an empty printer reaches Oracle as null and nvl decides. With usa = 1,
        // decode gives the column's own value, so the stored printer is kept; with usa = 0 it
        // gives null, so the printer is cleared. Both blocks commit on their own.
        core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_GravaPreferencias"),
            existe ? QStringLiteral("begin\n"
                                    "  update norix.usuario_preferencias set utiliza_impressao_edoc = :usa,\n"
                                    "         impressora = nvl(:impressora, decode(:usa, 1, impressora, null))\n"
                                    "   where id_entidade = :id_entidade;\n  commit;\nend;")
                   : QStringLiteral("begin\n"
                                    "  insert into norix.usuario_preferencias (id_usuario_preferencias, "
                                    "utiliza_impressao_edoc, impressora, id_entidade)\n"
                                    "  values (norix.sq_usuario_preferencias.nextval, :usa, :impressora, :id_entidade);\n"
                                    "  commit;\nend;")));
        q->ParamByName(QStringLiteral("usa"))->SetValue(usa ? 1 : 0);
        q->ParamByName(QStringLiteral("impressora"))->SetValue(impressora);
        q->ParamByName(QStringLiteral("id_entidade"))->SetValue(vEntidadeUsuario_);
        q->ExecSQL();
    } catch (const std::exception& e) {
        // Logged and not raised: a preference that cannot be saved must not keep the window from
        // closing.
        exibirLog(msg(e), ui::clRed);
    }
}

void TF_eDoc::FormCloseQuery(core::TObject* Sender, bool& CanClose)
{
    // The base class decides first whether the window may close; the preference is written
    // afterwards whatever CanClose says.
    TF_Single_Form5::FormCloseQuery(Sender, CanClose);
    gravarPreferenciasImpressao();
}

// ---- tag document -----------------------------------------------------------------------------

void TF_eDoc::montarTagsNFe(TNFe& nfe)
{
    // The builder is created on first use and kept for the window's life, so all the notes of a
    // batch go through the same object.
    if (!tagsNFe_)
        tagsNFe_ = std::make_shared<edoc::TagsNFe>();
    // The builder gets the window's state as plain values and two callbacks. Progress is logged in
    // black and alerts in red, and neither stops the build; a check that must stop it has to
    // throw.
    edoc::ContextoTagsNFe contexto;
    contexto.impressora = impressoraEdocSelecionada();
    contexto.ambiente = lblAmbiente->Caption();
    contexto.log = [this](const QString& texto) { exibirLog(texto, ui::clBlack); };
    contexto.alerta = [this](const QString& texto) { exibirLog(texto, ui::clRed); };
    nfe.NFe = tagsNFe_->montar(nfe.id_nota, contexto);
    // Read after montar and before the next note is built, because the builder is shared between
    // notes.
    nfe.chave_acesso = tagsNFe_->chaveAcesso();
}

double TF_eDoc::numeroLoteNFe(QStringList& lista)
{
    // Draws a new number on each call and puts it in the list as, say, "NumLote=1234". The same
    // number has to go to enviaLote, which uses it to find the answer, and this line has to
    // precede the format line and the notes.
    const double numero = ProximaSequencia(QStringLiteral("norix_nfe.sq_numero_lote"));
    lista << QStringLiteral("NumLote=") + QString::number(numero, 'f', 0);
    return numero;
}

void TF_eDoc::validarRegraTransportadora(int id_nota)
{
    // The rule lives in the database package. A refusal arrives as an exception, so returning
    // normally means the note passed.
    executa(QStringLiteral("begin norix_nfe.pkg_nota_fiscal.validaregratransportadora(:id_nota); end;"),
            {{QStringLiteral("id_nota"), id_nota}}, QStringLiteral("Problemas na Validação\r"));
}

QString TF_eDoc::consultarNumeroAutomatico(const QString& tipo)
{
    // `tipo` is the route segment, such as "nfe", so other document types can use this as well.
    const QString retorno = Manager.get(kApi + tipo + QStringLiteral("/modo"), {{QStringLiteral("GetConfig"), QStringLiteral("1")}});
    validaException(retorno);
    // The key is matched without regard to case and with spaces trimmed: "numeroautomatico = 1"
    // gives "1". Everything after the first "=" is kept. A missing key gives an empty text, which
    // callers comparing with "1" read as not automatic.
    for (const QString& linha : linhasDe(retorno))
        if (linha.section(u'=', 0, 0).trimmed().compare(QLatin1String("NumeroAutomatico"), Qt::CaseInsensitive) == 0)
            return linha.section(u'=', 1).trimmed();
    return {};
}

// ---- selection --------------------------------------------------------------------------------

bool TF_eDoc::verificaSelecaoEnvioResolve(const QString& operacao)
{
    // Tests the window's own selection, not a dataset passed in, so the callers must have
    // refreshed Q_NFeSelecionada before. `operacao` is "E" for sending; any other value is treated
    // as resolving.
    db::TQuery* sel = Q_NFeSelecionada;
    if (!sel->Active() || sel->IsEmpty()) {
        ui::MessageDlg(QStringLiteral("Atenção! Selecione uma nota para prosseguir! "), ui::mtWarning, {ui::mbOK});
        return false;
    }
    // 50 notes pass and 51 are refused. Resolving has no limit.
    if (operacao == u"E" && sel->RecordCount() >= 51) {
        ui::MessageDlg(QStringLiteral("Atenção! Envio não permitido, selecione no máximo 50 NFe´s"), ui::mtWarning,
                       {ui::mbOK});
        return false;
    }
    // Counts the selected notes that are not in the required situation, so a single one blocks the
    // operation. It reads the ids stored under key 1 in CLAUSULA_IN, which must match the current
    // selection. NVL makes a null situation count as a mismatch; a bare <> would leave it out.
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_SituacaoSelecao"), QStringLiteral(
        "SELECT COUNT(*) QTD FROM NORIX_NFE.NOTA_FISCAL N "
        " WHERE N.ID_NOTA_FISCAL IN (SELECT NUMERO FROM NORIX.CLAUSULA_IN WHERE CHAVE = 1) "
        "   AND NVL(N.SITUACAO, ' ') <> :SITUACAO")));
    // Sending needs "D" (typing) and resolving needs "P" (processing), which keeps a note from
    // being sent twice while its answer is pending.
    q->ParamByName(QStringLiteral("SITUACAO"))->SetValue(operacao == u"E" ? QStringLiteral("D") : QStringLiteral("P"));
    q->Open();
    if (q->FieldByName(QStringLiteral("QTD"))->AsInteger() > 0) {
        ui::MessageDlg(operacao == u"E" ? QStringLiteral("Atenção! Somente é permitido enviar NFe em Digitação!\r"
                                                         "Utilize o botão resolver caso tenha NFe em Processamento.")
                                        : QStringLiteral("Atenção! Somente é permitido resolver NFe em Processamento!\r"
                                                         "Utilize o botão enviar caso tenha NFe em Digitação."),
                       ui::mtWarning, {ui::mbOK});
        return false;
    }
    // Form 1 is normal emission. Any other form is a contingency and needs a reason, but only when
    // sending.
    if (operacao == u"E" && formaEmissaoSelecionada().codigo != 1 && motivoContingencia().trimmed().isEmpty()) {
        ui::MessageDlg(QStringLiteral("Atenção! Informe o motivo da Contingência para prosseguir! "), ui::mtWarning,
                       {ui::mbOK});
        return false;
    }
    return true;
}

// ---- buttons ----------------------------------------------------------------------------------

namespace {

// Send and resolve alike: the shipment's billing date first, nothing without the manager's
// control, the operation buttons disabled while it runs.
bool executaOperacaoControlada(TF_eDoc& e, const QString& evento, const std::function<void()>& acao)
{
    // Runs before the buttons are disabled, so an exception here leaves them as they were.
    e.validarDataFaturamentoRomaneio();
    if (e.FSemControle) {
        // The refusal returns false and `acao` is not run. True means it came back without
        // throwing; failures it logs itself are not visible here.
        ui::MessageDlg(QStringLiteral("Atenção! \"") + evento + QStringLiteral("\"! Processo sem Controle."), ui::mtWarning,
                       {ui::mbOK});
        return false;
    }
    e.habilitarOperacoes(false);
    try {
        acao();
    } catch (...) {
        // Both ways out enable the buttons again; without this an exception would leave the window
        // locked. The exception itself goes on to the caller.
        e.habilitarOperacoes(true, true);
        throw;
    }
    e.habilitarOperacoes(true, true);
    return true;
}

} // namespace

namespace {

// The pallets that left with the first sent note, on screen; the send is done whatever happens here.
void previewValePallet(db::TQuery* selecao)
{
    try {
        if (!selecao->Active() || selecao->IsEmpty())
            return;
        // The batch loop has moved the cursor, so it is set back to the first note, the one the
        // voucher is opened for.
        selecao->First();
        core::Owned<core::TComponent> dono(new core::TComponent(nullptr));
        edoc::ValePallet vale(dono.get());
        if (vale.abrir(selecao->FieldByName(QStringLiteral("ID_NOTA_FISCAL"))->AsFloat()))
            vale.visualizar();
    } catch (const core::EAbort&) {
        // A user abort goes on to the caller. Other errors are dropped on purpose, since the notes
        // have already gone out.
        throw;
    } catch (const std::exception&) {
    }
}

// Trip monitoring through the company's REST or file layout ("T" or "A").
bool integraMonitoramentoViagem(const QVariant& empresa)
{
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_IntegraMonitoramento"), QStringLiteral(
        "SELECT COUNT(*) QTD FROM NORIX_VEN.PARAMETROS WHERE CODIGO_EMPRESA = :EMPRESA "
        "AND UTILIZA_MONITORAMENTO_VIAGEM = 1 AND LAYOUT_INTEGRACAO IN ('T', 'A')")));
    q->ParamByName(QStringLiteral("EMPRESA"))->SetValue(empresa);
    q->Open();
    // Any matching parameter row turns the integration on; no row, or another layout, leaves it
    // off.
    return q->FieldByName(QStringLiteral("QTD"))->AsInteger() > 0;
}

} // namespace

void TF_eDoc::btnEnviaClick(core::TObject*)
{
    // The tabs are tested in a fixed order and each branch returns, so one click sends one kind of
    // document. The selection is refreshed inside the lambda, hence after the billing date check
    // and with the buttons disabled.
    if (abaMDFeAtiva()) {
        executaOperacaoControlada(*this, QStringLiteral("Não poder ser efetuado o Envio do Documento Fiscal"),
                                  [this] { mdfe().enviarMDFeFacade(selecionarMDFe()); });
        return;
    }
    if (abaNFSeAtiva()) {
        executaOperacaoControlada(*this, QStringLiteral("Não poder ser efetuado o Envio do Documento Fiscal"),
                                  [this] { nfse().enviarNFSeFacade(selecionarNFSe()); });
        return;
    }
    if (abaCTeAtiva()) {
        executaOperacaoControlada(*this, QStringLiteral("Não poder ser efetuado o Envio do Documento Fiscal"),
                                  [this] { cte().gerenciaEnvioCTe(selecionarCTe()); });
        return;
    }
    // The mail to the carrier and the shipping files belong to a shipment, so they need its tab
    // shown. A process without control returns false and skips both.
    if (executaOperacaoControlada(*this, QStringLiteral("Não poder ser efetuado o Envio do Documento Fiscal"),
                                  [this] { enviarNFeFacade(selecionarNFe()); })
        && TabSheetRomaneio->TabVisible()) {
        EnviarEmailTransportadora(Q_NFeSelecionada);
        enviarArquivosExpedicao(Q_NFeSelecionada);
    }
}

void TF_eDoc::btnResolveClick(core::TObject*)
{
    // One guard serves all document types; the tab is examined inside the action, after the
    // billing date has been validated. Notes are the fallback when no other tab is active.
    executaOperacaoControlada(*this, QStringLiteral("Não poder ser efetuado o Evento de Resolver"), [this] {
        if (abaMDFeAtiva())
            mdfe().gerenciaResolveMDFe(selecionarMDFe());
        else if (abaCTeAtiva())
            cte().resolverCTeFacade(selecionarCTe());
        else if (abaNFSeAtiva())
            nfse().resolverNFSeFacade(selecionarNFSe());
        else
            resolverNFeFacade(selecionarNFe());
    });
}

// ---- send -------------------------------------------------------------------------------------

void TF_eDoc::enviarNFeFacade(db::TQuery* selecao)
{
    // The whole send in order: checks, payment steps that must precede the batch, the batch, then
    // the steps that rely on its outcome. Exceptions other than an abort end in the log here and
    // do not reach the button handler.
    if (!verificaSelecaoEnvioResolve(QStringLiteral("E")))
        return;
    RichProgresso->Clear();
    try {
        const bool romaneio = TabSheetRomaneio->TabVisible();
        if (romaneio) {
            // Pre-authorisation and card check come before the batch so that a note without valid
            // payment can be left out of it. Their counterparts, billing, payment slips and
            // capture, run after the send.
            validarPreAutorizacoesSupplier();
            verificarPagamentoCartao();
            if (selecao->IsEmpty())
                return;   // every note was held back by its card payment
        }
        enviarLoteNFe(selecao);
        if (romaneio) {
            enviarFaturamentoSupplier();
            solicitarBoletosSupplier();
            capturarPagamentoCartao();
        }
        exibirLog(QString(), ui::clBlack);
        // The selection is read again because the batch has changed the notes' situations in the
        // database.
        etapaBoletosAposEnvio(selecionarNFe());
        previewValePallet(Q_NFeSelecionada);
        atualizarDocumentos(Q_NFeSelecionada);
        if (utilizaSistemaMonitoramento)
            enviarXMLMonitoramento();
        if (utilizaIntegracaoSafeTrace)
            enviarXMLSafeTrace();
        if (integraMonitoramentoViagem(empresaCorrente()))
            enviarIntegracaoMonitoramento();
    } catch (const core::EAbort&) {
        throw;
    } catch (const std::exception& e) {
        // The grid is refreshed on failure too: notes may already have been committed as "P"
        // before the error, and the user needs to see that to resolve them.
        atualizarDocumentos(Q_NFeSelecionada);
        exibirLog(QString(), ui::clRed);
        exibirLog(msg(e), ui::clRed);
    }
}

edoc::TRetornoManager TF_eDoc::enviarLoteNFe(db::TQuery* selecao)
{
    edoc::TRetornoManager resultado;
    // With automatic numbering on, the manager would number the notes itself, while here the
    // numbers come from the system, so the batch is refused before a batch number is drawn.
    if (consultarNumeroAutomatico(QStringLiteral("nfe")) == u"1")
        throw core::Exception(QStringLiteral("Atenção! Operação não permitida!\r    O ducumento NF-e está com numeração\r"
                                             "      automática ativa no ManagerEdoc."));
    if (TabSheetOrdemCompra->TabVisible()) {
        bool entrada = false, saida = false;
        // The conditional picks which flag to set: type 0 marks an entry note, anything else an
        // outgoing one. A batch of one kind passes; a mixed one is refused, because the entry note
        // has to go first.
        for (selecao->First(); !selecao->Eof(); selecao->Next())
            (selecao->FieldByName(QStringLiteral("TIPO_DOCUMENTO"))->AsInteger() == 0 ? entrada : saida) = true;
        if (entrada && saida) {
            ui::MessageDlg(QStringLiteral("Por favor, selecione e envie primeiro a Nota de Entrada e depois a Nota de "
                                          "Devolução!"),
                           ui::mtError, {ui::mbOK});
            return resultado;
        }
    }
    exibirLog(QStringLiteral("Montando lote de envio NFe..."), ui::clBlack);
    // The text is made of the batch number line, the format line, then one block per note, in that
    // order.
    QStringList lista;
    const double lote = numeroLoteNFe(lista);
    lista << QStringLiteral("Formato=tx2");

    // Every text is built before any note leaves typing: a failed check leaves the batch in "D".
    QList<double> notas;
    for (selecao->First(); !selecao->Eof(); selecao->Next()) {
        TNFe nfe;
        nfe.id_nota = selecao->FieldByName(QStringLiteral("ID_NOTA_FISCAL"))->AsInteger();
        // Only notes stored with form 1 take the form chosen in the window; a note that already
        // has another form keeps it. It is written before the tags are built, so the build sees
        // the stored form.
        if (selecao->FieldByName(QStringLiteral("FORMA_EMISSAO"))->AsInteger() == 1)
            setarFormaEmissaoNFe(nfe);
        validarRegraTransportadora(nfe.id_nota);
        montarTagsNFe(nfe);
        lista << nfe.NFe;
        notas << nfe.id_nota;
        exibirLog(QStringLiteral("NFe ") + selecao->FieldByName(QStringLiteral("NUMERO_DOCUMENTO"))->AsString()
                      + QStringLiteral(" adicionado ao lote."),
                  ui::clBlack);
    }
    // Committed as "P" before the post. If the connection drops afterwards, the notes stay in
    // processing and can be resolved, instead of looking as if they had not been sent.
    for (double id : notas)
        setarSituacaoNFeProcessamento(id);

    exibirLog(QStringLiteral("Enviando Lote...aguardando retorno da SEFAZ"), ui::clBlack);
    const QString retorno = enviaLote(*this, lista, lote);

    // Each line is applied on its own: one note's failure is logged and the others still count.
    const QString modo = formaEmissaoSelecionada().descricao;
    for (const QString& linha : linhasDe(retorno)) {
        // Field 1 counted from zero is the access key, as ordered in kCamposConsulta. A line
        // without a key or with one outside the selection is skipped. Locate also moves the
        // cursor, and the next two reads depend on that.
        const QString chave = linha.section(u'|', 1, 1);
        if (chave.isEmpty() || !selecao->Locate(QStringLiteral("CHAVE_ACESSO"), chave))
            continue;
        const double id = selecao->FieldByName(QStringLiteral("ID_NOTA_FISCAL"))->AsFloat();
        const QString numero = selecao->FieldByName(QStringLiteral("NUMERO_DOCUMENTO"))->AsString();
        try {
            edoc::TRetornoManager r;
            processarRetornoManager(id, chave, r, false, modo, linha);
            aplicarSituacaoNFe(r, true);
            exibirRetornoManager(r, QStringLiteral("NFe"));
            // Keeps the last line that was applied in full; a line that failed leaves the earlier
            // result in place. With no usable line the caller gets an empty result.
            resultado = r;
        } catch (const core::EAbort&) {
            throw;
        } catch (const std::exception& e) {
            exibirLog(QStringLiteral("NFe: ") + numero + QStringLiteral(" : ") + msg(e), ui::clRed);
        }
    }
    return resultado;
}

// Sends one note as a batch of its own, with a new batch number. Errors are not caught here and go
// to the caller. The transport rule and the emission form are left alone, as aplicarSituacaoNFe
// has validated the first just before.
edoc::TRetornoManager TF_eDoc::reenviarNFe(int id_nota, const QString& chave)
{
    exibirLog(QStringLiteral("Envio NFe..."), ui::clBlack);
    QStringList lista;
    const double lote = numeroLoteNFe(lista);
    lista << QStringLiteral("Formato=tx2");
    TNFe nfe;
    nfe.id_nota = id_nota;
    montarTagsNFe(nfe);
    // Set after the tags are built, so a failed build does not touch the situation, and before the
    // post, as in the batch send.
    setarSituacaoNFeProcessamento(id_nota);
    lista << nfe.NFe << QStringLiteral("ignorarmodo=true");
    exibirLog(QStringLiteral("Enviando NFe...aguardando retorno da SEFAZ"), ui::clBlack);
    const QString retorno = enviaLote(*this, lista, lote);
    edoc::TRetornoManager r;
    const QStringList linhas = linhasDe(retorno);
    // The batch holds one note, so the first line is its answer; an empty answer is passed on as
    // an empty text.
    processarRetornoManager(id_nota, chave, r, false, formaEmissaoSelecionada().descricao,
                            linhas.isEmpty() ? QString() : linhas.first());
    aplicarSituacaoNFe(r, false);   // a re-send never re-sends again
    exibirRetornoManager(r, QStringLiteral("NFe"));
    return r;
}

// Turns the manager's situation into database writes: "A" authorised, "G" denied, "C" cancelled,
// "P" processing, "D" back to typing. Any other value writes nothing. `reenviar` allows the EPEC
// re-send.
void TF_eDoc::aplicarSituacaoNFe(const edoc::TRetornoManager& retorno, bool reenviar)
{
    const QString& s = retorno.situacao;
    if (s == u"A") {
        // The situation is committed before the XML is fetched, so a failure in gravarXMLNFe
        // leaves the note authorised.
        setarSituacaoNFeAutorizada(retorno);
        gravarXMLNFe(retorno);
    } else if (s == u"G") {
        denegarNFe(retorno.id_documento);
    } else if (s == u"C") {
        setarSituacaoNFeCancelada(retorno.id_documento, retorno.chaveAcesso, retorno.protocoloCancelamento,
                                  retorno.dataCancelamento);
    } else if (s == u"P") {
        setarSituacaoNFeProcessamento(retorno.id_documento);
        validarRegraTransportadora(int(retorno.id_documento));
        if (retorno.EPEC && reenviar) {
            // The manager rebuilds an EPEC note in normal mode when it is discarded and sent again.
            descartarNFe(retorno.chaveAcesso);
            // The recursion ends after one round: this call applies its own answer with reenviar =
            // false, so a second EPEC answer stays in "P".
            reenviarNFe(int(retorno.id_documento), retorno.chaveAcesso);
        }
    } else if (s == u"D") {
        // The discard comes first: if the manager refuses it, the exception leaves the note out of
        // typing and it cannot be sent again while the manager still holds it. The form then
        // returns to 1, normal.
        descartarNFe(retorno.chaveAcesso);
        setarSituacaoNFeDigitacao(retorno.id_documento);
        setarFormaEmissao(int(retorno.id_documento), 1);
    }
}

void TF_eDoc::exibirRetornoManager(const edoc::TRetornoManager& retorno, const QString& tipo)
{
    const QString& s = retorno.situacao;
    const QString forma = retorno.descricaoFormaEmissao;
    const QString inicio = tipo + QStringLiteral(": ") + retorno.numero_documento + QStringLiteral(" : ");
    const QString codigo = inicio + QStringLiteral("Código ") + retorno.codigoRetorno.trimmed() + QStringLiteral("  ")
                           + retorno.descricaoRetorno;
    // In contingency, "P" is an expected outcome, so it is shown in green without a code. "P"
    // under EPEC gives green; "P" under any other form gives red with the code; "A" and "C" are
    // green; an unknown situation is black with the code.
    if ((s == u"P" && (forma == u"FS-DA" || forma == u"DPEC" || forma == u"SCAN" || forma == u"EPEC")) || s == u"C")
        exibirLog(inicio + retorno.descricaoRetorno, ui::clGreen);
    else if (s == u"P" || s == u"D" || s == u"G")
        exibirLog(codigo, ui::clRed);
    else if (s != u"A")
        exibirLog(codigo, ui::clBlack);
    else
        exibirLog(inicio + retorno.descricaoRetorno, ui::clGreen);
}

void TF_eDoc::setarFormaEmissaoNFe(TNFe& nfe)
{
    // The description stays in memory with the note, while the code is written to the database at
    // once, even if the batch fails later.
    const edoc::TFormaEmissao forma = formaEmissaoSelecionada();
    nfe.descricaoFormaEmissao = forma.descricao;
    setarFormaEmissao(nfe.id_nota, forma.codigo);
}

// ---- resolve and discard ----------------------------------------------------------------------

void TF_eDoc::resolverNFeFacade(db::TQuery* Q_Notas)
{
    RichProgresso->Clear();
    // Forms 1 and 3 may resolve; the others stop here, before the selection is checked.
    const int codigo = formaEmissaoSelecionada().codigo;
    if (codigo != 1 && codigo != 3) {
        ui::MessageDlg(QStringLiteral("Atenção! Somente é possível utilizar o Resolve no modo Normal!"), ui::mtWarning,
                       {ui::mbOK});
        return;
    }
    if (!verificaSelecaoEnvioResolve(QStringLiteral("R")))
        return;
    try {
        QList<int> resolvidas;
        for (; !Q_Notas->Eof(); Q_Notas->Next()) {
            const int id = Q_Notas->FieldByName(QStringLiteral("ID_NOTA_FISCAL"))->AsInteger();
            // The ids are collected because the last step needs them after atualizarDocumentos has
            // refreshed the dataset.
            resolvidas << id;
            const QString chave = Q_Notas->FieldByName(QStringLiteral("CHAVE_ACESSO"))->AsString();
            if (!chave.trimmed().isEmpty()) {
                // resolverNFe logs its own errors, so one note's failure does not stop the loop.
                resolverNFe(id, chave);
            } else {
                exibirLog(QStringLiteral("Resolvendo NFe..."), ui::clBlack);
                // Without an access key there is nothing to look up in the manager, so the note
                // goes straight back to typing.
                setarSituacaoNFeDigitacao(id);
                exibirLog(QStringLiteral("NFe Resolvida!!"), ui::clBlack);
            }
            exibirLog(QString(), ui::clBlack);
        }
        atualizarDocumentos(Q_Notas);
        // Resolving may have authorised notes whose send got no answer, so the payment steps that
        // follow a send are run here too. Cancelling the billing comes last, per note.
        enviarFaturamentoSupplier();
        solicitarBoletosSupplier();
        capturarPagamentoCartao();
        for (int id : resolvidas)
            cancelarFaturamentoSupplier(id);
    } catch (const core::EAbort&) {
        throw;
    } catch (const std::exception& e) {
        atualizarDocumentos(Q_Notas);
        exibirLog(msg(e), ui::clRed);
    }
}

edoc::TRetornoManager TF_eDoc::resolverNFe(int id_nota, const QString& chave)
{
    edoc::TRetornoManager r;
    try {
        exibirLog(QStringLiteral("Consultando NFe ..."), ui::clBlack);
        // The manager is asked first: a note it has already authorised, for example, skips the
        // resolve call and goes straight to aplicarSituacaoNFe.
        r = consultarNFePorChave(chave, id_nota);
        const QString s = r.situacao.toUpper();
        // Only situations still open need a resolve. An empty one counts as open, since the
        // manager gave no final outcome.
        if (s == u"P" || s.isEmpty() || s == u"REGISTRADA" || s == u"ENVIADA" || s == u"RECEBIDA") {
            exibirLog(QStringLiteral("Setando parâmetros ..."), ui::clBlack);
            exibirLog(QStringLiteral("Resolvendo NFe..."), ui::clBlack);
            QString retorno;
            try {
                retorno = Manager.post(kApi + QStringLiteral("nfe/resolve"), {{QStringLiteral("chaveNota"), chave}});
                validaException(retorno);
            } catch (const edoc::EManagerTransporte&) {
                throw;   // no answer: the manager may hold the note authorised, so it stays "P"
            } catch (const std::exception& e) {
                // If the manager does not know the note there is nothing to discard, and with an
                // expired certificate the discard is skipped too. On any other error it is
                // discarded and its form reset to 1. In each case the note returns to "D"; if the
                // discard itself throws, that line is not reached and the note stays "P".
                const QString texto = msg(e);
                if (!texto.contains(QLatin1String("EspdManNFeHandleNotFoundException"))
                    && !texto.toUpper().contains(QLatin1String("CERTIFICADO VENCIDO"))) {
                    descartarNFe(chave);
                    setarFormaEmissao(id_nota, 1);
                }
                setarSituacaoNFeDigitacao(id_nota);
                // Goes to the outer handler, which logs it. The steps after the resolve are
                // skipped, so the situation just written is not overwritten.
                throw;
            }
            processarRetornoManager(id_nota, chave, r, true, formaEmissaoSelecionada().descricao, retorno);
        }
        exibirLog(QStringLiteral("Processando retorno..."), ui::clBlack);
        aplicarSituacaoNFe(r, true);
        exibirRetornoManager(r, QStringLiteral("NFe"));
    } catch (const core::EAbort&) {
        throw;
    } catch (const std::exception& e) {
        exibirLog(msg(e), ui::clRed);
    }
    // Returned after a logged failure as well, holding whatever had been read by then.
    return r;
}

void TF_eDoc::descartarNFe(const QString& chave)
{
    try {
        // validaException turns an error carried in the answer's text into an exception, so
        // transport and manager errors end up with the same prefix.
        validaException(Manager.post(kApi + QStringLiteral("nfe/descarta"), {{QStringLiteral("chaveNota"), chave}}));
    } catch (const std::exception& e) {
        throw core::Exception(QStringLiteral("Problemas ao descartar NFe do Manager e-Doc!") + msg(e));
    }
}

// ---- situation writers ------------------------------------------------------------------------

void TF_eDoc::setarSituacaoNFeProcessamento(double id_nota)
{
    // The block commits itself, so the change survives any later failure in the send. It also
    // records the login that transmitted the note.
    executa(QStringLiteral("begin\n  update norix_nfe.nota_fiscal set situacao = 'P', usuario_transmissao = TRIM(USER)\n"
                           "   where id_nota_fiscal = :id_nota;\n  commit;\nend;"),
            {{QStringLiteral("id_nota"), id_nota}}, QStringLiteral("Problemas ao setar a NFe em processamento\r"));
}

void TF_eDoc::setarSituacaoNFeAutorizada(const edoc::TRetornoManager& retorno)
{
    // The date travels as text and must be day/month/year with a 24-hour time, or TO_DATE raises
    // an error and neither date nor protocol is written.
    executa(QStringLiteral("begin\n  update norix_nfe.nota_fiscal set situacao = 'A',\n"
                           "         data_autorizacao = TO_DATE(:data,'dd/MM/YYYY HH24:MI:ss'),\n"
                           "         numero_protocolo = :protocolo\n   where id_nota_fiscal = :id_nota;\n  commit;\nend;"),
            {{QStringLiteral("data"), retorno.dataAutorizacao},
             {QStringLiteral("protocolo"), retorno.protocolo},
             {QStringLiteral("id_nota"), retorno.id_documento}},
            QStringLiteral("Problemas ao setar a NFe para Autorizada\r"));
}

void TF_eDoc::setarSituacaoNFeDigitacao(double id_nota)
{
    executa(QStringLiteral("begin\n  update norix_nfe.nota_fiscal set situacao = 'D' where id_nota_fiscal = :id_nota;\n"
                           "  commit;\nend;"),
            {{QStringLiteral("id_nota"), id_nota}}, QStringLiteral("Problemas ao setar a NFe em digitação\r"));
}

void TF_eDoc::denegarNFe(double id_nota)
{
    const QString prefixo = QStringLiteral("Problemas ao setar a situação da NFe para Denegada!\r");
    try {
        // The denial runs between switching replication mode on and off, and one commit closes the
        // block.
        executa(QStringLiteral("begin\n  norix.pkg_rpl.enable_replication_mode;\n"
                               "  norix_nfe.pkg_nota_fiscal.denegar_nfe_facade(:id_nota);\n"
                               "  norix.pkg_rpl.disable_replication_mode;\n  commit;\nend;"),
                {{QStringLiteral("id_nota"), id_nota}}, prefixo);
    } catch (...) {
        // An error stops the block before its own disable line, so the mode is switched off here;
        // otherwise it would stay on for the session. The first error is then raised again.
        executa(QStringLiteral("begin norix.pkg_rpl.disable_replication_mode; end;"), {}, prefixo);
        throw;
    }
}

void TF_eDoc::gravarXMLNFe(const edoc::TRetornoManager& retorno)
{
    // The answer's own XML is used when present; only a blank one costs another request to the
    // manager.
    QString xml = retorno.xmlDestinatario;
    if (xml.trimmed().isEmpty()) {
        try {
            xml = Manager.get(kApi + QStringLiteral("nfe/xml"), {{QStringLiteral("ChaveNota"), retorno.chaveAcesso}});
        } catch (const std::exception& e) {
            throw core::Exception(QStringLiteral(" Falha ao obter o XML da NFe!\r") + msg(e));
        }
    }
    // The manager can answer with an error text in place of XML. The check reports it without
    // throwing, so such a text is not stored over a good document.
    if (xml.trimmed().isEmpty() || edoc::validaExceptionSemRetornarExcecao(xml))
        return;   // what the row holds stays
    // Committed with the row it belongs to: an authorised note must not lose its XML.
    executa(QStringLiteral("begin\n  update norix_nfe.nota_fiscal \n     set arquivo_nfe = :xml \n"
                           "   where id_nota_fiscal = :id_nota;\n  commit;\nend;"),
            {{QStringLiteral("xml"), xml}, {QStringLiteral("id_nota"), retorno.id_documento}},
            QStringLiteral("Problemas ao gravar o XML da NFe\r"));
}
