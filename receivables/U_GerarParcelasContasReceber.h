#pragma once
// TF_GerarParcelasContasReceber ("Gerar Parcelas Contas Receber"): further instalments of the title
// open in the receivable title detail, each a copy of the title with its own key, number and due
// date, written and committed at once, its key put in key list 33 for the list to tie to its
// invoice. The detail creates it with itself, prepares the captions and shows it modally.
#include "framework/C_Single_Form.h"
#include "platform/ui/ExtCtrls.h"

class TF_Titulo_Receber_Novo;
class TF_Titulo_Receber_Novo_Detalhe;

class TF_GerarParcelasContasReceber : public TF_Single_Form {
    NORIX_CLASS(TF_GerarParcelasContasReceber, TF_Single_Form)
public:
    TF_GerarParcelasContasReceber(core::TComponent* owner, TF_Titulo_Receber_Novo_Detalhe* detalhe);

    ui::TEdit* Edit1;               // "Parcelas"
    ui::TRadioGroup* RadioGroup1;   // "Fixo" / "Projeção Dias"
    ui::TEdit* Edit2;               // "Prazo" in days
    ui::TLabel* Lb_Vencimento;      // "Prazo" as the due date (Fixo)
    ui::TLabel* Lb_Valor;           // "Valor Parcela"
    ui::TSpeedButton* B_OK;

    // The key of the last instalment created; 0 after show and after a failed insert.
    double v_new_sequencial = 0;

    void RadioGroup1Click(core::TObject* Sender);
    void Edit1Exit(core::TObject* Sender);
    void B_OKClick(core::TObject* Sender);

protected:
    void FormShow(core::TObject* Sender) override;

private:
    TF_Titulo_Receber_Novo_Detalhe* detalhe_;
};
