#pragma once
// The print dialog of return invoices: a range of outgoing invoice numbers of the current company,
// handed to the NF-e text export when the company issues NF-e, and to the print routine the
// configuration names otherwise (and also in homologation).
#include <QFile>
#include <utility>
#include <vector>

#include "edoc/export/U_NFe.h"

#include "framework/C_Print_Form.h"
#include "globals/RotinasConfiguradas.h"
#include "core/Exceptions.h"
#include "platform/data/TQuery.h"
#include "platform/report/TRDprint.h"

class TF_Devolucao_Nota_Entrada_Impressao : public TF_Print_Form {
    NORIX_CLASS(TF_Devolucao_Nota_Entrada_Impressao, TF_Print_Form)
public:
    explicit TF_Devolucao_Nota_Entrada_Impressao(core::TComponent* owner);

    ui::TLabel* Label2;
    ui::TCurrencyEdit* CurrencyEdit1;
    ui::TSpeedButton* SpeedButton1;
    ui::TLabel* Label1;
    ui::TCurrencyEdit* CurrencyEdit2;
    ui::TSpeedButton* b_nota_orig;
    // What the configured print routine reads; the dialog itself opens none of them.
    db::TQuery* Q_Relatorio;
    db::TQuery* Q_Relatorio_Item;
    db::TQuery* Q_Entrada;
    db::TQuery* Q_Parametros;
    rpt::TRDprint* RDprint;

    int num = 0;              // empty lines pula_linha writes
    int utiliza_nfe = 0;
    int tipo_ambiente = 0;
    QFile F;                  // the text file a print routine writes

    // Fixed-column text for the print routines.
    void pula_linha(core::TObject* Sender);
    static QString RetZero(const QString& zeros, int quant);
    static QString RetRec(const QString& Rec, int quant);
    static QString RetSpace(const QString& Space, int quant);

    // The invoices to export, in order, as the NF-e export takes them: at most 200 a call, in
    // positions 1 to 200, with their count; an empty range still makes one (empty) call.
    static std::vector<std::pair<TNronf, int>> LotesNFe(const std::vector<int>& notas);

    void SpeedButton1Click(core::TObject* Sender);
    void b_nota_origClick(core::TObject* Sender);
    void CurrencyEdit1KeyDown(core::TObject* Sender, int& Key, ui::TShiftState Shift);
    void CurrencyEdit2KeyDown(core::TObject* Sender, int& Key, ui::TShiftState Shift);

protected:
    void FormShow(core::TObject* Sender) override;
    void B_ImprimeClick(core::TObject* Sender) override;

private:
    void PesquisaNota(ui::TCurrencyEdit* edit);
    void ExecutaRotinaConfigurada();
};

extern TF_Devolucao_Nota_Entrada_Impressao* F_Devolucao_Nota_Entrada_Impressao;
