#pragma once
// TF_Frete_CTRC_Nota ("Frete CTRC - Notas Fiscais Transportadas"): one invoice a freight bill
// carries, on the editor's invoice query: the company's own NF-e (by its outgoing invoice), another
// issuer's NF-e (by its key) or a paper invoice of model 1A with its values. A bill's invoices are
// all of one species.
#include "framework/C_DetailGrid2.h"
#include "platform/ui/db/DBCtrls.h"

class TF_Fretes_CTRC_Detalhe;

class TF_Frete_CTRC_Nota : public TF_DetailGrid2 {
    NORIX_CLASS(TF_Frete_CTRC_Nota, TF_DetailGrid2)
public:
    TF_Frete_CTRC_Nota(core::TComponent* owner, TF_Fretes_CTRC_Detalhe* detalhe);

    ui::TDBRadioGroup* cxRadioEspecie;
    ui::TDBCheckBox* checkNotaPropria;
    ui::TPanel* Panel_NFe;
    ui::TPanel* Panel_Propria;
    ui::TPanel* Panel_Chave;
    ui::TPanel* Panel_1A;
    ui::TDBEdit* DBEditNotaSaida;
    ui::TSpeedButton* b_nota_saida;
    ui::TLabel* LabelChave;
    ui::TDBEdit* DBEditChave;

    void AjustaLayout();
    void EspecieChange(core::TObject* Sender);
    void NotaPropriaClick(core::TObject* Sender);
    void b_nota_saidaClick(core::TObject* Sender);
    void NotaSaidaExit(core::TObject* Sender);
    void Q_NotaAfterInsert(db::TDataSet& DataSet);
    void Q_NotaBeforePost(db::TDataSet& DataSet);

protected:
    void FormShow(core::TObject* Sender) override;

private:
    TF_Fretes_CTRC_Detalhe* detalhe_;
    bool mostrando_ = false;
};
