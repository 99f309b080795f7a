#pragma once
// One barcode type of a bank, edited on the bank detail's type query, with its field layout: the
// segments of the barcode and of the typed line, each into a column of the payment modality
// record, edited one by one in TF_Config_Boleto and each saved on its own.
#include "framework/C_DetailGrid2.h"
#include "platform/data/TDataSource.h"
#include "platform/data/TUpdateSQL.h"
#include "platform/ui/db/DBCtrls.h"
#include "platform/ui/db/cxGrid.h"

class TF_Banco_Detalhe;
class TF_Config_Boleto;

class TF_TipoCodBar : public TF_DetailGrid2 {
    NORIX_CLASS(TF_TipoCodBar, TF_DetailGrid2)
public:
    TF_TipoCodBar(core::TComponent* owner, TF_Banco_Detalhe* banco);

    ui::TDBText* dbCodigoTipo;
    ui::TDBEdit* dbDescricaoTipo;
    ui::TDBCheckBox* Chk_Padrao;
    db::TQuery* Q_Config_Boleto;
    db::TUpdateSQL* Upd_Config_Boleto;
    db::TDataSource* DS_Config_Boleto;
    ui::TcxGrid* cxGridCfgBoleto;
    ui::TcxGridDBTableView* DBTVCfgBoleto;
    ui::TSpeedButton* bt_Adiciona;
    ui::TSpeedButton* bt_Modifica;
    ui::TSpeedButton* bt_Excluir;

    TF_Config_Boleto* F_Config_Boleto = nullptr;

    // The type's id, as the record holds it now.
    double IdTipoCodBar() const;
    void ChamaCadastroConfigBoleto(core::TObject* Sender);
    void Q_Config_BoletoAfterInsert(db::TDataSet& DataSet);
    void Q_Config_BoletoBeforePost(db::TDataSet& DataSet);
    // Deletes the current type after the question "Deseja excluir registro?"; with `campos`, its
    // layout rows too, in the same transaction.
    void ExcluiComCampos(db::TQuery* tipos, bool campos);

protected:
    void FormCreate(core::TObject* Sender) override;
    void FormShow(core::TObject* Sender) override;
    void FormDestroy(core::TObject* Sender) override;

private:
    void AbreCampos();
    TF_Banco_Detalhe* banco_;
    double excluirCamposDe_ = 0;   // the type whose layout rows the running deletion removes
};

// A column of NORIX_FIN.TITULO_PAGAR_MODALIDADE, as the catalogue names it: what a layout row may
// cut a code into. The name is compared as written, never put into the statement's text.
bool CampoModalidadeValido(const QString& nomeCampo);
