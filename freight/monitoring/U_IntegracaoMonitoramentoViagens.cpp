/*
 * Builds a window in code that passes one freight load to the monitoring service named by the
 * company's layout and shows the run in a log. FormShow has to come first: it copies the caller's
 * company and load numbers into the shared run context m_ and reads the settings, and the layout
 * found there decides which buttons appear. A click on a shown button goes through executa, which
 * holds off further clicks, runs an Operacao method and turns a core::Exception into a log line
 * and a log record. The Operacao methods check, log in and branch on the layout letter to the
 * freight functions.
 */
#include "freight/monitoring/U_IntegracaoMonitoramentoViagens.h"

#include "edoc/U_eDoc.h"
#include "framework/Componentes.h"
#include "freight/monitoring/Apisul.h"
#include "freight/monitoring/Cadastros.h"
#include "freight/monitoring/CadastrosRavex.h"
#include "freight/monitoring/Pathfind.h"
#include "freight/monitoring/Trafegus.h"
#include "freight/monitoring/U_SelecaoRoteirizacao.h"
#include "freight/monitoring/ViagemRavex.h"
#include "core/Exceptions.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"

#include <limits>

// The constructor does not set this pointer. The destructor resets it, but only when it points to
// the window being destroyed, so that closing a second instance does not clear the entry of the
// first.
TF_IntegracaoMonitoramentoViagens* F_IntegracaoMonitoramentoViagens = nullptr;

namespace {

const QString Titulo = QStringLiteral("Integração Monioramento de Viagem");

// The switch has no default, so a value without a case ends in black, as Preto does. Black matters
// in exibirLog too, where it is the one colour that gives a line without bold.
ui::TColor corDe(freight::CorLog cor)
{
    switch (cor) {
    case freight::CorLog::Vermelho: return ui::clRed;
    case freight::CorLog::Verde: return ui::clGreen;
    case freight::CorLog::Azul: return ui::clBlue;
    case freight::CorLog::Destaque: return ui::clHighlight;
    case freight::CorLog::Preto: break;
    }
    return ui::clBlack;
}

} // namespace

