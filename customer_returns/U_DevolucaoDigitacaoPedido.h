/*
 * The form keeps no order dataset of its own: Pedido() hands out the assistant's Q_Pedido, so
 * header edits made here land in the record the assistant also works on. Items, credit, weight,
 * composition and prices have their own queries on this form. The lifecycle overrides tie it to
 * the base grid editor, while the exit, post and key handlers react to the user's typing. The
 * assistant passed to the constructor must outlive the form.
 */
#pragma once
// TF_DevolucaoDigitacaoPedido: the record editor of the order that re-invoices returned goods,
// on the assistant's order record (header: company, client, agent, region or sales team, category,
// price table, payment terms, billing species, section, dates, discounts, notes; the client's credit
// situation) with the item grid whose rows are copied from the returned products and checked
// against the order's price table before they are written.
#include "customer_returns/U_DevolucaoMercadoriaAssistente.h"
#include "framework/C_DetailGrid2.h"
#include "platform/data/TUpdateSQL.h"
#include "platform/ui/db/DBCtrls.h"
#include "platform/ui/db/DBGrids.h"

class TF_DevolucaoDigitacaoPedido : public TF_DetailGrid2 {
    // The two arguments repeat the class line, so a rename or a new base has to be made in both
    // places.
    NORIX_CLASS(TF_DevolucaoDigitacaoPedido, TF_DetailGrid2)
public:
    TF_DevolucaoDigitacaoPedido(core::TComponent* owner, TF_DevolucaoMercadoriaAssistente& assistente);
    ~TF_DevolucaoDigitacaoPedido() override;

    // The component pointers from here down to the queries have no default value, unlike the
    // scalars after them. They are meaningless until creation code assigns them, so a new one must
    // be created before a handler can touch it.
    ui::TSpeedButton* b_devolucao;
    ui::TPanel* Panel_Empresa;
    ui::TPanel* Panel_Secao;
    ui::TPanel* Panel_Categoria_Tabela_Condi_Esp;
    ui::TPanel* Panel_AgenteCliente;
    ui::TPanel* Panel_EquipeVenda;
    ui::TPanel* Panel_RegiaoVenda;
    ui::TPanel* Panel_Data;
    ui::TDBEdit* DBEdit2;         // company
    ui::TSpeedButton* SpeedButton1;
    ui::TDBEdit* DBEdit9;         // section
    ui::TSpeedButton* b_secao;
    ui::TDBEdit* DBEdit3;         // category
    ui::TSpeedButton* B_Categoria;
    ui::TDBEdit* DBEdit5;         // price table
    ui::TSpeedButton* B_TabelaPreco;
    ui::TDBEdit* DBEdit6;         // payment terms
    ui::TSpeedButton* B_CondicaoPagamento;
    ui::TDBEdit* DBEdit11;        // billing species
    ui::TSpeedButton* B_EspeciePagamento;
    ui::TDBEdit* DBEdit4;         // client
    ui::TSpeedButton* b_Cliente;
    ui::TDBEdit* DBEdit1;         // agent
    ui::TSpeedButton* b_representante;
    ui::TDBEdit* dbEquipeVenda;
    ui::TSpeedButton* b_EquipeVenda;
    ui::TDBEdit* DBEdit7;         // sales region
    ui::TSpeedButton* SpeedButton2;
    // Not data-aware, unlike the edit beside it: ticking it changes no field by itself, so any
    // effect on the order has to come from CheckBox1Click.
    ui::TCheckBox* CheckBox1;     // "Data Entrega"
    ui::TDBEdit* DBEditDataEntrega;
    ui::TSpeedButton* b_adiciona;
    ui::TSpeedButton* b_Composicao;
    ui::TPageControl* PageControl1;
    ui::TTabSheet* TabProdutos;
    ui::TTabSheet* TabObservacoes;
    ui::TTabSheet* TabDescontos;
    ui::TDBGrid* DBGrid1;
    ui::TSpeedButton* SpeedButton4;    // deletes the current item
    ui::TDBText* DBTextValorTotal;
    ui::TDBText* DBTextPesoTotal;
    ui::TDBMemo* DBMemoObsNota;
    ui::TDBMemo* DBMemoObsExpedicao;
    // A plain memo, while the two above are bound to a data source. Its text does not follow the
    // order record, so code has to load and store it.
    ui::TMemo* Memo1;                  // " Obs. Romaneio "
    ui::TDBEdit* DBEditDescontoPromocional;
    ui::TDBEdit* DBEditDescontoFinanceiro;
    ui::TDBEdit* DBEditDescontoEspecial;
    ui::TGroupBox* GroupSituacao;
    // These are plain labels, so they show what was last put in their captions and do not refresh
    // when a query moves or reopens.
    ui::TLabel* LbLimiteCredito;
    ui::TLabel* LbDebito;
    ui::TLabel* LbSaldo;
    ui::TLabel* LbSituacao;
    ui::TLabel* LbLimitePedido;

