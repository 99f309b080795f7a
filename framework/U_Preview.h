#pragma once
// TF_Preview: a report on screen with page navigation, a page-number box, zoom choices and a print
// button. The caller creates it, hands it a report through Execute and frees it afterwards.
#include "platform/report/ReportViewer.h"
#include "platform/ui/Ui.h"

class TF_Preview : public ui::TForm {
    NORIX_CLASS(TF_Preview, ui::TForm)
public:
    explicit TF_Preview(core::TComponent* owner);

    // Binds the report to the viewer and shows the window modally; returns when it closes.
    void Execute(rpt::TReport* Report);

    rpt::TReportViewer* ppViewer1;
    ui::TPanel* Panel1;
    ui::TLabel* L_Status;
    ui::TToolBar* ToolBar1;
    ui::TSpeedButton* B_Sair;
    ui::TSpeedButton* B_Imprime;
    ui::TToolButton* ToolButton7;
    ui::TPanel* Panel_Paginacao;
    ui::TSpeedButton* SpeedButton3;
    ui::TSpeedButton* SpeedButton4;
    ui::TSpeedButton* SpeedButton5;
    ui::TSpeedButton* SpeedButton6;
    ui::TLabel* L_Paginacao;
    ui::TCustomNumEdit* NumEdit1;
    ui::TPanel* Panel_Zoom;
    ui::TLabel* L_Zoom;
    ui::TComboBox* AdrockComboBox1;
    ui::TPopupMenu* PopupMenu1;
    ui::TMenuItem* Imprime1;
    ui::TMenuItem* N1;
    ui::TMenuItem* Irparapgina1;
    ui::TMenuItem* Zoom1;
    ui::TMenuItem* N3;
    ui::TMenuItem* Sair1;

protected:
    void FormShow(core::TObject* Sender) override;
    virtual void B_SairClick(core::TObject* Sender);
    virtual void B_ImprimeClick(core::TObject* Sender);
    void SpeedButton3Click(core::TObject* Sender);
    void SpeedButton4Click(core::TObject* Sender);
    void SpeedButton5Click(core::TObject* Sender);
    void SpeedButton6Click(core::TObject* Sender);
    void NumEdit1Enter(core::TObject* Sender);
    void NumEdit1Exit(core::TObject* Sender);
    void NumEdit1KeyDown(core::TObject* Sender, int& Key, ui::TShiftState Shift);
    void AdrockComboBox1Change(core::TObject* Sender);
    void ppViewer1PageChange(core::TObject* Sender);
    void ppViewer1StatusChange(core::TObject* Sender);
    void Imprime1Click(core::TObject* Sender);
    void Irparapgina1Click(core::TObject* Sender);
    void Zoom1Click(core::TObject* Sender);
    void Sair1Click(core::TObject* Sender);

private:
    bool Executed = false;   // the pages were generated for navigation in this display
};