// Builds the controls and opens no data: company, load and layout are still unknown here and
// arrive with FormShow. m_ is created in the initialiser list because the sink set below already
// needs it.
TF_IntegracaoMonitoramentoViagens::TF_IntegracaoMonitoramentoViagens(core::TComponent* owner)
    : ui::TForm(owner), m_(new freight::TMonitoramentoViagens)
{
    SetName(QStringLiteral("F_IntegracaoMonitoramentoViagens"));
    SetCaption(Titulo);
    SetClientWidth(809);
    // Room for the second row of operations (the registers, routes and risk management).
    SetClientHeight(500);
    SetColor(ui::clWhite);
    SetPosition(ui::poDesktopCenter);
    OnShow = ui::Method(this, &TF_IntegracaoMonitoramentoViagens::FormShow);
    // The operations log through this sink, which captures the window. The window owns m_ and
    // deletes it in its destructor, so the captured pointer is valid for as long as m_ exists.
    m_->sink = [this](const QString& texto, freight::CorLog cor) { exibirLog(texto, corDe(cor)); };

    // Created with its statement but left closed; CarregaDadosRomaneio binds both keys and opens
    // it.
    Q_Romaneio = CriaQuery(this, QStringLiteral("Q_Romaneio"), freight::SqlRomaneio);
    DS_Romaneio = CriaFonte(this, QStringLiteral("DS_Romaneio"), Q_Romaneio);

    pnlRomaneio = CriaPainel(this, this, QStringLiteral("pnlRomaneio"), ui::alTop, 87);
    pnlProgresso = CriaPainel(this, this, QStringLiteral("pnlProgresso"), ui::alTop, 306);
    pnlOperacoes = CriaPainel(this, this, QStringLiteral("pnlOperacoes"), ui::alClient);
    const auto dado = [&](const QString& nome, const QString& campo, int left, int top, int largura) {
        auto* t = CriaComponente<ui::TDBText>(this, pnlRomaneio, nome);
        t->SetBounds(left, top, largura, 17);
        t->SetDataSource(DS_Romaneio);
        t->SetDataField(campo);
        t->Font()->SetColor(ui::clNavy);
        t->Font()->SetStyle(ui::fsBold);
        return t;
    };
    CriaLabel(this, pnlRomaneio, QStringLiteral("lblRomaneio"), QStringLiteral("Romaneio:"), 16, 12);
    dbRomaneio = dado(QStringLiteral("dbRomaneio"), QStringLiteral("SEQUENCIAL_ROMANEIO"), 110, 12, 120);
    CriaLabel(this, pnlRomaneio, QStringLiteral("lblTransportador"), QStringLiteral("Transportador:"), 16, 36);
    dbCodTransportador = dado(QStringLiteral("dbCodTransportador"), QStringLiteral("ID_ENTIDADE_MOTORISTA"), 110, 36, 70);
    dbTransportador = dado(QStringLiteral("dbTransportador"), QStringLiteral("NOME"), 190, 36, 400);
    CriaLabel(this, pnlRomaneio, QStringLiteral("lblPlaca"), QStringLiteral("Placa:"), 16, 60);
    dbPlaca = dado(QStringLiteral("dbPlaca"), QStringLiteral("PLACA_VEICULO"), 110, 60, 120);

    gbProgresso = CriaComponente<ui::TGroupBox>(this, pnlProgresso, QStringLiteral("gbProgresso"));
    gbProgresso->SetCaption(QStringLiteral(" Progresso "));
    gbProgresso->Font()->SetStyle(ui::fsBold);
    gbProgresso->SetAlign(ui::alClient);
    // Stays hidden: it is the place where janelaSMP puts the envelope and from which it reads it
    // back.
    mmRequest = CriaComponente<ui::TMemo>(this, gbProgresso, QStringLiteral("mmRequest"));
    mmRequest->SetAlign(ui::alBottom);
    mmRequest->SetHeight(60);
    mmRequest->SetVisible(false);
    memoRetorno = CriaComponente<ui::TRichEdit>(this, gbProgresso, QStringLiteral("memoRetorno"));
    memoRetorno->SetAlign(ui::alClient);
    memoRetorno->SetReadOnly(true);
    memoRetorno->SetScrollBars(ui::ssVertical);

    auto* operacoes = CriaLabel(this, pnlOperacoes, QStringLiteral("lblOperacoes"), QStringLiteral("Operações"), 16, 8);
    operacoes->Font()->SetStyle(ui::fsBold);
    // `indice` gives the place in a grid of five columns. Index 7 is column 2 of row 1, so left is
    // 16 + 2 * 156 = 328 and top is 30 + 32 = 62; buttons 150 wide leave a gap of 6.
    const auto botao = [&](const QString& nome, const QString& titulo, int indice, bool visivel) {
        auto* b = CriaComponente<ui::TButton>(this, pnlOperacoes, nome);
        b->SetCaption(titulo);
        b->SetBounds(16 + (indice % 5) * 156, 30 + (indice / 5) * 32, 150, 26);
        b->SetVisible(visivel);
        return b;
    };
    btn_Envia = botao(QStringLiteral("btn_Envia"), QStringLiteral("Envia"), 0, true);
    btnCorrige = botao(QStringLiteral("btnCorrige"), QStringLiteral("Resolve"), 1, true);
    btnCancela = botao(QStringLiteral("btnCancela"), QStringLiteral("Cancela"), 2, true);
    // The buttons from here on start hidden. mostraBotoesDoLayout shows the Ravex ones for layout
    // X but does not touch the Apisul ones, whose handlers OperacaoEnvia, OperacaoResolve and
    // OperacaoCancela call directly for layout A.
    btnEnviaCarga = botao(QStringLiteral("btnEnviaCarga"), QStringLiteral("Envia Carga"), 3, false);
    btnProcessaRetorno = botao(QStringLiteral("btnProcessaRetorno"), QStringLiteral("Processa Retorno"), 4, false);
    btnCancelaRota = botao(QStringLiteral("btnCancelaRota"), QStringLiteral("Cancelar Rotas"), 5, false);
    btnEnviaPedidos = botao(QStringLiteral("btnEnviaPedidos"), QStringLiteral("Envia Pedidos"), 6, false);
    btnApisulEnvia = botao(QStringLiteral("btnApisulEnvia"), QStringLiteral("Envia Apisul"), 7, false);
    btnApisulEnvia->Font()->SetColor(ui::clBlue);
    btnApisulCancela = botao(QStringLiteral("btnApisulCancela"), QStringLiteral("Cancela Apisul"), 8, false);
    btnApisulBusca = botao(QStringLiteral("btnApisulBusca"), QStringLiteral("Busca Apisul"), 9, false);
    btnApisulBusca->Font()->SetColor(ui::clBlue);
    btn_Envia->OnClick = ui::Method(this, &TF_IntegracaoMonitoramentoViagens::btn_EnviaClick);
    btnCorrige->OnClick = ui::Method(this, &TF_IntegracaoMonitoramentoViagens::btnCorrigeClick);
    btnCancela->OnClick = ui::Method(this, &TF_IntegracaoMonitoramentoViagens::btnCancelaClick);
    btnApisulEnvia->OnClick = ui::Method(this, &TF_IntegracaoMonitoramentoViagens::btnApisulEnviaClick);
    btnApisulBusca->OnClick = ui::Method(this, &TF_IntegracaoMonitoramentoViagens::btnApisulBuscaClick);
    btnApisulCancela->OnClick = ui::Method(this, &TF_IntegracaoMonitoramentoViagens::btnApisulCancelaClick);
    btnEnviaPedidos->OnClick = ui::Method(this, &TF_IntegracaoMonitoramentoViagens::btnEnviaPedidosClick);
    btnEnviaCarga->OnClick = ui::Method(this, &TF_IntegracaoMonitoramentoViagens::btnEnviaCargaClick);
    btnProcessaRetorno->OnClick = ui::Method(this, &TF_IntegracaoMonitoramentoViagens::btnProcessaRetornoClick);
    btnCancelaRota->OnClick = ui::Method(this, &TF_IntegracaoMonitoramentoViagens::btnCancelaRotaClick);
}

