#pragma once
// One statement-history mapping of a bank, edited on the bank detail's mapping query: the text of
// a statement line, how it is matched, and the banking histories of its credit and debit lines.
#include "framework/C_DetailGrid2.h"
#include "platform/ui/db/DBCtrls.h"

class TF_Banco_Detalhe;

class TF_Banco_Detalhe_Extrato_Bancario : public TF_DetailGrid2 {
    NORIX_CLASS(TF_Banco_Detalhe_Extrato_Bancario, TF_DetailGrid2)
public:
    TF_Banco_Detalhe_Extrato_Bancario(core::TComponent* owner, TF_Banco_Detalhe* banco);

    ui::TDBRadioGroup* rgFormaBusca;
    ui::TDBEdit* DBEdit1;            // "Descrição"
    ui::TDBEdit* DBEdit2;            // "Histórico Bancário Crédito"
    ui::TSpeedButton* b_banco;
    ui::TDBText* DBTextCredito;
    ui::TDBEdit* DBEdit3;            // "Histórico Bancário Débito"
    ui::TSpeedButton* b_bancoDeb;
    ui::TDBText* DBTextDebito;
    ui::TDBCheckBox* DBCheckBox1;    // "Atualiza Extrato"

    void b_bancoClick(core::TObject* Sender);
    void b_bancoDebClick(core::TObject* Sender);
    void DBEdit2Exit(core::TObject* Sender);
    void DBEdit3Exit(core::TObject* Sender);

protected:
    void FormCreate(core::TObject* Sender) override;
    void FormShow(core::TObject* Sender) override;
    void B_NovoClick(core::TObject* Sender) override;

private:
    // The history search of one kind ('C' or 'D') into `campo`, then its exit check.
    void PesquisaHistorico(const QString& tipo, ui::TDBEdit* edit, const QString& campo);
    // The exit check of a history code: it exists and its species is of `tipo`.
    void ValidaHistorico(ui::TDBEdit* edit, const QString& tipo, const QString& descricao, const QString& mensagemTipo);
    TF_Banco_Detalhe* banco_;
};
