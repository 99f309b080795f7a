#pragma once
// TF_Titulo_Receber_Novo_Detalhe_Boleto_Complementar ("Título a Receber Detalhe - Boleto
// Complementar"): a title that has a boleto replaced by a new title with a boleto of its own, a
// complementary one (v_origem_processo "C", the title has settlement history) or a substitute
// (v_origem_processo "S"). The user checks the proposed number, accounting account, collection
// species, bank, account, due date and value basis; the server makes the new title (or undoes
// it), tied to the current one by a conversion; the new title is shown and its boleto printed.
// It works on the list's current title and reads the detail's settings.
//
// TF_Titulo_Receber_Novo_Detalhe_Boleto_Visualiza ("Detalhes Título Receber"): the generated
// title, read only.
#include "framework/C_Consult_Form5.h"
#include "platform/data/TDataSource.h"
#include "platform/data/TQuery.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/RxControls.h"
#include "platform/ui/db/DBCtrls.h"

class TF_Titulo_Receber_Novo_Detalhe_Boleto_Complementar : public TF_Consult_Form5 {
    NORIX_CLASS(TF_Titulo_Receber_Novo_Detalhe_Boleto_Complementar, TF_Consult_Form5)
public:
    explicit TF_Titulo_Receber_Novo_Detalhe_Boleto_Complementar(core::TComponent* owner);

    QString v_origem_processo = QStringLiteral("C");
    QString v_numero_titulo;
    double v_sequencial_conta_corrente = 0;
    double OldCodBanco = 0, NewCodBanco = 0;

    ui::TLabel* lbCliente;
    ui::TEdit* edtTitulo;
    ui::TEdit* edtContaContabil;
    ui::TLabel* lbContaContabil;
    ui::TSpeedButton* btnContaContabil;
    ui::TEdit* edtEspecieCobranca;
    ui::TLabel* lbEspecieCobranca;
    ui::TSpeedButton* btnEspecieCobranca;
    ui::TEdit* edtBanco;
    ui::TLabel* lbBanco;
    ui::TSpeedButton* btnBanco;
    ui::TEdit* edtContaCorrente;
    ui::TLabel* lbContaCorrente;
    ui::TSpeedButton* btnContaCorrente;
    ui::TDateEdit* edtDataVencimento;
    ui::TLabel* txtValor;
    ui::TRadioGroup* cxRadioGroupValor;   // "Aberto" (VA), "Atualizado" (VT)
    ui::TSpeedButton* B_Gravar;

    db::TQuery* Q_NumeroTitulo;
    db::TQuery* Q_LocalizaTitulo;
    db::TQuery* Q_TituloReceberGerado;
    db::TDataSource* DS_TituloReceberGerado;
    db::TQuery* Q_VerificaBoleto;

    // TIPO_REMESSA of the account of a title, empty when none.
    QString TipoParametrizacao(double ATituloReceber);
    QVariant pesquisaContaCorrente(int colunaRetorno);

    void B_GravarClick(core::TObject* Sender);
    void b_imprimeClick(core::TObject* Sender);
    void b_detalheClick(core::TObject* Sender);
    void cxRadioGroupValorClick(core::TObject* Sender);
    void btnContaContabilClick(core::TObject* Sender);
    void btnEspecieCobrancaClick(core::TObject* Sender);
    void btnBancoClick(core::TObject* Sender);
    void btnContaCorrenteClick(core::TObject* Sender);
    void edtContaContabilExit(core::TObject* Sender);
    void edtEspecieCobrancaExit(core::TObject* Sender);
    void edtBancoEnter(core::TObject* Sender);
    void edtBancoExit(core::TObject* Sender);
    void edtContaCorrenteExit(core::TObject* Sender);

protected:
    void FormShow(core::TObject* Sender) override;
    void FormClose(core::TObject* Sender, ui::TCloseAction& Action) override;

private:
    // The next instalment's number after the current title's, skipping numbers in use.
    QString PropoeNumero();
    void AbreGerado();
    void MostraValor();
    db::TField* Titulo(const char* nome) const;
    double Empresa() const;
};

class TF_Titulo_Receber_Novo_Detalhe_Boleto_Visualiza : public TF_Consult_Form5 {
    NORIX_CLASS(TF_Titulo_Receber_Novo_Detalhe_Boleto_Visualiza, TF_Consult_Form5)
public:
    TF_Titulo_Receber_Novo_Detalhe_Boleto_Visualiza(core::TComponent* owner, db::TDataSource* gerado);
};
