#pragma once
// The record editor of a purchase return. It edits the list's current row (the list's query is its
// MainTable); the list reaches the controls below from its save and post events. The header's
// accessory expenses and discount are spread over the returned material items, whose ICMS, PIS and
// COFINS follow (RecalculaIcms), and the "Valores" tab shows the return's totals.
#include "framework/C_DetailGrid2.h"
#include "platform/data/TDataSource.h"
#include "platform/data/TStoredProc.h"
#include "platform/data/TUpdateSQL.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/db/DBCtrls.h"
#include "platform/ui/db/DBGrids.h"

class TF_Devolucao_Nota_Entrada_Detalhe : public TF_DetailGrid2 {
    NORIX_CLASS(TF_Devolucao_Nota_Entrada_Detalhe, TF_DetailGrid2)
public:
    TF_Devolucao_Nota_Entrada_Detalhe(core::TComponent* owner, db::TDataSource* devolucao);

    ui::TPanel* Panel1;
    ui::TDBEdit* DBEData;
    ui::TDBEdit* DBEdit1;        // supplier code
    ui::TSpeedButton* b_fornecedor;
    ui::TDBEdit* DBERazaoSocial;
    ui::TPageControl* PageControl1;
    ui::TTabSheet* TabSheet1;    // "Nota Saída"
    ui::TTabSheet* TabSheet2;    // "Notas Devolvidas"
    ui::TTabSheet* TabSheet3;    // "Itens " (materials)
    ui::TTabSheet* TabSheet4;    // "Itens" (livestock)
    ui::TTabSheet* TabSheet5;    // "Impostos"
    ui::TPanel* Panel10;
    ui::TDBEdit* DBEdit3;        // species
    ui::TDBEdit* DBEdit4;        // series
    ui::TDBEdit* DBEdit2;        // number
    ui::TDBEdit* DBEEmissao;
    ui::TDBEdit* DBEdit7;        // order category
    ui::TDBEdit* DBEFinanceiro;
    ui::TPanel* PnlControleTimbrado;
    ui::TDBEdit* DBETimbrado;    // fiscal stamp
    ui::TPageControl* PageControl2;
    ui::TTabSheet* TabDadosTransporte;
    ui::TTabSheet* TabObservacoes;
    ui::TTabSheet* TabValores;
    ui::TDBEdit* DBEDespesasAcessorias;
    ui::TDBEdit* DBEDescontos;
    ui::TDBEdit* DBESubstICMS;
    ui::TLabel* lblTotalItens;          // "Valor Total Itens Devolvidos"
    ui::TLabel* lblValorTotal;          // "Valor Total da Nota"
    ui::TLabel* lblValorIpiDevolvido;   // "Valor IPI Devolvido"
    ui::TDBText* DBTextTotalProdDevolvido;
    ui::TDBText* DBTextTotalDevolvido;
    ui::TDBText* DBTextTotalDevolvidoGado;
    ui::TDBGrid* DBGridTributacao;
    ui::TPanel* Panel7;
    ui::TDBEdit* DBEMotivo;

    db::TQuery* Q_Item;
    db::TDataSource* DS_Item;
    db::TQuery* Q_TotalDevolvidoMaterial;
    db::TDataSource* DS_TotalDevolvidoMaterial;
    db::TQuery* Q_TotalDevolvidoGado;
    db::TDataSource* DS_TotalDevolvidoGado;
    db::TQuery* Q_TotalNota;
    db::TQuery* Q_Tributacao;
    db::TUpdateSQL* Upd_Tributacao;
    db::TDataSource* DS_Tributacao;
    db::TQuery* Q_Atualiza_Item;
    db::TQuery* Q_Gera_Tributacao;
    db::TStoredProc* SP_CalculoIcms;

    double despesas_acessorias_Old = 0;
    double despesas_acessorias_New = 0;
    double descontos_old = 0;
    double descontos_new = 0;
    bool gerou_erro = false;
    double valor_total = 0;
    double total_itens = 0;
    double valor_total_ipi_devolvido = 0;
    int utiliza_nfe = 0;
    int tipo_ambiente = 0;

    // `casas` decimals, exact halves to the even neighbour.
    static double Redonda(unsigned char casas, double VR);
    bool validaDescontoItemSuprimentos(double valorDesconto, double valorItem);
    void CalculoIcms(bool p_atualiza_base, bool p_atualiza_valor_imposto, double p_descontos, double p_valor_mercadoria,
                     double p_total_produtos, double p_despesas_acessorias_nota, double p_valor_frete,
                     double p_valor_ipi, double p_tipo_tributacao_icms, double& p_aliquota_icms,
                     double& p_reducao_icms, double& p_base_calculo_icms, double& p_valor_desconto,
                     double& p_despesas_acessorias_item, double& p_valor_icms_nfe, double pIcmsDiferido);
    // Spreads the header's expenses and discount over the material items again when they changed
    // (or always, with `recalcula`), then rebuilds the tax lines and the totals.
    void RecalculaIcms(bool recalcula);
    void atualizaLabelTotal();
    void AtualizaTributacao(bool reprocessar, double id_nota_devolucao, double seq_nota_saida);

    void DBEDespesasAcessoriasEnter(core::TObject* Sender);
    void DBEDespesasAcessoriasExit(core::TObject* Sender);
    void DBEDescontosEnter(core::TObject* Sender);
    void DBEDescontosExit(core::TObject* Sender);

    // A failed save rolls the item rewrites of its recalculation back; the edits' old values come
    // back with them, so that the next save spreads the header's values again.
    void Grava() override;

protected:
    void FormCreate(core::TObject* Sender) override;
    void FormShow(core::TObject* Sender) override;

private:
    db::TDataSet* Cabecalho() const;
    double ValorCabecalho(const char* campo) const;
    void AtribuiCabecalho(const char* campo, double valor);
    db::TDataSource* devolucao_;
};

extern TF_Devolucao_Nota_Entrada_Detalhe* F_Devolucao_Nota_Entrada_Detalhe;
