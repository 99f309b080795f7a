#pragma once
// TF_DevolucaoMercadoriaAssistente: the twelve-page assistant that finishes a customer goods
// return: the reason, the registration of the return on the server and then, by the kind of
// return, the collection instruction, the settlement, the re-invoicing order with its boxes, a
// payable title for the discount or a new receivable title. Pages and navigation here; the work
// behind the action buttons in U_DevolucaoMercadoriaAssistente_Passos.cpp.
#include "customer_returns/ContextoDevolucaoMercadoria.h"
#include "platform/data/TDataSource.h"
#include "platform/data/TQuery.h"
#include "platform/data/TStoredProc.h"
#include "platform/data/TUpdateSQL.h"
#include "platform/ui/Ui.h"
#include "platform/ui/cxControls.h"

#include <array>

class TF_DevolucaoMercadoriaAssistente : public ui::TForm {
    NORIX_CLASS(TF_DevolucaoMercadoriaAssistente, ui::TForm)
public:
    TF_DevolucaoMercadoriaAssistente(core::TComponent* owner, TContextoDevolucaoMercadoria& contexto);

    ui::TPageControl* Notebook1;
    std::array<ui::TTabSheet*, 12> Paginas{};
    std::array<ui::TImage*, 12> Imagens{};          // Image1 .. Image12
    std::array<ui::TSpeedButton*, 12> Cancelar{};   // "&Cancelar" of each page

    ui::TSpeedButton* B_GerarPedido;     // page 0
    ui::TSpeedButton* SpeedButton1;
    ui::TSpeedButton* SpeedButton2;
    ui::TSpeedButton* B_Instrucao;       // page 1
    ui::TSpeedButton* SpeedButton5;
    ui::TSpeedButton* SpeedButton3;
    ui::TSpeedButton* SpeedButton6;      // page 2
    ui::TSpeedButton* SpeedButton9;
    ui::TSpeedButton* SpeedButton7;
    ui::TSpeedButton* B_BaixaTitulo;     // page 3
    ui::TSpeedButton* SpeedButton12;
    ui::TSpeedButton* SpeedButton10;
    ui::TSpeedButton* b_Pedido;          // page 4
    ui::TSpeedButton* SpeedButton16;
    ui::TSpeedButton* SpeedButton15;
    ui::TSpeedButton* SpeedButton4;      // page 5
    ui::TSpeedButton* SpeedButton11;
    ui::TSpeedButton* SpeedButton8;
    ui::TCurrencyEdit* CurrencyEdit1;    // page 6
    ui::TLabel* Label16;
    ui::TSpeedButton* SpeedButton17;
    ui::TSpeedButton* SpeedButton21;
    ui::TSpeedButton* SpeedButton13;
    ui::TSpeedButton* SpeedButton14;
    ui::TSpeedButton* SpeedButton20;     // page 7
    ui::TSpeedButton* SpeedButton19;
    ui::TSpeedButton* SpeedButton18;
    ui::TSpeedButton* SpeedButton22;     // page 8
    ui::TSpeedButton* b_ExpManual;
    ui::TSpeedButton* SpeedButton24;
    ui::TSpeedButton* SpeedButton23;
    ui::TSpeedButton* SpeedButton33;     // page 9
    ui::TSpeedButton* SpeedButton37;
    ui::TSpeedButton* SpeedButton35;
    ui::TSpeedButton* SpeedButton34;
    ui::TCurrencyEdit* CurrencyEdit2;    // page 10
    ui::TSpeedButton* SpeedButton38;
    ui::TSpeedButton* SpeedButton40;
    ui::TSpeedButton* SpeedButton39;
    ui::TcxRadioGroup* cxRadioGroup1;    // page 11
    ui::TSpeedButton* SpeedButton43;
    ui::TSpeedButton* SpeedButton42;

