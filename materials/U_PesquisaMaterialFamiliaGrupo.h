#pragma once
// TF_PesquisaMaterialFamiliaGrupo: picks several materials at once, filtered by family, group and
// code. The marked codes are handed back in key 1 of the key list (NORIX.CLAUSULA_IN); the caller
// reads them there after OK.
#include "platform/data/TDataSource.h"
#include "platform/data/TQuery.h"
#include "platform/ui/RxControls.h"
#include "platform/ui/Ui.h"
#include "platform/ui/db/cxGrid.h"

class TF_PesquisaMaterialFamiliaGrupo : public ui::TForm {
    NORIX_CLASS(TF_PesquisaMaterialFamiliaGrupo, ui::TForm)
public:
    explicit TF_PesquisaMaterialFamiliaGrupo(core::TComponent* owner);

    ui::TPanel* Panel_ToolBar;
    ui::TBevel* Bevel_Panel;
    ui::TPanel* Panel_TopToolBar;
    ui::TToolBar* ToolBar1;
    ui::TSpeedButton* B_OK;
    ui::TSpeedButton* B_Cancela;
    ui::TSpeedButton* B_Localiza;

    ui::TPanel* Panel1;
    ui::TCurrencyEdit* Edit2;        // family
    ui::TSpeedButton* SpeedButton2;
    ui::TLabel* Label11;
    ui::TCurrencyEdit* Edit3;        // group
    ui::TSpeedButton* SpeedButton3;
    ui::TLabel* Label12;
    ui::TCurrencyEdit* Edit1;        // material
    ui::TSpeedButton* SpeedButton1;
    ui::TLabel* Label15;

    ui::TcxGrid* grd_Materiais;
    ui::TcxGridDBBandedTableView* view_Materiais;
    ui::TcxGridDBBandedColumn* view_MateriaisSELECIONA;
    ui::TPanel* Panel2;
    ui::TButton* b_SelecionarTodos;
    ui::TButton* b_DesmarcarTodos;
    ui::TButton* b_InverterSelecao;
    ui::TButton* b_Expandir;
    ui::TButton* b_Retrair;

    db::TQuery* Q_Material;
    db::TDataSource* DS_Material;

    void B_OKClick(core::TObject* Sender);
    void B_CancelaClick(core::TObject* Sender);
    void B_LocalizaClick(core::TObject* Sender);
    void FormShow(core::TObject* Sender) override;
    void FormClose(core::TObject* Sender, ui::TCloseAction& Action) override;
    void FormKeyPress(core::TObject* Sender, QChar& Key) override;
    void FiltroChange(core::TObject* Sender);
    void Edit2Exit(core::TObject* Sender);
    void Edit3Exit(core::TObject* Sender);
    void Edit1Exit(core::TObject* Sender);
    void SpeedButton2Click(core::TObject* Sender);
    void SpeedButton3Click(core::TObject* Sender);
    void SpeedButton1Click(core::TObject* Sender);
    void view_MateriaisSELECIONAPropertiesEditValueChanged(core::TObject* Sender);
    void b_SelecionarTodosClick(core::TObject* Sender);
    void b_DesmarcarTodosClick(core::TObject* Sender);
    void b_InverterSelecaoClick(core::TObject* Sender);
    void b_ExpandirClick(core::TObject* Sender);
    void b_RetrairClick(core::TObject* Sender);

private:
    // Walks every row from the first, setting the mark `marca` gives for its current one and
    // keeping the key list in step; returns to the row that was current.
    void MarcaTodos(const std::function<int(int)>& marca);
    void GravaMarca(int marca);
    // The filter edit's value as a whole number (0, "all", when empty).
    static qint64 Codigo(const ui::TCurrencyEdit* edit);
    bool marcando_ = false;
    bool saindoFamilia_ = false;
};
