#pragma once
// TF_Recebimento_Titulo_Banco_Detalhe ("Detalhes Recebimento Título"): one work row of a settlement,
// its gross or net value, two increases and two discounts with their accounting accounts, the date
// (when the opener enables it) and an observation. The one value not typed follows from the others.
// In return mode nothing is written: the row is kept for the opener, who settles from it.
#include "framework/C_DetailGrid2.h"
#include "platform/ui/RxControls.h"
#include "platform/ui/db/DBCtrls.h"
#include "platform/ui/db/RxDBCtrls.h"

class TF_Recebimento_Titulo;

class TF_Recebimento_Titulo_Banco_Detalhe : public TF_DetailGrid2 {
    NORIX_CLASS(TF_Recebimento_Titulo_Banco_Detalhe, TF_DetailGrid2)
public:
    TF_Recebimento_Titulo_Banco_Detalhe(core::TComponent* owner, TF_Recebimento_Titulo& recebimento);

    ui::TLabel* Lb_Titulo;
    ui::TLabel* Lb_Vencimento;
    ui::TLabel* Lb_Valor;
    ui::TLabel* Lb_ValorAberto;
    ui::TRadioButton* RadioButton1;   // "&Bruto"
    ui::TRadioButton* RadioButton2;   // "&Líquido"
    ui::TDBEdit* DBEdit_Bruto;
    ui::TDBEdit* DBEdit_Liquido;
    ui::TDBEdit* DBEdit_Acrescimo1;
    ui::TDBEdit* DBEdit_Acrescimo2;
    ui::TDBEdit* DBEdit_Desconto1;
    ui::TDBEdit* DBEdit_Desconto2;
    ui::TDBEdit* DBEdit_ContaA1;
    ui::TDBEdit* DBEdit_ContaA2;
    ui::TDBEdit* DBEdit_ContaD1;
    ui::TDBEdit* DBEdit_ContaD2;
    ui::TSpeedButton* b_ContaA1;
    ui::TSpeedButton* b_ContaA2;
    ui::TSpeedButton* b_ContaD1;
    ui::TSpeedButton* b_ContaD2;
    ui::TLabel* Lb_ContaA1;
    ui::TLabel* Lb_ContaA2;
    ui::TLabel* Lb_ContaD1;
    ui::TLabel* Lb_ContaD2;
    ui::TDBDateEdit* DBDateEdit1;
    ui::TDBMemo* DBMemo1;

    void Atualiza_Valor();
    void Grava() override;

protected:
    void FormShow(core::TObject* Sender) override;
    void FormClose(core::TObject* Sender, ui::TCloseAction& Action) override;
    void B_GravaClick(core::TObject* Sender) override;
    void B_SairClick(core::TObject* Sender) override;

private:
    void EscolheValor();
    void MostraConta(ui::TDBEdit* conta, ui::TLabel* descricao);
    void PesquisaConta(ui::TDBEdit* conta, ui::TLabel* descricao);
    db::TField* Campo(const char* nome) const;

    TF_Recebimento_Titulo& recebimento_;
    bool liquido_ = false;   // "Líquido" chosen: the net is typed, the gross follows
};

extern TF_Recebimento_Titulo_Banco_Detalhe* F_Recebimento_Titulo_Banco_Detalhe;
