#pragma once
// TF_FiltroGlobal: the filter and ordering dialog of the older list windows. It wraps the list's
// initial statement as a sub-select with the user's criterion and ordering, tests the result on
// the server without fetching rows, and hands the new text back.
#include <vector>

#include "framework/C_Global_Form.h"
#include "platform/data/TQuery.h"

// One parameter of the list's query, carried over to the rewritten statement.
struct TParametroFiltro {
    QVariant Valor;
    QString Nome;
    db::TFieldType Tipo = db::ftUnknown;
};

class TF_FiltroGlobal : public ui::TForm {
    NORIX_CLASS(TF_FiltroGlobal, ui::TForm)
public:
    explicit TF_FiltroGlobal(core::TComponent* owner);

    ui::TPanel* Panel_ToolBar;
    ui::TBevel* Bevel_Panel;
    ui::TPanel* Panel_TopToolBar;
    ui::TToolBar* ToolBar1;
    ui::TSpeedButton* B_OK;
    ui::TSpeedButton* B_Cancela;
    ui::TPageControl* PageControl1;
    ui::TTabSheet* TabSheet1;
    ui::TLabel* Label1;
    ui::TListBox* ListFieldWhere;
    ui::TLabel* Label2;
    ui::TMemo* MemoWhere;
    ui::TSpeedButton* SpeedButton1;
    ui::TSpeedButton* SpeedButton2;
    ui::TGroupBox* GroupBox1;
    ui::TSpeedButton* SpeedButton3;
    ui::TSpeedButton* SpeedButton6;
    ui::TSpeedButton* SpeedButton14;
    ui::TSpeedButton* SpeedButton16;
    ui::TSpeedButton* SpeedButton13;
    ui::TSpeedButton* SpeedButton15;
    ui::TSpeedButton* SpeedButton7;
    ui::TSpeedButton* SpeedButton11;
    ui::TSpeedButton* SpeedButton10;
    ui::TSpeedButton* SpeedButton12;
    ui::TSpeedButton* SpeedButton9;
    ui::TSpeedButton* SpeedButton8;
    ui::TSpeedButton* SpeedButton4;
    ui::TSpeedButton* SpeedButton5;
    ui::TTabSheet* TabSheet2;
    ui::TLabel* Label3;
    ui::TListBox* ListFieldOrder;
    ui::TLabel* Label4;
    ui::TListBox* ListFieldOrderSelect;
    ui::TSpeedButton* B_adiciona;
    ui::TSpeedButton* B_Remove;
    ui::TCheckBox* ckDesc;
    db::TQuery* Query1;

    // The statement to run: the rewritten one, or MainTable's own text when the user cancelled.
    // With Oculto the remembered criterion and ordering are applied without showing the dialog.
    QString Filtro(db::TQuery* MainTable, bool Oculto);
    QString Expressao(const QString& titulo, const QString& operador);
    QString ExpressaoLike(int opcao);

    QString SQLCommand;
    QString ResultCommand;
    std::vector<TParametroFiltro> ParametersValues;
    int ParametersCount = 0;
    QString Valor;
    QString SQL_MAINTABLE;
    QString CONDICAO_EXTRA;

protected:
    void SpeedButton1Click(core::TObject* Sender);
    void SpeedButton2Click(core::TObject* Sender);
    void SpeedButton12Click(core::TObject* Sender);
    void ListFieldOrderDblClick(core::TObject* Sender);
    void ListFieldOrderSelectDblClick(core::TObject* Sender);
    void ListFieldWhereDblClick(core::TObject* Sender);
    void B_adicionaClick(core::TObject* Sender);
    void B_RemoveClick(core::TObject* Sender);
    void B_CancelaClick(core::TObject* Sender);
    void B_OKClick(core::TObject* Sender);

private:
    void Acrescenta(const QString& texto);
    QString CampoSelecionado() const;
    QString FormataValor(const QString& valor);
    static QString AjustaOrdem(const QString& texto);

    db::TQuery* MTable = nullptr;
    QString StrWhere;
};

extern TF_FiltroGlobal* F_FiltroGlobal;

// A field name as an SQL identifier: in double quotes, inner double quotes doubled.
QString NomeCampoSQL(const QString& campo);

// Where a search statement takes the filter's conditions and the grid's ordering.
inline const QString MarcadorWhere = QStringLiteral("/* Clausula WHERE */");
inline const QString MarcadorOrderBy = QStringLiteral("/* Clausula ORDER BY */");
