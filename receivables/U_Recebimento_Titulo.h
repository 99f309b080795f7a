#pragma once
// TF_Recebimento_Titulo ("Liquidação de Títulos"): settles open receivable titles. The pending
// titles are found by key, number, bank number, client, representative or due period at a base
// date; a settlement type decides how the chosen titles are settled: one title directly (cash,
// payroll discount, cancellation) through the settlement detail, several into one bank movement
// through the bank window, with pre-dated cheques through the cheque window, or converted into new
// titles of one customer through the conversion window. Each title is first prepared as a row of the session's work table
// WORK_RECEBIMENTO. In return mode (devolucao, set by the goods-return assistant) the window never
// commits: the caller's transaction stays open; a full return (devolucao_integral) settles
// directly without value and without accounts.
#include "framework/C_Single_Form.h"
#include <optional>

#include "platform/data/TDataSource.h"
#include "platform/data/Transaction.h"
#include "platform/data/TQuery.h"
#include "platform/ui/db/DBCtrls.h"
#include "platform/ui/db/DBGrids.h"

namespace db {
class TUpdateSQL;
}

class TF_Recebimento_Titulo : public TF_Single_Form {
    NORIX_CLASS(TF_Recebimento_Titulo, TF_Single_Form)
public:
    explicit TF_Recebimento_Titulo(core::TComponent* owner);

    db::TQuery* Q_Empresa;
    db::TDataSource* DS_Empresa;
    db::TQuery* Q_Local;
    db::TDataSource* DS_Local;
    db::TQuery* Q_Titulo_Aberto;
    db::TDataSource* DS_Titulo_Aberto;
    db::TQuery* Q_Recebimento_Titulo;          // the work rows (cached updates)
    db::TUpdateSQL* Upd_Recebimento_Titulo;
    db::TDataSource* DS_Recebimento_Titulo;
    db::TQuery* Q_Movimento;                   // the bank movement of a bank settlement
    db::TUpdateSQL* Upd_Movimento;
    db::TQuery* Q_Cheque_Pre;                  // the cheques of a cheque settlement (cached updates)
    db::TUpdateSQL* Upd_Cheque_Pre;
    db::TDataSource* DS_Cheque_Pre;

    ui::TPanel* Panel1;
    ui::TDBLookupComboBox* DBLookupComboBox1;   // "Local"
    ui::TDBLookupComboBox* DBLookupComboBox3;   // "Empresa"
    ui::TDateEdit* DataBase;
    ui::TComboBox* ComboBox1;                   // the search criterion
    ui::TEdit* Edit1;                           // key
    ui::TEdit* Edit4;                           // title number or bank number
    ui::TEdit* Edit2;                           // client or representative code
    ui::TSpeedButton* b_cliente;
    ui::TLabel* Label2;
    ui::TLabel* Lb_Mes;
    ui::TEdit* Edit_Mes;
    ui::TDateEdit* DateEdit1;
    ui::TDateEdit* DateEdit2;
    ui::TSpeedButton* b_executa;
    ui::TLabel* Lb_TipoBaixa;
    ui::TEdit* Edit3;                           // settlement type code
    ui::TSpeedButton* b_tipobaixa;
    ui::TLabel* Label_TipoBaixa;
    ui::TSpeedButton* b_baixar;
    ui::TSpeedButton* b_detalhes;
    ui::TPageControl* PageControl1;
    ui::TTabSheet* TabSheet1;                   // "Títulos Pendentes"
    ui::TDBGrid* DBGrid3;
    // "Títulos Liquidados"
    ui::TTabSheet* TabSheet2;
    ui::TDateEdit* AdrockDateTimeEdit1;
    ui::TDateEdit* AdrockDateTimeEdit2;
    db::TQuery* Q_Tipo_Baixa;
    db::TDataSource* DS_Tipo_Baixa;
    ui::TDBLookupComboBox* DBLookupComboBox2;
    ui::TSpeedButton* SpeedButton1;             // the query
    db::TQuery* Q_Baixa;                        // the movements of the period
    db::TDataSource* DS_Baixa;
    ui::TDBGrid* DBGrid1;
    ui::TLabel* Lb_ValorTotal;
    ui::TLabel* Lb_Quantidade;
    ui::TSpeedButton* b_cancelar;               // the whole movement
    ui::TSpeedButton* b_modifica;               // the accounts of a settled title
    db::TUpdateSQL* Upd_Recebimento_Titulo2;    // those accounts in a bank, cheque or direct settlement
    db::TUpdateSQL* Upd_Recebimento_Titulo3;
    db::TUpdateSQL* Upd_Recebimento_Titulo4;
    ui::TSpeedButton* B_Imprime;                // a conversion's notes
    db::TQuery* Q_Recebimento_Fatura;           // the titles of the current movement, by its kind
    db::TQuery* Q_Recebimento;
    db::TQuery* Q_Recebimento_Titulo_Cheque;
    db::TQuery* Q_Recebimento_Conversao;
    db::TDataSource* DS_Detalhe_Baixa;
    ui::TDBGrid* DBGrid2;
    ui::TSpeedButton* SpeedButton2;             // one title out of a bank movement