TF_IntegracaoMonitoramentoViagens::~TF_IntegracaoMonitoramentoViagens()
{
    delete m_;
    if (F_IntegracaoMonitoramentoViagens == this)
        F_IntegracaoMonitoramentoViagens = nullptr;
}

bool TF_IntegracaoMonitoramentoViagens::vViagemFaturada() const
{
    return m_->vViagemFaturada;
}

// The keys are copied into m_ before CarregaParametros, which works on m_ and not on the window's
// fields. Buttons and load come after it because both look at layoutIntegracao. An empty suffix
// leaves the caption as it is.
void TF_IntegracaoMonitoramentoViagens::FormShow(core::TObject* Sender)
{
    m_->vCodigoEmpresa = vCodigoEmpresa;
    m_->vSequencialRomaneio = vSequencialRomaneio;
    const QString sufixo = m_->CarregaParametros();
    if (!sufixo.isEmpty())
        SetCaption(Titulo + sufixo);
    mostraBotoesDoLayout();
    CarregaDadosRomaneio(vCodigoEmpresa, vSequencialRomaneio);
}

void TF_IntegracaoMonitoramentoViagens::CarregaDadosRomaneio(double CodigoEmpresa, double SequencialRomaneio)
{
    // Closed first because the query can still be open from an earlier load, and new parameter
    // values take effect only when it is opened again.
    Q_Romaneio->Close();
    Q_Romaneio->ParamByName(QStringLiteral("CODIGO_EMPRESA"))->SetAsFloat(CodigoEmpresa);
    Q_Romaneio->ParamByName(QStringLiteral("SEQUENCIAL_ROMANEIO"))->SetAsFloat(SequencialRomaneio);
    Q_Romaneio->Open();
    // Pathfind names the load's driver where the others name the carrier's entity.
    dbCodTransportador->SetDataField(m_->layoutIntegracao == u"P" ? QStringLiteral("CODIGO_MOTORISTA")
                                                                  : QStringLiteral("ID_ENTIDADE_MOTORISTA"));
}

