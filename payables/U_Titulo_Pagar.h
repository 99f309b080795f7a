#pragma once
// The payable-titles list ("Título a Pagar"): the titles of one company or of every permitted
// one, filtered by status boxes and a quick search on one field, each opened in the detail window
// TF_Titulo_Pagar_Detalhe, which edits the list's current row in place. The list query's events are
// the posting rules of every window that edits a title (U_Titulo_Pagar_Registro.cpp).
//
// A caller may also use the window without showing it (the goods-return assistant): it opens the
// query, hands over the company, supplier and value (utiliza_devolucao = 1), inserts a record,
// shows the detail modally and reads the new title's key.
#include "framework/C_EntryGrid2.h"
#include "globals/U_NORIX.h"
#include "platform/data/TDataSource.h"
#include "platform/data/TUpdateSQL.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/db/DBCtrls.h"

class TF_Titulo_Pagar_Detalhe;
class TF_Titulo_Pagar_DataPagamento;

class TF_Titulo_Pagar : public TF_EntryGrid2 {
    NORIX_CLASS(TF_Titulo_Pagar, TF_EntryGrid2)
public:
    explicit TF_Titulo_Pagar(core::TComponent* owner);

    ui::TToolButton* ToolButton1;
    ui::TSpeedButton* B_Recibo;
    ui::TSpeedButton* b_solicitacao;
    ui::TPanel* Panel1;
    ui::TLabel* Label1;
    ui::TDBLookupComboBox* Combo_Empresa;
    ui::TLabel* Label2;
    ui::TComboBox* ComboBox1;
    ui::TComboBox* ComboBox2;
    ui::TEdit* Word_Search;
    ui::TRadioButton* RadioMaiuscula;
    ui::TRadioButton* RadioMinuscula;
    ui::TRadioButton* RadioIdentico;
    ui::TSpeedButton* B_Pesquisa;
    ui::TCheckBox* CheckBox1;
    ui::TCheckBox* CheckBox2;
    ui::TCheckBox* CheckBox3;
    ui::TCheckBox* CheckBox4;
    ui::TImage* Image1;
    ui::TImage* Image2;
    ui::TDBGrid* DBGrid1;

    db::TQuery* Q_Empresa;
    db::TDataSource* DSEmpresa;
    db::TQuery* Q_TituloPagar;
    db::TUpdateSQL* UpdateSQL1;
    db::TDataSource* DS_TituloPagar;
    db::TQuery* Q_BloqueiaAlteracaoTitulo;
    db::TQuery* Q_VisualizaTitulos;   // whether the user sees every user's titles
    db::TQuery* Q_Ocorrencias;
    db::TQuery* Q_ValidaEmpresa;

    // The design text of the list query; every search starts from it.
    QString sql_titulo_pagar;
    // "O" while the window was only created, "T" once shown: the origin rules of deletion apply
    // to a shown list only.
    QString v_origem;
    int utiliza_devolucao = 0;
    double v_EmpresaDevolucao = 0;
    double v_ClienteDevolucao = 0;   // the supplier of the title
    double v_ValorDevolucao = 0;
    // What callers of the list set that this system has none of (contract registration, working
    // capital, a caller's title, a modality update); they stay off.
    bool v_CadastroContrato = false;
    bool vCapitalGiro = false;
    bool titulo = false;
    bool v_atualiza_modalidade = false;

    // The detail window, created with the list and released with it.
    TF_Titulo_Pagar_Detalhe* Detalhe = nullptr;
    // The receipts' date dialog, created by the first receipt and kept with the list.
    TF_Titulo_Pagar_DataPagamento* F_DataPagamento = nullptr;

    void Combo_EmpresaCloseUp(core::TObject* Sender);
    void B_PesquisaClick(core::TObject* Sender);
    void ComboBox1Change(core::TObject* Sender);
    void CheckBox2Click(core::TObject* Sender);
    void CheckBox4Click(core::TObject* Sender);
    void B_NovoClick(core::TObject* Sender);
    void DBGrid1DrawColumnCell(core::TObject* Sender, const QRect& Rect, int DataCol, ui::TColumn* Column,
                               ui::TGridDrawState State);
    void DBGrid1DblClick(core::TObject* Sender);
    void DBGrid1TitleClick(ui::TColumn* Column);
    // The receipts of the selected titles and the cheque request (U_Titulo_Pagar_Recibo.cpp).
    void B_ReciboClick(core::TObject* Sender);
    void b_solicitacaoClick(core::TObject* Sender);

    // Writes one audit row (NORIX.LOG_NORIX) when the audit log is on, then empties `log`; with
    // the log off nothing is written and `log` is kept.
    void Registra_Log_Norix(QString& log, const QString& action, const QString& form);

    // The posting rules (U_Titulo_Pagar_Registro.cpp).
    void Q_TituloPagarBeforeOpen(db::TDataSet& DataSet);
    void Q_TituloPagarAfterOpen(db::TDataSet& DataSet);
    void Q_TituloPagarAfterInsert(db::TDataSet& DataSet);
    void Q_TituloPagarBeforePost(db::TDataSet& DataSet);
    void Q_TituloPagarAfterPost(db::TDataSet& DataSet);
    void Q_TituloPagarAfterEdit(db::TDataSet& DataSet);
    void Q_TituloPagarAfterScroll(db::TDataSet& DataSet);
    void Q_TituloPagarBeforeDelete(db::TDataSet& DataSet);
    // Whether the window of allowed issue dates applies to the record (a stand-alone title being
    // inserted while the accounting parameter gives a number of days).
    bool habilitarDataEmissao(db::TDataSet& dataSet);
    // Whether the current title may be opened for change: one with an approval or a visa only
    // where its company lets approved titles change.
    bool PodeAlterarTitulo();

protected:
    void FormCreate(core::TObject* Sender) override;
    void FormShow(core::TObject* Sender) override;
    void FormDestroy(core::TObject* Sender) override;
    void FormKeyDown(core::TObject* Sender, int& Key, ui::TShiftState Shift) override;
    void B_AlteraClick(core::TObject* Sender) override;
    void B_ExcluiClick(core::TObject* Sender) override;
    // The listing of the titles shown (U_Titulo_Pagar_Impressao.cpp).
    void B_PrintClick(core::TObject* Sender) override;

private:
    // The quick search of the text in Word_Search on the field of ComboBox1 (before open).
    void AplicaPesquisaRapida();
    QString TextoLog(const QString& prefixo);
    // After a save, the list read again on the saved title: its currency and updated value are
    // worked out by the server, not kept in the row the detail saved.
    void RelePosicionandoNoGravado();
    // Keeps the user's click on "Liquidados" apart from the boxes "PagFor" sets itself.
    bool ajustandoStatus_ = false;
    // The quick search's operator rewrites of the statement: a few texts, met again at every search.
    U_NORIX::ReescritasRecentes reescritas_{8};
    U_NORIX::LeiturasDaSessao sessao_;   // the user and the server's date of each search
};

extern TF_Titulo_Pagar* F_Titulo_Pagar;
