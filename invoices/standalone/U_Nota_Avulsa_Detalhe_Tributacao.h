#pragma once
// TF_Nota_Avulsa_Detalhe_Tributacao ("Tributação Nota Avulsa"): one tax line of a stand-alone
// outgoing invoice typed by hand, the detail window's current Q_Tributacao row: nature of
// operation, tax type (none of those the lines generate), taxation kind, base, rate and value.
#include "framework/C_DetailGrid2.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/db/DBCtrls.h"

class TF_Nota_Avulsa_Detalhe;

class TF_Nota_Avulsa_Detalhe_Tributacao : public TF_DetailGrid2 {
    NORIX_CLASS(TF_Nota_Avulsa_Detalhe_Tributacao, TF_DetailGrid2)
public:
    TF_Nota_Avulsa_Detalhe_Tributacao(core::TComponent* owner, TF_Nota_Avulsa_Detalhe* detalhe);

    ui::TDBEdit* DBEdit1;                     // CODIGO_NATUREZA_OPERACAO
    ui::TSpeedButton* b_nop;
    ui::TDBText* DBText1;                     // NOME_NATUREZA_OPERACAO
    ui::TDBEdit* DBEdit3;                     // CODIGO_TIPO_IMPOSTO
    ui::TSpeedButton* b_imposto;
    ui::TDBText* DBText3;                     // DESCRICAO_TIPO_IMPOSTO
    ui::TDBRadioGroup* AdrockDBRadioGroup2;   // CODIGO_TIPO_TRIBUTACAO
    ui::TLabel* Label4;
    ui::TDBEdit* DBEdit4;                     // BASE_CALCULO
    ui::TDBEdit* DBEdit5;                     // ALIQUOTA
    ui::TDBEdit* DBEdit2;                     // IMPOSTO_DEBITADO
    ui::TDBEdit* DBEdit6;                     // ALIQUOTA_ICMS_CORRESP
    ui::TDBEdit* DBEdit7;                     // OBSERVACOES

    void HabilitaDesabilita();
    void b_nopClick(core::TObject* Sender);
    void DBEdit1Exit(core::TObject* Sender);
    void b_impostoClick(core::TObject* Sender);
    void DBEdit3Exit(core::TObject* Sender);
    void AdrockDBRadioGroup2Click(core::TObject* Sender);
    void AdrockDBRadioGroup2Exit(core::TObject* Sender);
    void DBEdit5Exit(core::TObject* Sender);

protected:
    void FormShow(core::TObject* Sender) override;

private:
    TF_Nota_Avulsa_Detalhe* detalhe_;
    db::TDataSet* Linha() const;
    bool EmEdicao() const;
    // Rate and tax to 0 for a kind without them: only when the user changes the kind, never when a
    // stored line is shown.
    void ZeraSemAliquota();
    void LiberaSubstituicao();
    QString tipoMostrado_;
};
