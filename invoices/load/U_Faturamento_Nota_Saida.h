#pragma once
// TF_Faturamento_Nota_Saida ("Detalhes Nota Fiscal"): the record editor of one invoice of a load,
// on the load invoice list's Q_Nota_Fiscal: header, volumes, carrier and freight, totals and
// observations, the payment condition of its titles. Created once by TF_Nota_Faturada.
#include "framework/C_DetailGrid2.h"
#include "platform/data/TDataSource.h"
#include "platform/data/TUpdateSQL.h"
#include "platform/ui/db/DBGrids.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Mask.h"
#include "platform/ui/db/DBCtrls.h"

class TF_Nota_Faturada;
class TF_Faturamento_Nota_Saida_Item;

class TF_Faturamento_Nota_Saida : public TF_DetailGrid2 {
    NORIX_CLASS(TF_Faturamento_Nota_Saida, TF_DetailGrid2)
public:
    TF_Faturamento_Nota_Saida(core::TComponent* owner, TF_Nota_Faturada* lista);

    ui::TPanel* Panel1;
    ui::TDBEdit* DBEdit1;
    ui::TDBEdit* DBEdit2;
    ui::TDBEdit* DBEdit3;
    ui::TDBEdit* DBEdit4;
    ui::TSpeedButton* b_pedido;
    ui::TDBEdit* DBEdit5;
    ui::TSpeedButton* b_cliente;
    ui::TDBText* DBText2;
    ui::TDBEdit* DBEdit11;
    ui::TSpeedButton* b_categoria;
    ui::TDBText* DBText9;
    ui::TDBEdit* AdrockDBDateTimeEdit1;
    ui::TDBEdit* AdrockDBDateTimeEdit2;
    ui::TLabel* Label35;
    ui::TLabel* Label36;
    ui::TDBEdit* DBEdit15;
    ui::TDBEdit* DBEdit16;
    ui::TDBEdit* DBEdit17;
    ui::TPageControl* PageControl1;
    ui::TTabSheet* TabItens;
    ui::TTabSheet* TabTransporte;
    ui::TTabSheet* TabValores;
    ui::TTabSheet* TabTitulos;
    ui::TDBEdit* DBEdit6;
    ui::TDBEdit* DBEdit7;
    ui::TDBEdit* DBEdit8;
    ui::TDBEdit* DBEdit9;
    ui::TDBEdit* DBEdit10;
    ui::TDBText* DBText1;
    ui::TDBMemo* DBMemo2;
    ui::TDBEdit* DBEdit12;
    ui::TSpeedButton* b_transportadora;
    ui::TDBText* DBText4;
    ui::TDBEdit* DBEdit13;
    ui::TDBEdit* DBEdit14;
    ui::TDBRadioGroup* AdrockDBRadioGroup1;
    ui::TDBText* DBText5;
    ui::TLabel* DBText6;          // the discounts total
    ui::TDBText* DBText7;
    ui::TDBText* DBText8;
    ui::TDBText* DBText3;
    ui::TDBMemo* DBMemo1;
    ui::TEdit* Edit1;
    ui::TEdit* Edit2;
    ui::TEdit* Edit3;
    ui::TLabel* Label24;
    ui::TLabel* Label25;
    ui::TLabel* Label27;

