#pragma once
// TF_Print_Form: the older base of the report dialogs. The descendant binds its own preview and
// print handlers to B_Visualiza and B_Imprime (or overrides B_VisualizaClick / B_ImprimeClick);
// FormCreate puts a guard in front of them so a report is never built twice at once.
#include "framework/C_Global_Form.h"

class TF_Print_Form : public ui::TForm {
    NORIX_CLASS(TF_Print_Form, ui::TForm)
public:
    explicit TF_Print_Form(core::TComponent* owner);

    ui::TPanel* Panel_ToolBar;
    ui::TBevel* Bevel_Panel;
    ui::TPanel* Panel_TopToolBar;
    ui::TToolBar* ToolBar1;
    ui::TSpeedButton* B_Visualiza;
    ui::TSpeedButton* B_Imprime;
    ui::TToolButton* ToolButton7;
    ui::TSpeedButton* B_Sair;
    ui::TPrintDialog* PrintDialog1;
    ui::TPopupMenu* PopupMenu1;
    ui::TMenuItem* Visualiza1;
    ui::TMenuItem* Imprime1;
    ui::TMenuItem* N1;
    ui::TMenuItem* Sair1;

protected:
    void FormCreate(core::TObject* Sender) override;
    void FormShow(core::TObject* Sender) override;
    void FormKeyPress(core::TObject* Sender, QChar& Key) override;
    virtual void B_VisualizaClick(core::TObject* Sender) {}
    virtual void B_ImprimeClick(core::TObject* Sender) {}
    virtual void B_SairClick(core::TObject* Sender);
    virtual void B_ConfiguraClick(core::TObject* Sender);

private:
    void ExecutaVisualizaFilho(core::TObject* Sender);
    void ExecutaImprimeFilho(core::TObject* Sender);
    void ExecutaGuardado(const ui::TNotifyEvent& evento, core::TObject* Sender);

    bool BotaoClicado = false;
    ui::TNotifyEvent EventoVisualizaFilho;
    ui::TNotifyEvent EventoImprimeFilho;
};
