#pragma once
// The stand-alone outgoing-invoice list. Here it serves the windows that open one invoice: they
// restrict Q_Nota_Saida to it and click B_Altera, which shows the invoice in its detail window.
#include "framework/C_EntryGrid2.h"
#include "platform/data/TDataSource.h"
#include "platform/data/TUpdateSQL.h"

class TF_Nota_Avulsa : public TF_EntryGrid2 {
    NORIX_CLASS(TF_Nota_Avulsa, TF_EntryGrid2)
public:
    explicit TF_Nota_Avulsa(core::TComponent* owner);

    db::TQuery* Q_Empresa;
    db::TDataSource* DS_Empresa;
    db::TQuery* Q_Nota_Saida;
    db::TUpdateSQL* Upd_Nota_Saida;
    db::TDataSource* DS_Nota_Saida;
    ui::TDBGrid* DBGrid1;

protected:
    void FormCreate(core::TObject* Sender) override;
    void FormDestroy(core::TObject* Sender) override;
    void B_AlteraClick(core::TObject* Sender) override;
};

extern TF_Nota_Avulsa* F_Nota_Avulsa;
