#pragma once
// TF_Fretes_CTRC_Titulo ("Informações para o Título"): the data of the payable title (or of the
// entry invoice alone) and of the receivable title that the server makes for the selected freight
// bills, proposed from the company's parameters and fixed by the cargo nature where it says so;
// OK hands them to the list window.
#include "framework/C_Filter.h"
#include "platform/ui/RxControls.h"

class TF_Fretes_CTRC;

class TF_Fretes_CTRC_Titulo : public TFilter {
    NORIX_CLASS(TF_Fretes_CTRC_Titulo, TFilter)
public:
    // C: the payer is a group company; T: a third party with receivables for third parties on;
    // G: titles are configured for every bill.
    TF_Fretes_CTRC_Titulo(core::TComponent* owner, TF_Fretes_CTRC* lista, bool C, bool T, bool G);

    ui::TGroupBox* Panel1;
    ui::TEdit* Edit5;
    ui::TLabel* LabelEmpenhoPagar;
    ui::TEdit* Edit1;
    ui::TLabel* LabelObjetoPagar;
    ui::TMemo* Memo1;
    ui::TLabel* LabelVencimentoPagar;
    ui::TDateEdit* Vencimento_Pagar;
    ui::TGroupBox* Panel2;
    ui::TLabel* LabelContaReceber;
    ui::TEdit* Edit4;
    ui::TLabel* LabelEmpenhoReceber;
    ui::TEdit* Edit2;
    ui::TLabel* LabelObjetoReceber;
    ui::TEdit* Edit3;
    ui::TLabel* LabelEspecie;
    ui::TDateEdit* Vencimento_Receber;
    ui::TMemo* Memo2;
    int plano_contas_unificado = 0;

    void ObjetoExit(ui::TEdit* edit, ui::TLabel* rotulo);
    void EspecieExit(core::TObject* Sender);
    void EmpenhoExit(ui::TEdit* edit, ui::TLabel* rotulo);
    void VencimentoExit(ui::TDateEdit* data);

protected:
    void FormShow(core::TObject* Sender) override;
    void B_OKClick(core::TObject* Sender) override;

private:
    TF_Fretes_CTRC* lista_;
    bool C_, T_, G_;
};
