#pragma once
// TF_Instrucao_Titulo: collection instructions on open receivable titles. Here it serves the
// goods-return assistant in return mode (devolucao): the assistant lists the titles of the
// returned order and presets the instruction; each instruction recorded is linked to the return
// and its title goes into key list 5. The window starts, commits and rolls back no transaction.
#include "framework/C_Single_Form.h"
#include "platform/data/TDataSource.h"
#include "platform/data/TQuery.h"
#include "platform/ui/db/DBCtrls.h"
#include "platform/ui/db/DBGrids.h"

class TF_Instrucao_Titulo : public TF_Single_Form {
    NORIX_CLASS(TF_Instrucao_Titulo, TF_Single_Form)
public:
    explicit TF_Instrucao_Titulo(core::TComponent* owner);

    db::TQuery* Q_Titulo;
    db::TDataSource* DS_Titulo;
    db::TQuery* Q_Instrucoes;
    db::TDataSource* DS_Instrucoes;
    ui::TPanel* Panel1;
    ui::TComboBox* ComboBox1;            // search by
    ui::TComboBox* ComboBox2;            // titles shown
    ui::TCheckBox* CheckBox1;            // overdue only
    ui::TDBLookupComboBox* DBLookupComboBox1;   // company
    ui::TSpeedButton* B_Pesquisa;
    ui::TSpeedButton* b_seleciona;
    ui::TDBGrid* DBGrid1;
    ui::TLabel* Label1;
    ui::TEdit* Edit_Instrucao;
    ui::TLabel* Lb_Instrucao;
    ui::TLabel* Label2;
    ui::TEdit* Edit_Complemento;
    ui::TLabel* Label3;
    ui::TMemo* Memo_Observacao;
    ui::TSpeedButton* B_Grava;

    bool devolucao = false;
    double id_devolucao_pedido = 0;      // the return the instructions belong to (return mode)
    int instrucoes_gravadas = 0;

    void Edit_InstrucaoExit(core::TObject* Sender);
    void B_GravaClick(core::TObject* Sender);
};

extern TF_Instrucao_Titulo* F_Instrucao_Titulo;
