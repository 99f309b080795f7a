#pragma once
// TF_Print_Form5: the newer base of the report dialogs. Besides the older base's guarded preview
// and print buttons it offers the exports its descendants and the export dialog use: a query to a
// spreadsheet, a report to a PDF file, and a spreadsheet opened in the user's program.
#include "framework/C_Print_Form.h"
#include "platform/data/TQuery.h"
#include "platform/report/Report.h"

class TF_Print_Form5 : public TF_Print_Form {
    NORIX_CLASS(TF_Print_Form5, TF_Print_Form)
public:
    explicit TF_Print_Form5(core::TComponent* owner);

    ui::TSpeedButton* B_Exportar;
    ui::TSpeedButton* B_Envia;
    ui::TToolButton* ToolButton1;
    ui::TsiLang* siLang_F_Print_Form5;

    db::TQuery* MainTable = nullptr;
    rpt::TReport* ppRelatorio = nullptr;
    int QuantidadeColunas = 0;
    int forma_exportar = 0;
    QString caminho;

    // Shows the report in the preview window, which is released afterwards, also on error.
    void Preview(core::TObject* Sender, rpt::TReport* Report);
    void exportar_excel(db::TQuery* Q_Registro, const QString& caminho, int NumeroTotalColunas);
    void exportar_excel2(db::TQuery* Q_Registro, const QString& caminho);
    void exportar_pdf(rpt::TReport* ppRelatorio, const QString& caminho);
    void exportar_relatorio(db::TQuery* Q_Registro, rpt::TReport* ppRelatorio, int NumeroTotalColunas);

protected:
    void FormShow(core::TObject* Sender) override {}
    void FormKeyPress(core::TObject* Sender, QChar& Key) override;
    void ToolButton6Click(core::TObject* Sender) { Close(); }

private:
    void AbrePlanilha(const QString& arquivo);
};

extern TF_Print_Form5* F_Print_Form5;
