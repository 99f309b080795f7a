#pragma once
// TF_Nota_Avulsa ("Nota Fiscal de Saída Manual"): the list of stand-alone outgoing invoices of one
// company, period and situations, coloured by situation. Its query Q_Nota_Saida holds the invoice
// record: the query's dataset events are the record's rules (defaults, save checks, delete), and
// TF_Nota_Avulsa_Detalhe edits its current row. The numbering of an invoice by its order category
// lives here too, for the detail window to call.
//
// Other windows open one invoice through it: create it without showing it, AbreNota, then click
// B_Altera (which opens the detail window) and release it.
#include "framework/C_EntryGrid2.h"
#include "platform/data/TDataSource.h"
#include "platform/data/TStoredProc.h"
#include "platform/data/TUpdateSQL.h"
#include "platform/ui/RxControls.h"
#include "platform/ui/db/DBCtrls.h"

class TF_Nota_Avulsa_Detalhe;

class TF_Nota_Avulsa : public TF_EntryGrid2 {
    NORIX_CLASS(TF_Nota_Avulsa, TF_EntryGrid2)
public:
    explicit TF_Nota_Avulsa(core::TComponent* owner);

    ui::TToolButton* ToolButton1;
    ui::TSpeedButton* B_Localiza;
    ui::TSpeedButton* b_eDoc;
    ui::TMenuItem* Localiza1;
    ui::TMenuItem* eDoc1;
    ui::TMenuItem* N4;
    // The release for a new print, which no control of the layout offers.
    ui::TMenuItem* LiberaImpressao1;
    // The cancellation of the current invoice (b_cancelaClick), which no button offers either.
    ui::TMenuItem* Cancela1;
    // The boleto print of the current invoice (b_imprime_boletoClick), which no button offers.
    ui::TMenuItem* Boletos1;

    ui::TPanel* Panel1;
    ui::TLabel* Label1;
    ui::TDBLookupComboBox* combo_empresas;
    ui::TLabel* Label2;
    ui::TDateEdit* ADTDataInicial;
    ui::TLabel* Label3;
    ui::TDateEdit* ADTDataFinal;
    ui::TLabel* Label4;
    ui::TCheckBox* CkbAbertas;
    ui::TCheckBox* CkbDivergentes;
    ui::TCheckBox* CkbEmEmissao;
    ui::TCheckBox* CkbEmitidas;
    ui::TCheckBox* CkbCanceladas;
    ui::TCheckBox* CkbDenegadas;
    ui::TLabel* Label5;
    ui::TDBGrid* DBGrid1;

    db::TQuery* Q_Empresa;
    db::TDataSource* DS_Empresa;
    db::TQuery* Q_Nota_Saida;
    db::TUpdateSQL* Upd_Nota_Saida;
    db::TDataSource* DS_Nota_Saida;
    db::TStoredProc* SP_DESCRICAO_SITUACAO_TELAS;
    db::TQuery* Q_buscaNumeroAtual;
    db::TQuery* Q_VerificaCliente;
    db::TQuery* Q_Parametros;
    db::TQuery* Q_NumeroNFe;

    // The detail window, created with this list and kept for its lifetime.
    TF_Nota_Avulsa_Detalhe* Detalhe = nullptr;

    int utiliza_nfe = 0;
    int tipo_ambiente = 0;
    int tipo_emissor = 0;
    double Incide_ISS = 0;
    QString sql_q_nota_saida;

    // Restricts the list to the invoice `sequencial` of `empresa`, whatever the period and the
    // situation boxes say, and opens it; false when the invoice is not there.
    bool AbreNota(const QVariant& sequencial, const QVariant& empresa);

    // Species, series and number of the current invoice from its order category: with fiscal
    // validity (the company's NF-e settings and sales parameters) or without it (the category's).
    void ValidarCategoria_ComValidacao();
    void ValidarCategoria_SemValidacao();
    // The next number of the company for a species and series over both invoice tables, past a
    // number that ends in six zeros. An empty series is not compared.
    double ProximoNumero(const QVariant& empresa, const QVariant& especie, const QVariant& serie,
                         bool comparaSerie = true);

    void B_NovoClick(core::TObject* Sender);
    void B_AlteraClick(core::TObject* Sender) override;
    void B_ExcluiClick(core::TObject* Sender) override;
    void B_LocalizaClick(core::TObject* Sender);
    void Localiza1Click(core::TObject* Sender);
    void b_eDocClick(core::TObject* Sender);
    void eDoc1Click(core::TObject* Sender);
    // Releases the invoices selected in the grid for a new print ('G').
    void SpeedButton1Click(core::TObject* Sender);
    // Cancels the current invoice in TF_Nota_Avulsa_Cancela (U_Nota_Avulsa_Cancela.cpp).
    void b_cancelaClick(core::TObject* Sender);
    // Prints the current invoice's boletos in TF_Nota_Faturada_Detalhe_Impressao (invoices/print/).
    void b_imprime_boletoClick(core::TObject* Sender);
    void DBGrid1DblClick(core::TObject* Sender);
    void DBGrid1DrawColumnCell(core::TObject* Sender, const QRect& Rect, int DataCol, ui::TColumn* Column,
                               ui::TGridDrawState State);

    void Q_Nota_SaidaBeforeOpen(db::TDataSet& DataSet);
    void Q_Nota_SaidaAfterOpen(db::TDataSet& DataSet);
    void Q_Nota_SaidaAfterScroll(db::TDataSet& DataSet);
    void Q_Nota_SaidaAfterInsert(db::TDataSet& DataSet);
    void Q_Nota_SaidaBeforePost(db::TDataSet& DataSet);
    void Q_Nota_SaidaBeforeDelete(db::TDataSet& DataSet);

    // The selected company's state.
    QString UfEmpresaSelecionada() const;
    // Species, series and number of the current invoice by its category's numbering.
    void NumeraPelaCategoria();
    // A sale to a customer whose latest blocking record blocks him is refused with its message.
    void RecusaClienteBloqueado(const QVariant& cliente);
    // A new total drops the invoice's titles (none settled, none with a typed instruction), with
    // their generated instructions and relation rows, for the titles to be generated again.
    void RemoveTitulosDaNota(const QVariant& chave);

protected:
    void FormCreate(core::TObject* Sender) override;
    void FormShow(core::TObject* Sender) override;
    void FormClose(core::TObject* Sender, ui::TCloseAction& Action) override;
    void FormDestroy(core::TObject* Sender) override;

private:
    void LeParametrosNFe();
    ui::TCheckBox* CaixaDaSituacao(const QString& situacaoNota) const;
    // Reopens the list on its filters and goes back to the invoice `sequencial` when it is listed.
    void ReabreNaNota(const QVariant& sequencial);
    QVariant EmpresaSelecionada() const;
    // Inside the save transaction: a number the company already gave another invoice of the same
    // species and series is given again when the system numbers the invoice, refused otherwise.
    void VerificaNumeroUtilizado();
    bool NumeroUtilizado();
    bool notaRestrita_ = false;
};

extern TF_Nota_Avulsa* F_Nota_Avulsa;
