#pragma once
// TF_Receituarios ("Receituarios"): the agronomic prescriptions of the invoices the load invoice
// list put in key list 1; the user picks prescriptions and prints them, one page each, through the
// list's Imprime_Receituario.
#include "framework/C_Single_Form.h"
#include "platform/data/TDataSource.h"
#include "platform/data/TQuery.h"
#include "platform/ui/db/DBGrids.h"

class TF_Nota_Faturada;

// The prescription rows (one per issued prescription of an invoice item) of the invoices in key
// list 1 (`porNota`, with the product, invoice and issue keys) or of the issues in key list 0.
QString SqlReceituarios(bool porNota);

class TF_Receituarios : public TF_Single_Form {
    NORIX_CLASS(TF_Receituarios, TF_Single_Form)
public:
    TF_Receituarios(core::TComponent* owner, TF_Nota_Faturada* lista);

    ui::TDBGrid* DBGrid1;
    ui::TPanel* Panel1;
    ui::TSpeedButton* btSelecionaTodos;
    ui::TSpeedButton* b_imprimir;
    ui::TPopupMenu* PopupMenu1;
    ui::TMenuItem* SelecionarTodos1;
    ui::TMenuItem* Imprimir1;
    db::TQuery* Q_ReceituarioB;
    db::TDataSource* DS_ReceituarioB;

    void btSelecionaTodosClick(core::TObject* Sender);
    void b_imprimirClick(core::TObject* Sender);

private:
    TF_Nota_Faturada* lista_;
};