void TF_IntegracaoMonitoramentoViagens::mostraBotoesDoLayout()
{
    const QString& layout = m_->layoutIntegracao;
    // Ravex resolves nothing.
    btnCorrige->SetVisible(layout != u"X");
    // The registers and the route planner are Ravex's.
    for (ui::TButton* b : {btnEnviaPedidos, btnEnviaCarga, btnProcessaRetorno, btnCancelaRota})
        b->SetVisible(layout == u"X");
}

// Hidden buttons are in the list as well. A new button has to be added here, or it would stay
// clickable during a run. Enabling is separate from visibility, so turning the buttons on again
// does not show those the layout hides.
void TF_IntegracaoMonitoramentoViagens::habilitaBotoes(bool habilitar)
{
    for (ui::TButton* b : {btn_Envia, btnCorrige, btnCancela, btnEnviaCarga, btnProcessaRetorno, btnCancelaRota,
                           btnEnviaPedidos, btnApisulEnvia, btnApisulCancela, btnApisulBusca})
        b->SetEnabled(habilitar);
}

void TF_IntegracaoMonitoramentoViagens::exibirLog(const QString& texto, ui::TColor cor)
{
    // While the F_eDoc window is visible the line goes there alone and is not added to
    // memoRetorno.
    if (F_eDoc && F_eDoc->Visible()) {
        F_eDoc->exibirLog(texto, cor);
        return;
    }
    // The attributes apply to the text added next, so they are set before the line. The selection
    // then goes to the end, by a position beyond the text's length, so that the next call formats
    // its own line and not an earlier one.
    memoRetorno->SelAttributes()->Color = cor;
    memoRetorno->SelAttributes()->Style = cor != ui::clBlack ? ui::fsBold : 0;
    memoRetorno->Lines()->Add(texto);
    memoRetorno->SetSelStart(std::numeric_limits<int>::max());
    ui::Application->ProcessMessages();
}

// Frames a run: IniciaOperacao prepares m_, `despacho` does the work, and a core::Exception ends
// here instead of reaching whoever clicked. With `textoPorStatus` the exception's own text gives
// way to one chosen by the last status, if that status has one.
void TF_IntegracaoMonitoramentoViagens::executa(const QString& acao, const std::function<void()>& despacho,
                                                bool textoPorStatus)
{
    // The log lets pending clicks through while a run waits on the service: none may start another.
    if (emExecucao_)
        return;
    emExecucao_ = true;
    habilitaBotoes(false);
    freight::TMonitoramentoViagens& m = *m_;
    m.IniciaOperacao(acao);
    try {
        despacho();
    } catch (const core::Exception& e) {
        QString texto = e.message();
        // An abort changes the text only with `textoPorStatus`, and only when the last status is
        // none of those tested below; the text then becomes empty. After a 401, for example, the
        // credentials message is used even for an abort.
        const bool abortado = texto.compare(QStringLiteral("Operation aborted"), Qt::CaseInsensitive) == 0;
        QString recurso = m.ultimoRecurso;
        if (textoPorStatus) {
            recurso = m.vRecurso;
            const int status = m.vUltimoStatus;
            if (status == 404 || status == 400)
                texto = QStringLiteral("Falha de Comunicação, verifique a URL no Cadastro de API");
            else if (status == 403)
                texto = QStringLiteral("Falha de Comunicação, verifique as regras de Acesso a Internet");
            else if (status == 401)
                texto = QStringLiteral("Acesso não Autorizado, verifique as Credenciais no Cadastro de API");
            else if (abortado)
                texto.clear();
        }
        // The text shown also takes the place of the answer in m, and the log record stores it
        // beside the request in vJsonEnvio.
        m.vJsonRetorno = texto;
        exibirLog(texto, textoPorStatus ? ui::clRed : ui::clBlack);
        m.GravarLogIntegracao(recurso, 0, m.vIdentificador, texto, m.vJsonEnvio, m.chaveRomaneio(), m.vStatusCode,
                              m.vIdApi);
    }
    // Reached after a normal end and after a caught exception alike, so a failed run is followed
    // by GravaInconsistencias too.
    freight::GravaInconsistencias(m);
    habilitaBotoes(true);
    emExecucao_ = false;
}

