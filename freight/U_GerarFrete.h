#pragma once
// TF_GerarFrete ("Gerar Frete"): the freight data of the invoices selected in a load's invoice
// list (sender, freight price or automatic freight by order, cargo nature, weights, carrier, who
// pays, observation), from which the server's freight package makes the load's road freight
// bills; the bills are then shown in TF_Fretes_CTRC.
#include <vector>

#include "framework/C_Single_Form.h"
#include "invoices/load/ContextoRomaneio.h"
#include "platform/data/TQuery.h"
#include "platform/ui/StdCtrls.h"

class TF_GerarFrete : public TF_Single_Form {
    NORIX_CLASS(TF_GerarFrete, TF_Single_Form)
public:
    // `Q_Nota_Fiscal`: the list's invoices, positioned on `selecionadas` in turn.
    TF_GerarFrete(core::TComponent* owner, db::TQuery* Q_Nota_Fiscal, std::vector<db::TBookmark> selecionadas,
                  const TContextoRomaneio& contexto);

    ui::TSpeedButton* B_Gerar;
    ui::TEdit* Edit_Remetente;
    ui::TSpeedButton* b_remetente;
    ui::TLabel* LabelRemetente;
    ui::TLabel* LabelUFRemetente;
    ui::TGroupBox* GroupManual;
    ui::TEdit* Edit_Preco;
    ui::TSpeedButton* b_preco;
    ui::TLabel* LabelDestino;
    ui::TLabel* LabelTipoFrete;
    ui::TEdit* Edit_ValorTonelada;
    ui::TEdit* Edit_Natureza;
    ui::TSpeedButton* b_natureza;
    ui::TLabel* LabelNatureza;
    ui::TGroupBox* GroupAutomatico;
    ui::TRadioGroup* RadioTipoFrete;
    ui::TEdit* Edit_NaturezaAuto;
    ui::TSpeedButton* b_natureza_auto;
    ui::TLabel* LabelNaturezaAuto;
    ui::TEdit* Edit_PesoNotas;
    ui::TEdit* Edit_QtdeItens;
    ui::TEdit* Edit_ConsiderarPeso;
    ui::TEdit* Edit_Transportadora;
    ui::TSpeedButton* b_transportadora;
    ui::TLabel* LabelTransportadora;
    ui::TRadioGroup* RadioQuemPaga;
    ui::TMemo* Memo_Observacao;
    ui::TSpeedButton* b_observacao_padrao;
    ui::TSpeedButton* b_observacao_transporte;

    void RemetenteExit(core::TObject* Sender);
    void PrecoExit(core::TObject* Sender);
    void NaturezaExit(ui::TEdit* edit, ui::TLabel* rotulo);
    void TransportadoraExit(core::TObject* Sender);
    void ObservacaoPadraoClick(core::TObject* Sender);
    void ObservacaoTransporteClick(core::TObject* Sender);
    void B_GerarClick(core::TObject* Sender);

protected:
    void FormShow(core::TObject* Sender) override;

private:
    bool Automatico() const { return automatico_; }
    void Pesquisa(ui::TEdit* edit, const QString& sql, int resultado, int coluna, int operador);
    db::TQuery* notas_;
    std::vector<db::TBookmark> selecionadas_;
    const TContextoRomaneio& contexto_;
    bool automatico_ = false;
};
