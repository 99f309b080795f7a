#pragma once
// The goods return the assistant finishes. The window that picks the sold order, the kind of
// return and the returned products is not part of this system, so its caller hands the assistant
// this context explicitly; the assistant reads it at every step and writes its results back here.
// The returned products are the session's own rows of the work table NORIX_VEN.TEMP_ITEM_PEDIDO.
#include <QString>
#include <functional>

// The kinds of return, as the goods-return window's radio group orders them.
enum TTipoDevolucaoMercadoria {
    tdDevolucao = 0,
    tdRefaturamento = 1,
    tdInstrucoes = 2,
    tdBonificacao = 3,
    tdRetornoBonificacao = 4,
    tdDevolucaoRejeitada = 5,
    tdClassificacao = 6,
    tdDevolucaoTituloPagar = 7,
    tdDevolucaoAbatimentoOutraVenda = 8,
};
enum TAbrangenciaDevolucao { adParcial = 0, adIntegral = 1 };

struct TContextoDevolucaoMercadoria {
    int Tipo = tdDevolucao;
    int Abrangencia = adParcial;
    bool QuebraPeso = false;
    double Empresa = 0;
    double PedidoDevolvido = 0;
    double NotaSaida = 0;              // the returned order's outgoing invoice
    int Agrupador = 0;                 // 1 when the order was invoiced through a grouping order
    double Cliente = 0;
    double Fornecedor = 0;             // supplier and value of a payable title for the discount
    double ValorDevolucao = 0;
    // The returned products' totals as the goods-return window sums them: the return's discount
    // (TotalDesconto, and TotalDesconto2 with TotalValorIcmsSt its tax-inclusive part), the grand
    // total, the over-price rebate, and the commission composition ("O": over-price).
    double TotalDesconto = 0, TotalDesconto2 = 0, TotalValorIcmsSt = 0, TotalGeral = 0, DescontoSobrepreco = 0;
    QString Composicao;
    QString PlacaVeiculo;
    QString NumeroLacre;
    double Transportadora = 0;

    // Written by the assistant.
    double IdDevolucaoPedido = 0;      // the registered return
    bool Finalizado = false;           // the caller keeps the work when true
    int AssistenteAtivo = 0;

    // Takes one returned product (by its product key) out of the return; by default its work row
    // is deleted.
    std::function<void(double SequencialProduto)> RemoveItem;
    // The open receivable titles of an order (parameter SEQUENCIAL_PEDIDO) the instruction
    // window lists; empty: the titles with no settlement date.
    QString SQL_InstrucaoTitulo;
};