void TF_IntegracaoMonitoramentoViagens::btn_EnviaClick(core::TObject* Sender)
{
    executa(QStringLiteral("Envia"), [this] { OperacaoEnvia(m_->vIdApi, m_->layoutIntegracao); }, true);
}

void TF_IntegracaoMonitoramentoViagens::btnCorrigeClick(core::TObject* Sender)
{
    executa(QStringLiteral("Resolve"), [this] { OperacaoResolve(m_->vIdApi, m_->layoutIntegracao); }, false);
}

void TF_IntegracaoMonitoramentoViagens::btnCancelaClick(core::TObject* Sender)
{
    // Tested before the question as well as in executa, so that nobody is asked to confirm a click
    // that would then be ignored.
    if (emExecucao_)
        return;
    if (ui::MessageDlg(QStringLiteral("Atenção! Confirma o cancelamento?!"), ui::mtConfirmation, {ui::mbYes, ui::mbNo})
        != ui::mrYes)
        return;
    executa(QStringLiteral("Cancela"), [this] { OperacaoCancela(m_->vIdApi, m_->layoutIntegracao); }, false);
}

namespace {

// Gives the SMP functions three callbacks in place of the window: store the envelope, read it
// back, and read the log as plain text. They hold a reference to the window, so they must not
// outlive it.
freight::JanelaSMP janelaSMP(TF_IntegracaoMonitoramentoViagens& j)
{
    return {[&j](const QString& envelope) { j.mmRequest->SetText(envelope); },
            [&j] { return j.mmRequest->GetText(); },
            [&j] { return j.memoRetorno->PlainText(); }};
}

} // namespace

// Has no login and no run guard of its own: OperacaoEnvia calls it after a successful Autenticacao
// for SMP, from inside executa.
void TF_IntegracaoMonitoramentoViagens::btnApisulEnviaClick(core::TObject* Sender)
{
    freight::EnviaSMP(*m_, janelaSMP(*this));
}

void TF_IntegracaoMonitoramentoViagens::btnApisulBuscaClick(core::TObject* Sender)
{
    freight::BuscaSMP(*m_, janelaSMP(*this));
}

void TF_IntegracaoMonitoramentoViagens::btnApisulCancelaClick(core::TObject* Sender)
{
    freight::CancelaSMP(*m_, janelaSMP(*this));
}

// Clears the error and success flags first, so that what vViagemFaturada returns afterwards
// belongs to this send and not to an earlier one. Layout A needs only its login; the others are
// validated before logging in. A layout letter without a branch sends nothing.
void TF_IntegracaoMonitoramentoViagens::OperacaoEnvia(double AIdAPI, const QString& AIntegracao)
{
    freight::TMonitoramentoViagens& m = *m_;
    m.vErro = false;
    m.vViagemFaturada = false;
    if (AIntegracao == u"A") {
        if (m.Autenticacao(AIdAPI, QStringLiteral("SMP")) && !m.vErro)
            btnApisulEnviaClick(btnApisulEnvia);
        return;
    }
    if (!m.ValidaParametrizacao(AIdAPI, AIntegracao))
        return;
    // vErro is looked at before and after the login, because a step can set it and still return
    // true; in both cases nothing is sent.
    if (!m.vErro && !m.Autenticacao(AIdAPI, QStringLiteral("Authenticate")))
        return;
    if (m.vErro)
        return;
    if (AIntegracao == u"X") {
        freight::EnviaViagemRavex(m);
    } else if (AIntegracao == u"T") {
        freight::EnviaViagemTrafegus(m);
    } else if (AIntegracao == u"P") {
        m.exibirLog(QStringLiteral("Integração Monitoramento de Viagens.."));
        // LiberarViagem runs only when ConfirmarCarregamento returned true.
        if (freight::ConfirmarCarregamento(m, AIdAPI, QStringLiteral("confirmarCarregamento")))
            freight::LiberarViagem(m, AIdAPI, QStringLiteral("consultarliberacaoViagem"));
    }
}