    // Items ("&Itens"), discounts and tax lines ("&Valores"), titles ("Tít&ulos").
    ui::TPanel* Panel4;
    ui::TSpeedButton* B_Adiciona;
    ui::TSpeedButton* B_Modifica;
    ui::TSpeedButton* B_Exclui;
    ui::TDBGrid* DBGrid1;
    ui::TPanel* Panel5;
    ui::TSpeedButton* b_adiciona_desconto;
    ui::TSpeedButton* b_modifica_desconto;
    ui::TSpeedButton* b_exclui_desconto;
    ui::TDBGrid* DBGrid3;
    ui::TSpeedButton* b_gerar;
    ui::TDBGrid* DBGrid2;
    ui::TSpeedButton* b_especie_cobranca;
    ui::TSpeedButton* b_agente;
    ui::TSpeedButton* b_condicao;
    ui::TSpeedButton* b_GerarTitulo;
    ui::TSpeedButton* b_adicionartitulo;
    ui::TSpeedButton* b_modificartitulo;
    ui::TDBGrid* DBGrid4;
    db::TQuery* Q_Item_Saida;
    db::TUpdateSQL* Upd_Item_Saida;
    db::TDataSource* DS_Item_Saida;
    db::TQuery* Q_Desconto_Nota;
    db::TUpdateSQL* Upd_Desconto_Nota;
    db::TDataSource* DS_Desconto_Nota;
    db::TQuery* Q_Tributacao_Saida;
    db::TDataSource* DS_Tributacao_Saida;
    db::TQuery* Q_Total_Desconto;
    db::TQuery* Q_Titulos;
    db::TDataSource* DS_Titulos;
    QString sql_Item_Saida;
    QString sql_Item_Saida_MetodoC;
    QString sql_Titulos;
    QString sql_Titulos_MetodoC;
    TF_Faturamento_Nota_Saida_Item* F_Faturamento_Nota_Saida_Item = nullptr;
    double item_saida = 0;

    // Recomputes the invoice's products, discounts and total from the stored items and discounts.
    void Atualiza_Totais();
    // With METODO_B the server recomputes the invoice's weights; the list comes back on the invoice.
    void PassoPeso();
    bool EmEdicao() const;
    void GravaEEdita();
    void B_AdicionaClick(core::TObject* Sender);
    void B_ModificaClick(core::TObject* Sender);
    void B_ExcluiClick(core::TObject* Sender);
    void b_adiciona_descontoClick(core::TObject* Sender);
    void b_modifica_descontoClick(core::TObject* Sender);
    void b_exclui_descontoClick(core::TObject* Sender);
    void b_gerarClick(core::TObject* Sender);
    void b_GerarTituloClick(core::TObject* Sender);
    void b_adicionartituloClick(core::TObject* Sender);
    void b_modificartituloClick(core::TObject* Sender);
    void Edit1Exit(core::TObject* Sender);
    void Edit2Exit(core::TObject* Sender);

    // Set by a save that reached the database; the list writes its audit line only then.
    bool Gravou = false;
    QString numero_pedido;

    void DesabilitaAlteracoes();
    bool ClienteBloqueado();
    void Grava() override;

    void DBEdit4Exit(core::TObject* Sender);
    void DBEdit5Exit(core::TObject* Sender);
    void DBEdit11Exit(core::TObject* Sender);
    void DBEdit12Exit(core::TObject* Sender);
    void Edit3Exit(core::TObject* Sender);
    void b_pedidoClick(core::TObject* Sender);
    void b_clienteClick(core::TObject* Sender);
    void b_categoriaClick(core::TObject* Sender);
    void b_transportadoraClick(core::TObject* Sender);

protected:
    void FormShow(core::TObject* Sender) override;
    void FormClose(core::TObject* Sender, ui::TCloseAction& Action) override;

private:
    db::TDataSet* Nota() const;
    void CriaItens();
    void CriaTitulos();
    void AbreItens();
    void ReabreTitulos();
    void Q_Item_SaidaAfterInsert(db::TDataSet& DataSet);
    void Q_Item_SaidaBeforePost(db::TDataSet& DataSet);
    void Q_Item_SaidaAfterDelete(db::TDataSet& DataSet);
    void Q_Desconto_NotaBeforePost(db::TDataSet& DataSet);
    void Q_Desconto_NotaAfterPost(db::TDataSet& DataSet);
    QString LogItem(const QString& prefixo) const;
public:
    bool Frigorifico() const;
private:
    std::vector<ui::TControl*> Bloqueados();
    void Edita();
    // A word search by `sql` (its second column the code); the chosen code goes into `campo`.
    bool PesquisaCodigo(const QString& sql, const char* campo);
    // The record's `campo` := `coluna` of `tabela` for the record's `chave`, while it is edited.
    void Descreve(const char* campo, const char* tabela, const char* coluna, const char* chave);
    TF_Nota_Faturada* lista_;
};
