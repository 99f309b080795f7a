// The events the manager registers for an authorised manifest, closing and the inclusion of a
// driver, each value of their forms a field of its own; the observations of a manifest in typing;
// and the MDF-e tab's own buttons.
#include "edoc/mdfe/GerenciadorMDFe.h"

#include "edoc/U_eDoc.h"
#include "edoc/dialogs/U_eDocObservacao.h"
#include "framework/Componentes.h"
#include "framework/U_PesquisaGlobal5.h"
#include "platform/data/TDatabase.h"
#include "platform/ui/Dialogs.h"

// Wires the MDF-e tab's buttons and carries out what they start. Closing and driver inclusion go
// manifest by manifest: Q_EncerramentoMDFe is opened for one ID_MDFE, its fields are posted as a
// form, and the manager's answer is validated before anything is written to the database. Closing
// then queries the manifest by key and updates the row from that second answer, while a driver
// goes straight into MDFE_MOTORISTA. Observations are not sent to the manager; they open in a
// modal dialog.
void TF_eDoc::criarControlesMDFe()
{
    // Created before the handlers are attached, since they all reach the manager through mdfe_
    // when clicked.
    mdfe_ = new edoc::GerenciadorMDFe(*this);
    pnlOperacoesMDFe = CriaComponente<ui::TPanel>(this, TabSheetMDFe, QStringLiteral("pnlOperacoesMDFe"));
    pnlOperacoesMDFe->SetAlign(ui::alBottom);
    pnlOperacoesMDFe->SetHeight(32);
    pnlOperacoesMDFe->SetCaption(QString());
    btnObservacaoMDFe = botao(pnlOperacoesMDFe, QStringLiteral("btnObservacaoMDFe"), QStringLiteral("Observações"), 4, 4, 80);
    btnInserirCondutor =
        botao(pnlOperacoesMDFe, QStringLiteral("btnInserirCondutor"), QStringLiteral("Inserir Condutor"), 88, 4, 100);
    btnInserirCondutor->SetVisible(false);

    btnEncerra->OnClick = [this](core::TObject*) { mdfe_->encerrarFacade(); };
    btnObservacaoMDFe->OnClick = [this](core::TObject*) { mdfe_->observacaoMDFe(); };
    // The ticks are read first because inserirCondutorMDFe reuses Q_MDFeSelecionado when it exists
    // and selects by itself only when it is null.
    btnInserirCondutor->OnClick = [this](core::TObject*) {
        selecionarMDFe();
        mdfe_->inserirCondutorMDFe();
    };
}

