#pragma once
// The bank registry: the banks of NORIX_FIN.BANCO with their default account, each edited in the
// list's one TF_Banco_Detalhe. The payment modality window opens it as F_Banco.
#include "framework/C_EntryGrid2.h"
#include "platform/data/TDataSource.h"
#include "platform/data/TUpdateSQL.h"

class TF_Banco_Detalhe;

class TF_Banco : public TF_EntryGrid2 {
    NORIX_CLASS(TF_Banco, TF_EntryGrid2)
public:
    explicit TF_Banco(core::TComponent* owner);

    db::TQuery* Q_Banco;
    db::TUpdateSQL* UpdateSQL1;
    db::TDataSource* DS_Banco;
    ui::TDBGrid* DBGrid1;

    TF_Banco_Detalhe* Detalhe = nullptr;

    void Q_BancoAfterInsert(db::TDataSet& DataSet);
    void Q_BancoBeforePost(db::TDataSet& DataSet);
    void B_NovoClick(core::TObject* Sender);
    void B_AlteraClick(core::TObject* Sender) override;
    void B_ExcluiClick(core::TObject* Sender) override;

protected:
    void FormCreate(core::TObject* Sender) override;
    void FormDestroy(core::TObject* Sender) override;
    void B_PrintClick(core::TObject* Sender) override;
    void DBGrid1DblClick(core::TObject* Sender);
};

extern TF_Banco* F_Banco;
