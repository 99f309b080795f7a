#pragma once
// TF_Instrucao_Titulo ("Instruções"): one collection instruction given to many open receivable
// titles at once. The user chooses the instruction (for a species change also the new species, the
// local company and a bank account), finds titles in the list below the filter, adds the marked
// ones to the work list with a complement and an observation (TF_Instrucao_Titulo_Detalhe), and
// confirms: the work list is written as instruction rows in one transaction.
//
// Return mode (devolucao, set by the goods-return assistant): the list is the returned order's
// titles, the instruction follows the kind of return, the complement comes from the return's
// totals, and the rows join the goods return's own transaction, each tied to the return and its
// title put into key list 5. Closing checks a full return's rebate against the instructions.
#include "framework/C_Filter.h"
#include "framework/C_Single_Form.h"
#include "platform/data/TDataSource.h"
#include "platform/data/TQuery.h"
#include "platform/ui/RxControls.h"
#include "platform/ui/db/DBCtrls.h"
#include "platform/ui/db/DBGrids.h"
#include "platform/ui/db/RxDBCtrls.h"

#include <QList>

// The bank account chosen for a species change, with its branch and bank.
class TContaCorrente {
public:
    void carregaDados(double sequencialContaCorrente);
    void limpaDados();
    double getSequencialContaCorrente() const { return sequencialContaCorrente; }

    double sequencialContaCorrente = 0;
    double numeroConta = 0;
    double codigoBanco = 0;
    QString descricaoConta, nomeBanco, codigoAgencia, nomeAgencia;
};

// What return mode reads of the goods return in progress; its creator fills it.
struct TDevolucaoInstrucao {
    int tipo = 0;                  // 0 "Devolução" ... 8 "Devolução com Abatimento Outra Venda"
    int abrangencia = 0;           // 0 "Parcial", 1 "Integral"
    bool quebraPeso = false;       // with kind 0: a classification
    double pedido = 0;             // the returned order
    int agrupador = 0;             // 1: the order's titles hang on its grouping order
    double idDevolucaoPedido = 0;  // the registered return the instructions are tied to
    double totalDesconto = 0, totalDesconto2 = 0, totalValorIcmsSt = 0, totalGeral = 0, descontoSobrepreco = 0;
    QString composicao;            // "O": the over-price rebate
};

class TF_Instrucao_Titulo_Detalhe;

class TF_Instrucao_Titulo : public TF_Single_Form {
    NORIX_CLASS(TF_Instrucao_Titulo, TF_Single_Form)
public:
    explicit TF_Instrucao_Titulo(core::TComponent* owner);
    ~TF_Instrucao_Titulo() override;

    // The instruction and what it needs.
    ui::TPanel* Panel_Instrucao;
    ui::TEdit* Edit_Instrucao;
    ui::TSpeedButton* b_instrucao;
    ui::TLabel* Lb_Instrucao;
    ui::TEdit* Edit_Especie;
    ui::TSpeedButton* b_especie;
    ui::TLabel* Lb_Especie;
    ui::TPanel* Panel_Mora;            // "Mora Diária" and "Multa" of the species
    ui::TLabel* Lb_MoraDiaria;
    ui::TLabel* Lb_Multa;
    ui::TPanel* Panel_Conta;
    ui::TEdit* EdtEmpresaLocal;
    ui::TSpeedButton* b_empresa_local;
    ui::TLabel* LblEmpresaLocal;
    ui::TEdit* EdtContaCorrente;
    ui::TSpeedButton* b_conta_corrente;
    ui::TLabel* LblContaCorrente;
    ui::TLabel* LblBanco;
    ui::TLabel* LblAgencia;

    // The title list and its filter.
    db::TQuery* Q_Titulo;
    db::TDataSource* DS_Titulo;
    db::TQuery* Q_Auxiliar;
    db::TQuery* Q_Empresa;
    db::TDataSource* DS_Empresa;
    ui::TPanel* Panel1;
    ui::TDBLookupComboBox* DBLookupComboBox1;   // "Empresa"
    ui::TCheckBox* CheckBox1;                   // "Período"
    ui::TRadioButton* RadioVencimento;
    ui::TRadioButton* RadioEmissao;
    ui::TDateEdit* DateInicial;
    ui::TDateEdit* DateFinal;
    ui::TCheckBox* CheckPastasFechadas;         // "Todos os Títulos de Pastas Fechadas"
    ui::TCheckBox* CheckEspecie;                // "Espécie" of the title
    ui::TEdit* Edit_EspecieTitulo;
    ui::TSpeedButton* b_especie_titulo;
    ui::TLabel* Lb_EspecieTitulo;
    ui::TComboBox* ComboBox1;                   // the column filtered
    ui::TComboBox* ComboBox2;                   // the operator
    ui::TEdit* Edit_Pesquisa;
    ui::TRadioButton* RadioMaiuscula;
    ui::TRadioButton* RadioMinuscula;
    ui::TRadioButton* RadioIdentico;
    ui::TSpeedButton* B_Pesquisa;               // "Pesquisar"
    ui::TSpeedButton* B_PesquisaIncluir;        // "Pesquisar e &Incluir"
    ui::TSpeedButton* b_seleciona;              // "Selecionar &Todos"
    ui::TDBGrid* DBGrid1;

