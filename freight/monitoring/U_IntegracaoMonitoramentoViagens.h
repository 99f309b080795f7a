#pragma once
// TF_IntegracaoMonitoramentoViagens ("Integração Monioramento de Viagem"): hands one load of one
// company to the monitoring service its layout names (Trafegus, Ravex, Pathfind) and shows the run
// in its log. The fiscal document manager drives it unshown after an NF-e send (FormShow, then
// btn_EnviaClick, then reads memoRetorno and vViagemFaturada); shown, its buttons send, resolve and
// cancel. Buttons that the company's layout has no operation for stay hidden, and no button takes
// a click while an operation runs.
#include "freight/monitoring/MonitoramentoViagens.h"
#include "freight/monitoring/RoteirizadorRavex.h"
#include "platform/data/TDataSource.h"
#include "platform/data/TQuery.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/TForm.h"
#include "platform/ui/db/DBCtrls.h"

#include <functional>

class TF_IntegracaoMonitoramentoViagens : public ui::TForm {
    NORIX_CLASS(TF_IntegracaoMonitoramentoViagens, ui::TForm)
public:
    explicit TF_IntegracaoMonitoramentoViagens(core::TComponent* owner);
    ~TF_IntegracaoMonitoramentoViagens() override;

    // Set by the caller before FormShow.
    int vCodigoEmpresa = 0;
    double vSequencialRomaneio = 0;

    ui::TPanel* pnlRomaneio;
    ui::TPanel* pnlProgresso;
    ui::TPanel* pnlOperacoes;
    ui::TDBText* dbRomaneio;
    ui::TDBText* dbCodTransportador;
    ui::TDBText* dbTransportador;
    ui::TDBText* dbPlaca;
    ui::TGroupBox* gbProgresso;
    ui::TRichEdit* memoRetorno;
    ui::TMemo* mmRequest;
    ui::TButton* btn_Envia;
    ui::TButton* btnCorrige;
    ui::TButton* btnCancela;
    ui::TButton* btnEnviaCarga;
    ui::TButton* btnProcessaRetorno;
    ui::TButton* btnCancelaRota;
    ui::TButton* btnEnviaPedidos;
    ui::TButton* btnApisulEnvia;
    ui::TButton* btnApisulCancela;
    ui::TButton* btnApisulBusca;
    db::TQuery* Q_Romaneio;
    db::TDataSource* DS_Romaneio;

    // The run context the operations share (settings, failure record, vErro, the REST client).
    freight::TMonitoramentoViagens& Monitoramento() { return *m_; }
    // The trip was accepted by the service (the manager's success flag).
    bool vViagemFaturada() const;

    // Reads the company's settings, chooses API and caption, loads the load. Public: the manager
    // calls it on a window it never shows.
    void FormShow(core::TObject* Sender) override;
    void CarregaDadosRomaneio(double CodigoEmpresa, double SequencialRomaneio);

    void btn_EnviaClick(core::TObject* Sender);
    void btnCorrigeClick(core::TObject* Sender);
    void btnCancelaClick(core::TObject* Sender);

    void OperacaoEnvia(double AIdAPI, const QString& AIntegracao);
    void OperacaoResolve(double AIdAPI, const QString& AIntegracao);
    void OperacaoCancela(double AIdAPI, const QString& AIntegracao);

    void exibirLog(const QString& texto, ui::TColor cor);

    // The SMP of layout A (send, search, cancel), clicked by the dispatchers after the login.
    void btnApisulEnviaClick(core::TObject* Sender);
    void btnApisulBuscaClick(core::TObject* Sender);
    void btnApisulCancelaClick(core::TObject* Sender);

    // Ravex registers and routes (layout X). Envia Pedidos, Envia Carga and Processa Retorno first
    // ask the picker for their orders, vehicle and freight mode; false there ends the click.
    void btnEnviaPedidosClick(core::TObject* Sender);
    void btnEnviaCargaClick(core::TObject* Sender);
    void btnProcessaRetornoClick(core::TObject* Sender);
    void btnCancelaRotaClick(core::TObject* Sender);
    bool EscolheRoteirizacao();
    void OperacaoEnviaPedido(double AIdAPI, const QString& AIntegracao);
    void OperacaoEnviaCarga(double AIdAPI, const QString& AIntegracao);
    void OperacaoRoteirizadorRetorno(double AIdAPI, const QString& AIntegracao);
    void OperacaoRoteirizadorCancelaRotas(double AIdAPI, const QString& AIntegracao);
    double vCodigoEquipamento = 0;               // the vehicle the picker chose
    freight::RoteirizacaoRavex vRoteirizacao;    // the freight mode chosen, the route imported last

private:
    // One button's run: the last call's fields cleared, the dispatcher called, an exception out of
    // it shown and logged (Envia with the user's text of the last status).
    void executa(const QString& acao, const std::function<void()>& despacho, bool textoPorStatus);
    // The start of Resolve and Cancela: the settings and state checked, then the login.
    bool validaEAutentica(double AIdAPI, const QString& AIntegracao);
    void mostraBotoesDoLayout();
    void habilitaBotoes(bool habilitar);

    freight::TMonitoramentoViagens* m_;
    bool emExecucao_ = false;
};

extern TF_IntegracaoMonitoramentoViagens* F_IntegracaoMonitoramentoViagens;
