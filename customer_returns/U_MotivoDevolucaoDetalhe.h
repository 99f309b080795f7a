/*
 * Declares the edit window for one return reason; apart from the sector lookup, it holds no data
 * of its own.
 */
#pragma once
// One reason of a customer return, edited on the list's own query.
#include "framework/C_DetailGrid2.h"
#include "platform/data/TDataSource.h"
#include "platform/ui/db/DBCtrls.h"

class TF_MotivoDevolucao;

class TF_MotivoDevolucaoDetalhe : public TF_DetailGrid2 {
    NORIX_CLASS(TF_MotivoDevolucaoDetalhe, TF_DetailGrid2)
public:
    TF_MotivoDevolucaoDetalhe(core::TComponent* owner, TF_MotivoDevolucao* lista);

    ui::TLabel* Label1;
    ui::TDBText* DBText1;
    ui::TLabel* Label2;
    ui::TDBEdit* DBEdit1;
    ui::TDBCheckBox* ckbQuebraPeso;
    ui::TDBCheckBox* ckbConfirmar;
    ui::TLabel* Label3;
    ui::TDBLookupComboBox* cmbSetorOcorrenciaDevolucao;
    ui::TDBCheckBox* ckbAtivo;
    // Feeds only the choices of the sector combo; the chosen id is stored in the list's query.
    db::TQuery* qrySetorOcorrenciaDevolucao;
    db::TDataSource* dsSetorOcorrenciaDevolucao;

protected:
    void FormCreate(core::TObject* Sender) override;
    void FormShow(core::TObject* Sender) override;
    void FormClose(core::TObject* Sender, ui::TCloseAction& Action) override;

private:
    // Not owned. FormShow and FormClose use it without a null check, so it must be set and still
    // alive whenever this window opens or closes.
    TF_MotivoDevolucao* lista_;
};

extern TF_MotivoDevolucaoDetalhe* F_MotivoDevolucaoDetalhe;