    // The work list: in memory only.
    db::TQuery* Q_Instrucao;
    db::TDataSource* DS_Instrucao;
    ui::TSpeedButton* b_adiciona;
    ui::TSpeedButton* b_remove;
    ui::TSpeedButton* b_confirmar;
    ui::TDBGrid* DBGrid2;
    ui::TLabel* Lb_Total;

    bool devolucao = false;
    TDevolucaoInstrucao dadosDevolucao;
    double valor_total = 0;
    QString sql_anterior_titulo, sql_apos_pesquisa, sql_apos_pesquisa2;
    TContaCorrente contaCorrenteSelecionada;
    TF_Instrucao_Titulo_Detalhe* detalhe() const { return detalhe_; }

    void Edit_InstrucaoExit(core::TObject* Sender);
    void b_instrucaoClick(core::TObject* Sender);
    void Edit_EspecieExit(core::TObject* Sender);
    void b_especieClick(core::TObject* Sender);
    bool PesquisaEmpresaLocal(bool interativo);
    bool PesquisaContaCorrente(bool interativo);
    void B_PesquisaClick(core::TObject* Sender);
    void B_PesquisaIncluirClick(core::TObject* Sender);
    void b_selecionaClick(core::TObject* Sender);
    void b_adicionaClick(core::TObject* Sender);
    void b_removeClick(core::TObject* Sender);
    void b_confirmarClick(core::TObject* Sender);
    void MontaOrdenacaoTitulos(const QString& coluna);
    // The complement of a new row in return mode, from the return's totals and the current title.
    QString ComplementoDevolucao();
    // The open titles of the order :SEQUENCIAL_PEDIDO, with the columns of the window's own list:
    // the title query of return mode.
    static QString SqlTitulosPedido();

protected:
    void FormShow(core::TObject* Sender) override;
    void FormCloseQuery(core::TObject* Sender, bool& CanClose) override;

private:
    friend class TF_Instrucao_Titulo_Detalhe;
    struct Instrucao {
        bool existe = false;
        QString descricao, tipoComplemento, campoModificacao;
        int complemento = 0, permissao = 0;
    };
    Instrucao leInstrucao(const QString& codigo) const;
    // Refuses (with its message) an instruction that does not exist or that the user may not give.
    Instrucao verificaInstrucao();
    bool VerificaInstrucaoCobranca() const;
    void CarregaEspecieCobranca(bool mostrar, double especie);
    void presetDevolucao();
    void abreTitulos(const QString& sql);
    void Montar_SQL_Titulo();
    QString textoBase() const;
    QString condicaoFiltro();
    void parametros(db::TQuery& q) const;
    void abreListaTrabalho();
    void novaLinha(const Instrucao& instrucao);
    void preencheLinha(const QVariant& data, const QString& complemento, const QString& observacao);
    void atualizaBotoes();
    void Atualiza_Dados();
    void limpaConta();

    TF_Instrucao_Titulo_Detalhe* detalhe_ = nullptr;
    db::TQuery* Q_Parametros_Financeiro;
    QList<double> instrucoesGravadas_;     // this opening's instruction rows (return mode)
    bool variasSelecionadas_ = false;
    QString valorPesquisa_;
};

// "Detalhes Instrução": the date, complement and observation of the rows being added, edited in
// the current row of the window's work list.
class TF_Instrucao_Titulo_Detalhe : public TFilter {
    NORIX_CLASS(TF_Instrucao_Titulo_Detalhe, TFilter)
public:
    TF_Instrucao_Titulo_Detalhe(core::TComponent* owner, TF_Instrucao_Titulo* janela);

    ui::TDBDateEdit* DBDate_Data;
    ui::TDBEdit* DBEdit_Complemento;
    ui::TDBMemo* DBMemo_Observacao;

protected:
    void FormShow(core::TObject* Sender) override;
    void B_OKClick(core::TObject* Sender) override;

private:
    TF_Instrucao_Titulo* janela_;
};

extern TF_Instrucao_Titulo* F_Instrucao_Titulo;