    db::TQuery* Q_VerificaPermissao;
    db::TQuery* Q_Peso;
    db::TQuery* Q_Cliente;
    db::TQuery* Q_Credito_Cliente;
    db::TQuery* Q_Item_Pedido;
    // A TUpdateSQL holds the statements a query with cached updates runs when they are applied; a
    // column added to the item query is not saved until it is added there too.
    db::TUpdateSQL* UpdQ_Item_Pedido;
    db::TDataSource* DS_Item_Pedido;
    db::TDataSource* DS_Peso;
    db::TQuery* Q_TipoComissao;
    db::TQuery* Q_Composicao;
    db::TQuery* Q_PPL_TABELA_PRECO;

    int vFiltroCategoriaVenda = 0;
    QString vFiltro_digitacao_pedido;
    int especie_pagamento_cliente = 0;
    int tabela_preco_descentralizada = 0;
    int LimiteItensPedido = 0;
    int sequencial_linha = 0;
    bool efetivado = false;
    bool Historico_Pedido = false;

    void b_adicionaClick(core::TObject* Sender);
    void b_ComposicaoClick(core::TObject* Sender);
    void SpeedButton4Click(core::TObject* Sender);

protected:
    void FormCreate(core::TObject* Sender) override;
    void FormShow(core::TObject* Sender) override;
    void FormClose(core::TObject* Sender, ui::TCloseAction& Action) override;
    void B_NovoClick(core::TObject* Sender) override;
    void B_GravaClick(core::TObject* Sender) override;

private:
    // Const only for the form: the returned pointer is writable, so even a const method can change
    // the shared order through it.
    db::TQuery* Pedido() const { return assistente_.Q_Pedido; }
    db::TField* Campo(const char* nome) const;
    bool PedidoEmEdicao() const;
    void PostaPedido();
    void AtualizaRegras();
    void AbreItens();
    void AbreItens(double sequencialPedido);
    void AbreCredito();
    void PreparaDescontos();
    void HabilitaTabelaPreco(bool habilita);
    void Pesquisa(ui::TDBEdit* box, const QString& sql, int resultado, int coluna, int operador);

    // An exit event fires whenever focus leaves the box, even if the text is unchanged, so these
    // handlers must tolerate repeated runs with the same value.
    void DBEdit2Exit(core::TObject* Sender);
    void DBEdit4Exit(core::TObject* Sender);
    void DBEdit1Exit(core::TObject* Sender);
    void DBEdit3Exit(core::TObject* Sender);
    void DBEdit5Exit(core::TObject* Sender);
    void DBEdit6Exit(core::TObject* Sender);
    void DBEdit11Exit(core::TObject* Sender);
    void DBEdit7Exit(core::TObject* Sender);
    void DBEdit9Exit(core::TObject* Sender);
    void dbEquipeVendaExit(core::TObject* Sender);
    void CheckBox1Click(core::TObject* Sender);

    // BeforePost is the last point where raising an exception keeps the row out of the dataset;
    // AfterPost runs once the row has been accepted.
    void Q_Item_PedidoBeforePost(db::TDataSet& DataSet);
    void Q_Item_PedidoAfterPost(db::TDataSet& DataSet);
    // Takes a field, not a dataset as the post handlers do, so it suits a field's event.
    void RecalculaTotal(db::TField& Field);
    // Key comes by reference, so setting it to 0 stops the grid from handling the keystroke as
    // well.
    void DBGrid1KeyDown(core::TObject* Sender, int& Key, ui::TShiftState Shift);
    // The order this run created; only that one is cleaned up on closing.
    bool PedidoDestaExecucao() const;

    // A reference cannot be null or pointed at another assistant later, so one form serves one
    // assistant for its whole life.
    TF_DevolucaoMercadoriaAssistente& assistente_;
    bool vRepresentanteDigitando = false;
    QString vTipoRepresentante;
};

extern TF_DevolucaoDigitacaoPedido* F_DevolucaoDigitacaoPedido;
