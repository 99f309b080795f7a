#pragma once
// TF_AprovacaoTituloPagarDetalhe ("Detalhes da Devolução"): a read-only consultation of a customer
// return: the receivable title created for it, its collection instructions, the returned items
// with their discounts and reasons, and the agent's commission account of the order. The caller
// passes the title and the order; the title button shows the title read-only.
#include "framework/C_Consult_Form5.h"
#include "platform/data/TDataSource.h"
#include "platform/data/TQuery.h"
#include "platform/ui/db/DBCtrls.h"

class TF_AprovacaoTituloPagarDetalhe : public TF_Consult_Form5 {
    NORIX_CLASS(TF_AprovacaoTituloPagarDetalhe, TF_Consult_Form5)
public:
    explicit TF_AprovacaoTituloPagarDetalhe(core::TComponent* owner);

    ui::TMenuItem* TtuloReceber1;
    ui::TMenuItem* Pedido1;
    ui::TPanel* Panel3;
    ui::TDBText* DBText_Pedido;
    ui::TDBText* DBText_NotaSaida;
    ui::TDBText* DBText_Titulo;
    ui::TDBText* DBText_Agente;
    ui::TPageControl* PageControl1;
    ui::TTabSheet* TabInstrucoes;
    ui::TTabSheet* TabItens;
    ui::TTabSheet* TabContaCorrente;
    ui::TDBGrid* DBGrid3;
    ui::TDBGrid* DBGrid1;
    ui::TDBGrid* DBGrid2;
    ui::TPanel* Panel2;
    ui::TDBText* DBText_ValorBase;
    ui::TDBText* DBText_Comissao;
    ui::TDBText* DBText_Extorno;
    db::TQuery* Q_Detalhes;
    db::TQuery* Q_Instrucao;
    db::TQuery* Q_Comissao;
    db::TQuery* Q_ContaCorrente;
    db::TDataSource* DS_Detalhes;
    db::TDataSource* DS_Instrucao;
    db::TDataSource* DS_Comissao;
    db::TDataSource* DS_ContaCorrente;

    // True when opened from the order entry of a return (the history of a title), the only way
    // this system opens it.
    bool titulo_historico = false;
    double sequencial_titulo_receber = 0;
    double sequencial_pedido = 0;

    void b_detalheClick(core::TObject* Sender);
    // The return order, read-only in the order entry window.
    void b_imprimeClick(core::TObject* Sender);

protected:
    void FormCreate(core::TObject* Sender) override;
    void FormShow(core::TObject* Sender) override;
};
