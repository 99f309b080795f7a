#pragma once
// TF_Recebimento_Titulo_Banco ("Recebimento Título"): the titles prepared by the settlement window
// paid into one bank account. The user reviews each title in the settlement detail, chooses the
// account, the banking history and the movement species, and confirms: one bank movement of the
// titles' net sum and one bank settlement per title tied to it, in one transaction (in return mode
// inside the goods return's, which stays open).
#include <optional>

#include "framework/C_Filter.h"
#include "platform/ui/RxControls.h"
#include "platform/ui/db/DBGrids.h"

class TF_Recebimento_Titulo;
class TF_Recebimento_Titulo_Banco_Detalhe;

// A bank account a settlement of the window's type may move: active, allowed for the type and,
// when the system works by local company, of the local company or its branches.
struct TContaBaixa {
    double Sequencial = 0;
    QString Banco, Agencia, Nome;   // "code - name" of the bank and the branch; the account's name
};
std::optional<TContaBaixa> LeContaBaixa(const TF_Recebimento_Titulo& recebimento, const QString& numero);
// The search over those accounts: the chosen account's number, null on cancel.
QVariant PesquisaContaBaixa(const TF_Recebimento_Titulo& recebimento);

class TF_Recebimento_Titulo_Banco : public TFilter {
    NORIX_CLASS(TF_Recebimento_Titulo_Banco, TFilter)
public:
    TF_Recebimento_Titulo_Banco(core::TComponent* owner, TF_Recebimento_Titulo& recebimento);
    ~TF_Recebimento_Titulo_Banco() override;

    ui::TDBGrid* DBGrid1;                // "Títulos Selecionados"
    ui::TSpeedButton* b_modifica;
    ui::TSpeedButton* b_exclui;
    ui::TLabel* Label9;                  // the net sum
    ui::TLabel* Label14;                 // the company's currency
    ui::TEdit* Edit3;                    // account number
    ui::TSpeedButton* b_conta;
    ui::TLabel* Lb_Banco;
    ui::TLabel* Lb_Agencia;
    ui::TLabel* Lb_NomeConta;
    ui::TEdit* Edit5;                    // banking history
    ui::TSpeedButton* b_historico;
    ui::TLabel* Lb_Historico;
    ui::TEdit* Edit6;                    // movement species
    ui::TSpeedButton* b_especie;
    ui::TEdit* Edit7;                    // document
    ui::TDateEdit* DateEdit1;

    QString operacao;                    // "N": a new movement
    double seq_conta = 0;
    double seq_movimento_bancario = 0;

    // Leaving the history edit; `avisa` false when it runs at showing.
    bool VerificaHistorico(bool avisa = true);
    bool VerificaConta(bool avisa = true);
    bool VerificaDocumento();

protected:
    void FormShow(core::TObject* Sender) override;
    void FormClose(core::TObject* Sender, ui::TCloseAction& Action) override;
    void B_OKClick(core::TObject* Sender) override;
    void B_CancelaClick(core::TObject* Sender) override;

private:
    void ModificaTitulo();
    void AtualizaTotal();

    TF_Recebimento_Titulo& recebimento_;
    TF_Recebimento_Titulo_Banco_Detalhe* detalhe_;
};
