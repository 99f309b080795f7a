#pragma once
// One tax line of a return invoice typed by hand: its CFOP (fit for the company's and the supplier's
// states), tax type, taxation kind, base, rate and value. The line is the return editor's current
// Q_Tributacao row; an existing line only takes remarks.
#include "framework/C_DetailGrid2.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/db/DBCtrls.h"

class TF_Devolucao_Nota_Entrada_Detalhe;

class TF_Devolucao_Nota_Entrada_Detalhe_Tributacao : public TF_DetailGrid2 {
    NORIX_CLASS(TF_Devolucao_Nota_Entrada_Detalhe_Tributacao, TF_DetailGrid2)
public:
    // `editor` is the return's editor, whose rows this window shows and changes.
    TF_Devolucao_Nota_Entrada_Detalhe_Tributacao(core::TComponent* owner, TF_Devolucao_Nota_Entrada_Detalhe* editor);
    ~TF_Devolucao_Nota_Entrada_Detalhe_Tributacao() override;

    ui::TPanel* PnlDados;
    ui::TDBEdit* DBEdit1;   // CFOP
    ui::TSpeedButton* b_nop;
    ui::TDBEdit* DBEdit3;   // tax type
    ui::TSpeedButton* b_imposto;
    ui::TDBRadioGroup* AdrockDBRadioGroup2;
    ui::TLabel* LbBase;
    ui::TDBEdit* DBEdit4;   // base
    ui::TDBEdit* DBEdit5;   // rate
    ui::TDBEdit* DBEdit6;   // corresponding ICMS rate
    ui::TDBEdit* DBEdit2;   // tax value
    ui::TDBEdit* DBEdit7;   // remarks

    void HabilitaDesabilita();
    void AdrockDBRadioGroup2Exit(core::TObject* Sender);
    void DBEdit5Exit(core::TObject* Sender);
    void DBEdit3Exit(core::TObject* Sender);
    void DBEdit1Exit(core::TObject* Sender);
    void b_impostoClick(core::TObject* Sender);
    void b_nopClick(core::TObject* Sender);

protected:
    void FormShow(core::TObject* Sender) override;

private:
    TF_Devolucao_Nota_Entrada_Detalhe* Editor() const { return editor_; }
    TF_Devolucao_Nota_Entrada_Detalhe* editor_;
    db::TDataSet* Linha() const;
    db::TDataSet* Cabecalho() const;
    bool EmEdicao() const;
    void AbreUF();
};

extern TF_Devolucao_Nota_Entrada_Detalhe_Tributacao* F_Devolucao_Nota_Entrada_Detalhe_Tributacao;
