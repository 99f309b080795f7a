#pragma once
// "Vencimentos da Nota de Entrada": every payable title of one incoming invoice, those named by
// its due dates and the one that carries the invoice itself, with what is open and settled of each.
#include "framework/C_Single_Form.h"
#include "platform/data/TDataSource.h"
#include "platform/data/TQuery.h"
#include "platform/ui/db/DBGrids.h"

class TF_Titulo_Pagar_Vencimentos_Notas_Entrada : public TF_Single_Form {
    NORIX_CLASS(TF_Titulo_Pagar_Vencimentos_Notas_Entrada, TF_Single_Form)
public:
    explicit TF_Titulo_Pagar_Vencimentos_Notas_Entrada(core::TComponent* owner);

    int pb_Sequencial_Nota_Entrada = 0;

    db::TQuery* Q_VencimentosNotaEntrada;
    db::TDataSource* DS_VencimentosNotaEntrada;
    ui::TDBGrid* DBGrid1;

protected:
    void FormShow(core::TObject* Sender) override;
};
