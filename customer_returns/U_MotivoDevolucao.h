#pragma once
// The reasons of customer returns (NORIX_VEN.MOTIVO_DEVOLUCAO_VENDA): the active or the inactive
// ones, created, changed and deleted through TF_MotivoDevolucaoDetalhe.
#include "framework/C_EntryGrid2.h"
#include "platform/data/TDataSource.h"
#include "platform/data/TUpdateSQL.h"

class TF_MotivoDevolucaoDetalhe;

class TF_MotivoDevolucao : public TF_EntryGrid2 {
    NORIX_CLASS(TF_MotivoDevolucao, TF_EntryGrid2)
public:
    explicit TF_MotivoDevolucao(core::TComponent* owner);

    db::TQuery* Q_MotivoDevolucao;
    db::TUpdateSQL* UpdateSQL1;
    db::TDataSource* DS_MotivoDevolucao;
    ui::TPanel* pnlAtivo;
    ui::TRadioGroup* rdgAtivos;
    ui::TDBGrid* DBGrid1;

    TF_MotivoDevolucaoDetalhe* Detalhe = nullptr;

    // Reopens the list on the chosen radio item's ATIVO value.
    void AbreMotivos();
    void rdgAtivosClick(core::TObject* Sender);
    void Q_MotivoDevolucaoAfterInsert(db::TDataSet& DataSet);
    void Q_MotivoDevolucaoBeforePost(db::TDataSet& DataSet);

protected:
    void FormCreate(core::TObject* Sender) override;
    void FormShow(core::TObject* Sender) override;
    void FormDestroy(core::TObject* Sender) override;
    void B_NovoClick(core::TObject* Sender);
    void B_AlteraClick(core::TObject* Sender) override;
    void B_ExcluiClick(core::TObject* Sender) override;
    void B_PrintClick(core::TObject* Sender) override;
};

extern TF_MotivoDevolucao* F_MotivoDevolucao;
