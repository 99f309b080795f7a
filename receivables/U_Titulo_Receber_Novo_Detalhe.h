#pragma once
// The receivable-title record editor. For a title the goods-return assistant creates
// (titulo_devolucao) the new title takes the company, client and value it hands over, the save
// applies the title without committing and leaving closes without the "Dados alterados" question.
#include "framework/C_DetailGrid2.h"
#include "platform/data/TDataSource.h"
#include "platform/ui/db/DBCtrls.h"
#include "platform/ui/db/RxDBCtrls.h"

class TF_Titulo_Receber_Novo;

class TF_Titulo_Receber_Novo_Detalhe : public TF_DetailGrid2 {
    NORIX_CLASS(TF_Titulo_Receber_Novo_Detalhe, TF_DetailGrid2)
public:
    TF_Titulo_Receber_Novo_Detalhe(core::TComponent* owner, TF_Titulo_Receber_Novo* lista);

    ui::TDBEdit* DBEdit_Empresa;
    ui::TDBEdit* DBEdit_Numero;
    ui::TDBEdit* DBEdit_Cliente;
    ui::TDBEdit* DBEdit_RazaoSocial;
    ui::TDBDateEdit* DBDate_Emissao;
    ui::TDBDateEdit* DBDate_Vencimento;
    ui::TDBEdit* DBEdit_Valor;
    ui::TDBRadioGroup* AdrockDBRadioGroup1;   // situation of the title
    ui::TSpeedButton* b_parcela;

    bool titulo_devolucao = false;
    double v_EmpresaDevolucao = 0, v_ClienteDevolucao = 0, v_ValorDevolucao = 0;

    void DBDate_VencimentoExit(core::TObject* Sender);

protected:
    void FormShow(core::TObject* Sender) override;
    void FormClose(core::TObject* Sender, ui::TCloseAction& Action) override;
    void B_GravaClick(core::TObject* Sender) override;

private:
    TF_Titulo_Receber_Novo* lista_;
};

extern TF_Titulo_Receber_Novo_Detalhe* F_Titulo_Receber_Novo_Detalhe;