    QString v_tipo_baixa;
    bool tipoBaixaValido = false;   // "Baixar" needs a usable type and a title to settle
    double v_total_cheques_inserido = 0;
    int permite_cancelar = 0;
    bool devolucao = false;
    bool devolucao_integral = false;

    void ComboBox1Change(core::TObject* Sender);
    void Edit1Exit(core::TObject* Sender);
    void Edit4Exit(core::TObject* Sender);
    void Edit2Exit(core::TObject* Sender);
    void b_clienteClick(core::TObject* Sender);
    void b_executaClick(core::TObject* Sender);
    void DataBaseExit(core::TObject* Sender);
    void b_tipobaixaClick(core::TObject* Sender);
    void Edit3Exit(core::TObject* Sender);
    void b_baixarClick(core::TObject* Sender);
    void b_detalhesClick(core::TObject* Sender);
    void Reativa_Sql();
    void PageControl1Change();
    void SpeedButton1Click();
    void b_cancelarClick();
    void SpeedButton2Click();
    void b_modificaClick();
    void B_ImprimeClick();

    // The company the settlement is kept at: "Local", or in return mode the current title's.
    QVariant EmpresaLocal() const;
    int TipoBaixa() const;
    // The transaction of a settlement's writes: its own, committed by its caller; in return mode
    // a part of the goods return's (undone alone on failure), and none when the caller has none
    // open, since return mode never commits.
    std::optional<db::Transaction> TransacaoDaBaixa() const;

    // A title about to be settled and the gross amount the settlement takes of it.
    struct TituloALiquidar {
        QVariant titulo;
        double bruto = 0;
    };
    // The work rows' titles with their gross amounts.
    QList<TituloALiquidar> TitulosDoTrabalho() const;
    // Run first inside a settlement's confirming transaction: locks the titles (the write lock,
    // held until the transaction ends, so that a second station's confirmation waits for this one)
    // and reads what each still owes. Empty when each owes at least what is settled (`exato`, for a
    // conversion: exactly that); else the refusal, by title, to show once the transaction was
    // undone (RecusaLiquidacao).
    QString RecusaTitulosLiquidados(const QList<TituloALiquidar>& titulos, bool exato = false) const;
    // The pending list read again and the refusal shown.
    void RecusaLiquidacao(const QString& recusa);

protected:
    void FormShow(core::TObject* Sender) override;

private:
    enum TipoMovimento { mvNenhum, mvTitulo, mvBanco, mvCheque, mvConversao };
    TipoMovimento MovimentoAtual() const;
    void CriaAbaLiquidados();
    // The work query's own text, over the work table.
    static QString TextoDoTrabalho();
    void Q_BaixaAfterScroll();
    bool ValidaTipoBaixa();
    void HabilitaBaixar();
    // The pending list from its base text, the criterion's condition and the key list.
    void AbrePendentes(const QString& condicao);
    void AdicionaChave(const QString& coluna, const QString& valor, bool soAbertos, const QString& mensagem);
    // False, preparing nothing, when the title is no longer open.
    bool PreparaTrabalho(const db::TQuery& parametros);
    void AbreTrabalho(const QList<double>& titulos);
    void Q_Recebimento_TituloBeforePost(db::TDataSet& DataSet);
    void Q_Cheque_PreAfterInsert(db::TDataSet& DataSet);
    void Q_Cheque_PreBeforePost(db::TDataSet& DataSet);

    QList<double> clausula_in_titulo;
    double v_data_base = 0;
};
