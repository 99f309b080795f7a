#pragma once
// TF_Titulo_Receber_Novo_Detalhe_Instrucao ("Detalhes Instrução"): one collection instruction of
// the title, a row of the detail's Q_Instrucao: its date, the instruction (offered only where the
// user may give it), its complement as the instruction asks for it, and the observation. Only a
// new row takes a date, an instruction and a complement.
//
// TF_Titulo_Receber_Novo_Observacao_Instrucao ("Observação Instrução"): an instruction's long
// observation.
#include "framework/C_DetailGrid2.h"
#include "framework/C_Filter.h"
#include "platform/data/TDataSource.h"
#include "platform/ui/db/DBCtrls.h"
#include "platform/ui/db/RxDBCtrls.h"

class TF_Titulo_Receber_Novo_Detalhe_Instrucao : public TF_DetailGrid2 {
    NORIX_CLASS(TF_Titulo_Receber_Novo_Detalhe_Instrucao, TF_DetailGrid2)
public:
    TF_Titulo_Receber_Novo_Detalhe_Instrucao(core::TComponent* owner, db::TDataSource* instrucao);

    ui::TDBDateEdit* DBDate_Data;
    ui::TDBEdit* DBEdit_Instrucao;
    ui::TSpeedButton* b_instrucao;
    ui::TDBText* DBText_Descricao;
    ui::TDBEdit* DBEdit_Complemento;
    ui::TDBMemo* DBMemo_Observacao;

    void DBEdit_InstrucaoExit(core::TObject* Sender);
    void b_instrucaoClick(core::TObject* Sender);

protected:
    void FormShow(core::TObject* Sender) override;
    void B_NovoClick(core::TObject* Sender) override;

private:
    db::TField* Campo(const char* nome) const;
};

class TF_Titulo_Receber_Novo_Observacao_Instrucao : public TFilter {
    NORIX_CLASS(TF_Titulo_Receber_Novo_Observacao_Instrucao, TFilter)
public:
    TF_Titulo_Receber_Novo_Observacao_Instrucao(core::TComponent* owner, db::TDataSource* instrucao);

    ui::TDBMemo* DBMemo_Observacao;

protected:
    void FormShow(core::TObject* Sender) override;
};
