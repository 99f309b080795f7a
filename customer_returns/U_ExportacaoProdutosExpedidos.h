#pragma once
// TF_ExportacaoProdutosExpedidos ("Exportação de Produtos Expedidos"): moves shipped boxes
// (NORIX_VEN.ITEM_PEDIDO_LOTE rows) from one order to another, onto the destination item that
// holds the box's product directly or through one or two levels of composition; refreshes the
// items' shipped quantities, drops the box's reception-consistency rows of the origin order and
// records the label transfer. Either order may be of this database ("LOCAL") or of the master
// database reached through the link MASTER ("REMOTO"). Driven freely, by the goods-return
// assistant, or by an NF-e cancellation (SetarPedidoOrigemDestino and its undo).
#include "framework/C_Single_Form.h"
#include "platform/data/TDataSource.h"
#include "platform/data/TQuery.h"
#include "platform/ui/db/cxGrid.h"

class TF_ExportacaoProdutosExpedidos : public TF_Single_Form {
    NORIX_CLASS(TF_ExportacaoProdutosExpedidos, TF_Single_Form)
public:
    explicit TF_ExportacaoProdutosExpedidos(core::TComponent* owner);
    ~TF_ExportacaoProdutosExpedidos() override;

    ui::TGroupBox* GroupBox1;
    ui::TCurrencyEdit* nedtPedOrigem;
    ui::TSpeedButton* btnPsqPedOrigem;
    ui::TLabel* lblPedidoOrigem;
    ui::TEdit* Edt_ItemOrigem;
    ui::TSpeedButton* b_item_origem;
    ui::TLabel* lb_ItemOrigem;
    ui::TcxGrid* cxGridOrigem;
    ui::TcxGridDBTableView* cxGridOrigemDBTableView1;
    ui::TPanel* Panel5;
    ui::TSpeedButton* btnOrigemDestino;
    ui::TSpeedButton* btnOrigemDestinoTodos;
    ui::TSpeedButton* btnDestinoOrigem;
    ui::TSpeedButton* btnDestinoOrigemTodos;
    ui::TGroupBox* GroupBox2;
    ui::TCurrencyEdit* nedtPedDestino;
    ui::TSpeedButton* btnPsqPedDestino;
    ui::TLabel* lblPedidoDestino;
    ui::TEdit* Edt_ItemDestino;
    ui::TSpeedButton* b_item_destino;
    ui::TLabel* Lb_ItemDestino;
    ui::TcxGrid* cxGridDestino;
    ui::TcxGridDBTableView* cxGridDestinoDBTableView1;

    db::TQuery* Q_Origem;
    db::TQuery* Q_Destino;
    db::TDataSource* DS_Origem;
    db::TDataSource* DS_Destino;
    db::TQuery* Q_Item_Pedido_Destino;

    bool executandoDevolucao = false;
    bool executandoCancelamentoNFe = false;
    bool vFinalizadaTransferencia = false;

    void SetarPedidoOrigemDestino(double AOrigem, double ADestino);
    bool DesfazerTransferenciaPedidoOrigemDestino(double AOrigem, double ADestino);

    void btnPsqPedOrigemClick(core::TObject* Sender);
    void btnPsqPedDestinoClick(core::TObject* Sender);
    void nedtPedOrigemExit(core::TObject* Sender);
    void nedtPedDestinoExit(core::TObject* Sender);
    void b_item_origemClick(core::TObject* Sender);
    void b_item_destinoClick(core::TObject* Sender);
    void Edt_ItemOrigemExit(core::TObject* Sender);
    void Edt_ItemDestinoExit(core::TObject* Sender);
    void btnOrigemDestinoClick(core::TObject* Sender);
    void btnOrigemDestinoTodosClick(core::TObject* Sender);
    void btnDestinoOrigemClick(core::TObject* Sender);
    void btnDestinoOrigemTodosClick(core::TObject* Sender);

protected:
    void FormShow(core::TObject* Sender) override;
    void FormClose(core::TObject* Sender, ui::TCloseAction& Action);

private:
    void HabilitaBotoesTransferencia();
    bool ExcluiControleEtiqueta(const QString& numeroCaixa, double origem, double destino);
    void TransfereCaixas(ui::TcxGridDBTableView* origem, ui::TcxGridDBTableView* destino, double pedidoOrigem,
                         double pedidoDestino, double itemDestino, const QString& linkOrigem,
                         const QString& linkDestino, bool todos);
    // The order's boxes, of one product code (0: all): the text of Q_Pedido_Normal, or of
    // Q_Pedido_DBLink for an order of the master database (through the link MASTER).
    void AbreCaixas(db::TQuery* caixas, double pedido, double codigoProduto, bool remoto);
    bool PossuiCompostoOuSimilar(double pedido, bool& composto, bool remoto);
    double CodigoItem(ui::TEdit* edit) const;
    bool Mostrando() const;

    double pedidoOrigemAntigo = 0;
    double pedidoDestinoAntigo = 0;
    double nSeqItemPedidoDestino = 0;
    double nSeqItemPedidoOrigem = 0;
    int nTodos = 0;
    QString link_PedidoOrigem;
    QString link_PedidoDestino;
    bool vSimilarComposicao = true;
    bool vDesfazerTransferenciaPedido = false;
};

extern TF_ExportacaoProdutosExpedidos* F_ExportacaoProdutosExpedidos;
