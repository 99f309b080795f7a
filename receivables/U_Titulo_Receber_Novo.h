#pragma once
// The receivable-titles list. Here it serves two callers: the goods-return assistant, which opens
// its detail for a new title, and the customer-return title details window, which shows one title
// read-only.
#include "framework/C_EntryGrid2.h"
#include "platform/data/TDataSource.h"
#include "platform/data/TUpdateSQL.h"

class TF_Titulo_Receber_Novo : public TF_EntryGrid2 {
    NORIX_CLASS(TF_Titulo_Receber_Novo, TF_EntryGrid2)
public:
    explicit TF_Titulo_Receber_Novo(core::TComponent* owner);

    db::TQuery* Q_Empresa;
    db::TDataSource* DS_Empresa;
    db::TQuery* Q_Titulo_Receber;
    db::TUpdateSQL* Upd_Titulo_Receber;
    db::TDataSource* DS_Titulo_Receber;
    ui::TDBGrid* DBGrid1;

    void Q_Titulo_ReceberAfterInsert(db::TDataSet& DataSet);
    void B_NovoClick(core::TObject* Sender);

protected:
    void FormCreate(core::TObject* Sender) override;
    void FormDestroy(core::TObject* Sender) override;
    void B_AlteraClick(core::TObject* Sender) override;
};

extern TF_Titulo_Receber_Novo* F_Titulo_Receber_Novo;
