#pragma once
// The payable-titles list. Here it serves the goods-return assistant, which opens it in return
// mode (utiliza_devolucao = 1) to create one title for a supplier and value, and reads the new
// title's key from the current row once the detail window closes.
#include "framework/C_EntryGrid2.h"
#include "platform/data/TDataSource.h"
#include "platform/data/TUpdateSQL.h"

class TF_Titulo_Pagar : public TF_EntryGrid2 {
    NORIX_CLASS(TF_Titulo_Pagar, TF_EntryGrid2)
public:
    explicit TF_Titulo_Pagar(core::TComponent* owner);

    db::TQuery* Q_Empresa;
    db::TDataSource* DS_Empresa;
    db::TQuery* Q_TituloPagar;
    db::TUpdateSQL* Upd_TituloPagar;
    db::TDataSource* DS_TituloPagar;
    ui::TDBGrid* DBGrid1;

    int utiliza_devolucao = 0;
    double v_EmpresaDevolucao = 0;
    double v_ClienteDevolucao = 0;   // the supplier of the title
    double v_ValorDevolucao = 0;

    void Q_TituloPagarAfterInsert(db::TDataSet& DataSet);
    void Q_TituloPagarBeforePost(db::TDataSet& DataSet);
    void B_NovoClick(core::TObject* Sender);

protected:
    void FormCreate(core::TObject* Sender) override;
    void FormShow(core::TObject* Sender) override;
    void FormDestroy(core::TObject* Sender) override;
    void B_AlteraClick(core::TObject* Sender) override;
};

extern TF_Titulo_Pagar* F_Titulo_Pagar;
