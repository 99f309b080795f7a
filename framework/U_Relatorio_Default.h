#pragma once
// The page frame of the listings: company logo and title at the top, a footer with the system's
// name, the issue date and the page number. TF_Relatorio_Default5 is the newer frame, the same
// but for the names of its footer line and system label.
#include "platform/report/Report.h"
#include "platform/ui/Types.h"

class TF_Relatorio_Default : public rpt::TReport {
    NORIX_CLASS(TF_Relatorio_Default, rpt::TReport)
public:
    explicit TF_Relatorio_Default(core::TComponent* owner);

    rpt::TBand* QRBand2;       // page header
    rpt::TImage* QRImage1;     // logo
    rpt::TLabel* QRLabel1;     // title
    rpt::TShape* QRShape1;
    rpt::TBand* QRBand4;       // page footer
    rpt::TShape* QRShape2;
    rpt::TLabel* QRLabel4;
    rpt::TLabel* QRLabel5;
    rpt::TSysData* QRSysData1;
    rpt::TLabel* QRLabel6;
    rpt::TSysData* QRSysData2;

    // Shows the laid-out report in the preview window until the user closes it.
    void Preview();

protected:
    TF_Relatorio_Default(core::TComponent* owner, const QString& footerLineName, const QString& systemName);
    void F_Relatorio_DefaultBeforePrint(rpt::TReport& Sender);
    // The current company's logo, loaded once per report.
    void CarregaLogotipo();

    // One grid column as a header label and a data field; false when it fits on no page, even with
    // the columns narrowed to what they print, and was left out. A column that passes a portrait
    // page turns the page landscape.
    bool AdicionaColuna(rpt::TBand* cabecalho, rpt::TBand* detalhe, const QString& titulo, int largura,
                        const QString& campo, rpt::TAlignment alinhamentoTitulo,
                        rpt::TAlignment alinhamentoTexto);
};

class TF_Relatorio_Default5 : public TF_Relatorio_Default {
    NORIX_CLASS(TF_Relatorio_Default5, TF_Relatorio_Default)
public:
    explicit TF_Relatorio_Default5(core::TComponent* owner);
    rpt::TShape* ShapeRodape;

protected:
    void QuickRepBeforePrint(rpt::TReport& Sender);
    void QRBand2BeforePrint(rpt::TBand& Sender, bool& PrintBand);
};

rpt::TAlignment AlinhamentoRelatorio(ui::TAlignment alignment);
