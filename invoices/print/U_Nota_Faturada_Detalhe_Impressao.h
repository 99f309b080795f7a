#pragma once
// TF_Nota_Faturada_Detalhe_Impressao ("Detalhe Nota Faturada"): prints the collection documents of
// the open titles of a stand-alone outgoing invoice or of the invoices of a load. The invoices with
// open titles of a collection species are listed (a stand-alone invoice's titles are related to the
// invoice itself, a load invoice's to its order, and to the invoice when the relation names one); the user picks invoices and a bank and prints either through the bank's
// matrix routine or as laser boletos, which the boleto engine draws one per title (each with its
// nosso número, generated and committed first, and the account's range checked) and prints.
#include "framework/C_Filter.h"
#include "platform/data/TDataSource.h"
#include "platform/data/TQuery.h"
#include "platform/ui/RxControls.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/db/DBGrids.h"

class TF_eDocImpressaoBoleto;

class TF_Nota_Faturada_Detalhe_Impressao : public TFilter {
    NORIX_CLASS(TF_Nota_Faturada_Detalhe_Impressao, TFilter)
public:
    explicit TF_Nota_Faturada_Detalhe_Impressao(core::TComponent* owner);
    ~TF_Nota_Faturada_Detalhe_Impressao() override;

    // Set by the opening list: the company (0: the session's).
    double Empresa = 0;
    QString Metodo_Faturamento, Calculo_Mora, Calculo_Multa, RamoAtividade;

    db::TQuery* Q_Nota;
    db::TDataSource* DS_Nota;
    db::TQuery* Q_Indice;
    ui::TDBGrid* DBGrid1;
    ui::TCheckBox* CheckBox1;           // "Selecionar Todos"
    ui::TEdit* CurrencyEdit1;           // bank
    ui::TSpeedButton* b_banco;
    ui::TLabel* Label5;                 // bank name, "<Todos>"
    ui::TEdit* boleto_1;                // "Nro. 1º Boleto"
    ui::TEdit* boleto_2;                // "Confirme Nro. 1º Boleto"
    ui::TDateEdit* AdrockDateTimeEdit1; // "Data Base"
    ui::TSpeedButton* b_Sair;
    ui::TSpeedButton* b_imprime;
    ui::TSpeedButton* B_ImpressaoLaser;

    enum TTipoNota { NotaAvulsa, NotaRomaneio };
    TTipoNota Tipo() const { return tipo_; }

    // The stand-alone invoice `sequencial`: its list, and the base date when a title is index-linked.
    void PreparaNotaAvulsa(const QVariant& sequencial);
    // The invoices of load `romaneio`; a load with cattle-dealer orders (`marchant`) names the
    // invoice's customer instead of the title's. The base date is asked when an order of the load
    // has an index-linked price table.
    void PreparaRomaneio(const QVariant& romaneio, bool marchant);
    // The engine of the last laser run (its merged file, its folder), kept until the window goes.
    TF_eDocImpressaoBoleto* Motor() const { return motor_; }

    void FormShow(core::TObject* Sender);
    void CheckBox1Click(core::TObject* Sender);
    void CurrencyEdit1Exit(core::TObject* Sender);
    void b_bancoClick(core::TObject* Sender);
    void b_imprimeClick(core::TObject* Sender);
    void B_ImpressaoLaserClick(core::TObject* Sender);

private:
    void SelecionaTodos();
    QList<QVariant> Selecionadas();
    double Banco() const;
    void AbreIndice(const QString& sql, const char* parametro, const QVariant& valor);
    TF_eDocImpressaoBoleto* motor_ = nullptr;
    TTipoNota tipo_ = NotaAvulsa;
};
