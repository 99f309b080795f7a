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
    ui::TSpeedButton* SpeedButton4;
    ui::TLabel* LabelEmpenhoPagar;
    ui::TEdit* Edit1;
    ui::TSpeedButton* SpeedButton17;
    ui::TLabel* LabelObjetoPagar;
    ui::TMemo* Memo1;
    ui::TLabel* LabelVencimentoPagar;
    ui::TDateEdit* Vencimento_Pagar;
    ui::TGroupBox* Panel2;
    ui::TLabel* LabelContaReceber;
    ui::TEdit* Edit4;
    ui::TSpeedButton* SpeedButton3;
    ui::TLabel* LabelEmpenhoReceber;
    ui::TEdit* Edit2;
    ui::TSpeedButton* SpeedButton1;
    ui::TLabel* LabelObjetoReceber;
    ui::TEdit* Edit3;
    ui::TSpeedButton* SpeedButton2;
    ui::TLabel* LabelEspecie;
    ui::TDateEdit* Vencimento_Receber;
    ui::TMemo* Memo2;
    int plano_contas_unificado = 0;

    void ObjetoExit(ui::TEdit* edit, ui::TLabel* rotulo);
    void EspecieExit(core::TObject* Sender);
    void EmpenhoExit(ui::TEdit* edit, ui::TLabel* rotulo);
    void VencimentoExit(ui::TDateEdit* data);
    // Under the unified chart: the side's cost object as the account's accounting account demands
    // (its single object filled and locked, none without a cost centre, else free), unless the
    // cargo nature fixes it.
    void verifica_conta_contabil(bool pagar);

protected:
    void FormShow(core::TObject* Sender) override;
    void B_OKClick(core::TObject* Sender) override;

private:
    struct Lado {
        ui::TEdit* conta;
        ui::TLabel* nomeConta;
        ui::TEdit* objeto;
        ui::TSpeedButton* botaoObjeto;
        ui::TLabel* descricaoObjeto;
        bool objetoFixo;
    };
    Lado& lado(bool pagar) { return pagar ? pagar_ : receber_; }
    // The accounting account of `conta` for the company (or a company it is a branch of), leaf
    // accounts only: cost centre, count of linked cost objects, the single one, its key.
    QVariantMap ContaContabil(const QString& conta);
    void PesquisaObjeto(bool pagar);
    void PesquisaConta(ui::TEdit* edit);
    void Guarda(ui::TEdit* edit, const QVariant& escolhido);
    TF_Fretes_CTRC* lista_;
    bool C_, T_, G_;
    Lado pagar_{}, receber_{};
};