// Evaluated left to right: when ValidaParametrizacao fails there is no login. Layout A goes
// straight to the login with its own resource name.
bool TF_IntegracaoMonitoramentoViagens::validaEAutentica(double AIdAPI, const QString& AIntegracao)
{
    freight::TMonitoramentoViagens& m = *m_;
    if (AIntegracao == u"A")
        return m.Autenticacao(AIdAPI, QStringLiteral("SMP"));
    return m.ValidaParametrizacao(AIdAPI, AIntegracao) && m.Autenticacao(AIdAPI, QStringLiteral("Authenticate"));
}

void TF_IntegracaoMonitoramentoViagens::OperacaoResolve(double AIdAPI, const QString& AIntegracao)
{
    freight::TMonitoramentoViagens& m = *m_;
    if (!validaEAutentica(AIdAPI, AIntegracao))
        return;
    // The state the validation read: one resolve does one step.
    const QString estado = m.statusMonitoramento;
    if (AIntegracao == u"A")
        btnApisulBuscaClick(btnApisulBusca);
    if (AIntegracao == u"P") {
        // State 1 leads to LiberarViagem and state 2 to ConsultarLiberacaoViagem; in other states
        // the click ends without a call after the login.
        if (estado == u"1")
            freight::LiberarViagem(m, AIdAPI, QStringLiteral("liberarViagem"));
        else if (estado == u"2")
            freight::ConsultarLiberacaoViagem(m, AIdAPI, QStringLiteral("consultaliberacaoViagem"));
    } else if (AIntegracao == u"T") {
        if (estado == u"1")
            freight::AtualizarViagem(m, AIdAPI, QStringLiteral("AtualizarViagem"));
    }
}

void TF_IntegracaoMonitoramentoViagens::OperacaoCancela(double AIdAPI, const QString& AIntegracao)
{
    freight::TMonitoramentoViagens& m = *m_;
    // Always logged in: a step that failed earlier in this window must not send the cancel without
    // credentials.
    if (!validaEAutentica(AIdAPI, AIntegracao))
        return;
    const QString estado = m.statusMonitoramento;
    if (AIntegracao == u"A")
        btnApisulCancelaClick(btnApisulCancela);
    if (AIntegracao == u"P") {
        freight::ReverterLiberacaoViagem(m, AIdAPI, QStringLiteral("reverterliberacaoViagem"));
    } else if (AIntegracao == u"T") {
        // Layout T cancels only in state 1 or 2, while P and X call their cancel function whatever
        // the state.
        if (estado == u"1" || estado == u"2")
            freight::CancelarViagem(m, AIdAPI, QStringLiteral("cancelarViagem"));
    } else if (AIntegracao == u"X") {
        freight::CancelaViagemRavex(m);
    }
}

// --- Ravex registers and routes

bool TF_IntegracaoMonitoramentoViagens::EscolheRoteirizacao()
{
    // The company's default freight mode is read only while none is held, so a mode picked earlier
    // is offered again. Cancelling the picker returns before the assignments and keeps the
    // previous vehicle and mode.
    if (vRoteirizacao.fretePadrao.isEmpty())
        vRoteirizacao.fretePadrao = freight::FretePadraoEmpresa(*m_);
    core::Owned<TF_SelecaoRoteirizacao> picker(
        new TF_SelecaoRoteirizacao(this, vCodigoEmpresa, vCodigoEquipamento, vRoteirizacao.fretePadrao));
    if (picker->ShowModal() != ui::mrOk)
        return false;
    vCodigoEquipamento = picker->codigoEquipamento();
    vRoteirizacao.fretePadrao = picker->fretePadrao();
    return true;
}

