#pragma once
// One bank of the list, edited on the list's own query: its identity (locked while the bank has a
// homologated boleto account), electronic payment settings and cheque print positions; and, each
// saved at once by its own dialog or button, its barcode types with their field layouts, its
// statement-history mappings and its financial products.
#include "framework/C_DetailGrid2.h"
#include "platform/data/TDataSource.h"
#include "platform/data/TUpdateSQL.h"
#include "platform/ui/db/DBCtrls.h"
#include "platform/ui/db/DBGrids.h"

class TF_Banco;
class TF_TipoCodBar;
class TF_Banco_Detalhe_Extrato_Bancario;

class TF_Banco_Detalhe : public TF_DetailGrid2 {
    NORIX_CLASS(TF_Banco_Detalhe, TF_DetailGrid2)
public:
    TF_Banco_Detalhe(core::TComponent* owner, TF_Banco* lista);

    // Header
    ui::TPanel* pnlCabecalho;
    ui::TDBEdit* DBEdit1;                 // "Banco"
    ui::TDBEdit* DBEdit2;                 // "Nome"
    ui::TDBEdit* DBEdit3;                 // "Página Web"
    ui::TDBCheckBox* DBCheckBox1;         // "Banco Correspondente"
    ui::TPageControl* PageControl1;
    ui::TTabSheet* TabPagamentoEletronico;
    ui::TTabSheet* TabCheque;
    ui::TTabSheet* TabTipoCodBar;
    ui::TTabSheet* TabExtratoBancario;
    ui::TTabSheet* TabProdutoFinanceiro;

    // "Pagamento Eletrônico"
    ui::TDBEdit* DBEditRemessa;
    ui::TDBEdit* DBEditRetorno;
    ui::TDBComboBox* DBComboLeiaute;
    ui::TDBEdit* edtCodigoISPB;
    ui::TDBEdit* DBEditVersaoLayout;
    ui::TDBEdit* DBEditDensidade;
    ui::TDBEdit* DBEditNumeroInicial;

    // "Cheque"
    ui::TPanel* pnlCheque;
    ui::TDBEdit* DBEditQuantidadeCheques;
    ui::TDBEdit* DBEditQuantidadeLinhas;
    ui::TDBEdit* DBEditLargura;
    ui::TDBEdit* DBEditDigitoImpressora;
    ui::TPanel* pnlFolhaCheque;
    ui::TSpeedButton* b_valor;
    ui::TSpeedButton* b_extenso1;
    ui::TSpeedButton* b_extenso2;
    ui::TSpeedButton* b_nominal;
    ui::TSpeedButton* b_cidade;
    ui::TSpeedButton* b_ano;
    ui::TSpeedButton* btVencimento;

    // "Tipos de Códigos de Barra"
    db::TQuery* Q_TipoCodBar;
    db::TUpdateSQL* Upd_TipoCodBar;
    db::TDataSource* DS_TipoCodBar;
    ui::TDBGrid* DBGrid1;
    ui::TPanel* shpPadrao;
    ui::TSpeedButton* bt_AdicionaTpCodBar;
    ui::TSpeedButton* bt_ModificaTpCodBar;
    ui::TSpeedButton* bt_ExcluirTpCodBar;
    ui::TSpeedButton* b_copiaTpCodBar;
    ui::TPopupMenu* pmTipoCodBar;

    // "Extrato Bancário"
    db::TQuery* Q_HistConcBanco;
    db::TUpdateSQL* Upd_HistConcBanco;
    db::TDataSource* DS_HistConcBanco;
    ui::TDBGrid* DBGrid3;
    ui::TSpeedButton* b_adiciona;
    ui::TSpeedButton* b_modifica;
    ui::TSpeedButton* b_exclui;
    ui::TPopupMenu* pmExtrato;

    // "Produtos Financeiros"
    db::TQuery* Q_ProdutoFinanceiro;
    db::TUpdateSQL* Upd_BancoProdutoFinanceiro;
    db::TDataSource* DS_ProdutoFinanceiro;
    ui::TDBGrid* DBGrid2;
    ui::TSpeedButton* SpeedButton2;
    ui::TSpeedButton* SpeedButton4;

    TF_TipoCodBar* F_TipoCodBar = nullptr;
    TF_Banco_Detalhe_Extrato_Bancario* F_Banco_Detalhe_Extrato_Bancario = nullptr;

    // True when an account of an agency of the bank is a homologated boleto account, or is the
    // correspondent account of one.
    bool PossuiBoletoHomologado(double CodigoBanco);
    // The bank's identity (code, name, correspondent flag) editable or locked.
    void LiberaEdicaoBanco(bool Libera);
    TF_Banco* Lista() const { return lista_; }
    // The bank's code, as the record holds it now.
    double CodigoBanco() const;
    // Saves a bank being inserted or edited and puts it back into edit, so that a child row finds
    // its bank stored.
    void GravaBancoMantendoEdicao();

    void DBEdit1Exit(core::TObject* Sender);
    void edtCodigoISPBKeyPress(core::TObject* Sender, QChar& Key);
    void edtCodigoISPBChange(core::TObject* Sender);
    void b_adicionaClick(core::TObject* Sender);
    void b_modificaClick(core::TObject* Sender);
    void b_excluiClick(core::TObject* Sender);
    void SpeedButton2Click(core::TObject* Sender);
    void SpeedButton4Click(core::TObject* Sender);
    void bt_AdicionaTpCodBarClick(core::TObject* Sender);
    void bt_ModificaTpCodBarClick(core::TObject* Sender);
    void bt_ExcluirTpCodBarClick(core::TObject* Sender);
    void b_copiaTpCodBarClick(core::TObject* Sender);
    void Q_HistConcBancoAfterInsert(db::TDataSet& DataSet);
    void Q_HistConcBancoBeforePost(db::TDataSet& DataSet);
    void Q_ProdutoFinanceiroAfterInsert(db::TDataSet& DataSet);
    void Q_TipoCodBarAfterInsert(db::TDataSet& DataSet);
    void Q_TipoCodBarBeforePost(db::TDataSet& DataSet);
    // Another type of the same bank already holds the default.
    bool ExisteCodBarPadrao();

protected:
    void FormCreate(core::TObject* Sender) override;
    void FormShow(core::TObject* Sender) override;
    void FormDestroy(core::TObject* Sender) override;

private:
    // Writes a child query's cached change at once, in its own transaction.
    static void AplicaJa(db::TQuery* query);
    void AbreFilhos();
    void DBGrid1DrawColumnCell(core::TObject* Sender, const QRect& Rect, int DataCol, ui::TColumn* Column,
                               ui::TGridDrawState State);
    template <class Dialogo>
    void MostraCheque();
    void AdicionaOuModificaTipo(bool Novo);
    TF_Banco* lista_;
    QString codigoAoEntrar_;   // the code "Banco" held when the user entered it
};
