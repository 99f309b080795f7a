#pragma once
// TF_Recebimento_Titulo ("Liquidação de Títulos"): settles open receivable titles found by title
// number or by client. Here it serves the goods-return assistant in return mode (devolucao): the
// assistant presets and locks the search on the returned order's client; each settlement is kept
// at the title's own company, and the window leaves the transaction to its caller. A full return
// (devolucao_integral) settles without value and without accounts.
#include "framework/C_Single_Form.h"
#include "platform/data/TDataSource.h"
#include "platform/data/TQuery.h"
#include "platform/ui/db/DBCtrls.h"
#include "platform/ui/db/DBGrids.h"

class TF_Recebimento_Titulo : public TF_Single_Form {
    NORIX_CLASS(TF_Recebimento_Titulo, TF_Single_Form)
public:
    explicit TF_Recebimento_Titulo(core::TComponent* owner);

    db::TQuery* Q_Empresa;
    db::TDataSource* DS_Empresa;
    db::TQuery* Q_Local;
    db::TDataSource* DS_Local;
    db::TQuery* Q_Titulo;
    db::TDataSource* DS_Titulo;
    ui::TPanel* Panel1;
    ui::TDBLookupComboBox* DBLookupComboBox1;   // company of the titles
    ui::TDBLookupComboBox* DBLookupComboBox3;   // company the settlement is kept at
    ui::TDateEdit* DataBase;                    // settlement date
    ui::TComboBox* ComboBox1;                   // search by: "Título", "Mês", "Cliente"
    ui::TEdit* Edit2;
    ui::TSpeedButton* b_cliente;
    ui::TLabel* Label2;
    ui::TEdit* Edit_Mes;
    ui::TSpeedButton* B_Pesquisa;
    ui::TDBGrid* DBGrid1;
    ui::TSpeedButton* B_Liquida;

    bool devolucao = false;
    bool devolucao_integral = false;

    void ComboBox1Change(core::TObject* Sender);
    void B_PesquisaClick(core::TObject* Sender);
    void B_LiquidaClick(core::TObject* Sender);
};