void TF_IntegracaoMonitoramentoViagens::btnEnviaPedidosClick(core::TObject*)
{
    // The run flag is tested before the picker opens; executa's own test would come only after the
    // user had made the choices.
    if (!emExecucao_ && EscolheRoteirizacao())
        executa(QStringLiteral("Envia Pedido"), [this] { OperacaoEnviaPedido(m_->vIdApi, m_->layoutIntegracao); }, false);
}

void TF_IntegracaoMonitoramentoViagens::btnEnviaCargaClick(core::TObject*)
{
    if (!emExecucao_ && EscolheRoteirizacao())
        executa(QStringLiteral("Envia Carga"), [this] { OperacaoEnviaCarga(m_->vIdApi, m_->layoutIntegracao); }, true);
}

void TF_IntegracaoMonitoramentoViagens::btnProcessaRetornoClick(core::TObject*)
{
    if (!emExecucao_ && EscolheRoteirizacao())
        executa(QStringLiteral("Processa Retorno"), [this] { OperacaoRoteirizadorRetorno(m_->vIdApi, m_->layoutIntegracao); },
                false);
}

void TF_IntegracaoMonitoramentoViagens::btnCancelaRotaClick(core::TObject*)
{
    // Opens no picker: the cancel works with the vRoteirizacao already held by the window.
    executa(QStringLiteral("Cancela Rota"), [this] { OperacaoRoteirizadorCancelaRotas(m_->vIdApi, m_->layoutIntegracao); },
            false);
}

void TF_IntegracaoMonitoramentoViagens::OperacaoEnviaPedido(double AIdAPI, const QString& AIntegracao)
{
    if (AIntegracao == u"X" && validaEAutentica(AIdAPI, AIntegracao))
        freight::OperacaoEnviaPedido(*m_, AIdAPI);
}

void TF_IntegracaoMonitoramentoViagens::OperacaoEnviaCarga(double AIdAPI, const QString& AIntegracao)
{
    if (AIntegracao != u"X" || !validaEAutentica(AIdAPI, AIntegracao))
        return;
    // Zero is the starting value and means that no vehicle was chosen; the user is told in the log
    // and nothing is sent.
    if (vCodigoEquipamento == 0) {
        exibirLog(QStringLiteral("Atenção! Escolha o veículo a enviar"), ui::clRed);
        return;
    }
    freight::OperacaoEnviaCarga(*m_, AIdAPI, vCodigoEquipamento);
}

void TF_IntegracaoMonitoramentoViagens::OperacaoRoteirizadorRetorno(double AIdAPI, const QString& AIntegracao)
{
    if (AIntegracao == u"X" && validaEAutentica(AIdAPI, AIntegracao))
        freight::obterRotas(*m_, vRoteirizacao, AIdAPI, QStringLiteral("obterRotas"));
}

// Does not use validaEAutentica, because that would log in before the route is looked up. The
// conditions run in order: settings, route of the load, login, and then the cancel.
void TF_IntegracaoMonitoramentoViagens::OperacaoRoteirizadorCancelaRotas(double AIdAPI, const QString& AIntegracao)
{
    freight::TMonitoramentoViagens& m = *m_;
    // A load that no import made has no route to cancel: refused before anything goes out, the login included.
    if (AIntegracao == u"X" && m.ValidaParametrizacao(AIdAPI, AIntegracao) && !freight::RotaDoRomaneio(m).isEmpty()
        && m.Autenticacao(AIdAPI, QStringLiteral("Authenticate")))
        freight::cancelarRota(m, vRoteirizacao, AIdAPI, QStringLiteral("cancelarRota"));
}
