#pragma once
// TF_FiltroGlobal2: the criteria filter of the newer list windows. Each criteria row names one of
// the list's own fields, an operator from a fixed list and its values; the dialog turns the rows
// into the WHERE block after "/* Clausula WHERE */" (values only as quoted literals checked for
// their field's kind), tests the statement on the server and reopens the list.
#include <QVariant>
#include <vector>

#include "framework/C_Global_Form.h"
#include "platform/data/TDataSource.h"
#include "platform/data/TQuery.h"
#include "platform/data/TUpdateSQL.h"
#include "platform/ui/db/DBCtrlGrid.h"
#include "platform/ui/db/DBCtrls.h"
#include "platform/ui/db/DBGrids.h"

// One criteria row, as typed.
struct TCriterioFiltro {
    QString Conector;   // "E", "OU"
    QString Campo;
    QString Operador;   // "IGUAL", "ENTRE" ...
    QString Valor1;
    QString Valor2;
};

// The condition line of a criteria row over `query`'s fields, or raises: an unknown field or
// operator, a date or number that does not read as one ("Data Inválida!..." for dates).
QString LinhaCriterio(const db::TQuery& query, const TCriterioFiltro& criterio, bool primeira);

class TF_FiltroGlobal2 : public ui::TForm {
    NORIX_CLASS(TF_FiltroGlobal2, ui::TForm)
public:
    explicit TF_FiltroGlobal2(core::TComponent* owner);

    ui::TPanel* Panel_ToolBar;
    ui::TBevel* Bevel_Panel;
    ui::TPanel* Panel_TopToolBar;
    ui::TToolBar* ToolBar1;
    ui::TSpeedButton* B_OK;
    ui::TSpeedButton* B_Cancela;
    ui::TPanel* Panel2;
    ui::TLabel* Label1;
    ui::TLabel* Label2;
    ui::TLabel* Label3;
    ui::TLabel* Label4;
    ui::TPanel* DBNavigator1;
    ui::TSpeedButton* B_Insere;
    ui::TSpeedButton* B_Remove;
    ui::TDBCtrlGrid* DBCtrlGrid1;
    ui::TDBComboBox* DBComboBox3;
    ui::TDBComboBox* DBComboBox1;
    ui::TDBComboBox* DBComboBox2;
    ui::TDBEdit* DBEdit1;
    ui::TDBEdit* DBEdit2;
    db::TQuery* Q_Criterio;
    db::TDataSource* DS_Criterio;
    db::TUpdateSQL* Upd_Criterio;
    db::TQuery* QryTeste;

    bool OK = false;
    // Shows the criteria of MTable; on OK rewrites its WHERE block, tests it and reopens it.
    void Filtro(db::TQuery* MTable);

private:
    bool TestaCriterio(db::TQuery* query, bool comCriterios);
    void B_OK1Click(core::TObject* Sender);
    void B_Cancela1Click(core::TObject* Sender);
    void Q_CriterioAfterInsert(db::TDataSet& DataSet);
    void DBEdit1Click(core::TObject* Sender);
    void DBEdit2Click(core::TObject* Sender);
    void DBComboBox2Change(core::TObject* Sender);
    std::vector<QVariant> ParametersValues;
    std::vector<db::TFieldType> ParametersTypes;
    QString CampoDefault;
};
