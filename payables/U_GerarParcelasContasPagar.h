#pragma once
// "Gerar Parcelas Contas Pagar": turns the detail window's title into a series of instalments,
// new titles copied from it with their own key, number, due date and value, each with a copy of
// its cost apportionment. The whole generation is one transaction: a refusal or a failure half
// way leaves no instalment behind.
#include "framework/C_Single_Form.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/cxControls.h"

class TF_Titulo_Pagar_Detalhe;

class TF_GerarParcelasContasPagar : public TF_Single_Form {
    NORIX_CLASS(TF_GerarParcelasContasPagar, TF_Single_Form)
public:
    TF_GerarParcelasContasPagar(core::TComponent* owner, TF_Titulo_Pagar_Detalhe* detalhe);

    ui::TSpeedButton* B_OK;
    ui::TEdit* Edit1;                    // number of instalments
    ui::TLabel* Label4;
    ui::TLabel* Label7;                  // the instalment value
    ui::TRadioGroup* AdrockRadioGroup1;  // "Data Fixa", "Dia Fixo", "Projeção Dias"
    ui::TcxDateEdit* cxDateEdit1;        // base date
    ui::TEdit* edtDiaFixo;
    ui::TEdit* Edit2;                    // days between due dates
    ui::TRadioGroup* cxRadioGroup1;      // "Manter  Origem", "Previsão"
    ui::TPanel* Panel2;
    ui::TEdit* EditEmpresaLocal;
    ui::TSpeedButton* B_Local;
    ui::TLabel* Label10;
    ui::TcxDateEdit* cxDateEdit2;        // issue date of forecast instalments

    QString v_numero_titulo;
    double v_new_sequencial = 0;

    void Edit1Exit(core::TObject* Sender);
    void AdrockRadioGroup1Click(core::TObject* Sender);
    void cxRadioGroup1Click(core::TObject* Sender);
    void B_LocalClick(core::TObject* Sender);
    void EditEmpresaLocalExit(core::TObject* Sender);
    void B_OKClick(core::TObject* Sender);
    // The generation itself, once the user confirmed it: `quantidade` instalments in one
    // transaction; a refusal raises and leaves none.
    void Gera(int quantidade);

protected:
    void FormShow(core::TObject* Sender) override;

private:
    TF_Titulo_Pagar_Detalhe* detalhe_;
};

extern TF_GerarParcelasContasPagar* F_GerarParcelasContasPagar;

namespace payables {

// The number of the instalments that follow a title numbered `numero`: the part before its first
// "-" (or "/"), the instalment after it and the part after a second one ("1234-1/3": "1234", 1,
// "3"). `proxima` is the instalment after the title's, 1 when its instalment is not a number.
struct NumeroParcela {
    QString prefixo, sufixo;
    int proxima = 1;
    QString numero(int parcela) const;
};
NumeroParcela DecompoeNumero(const QString& numero);
// Instalment `i` (from 1) of a fixed day of the month: `dia` in the month `i` months after `base`,
// the month's last day when it is shorter.
core::TDateTime VencimentoDiaFixo(core::TDateTime base, int i, int dia);

} // namespace payables
