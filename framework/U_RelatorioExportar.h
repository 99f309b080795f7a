#pragma once
// TF_RelatorioExportar: the export dialog of the report bases. The user picks a path and a format;
// "Salvar" writes the report's query to a spreadsheet or the report itself to a PDF file, through
// the exports of TF_Print_Form5, and the dialog stays open for another export.
#include "framework/C_Consult_Form5.h"
#include "platform/data/TQuery.h"
#include "platform/report/Report.h"
#include "platform/ui/cxControls.h"

class TF_RelatorioExportar : public TF_Consult_Form5 {
    NORIX_CLASS(TF_RelatorioExportar, TF_Consult_Form5)
public:
    explicit TF_RelatorioExportar(core::TComponent* owner);

    ui::TLabel* Label1;
    ui::TLabel* Label2;
    ui::TEdit* caminho;
    ui::TSpeedButton* b_arquivo;
    ui::TComboBox* cxComboFormaExportar;
    ui::TSaveDialog* SaveDialog1;

    db::TQuery* Q_Registro = nullptr;
    rpt::TReport* ppRelatorio = nullptr;
    int NumeroTotalColunas = 0;

protected:
    void FormCreate(core::TObject* Sender) override;
    void FormShow(core::TObject* Sender) override;
    void FormDestroy(core::TObject* Sender) override;
    void B_LocalizaClick(core::TObject* Sender) override;
    void b_arquivoClick(core::TObject* Sender);
};