namespace edoc {

namespace {

// Ends in a slash so that the operation name is simply appended: "encerra" gives
// /ManagerAPIWeb/mdfe/encerra.
const QString kApiEventoMDFe = QStringLiteral("/ManagerAPIWeb/mdfe/");

QString textoDoErro(const std::exception& e)
{
    return QString::fromUtf8(e.what());
}

// Takes whichever query it is given, not just the closing one: the driver's NOME and CPF_CNPJ are
// read through it from Q_DadosCondutorMDFe.
QString campoEncerramento(db::TQuery* q, const char* nome)
{
    return q->FieldByName(QLatin1String(nome))->AsString();
}

} // namespace

void GerenciadorMDFe::abreEncerramento(double id_mdfe)
{
    // Closed first so that reopening runs the query with the new ID_MDFE. Closing and driver
    // inclusion share this query, which therefore describes one manifest at a time: whatever is
    // needed later has to be copied out before the next call.
    Q_EncerramentoMDFe->Close();
    Q_EncerramentoMDFe->ParamByName(QStringLiteral("ID_MDFE"))->SetValue(id_mdfe);
    Q_EncerramentoMDFe->Open();
}

// ---- closing ------------------------------------------------------------------------------------

void GerenciadorMDFe::encerrarFacade()
{
    if (!e_.abaMDFeAtiva())
        return;
    if (ui::MessageDlg(QStringLiteral("Deseja realmente Encerrar esta(s) MDFe(s)?"), ui::mtConfirmation,
                       {ui::mbYes, ui::mbNo})
        != ui::mrYes)
        return;
    e_.RichProgresso->Clear();
    e_.habilitarOperacoes(false);
    // Stays null if the selection itself raises; reselecionarMDFe accepts null and then only
    // reopens the list.
    db::TQuery* selecao = nullptr;
    try {
        selecao = e_.selecionarMDFe();
        gerenciaEncerramentoMDFe(selecao);
    } catch (const core::EAbort&) {
        // The rethrow skips the call at the end of the method, so the operations have to be
        // enabled again here.
        e_.habilitarOperacoes(true, true);
        throw;
    } catch (const std::exception& ex) {
        reselecionarMDFe(selecao);
        e_.exibirLog(QString(), ui::clRed);
        e_.exibirLog(textoDoErro(ex), ui::clRed);
    }
    e_.habilitarOperacoes(true, true);
}

void GerenciadorMDFe::gerenciaEncerramentoMDFe(db::TQuery* selecao)
{
    // Goes before the loop for two reasons: a failed status request raises and no closing is
    // attempted, and a successful one clears the progress text, which would otherwise wipe the
    // lines of the manifests.
    atualizarStatusMDFe();
    // A manifest that is not authorised is warned about and passed over, but an exception ends the
    // loop. With A, D, A ticked, the first and third are closed; if the first one fails, the other
    // two are not tried.
    for (selecao->First(); !selecao->Eof(); selecao->Next())
        encerrarMDFe(selecao->FieldByName(QStringLiteral("ID_MDFE"))->AsFloat());
    reselecionarMDFe(selecao);
}

void GerenciadorMDFe::encerrarMDFe(double id_mdfe)
{
    abreEncerramento(id_mdfe);
    // The situation is read from the query just opened, not from the ticked list, which may be
    // older.
    if (campoEncerramento(Q_EncerramentoMDFe, "SITUACAO_MDFE") != u"A") {
        ui::MessageDlg(QStringLiteral("Atenção! Somente é permitido encerrar uma MDFe na situação \"Autorizada\"!"),
                       ui::mtWarning, {ui::mbOK});
        return;
    }
    // Kept in a local because it serves twice: in the event form and, after the transaction, in
    // the query by key.
    const QString chave = campoEncerramento(Q_EncerramentoMDFe, "CHAVE_ACESSO");
    e_.exibirLog(QStringLiteral("Configurando Encerramento..."), ui::clBlack);
    try {
        Q_EncerramentoMDFe->Database()->RunInTransaction([&] {
            // The place of closing is the issuer's own state and municipality, taken from the
            // EMITENTE_ fields.
            const net::Fields campos{
                {QStringLiteral("ChaveNota"), chave},
                {QStringLiteral("DHEvento"), campoEncerramento(Q_EncerramentoMDFe, "DATA_HORA_EVENTO")},
                {QStringLiteral("NumProtocolo"), campoEncerramento(Q_EncerramentoMDFe, "NUMERO_PROTOCOLO")},
                {QStringLiteral("SequenciaEvento"), QStringLiteral("1")},
                {QStringLiteral("DataEncerramento"), campoEncerramento(Q_EncerramentoMDFe, "DATA_ENCERRAMENTO_MDFE")},
                {QStringLiteral("CodUfEncerramento"), campoEncerramento(Q_EncerramentoMDFe, "EMITENTE_UF_CODIGO_IBGE")},
                {QStringLiteral("CodMunicipioEncerramento"),
                 campoEncerramento(Q_EncerramentoMDFe, "EMITENTE_MUNICIPIO_CODIGO")}};
            e_.exibirLog(QStringLiteral("Carregando dados Encerramento..."), ui::clBlack);
            e_.exibirLog(QStringLiteral("Recebendo Retorno..."), ui::clBlack);
            const QString retorno = e_.Manager.post(kApiEventoMDFe + QStringLiteral("encerra"), campos);
            // Raises on a refusal, so neither the query by key nor the update of the row is
            // reached.
            e_.validaException(retorno);
            e_.exibirLog(retorno, ui::clRed);
            e_.exibirLog(QStringLiteral("Processando retorno..."), ui::clBlack);
        });
        // The row changes only once the manager reports the manifest closed.
        const TRetornoManager r = consultarMDFePorChave(chave, id_mdfe);
        setarSituacaoMDFeEncerrado(r);
        // Shown whether or not the row changed: an answer still at "A" leaves the row alone and
        // yet prints its line, in green as for "E".
        exibirResultadoMDFe(r);
    } catch (const core::EAbort&) {
        throw;
    } catch (const std::exception&) {
        ui::MessageDlg(QStringLiteral("Ocorreu um erro durante o Encerramento da MDFe.\rVerifique a mensagem destacada em "
                                      "vermelho no campo \"Progresso\" !"),
                       ui::mtError, {ui::mbOK});
        // Passed on after the message box so that encerrarFacade logs the text in red and the
        // remaining manifests are left alone.
        throw;
    }
}

// ---- a driver included ------------------------------------------------------------------------------

QVariant GerenciadorMDFe::pesquisarCondutor()
{
    // Lists only employees whose role equals the driver role set in CONFIG_NORIX. That subquery is
    // compared as a single value, so it may yield one row at most; with no row or a null role the
    // list comes out empty.
    return F_PesquisaGlobal5->Open(QStringLiteral(R"(SELECT f.codigo_funcionario "Código", e.cpf_cnpj "CPF", f.nome "Nome"
  FROM NORIX_RH.FUNCIONARIO f, NORIX_VEN.ENTIDADE e
 WHERE e.id_entidade = f.id_entidade
   AND f.codigo_funcao = (SELECT c.codigo_funcao_motorista FROM NORIX.CONFIG_NORIX c)
 ORDER BY f.codigo_funcionario)"),
                                   1, 2, 3, pgWordSearch);
}

void GerenciadorMDFe::inserirCondutorMDFe()
{
    const QVariant codigo = pesquisarCondutor();
    // No driver picked: ends before any query is opened or any form is sent.
    if (!codigo.isValid() || codigo.isNull())
        return;
    Q_DadosCondutorMDFe->Close();
    Q_DadosCondutorMDFe->ParamByName(QStringLiteral("CODIGO"))->SetValue(codigo);
    Q_DadosCondutorMDFe->Open();
    e_.exibirLog(QStringLiteral("Configurando a Inserção do Condutor..."), ui::clBlack);
    if (Q_DadosCondutorMDFe->IsEmpty()) {
        e_.exibirLog(QStringLiteral("Condutor ") + codigo.toString() + QStringLiteral("não localizado..."), ui::clRed);
        return;
    }
    db::TQuery* selecao = e_.Q_MDFeSelecionado;
    if (!selecao)
        selecao = e_.selecionarMDFe();
    // Reopened so that the situations tested below are current ones.
    selecao->Close();
    selecao->Open();
    for (selecao->First(); !selecao->Eof(); selecao->Next()) {
        if (selecao->FieldByName(QStringLiteral("SITUACAO_MDFE"))->AsString() != u"A") {
            ui::MessageDlg(QStringLiteral("Atenção! Somente é permitido inserir um novo condutor para uma MDFe na situação "
                                          "\"Autorizada\"!"),
                           ui::mtWarning, {ui::mbOK});
            e_.RichProgresso->Clear();
            // Stops at the first manifest that is not authorised, but what came before it stands,
            // as each manifest has its own transaction. With A, A, D ticked, two receive the
            // driver.
            break;
        }
        e_.exibirLog(QStringLiteral("Configurando a Inserção do Condutor..."), ui::clBlack);
        const double id_mdfe = selecao->FieldByName(QStringLiteral("ID_MDFE"))->AsFloat();
        Q_EncerramentoMDFe->Database()->RunInTransaction([&] {
            abreEncerramento(id_mdfe);
            const net::Fields campos{
                {QStringLiteral("ChaveNota"), campoEncerramento(Q_EncerramentoMDFe, "CHAVE_ACESSO")},
                {QStringLiteral("DHEvento"), campoEncerramento(Q_EncerramentoMDFe, "DATA_HORA_EVENTO")},
                {QStringLiteral("NumProtocolo"), campoEncerramento(Q_EncerramentoMDFe, "NUMERO_PROTOCOLO")},
                {QStringLiteral("SequenciaEvento"), QStringLiteral("1")},
                {QStringLiteral("Documento"), QStringLiteral("ICO")},
                {QStringLiteral("NomeCondutor"), campoEncerramento(Q_DadosCondutorMDFe, "NOME")},
                {QStringLiteral("CPFCondutor"), campoEncerramento(Q_DadosCondutorMDFe, "CPF_CNPJ")}};
            e_.exibirLog(QStringLiteral("Carregando dados Condutor..."), ui::clBlack);
            e_.exibirLog(QStringLiteral("Recebendo Retorno..."), ui::clBlack);
            // The insert comes after the validation, so a refused event leaves no driver row
            // behind.
            e_.validaException(e_.Manager.post(kApiEventoMDFe + QStringLiteral("inccond"), campos));
            gravarCondutorMDFe(Q_DadosCondutorMDFe, id_mdfe);
        });
    }
}

void GerenciadorMDFe::gravarCondutorMDFe(db::TQuery* condutor, double id_mdfe)
{
    // Has no commit of its own; it relies on the caller's transaction. `condutor` must be open on
    // the driver's row, and the key comes from the sequence.
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_GravaCondutorMDFe"), QStringLiteral(R"(/*PRG# 9038*/
INSERT INTO NORIX_FIS.MDFE_MOTORISTA (ID_MDFE_MOTORISTA, ID_MDFE, ID_ENTIDADE, NOME, CPF)
VALUES (NORIX_FIS.SQ_MDFE_MOTORISTA.NEXTVAL, :ID_MDFE, :ID_ENTIDADE, :NOME, :CPF))")));
    q->ParamByName(QStringLiteral("ID_MDFE"))->SetValue(id_mdfe);
    q->ParamByName(QStringLiteral("ID_ENTIDADE"))->SetValue(condutor->FieldByName(QStringLiteral("ID_ENTIDADE"))->Value());
    q->ParamByName(QStringLiteral("NOME"))->SetValue(condutor->FieldByName(QStringLiteral("NOME"))->Value());
    q->ParamByName(QStringLiteral("CPF"))->SetValue(condutor->FieldByName(QStringLiteral("CPF_CNPJ"))->Value());
    q->ExecSQL();
}

// ---- observations -----------------------------------------------------------------------------------

bool GerenciadorMDFe::verificaSelecaoObservacaoMDFe(db::TQuery* selecao)
{
    // Reports failure by EAbort, after its own message, and never by returning false, so the
    // caller can ignore the result.
    if (selecao->IsEmpty()) {
        ui::MessageDlg(QStringLiteral("Selecione um mdfe para prosseguir!"), ui::mtWarning, {ui::mbOK});
        throw core::EAbort();
    }
    for (selecao->First(); !selecao->Eof(); selecao->Next()) {
        if (selecao->FieldByName(QStringLiteral("SITUACAO_MDFE"))->AsString() != u"D") {
            ui::MessageDlg(QStringLiteral("Somente é permitido alterar observações de MDFe em digitaçao!"), ui::mtWarning,
                           {ui::mbOK});
            throw core::EAbort();
        }
    }
    // The loop has left the cursor at the end; observacaoMDFe reads ID_MDFE from the current row
    // and needs it back on the first.
    selecao->First();
    return true;
}

void GerenciadorMDFe::observacaoMDFe()
{
    db::TQuery* selecao = e_.selecionarMDFe();
    verificaSelecaoObservacaoMDFe(selecao);
    db::TQuery* obs = e_.Q_Observacoes;
    obs->Close();
    // The query has a parameter for each of three document kinds; the two not wanted get 0 and
    // only ID_MDFE carries a real key.
    obs->ParamByName(QStringLiteral("ID_NOTA_FISCAL"))->SetValue(0);
    obs->ParamByName(QStringLiteral("ID_CTE"))->SetValue(0);
    // With several manifests ticked, the observations opened are those of the first, though the
    // dialog receives the whole selection.
    obs->ParamByName(QStringLiteral("ID_MDFE"))->SetValue(selecao->FieldByName(QStringLiteral("ID_MDFE"))->Value());
    obs->Open();
    core::Owned<TF_eDocObservacao> dialogo(new TF_eDocObservacao(&e_, obs, selecao, false));
    dialogo->ShowModal();
}

} // namespace edoc