    db::TQuery* Q_ValidaPedido;
    // The re-invoicing order record (U_DevolucaoMercadoriaAssistente_Pedido.cpp); the order entry
    // window edits it through DS_Pedido and tells its checks what it shows in `regrasPedido`.
    db::TQuery* Q_Pedido;
    db::TUpdateSQL* UPD_Pedido;
    db::TDataSource* DS_Pedido;
    struct TRegrasPedido {
        QString filtroDigitacao;          // "E" by sales team, "R" by sales region
        int especiePagamentoCliente = 0;  // 1: the billing species are the client's own
        bool tabelaPrecoHabilitada = true;
        int visualizarPedidos = 0;
        std::function<void()> focaEquipeVenda;
    } regrasPedido;
    int v_controla_numeracao_pedido = 0;
    // Opens Q_Pedido on an order (its parameter occurs twice, both get the key).
    void AbrePedido(double sequencialPedido);
    db::TQuery* Q_PedidoAgrupado;
    db::TQuery* Q_Verifica_Categoria;

    double pedido = 0;                        // the re-invoicing order created in this run
    double sequencial_pedido_abatimento = 0;
    bool instrucao_parcial = false;
    bool titulo_devolucao = false;
    bool atualiza_item = false;
    int utiliza_devolucao = 0;
    double gerou_titulo = 0;
    QString tipo_devolucao;

    TContextoDevolucaoMercadoria& Contexto() const { return contexto_; }
    int PaginaAtual() const { return Notebook1->ActivePageIndex(); }

    // Navigation (Part of the page table).
    void SpeedButton14Click(core::TObject* Sender);   // page 6 forward
    void SpeedButton39Click(core::TObject* Sender);   // page 10 forward
    void SpeedButton2Click(core::TObject* Sender);    // page 0 forward
    void SpeedButton3Click(core::TObject* Sender);    // page 1 finishing button
    void VoltarInstrucaoClick(core::TObject* Sender); // back of pages 1, 5 and 9
    void SpeedButton9Click(core::TObject* Sender);    // page 2 back
    void SpeedButton16Click(core::TObject* Sender);   // page 4 back
    void SpeedButton15Click(core::TObject* Sender);   // page 4 forward
    void SpeedButton8Click(core::TObject* Sender);    // page 5 finishing button
    void SpeedButton23Click(core::TObject* Sender);   // page 8 forward
    void SpeedButton42Click(core::TObject* Sender);   // page 11 forward
    void CancelarClick(core::TObject* Sender);        // every "&Cancelar" but page 6's
    void SpeedButton13Click(core::TObject* Sender);   // page 6 "&Cancelar", without question

    // Steps.
    void B_GerarPedidoClick(core::TObject* Sender);   // A: registration
    void B_InstrucaoClick(core::TObject* Sender);     // B
    void SpeedButton6Click(core::TObject* Sender);    // B'
    void B_BaixaTituloClick(core::TObject* Sender);   // C
    void b_PedidoClick(core::TObject* Sender);        // D
    void SpeedButton22Click(core::TObject* Sender);   // E: boxes
    void b_ExpManualClick(core::TObject* Sender);     // E: manual quantities
    void TituloPagar(int paginaChamadora);            // F
    void SpeedButton20Click(core::TObject* Sender);   // G
    void CurrencyEdit1Exit(core::TObject* Sender);    // H: reason
    void SpeedButton17Click(core::TObject* Sender);
    void SpeedButton21Click(core::TObject* Sender);
    void CurrencyEdit2Exit(core::TObject* Sender);    // H: abatement order
    void SpeedButton38Click(core::TObject* Sender);

protected:
    void FormShow(core::TObject* Sender) override;

private:
    void MostraPagina(int pagina);
    void CriaPedido();
    void Q_PedidoAfterInsert(db::TDataSet& DataSet);
    void Q_PedidoBeforePost(db::TDataSet& DataSet);
    void Finaliza();
    // The first grouping order of the returned order that has a receivable title; 0 when none.
    QVariant PrimeiroPedidoAgrupado(const QString& coluna);
    TContextoDevolucaoMercadoria& contexto_;
};

// Runs the assistant modally on a goods return and tells whether it finished (the caller then
// keeps the work; otherwise it undoes it).
bool ExecutaAssistenteDevolucao(TContextoDevolucaoMercadoria& contexto, core::TComponent* owner = nullptr);

extern TF_DevolucaoMercadoriaAssistente* F_DevolucaoMercadoriaAssistente;
