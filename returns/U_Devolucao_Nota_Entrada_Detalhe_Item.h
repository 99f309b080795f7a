#pragma once
// The editor of one returned material item: the return editor's current Q_Item row, shown modally.
// Every value that enters a tax is compared with its value on entering its edit; only a real change
// recalculates the item's taxes (verifica_situacao). The window never writes the item itself: its
// save posts Q_Item, whose checks belong to the return editor.
#include "framework/C_DetailGrid2.h"
#include "platform/data/TDataSource.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Menus.h"
#include "platform/ui/db/DBCtrls.h"
#include "platform/ui/db/DBGrids.h"

class TF_Devolucao_Nota_Entrada_Detalhe;

class TF_Devolucao_Nota_Entrada_Detalhe_Item : public TF_DetailGrid2 {
    NORIX_CLASS(TF_Devolucao_Nota_Entrada_Detalhe_Item, TF_DetailGrid2)
public:
    // `editor` is the return's editor, whose item and header this window shows and changes.
    TF_Devolucao_Nota_Entrada_Detalhe_Item(core::TComponent* owner, TF_Devolucao_Nota_Entrada_Detalhe* editor);

    ui::TPanel* pnlDadosItens01;
    ui::TDBEdit* DBEdtCodMaterial;
    ui::TDBText* DBTextNomeMaterial;
    ui::TDBText* DBTextAlmoxarifado;
    ui::TPanel* pnlDadosItens02;
    ui::TDBEdit* DBEDTQUANTIDADE_CAIXA;
    ui::TPanel* pnlDadosItens03;
    ui::TDBEdit* DBEdtQtdMaterial;
    ui::TDBEdit* DBEdtUnMaterial;
    ui::TSpeedButton* b_Unidade;
    ui::TDBText* DBTextDescricaoUnidade;
    ui::TPanel* pnlDadosItens04;
    ui::TDBText* DBTextQuantidadeCaixa;
    ui::TPanel* Panel2;
    ui::TDBText* DBTextQuantidade;
    ui::TDBText* DBTextUnidade;
    ui::TDBEdit* DBEdtValorUnMaterial;
    ui::TDBText* DBTextValorTotal;
    ui::TDBText* DBTextValorDesconto;
    ui::TDBText* DBTextDespesas;
    ui::TDBText* DBTextValorTotalItem;
    ui::TDBEdit* DBEDTVALOR_IPI;
    ui::TDBEdit* DBEdit1;   // "Perc. Mercadoria Devolvida"
    ui::TDBEdit* Edt_ValorIPIDevolvido;
    ui::TDBEdit* DBEdtFrete;
    ui::TPageControl* PageControl1;
    ui::TTabSheet* TabTributacao;
    ui::TTabSheet* TabPatrimonio;
    ui::TPanel* PNLCFOP;
    ui::TDBEdit* DBEdtCfop;
    ui::TSpeedButton* b_cfop;
    ui::TDBText* DBTextDescricaoCfop;
    ui::TDBCheckBox* CkB_GeraEstornoDebito;
    ui::TPageControl* PageControl4;
    ui::TTabSheet* TabIcms;
    ui::TTabSheet* TabIcmsSt;
    ui::TTabSheet* TabIPI;
    ui::TTabSheet* TabPisCofins;
    ui::TTabSheet* tbDifal;
    ui::TDBEdit* DBEdit20;   // ICMS CST
    ui::TSpeedButton* b_STributaria;
    ui::TDBText* DBTextDescricaoIcms;
    ui::TDBEdit* DBEdit4;    // ICMS rate
    ui::TDBEdit* DBEdit16;   // ICMS base reduction
    ui::TDBEdit* DBEdit43;   // ICMS base
    ui::TDBEdit* DBEdit44;   // ICMS value
    ui::TDBEdit* edtIcmsDiferido;
    ui::TDBEdit* Edt_ValorIcmsDestacadoNfe;
    ui::TDBEdit* DBEdit39;   // ICMS ST base
    ui::TDBEdit* DBEdit40;   // ICMS ST rate
    ui::TDBEdit* DBEdit41;   // ICMS ST reduction
    ui::TDBEdit* DBEdit42;   // ICMS ST value
    ui::TDBEdit* DBEdit38;   // IPI CST
    ui::TSpeedButton* SpeedButton11;
    ui::TDBText* DBTextDescricaoIpi;
    ui::TDBEdit* DBEdit5;    // IPI rate
    ui::TDBEdit* DBEdit47;   // IPI base
    ui::TDBEdit* DBEdit48;   // IPI value
    ui::TDBEdit* DBEdit51;   // PIS/COFINS CST
    ui::TSpeedButton* b_sit_pis_cofins;
    ui::TDBText* DBTextDescricaoPisCofins;
    ui::TDBEdit* DBEdit52;   // PIS base
    ui::TDBEdit* DBEdit53;   // PIS rate
    ui::TDBEdit* DBEdit54;   // COFINS rate
    ui::TDBEdit* DBEdit56;   // PIS value
    ui::TDBEdit* DBEdit57;   // COFINS value
    ui::TDBEdit* Edt_BaseCalculoCofins;
    ui::TDBGrid* DBGrid1;    // written-off assets
    ui::TSpeedButton* b_exclui_item;
    ui::TPopupMenu* PopupMenu3;
    ui::TMenuItem* Exclui2;

    db::TDataSource* DS_Item;
    db::TQuery* Q_Bem;
    db::TDataSource* DS_Bem;

    double Gera_Estorno_Debito_Indevido_Devolucao = 0;

    // Converts the typed quantity into the stock unit, or refuses the unit (message and silent abort).
    void ValidaUnidadeMedida();
    void verifica_situacao(const QString& situacao_icms, const QString& situacao_ipi,
                           const QString& situacao_pis_cofins, bool pergunta, bool atualiza_base,
                           bool atualiza_valor_imposto, bool atualiza_base_ipi, bool atualiza_valor_ipi,
                           bool atualiza_base_pis_cofins, bool atualiza_base_iss, bool atualiza_valor_pis,
                           bool atualiza_valor_cofins, bool atualiza_valor_iss);
    // Rounded on the server: halves away from zero, unlike the return editor's Redonda.
    double Redonda(double VR, int casasDecimais);

    double TotalProdutosDevolucao(double quantidade, double valorUnitario);
    int LiminarExcluiIcmsBasePis(double codigoFornecedor);
    void CalculaBasePisCofinsLiminar(double totalItem, double despesas, double desconto, double frete);
    void AtualizaIcmsDestacado();
    void HabilitaIcmsDestacado(int tipoTributacao);
    void HabilitaAbaDifal();
    // The DIFAL tab: its values from the rates, the form of calculation and the base of the item.
    void CalculaDifal();
    void btnCalculoDifalClick(core::TObject* Sender);
    void edtDifaValorCombatePobrezaExit(core::TObject* Sender);
    void tbDifalShow(core::TObject* Sender);
    ui::TDBEdit* edtDifaBaseCalcUFTermino;
    ui::TDBEdit* edtDifaAliquotaUFDestino;
    ui::TDBEdit* edtDifaPercentualPartilha;
    ui::TDBEdit* edtDifaValorICMSInicio;
    ui::TDBEdit* edtDifaValorICMSDestino;
    ui::TDBEdit* edtDifaPercentualPobreza;
    ui::TDBEdit* edtDifaValorCombatePobreza;
    ui::TDBEdit* edtAliquotaReducaoUfDest;
    ui::TDBEdit* edtDifaAliquotaInterEstadual;
    ui::TSpeedButton* btnCalculoDifal;
    void CalculaValorUnitario();
    void CalculaPercentualDevolvido();
    void ProporcionalizaIcmsSt(double quantidade);

    void DBEdtCfopExit(core::TObject* Sender);
    void DBEdtUnMaterialExit(core::TObject* Sender);
    void DBEdtQtdMaterialEnter(core::TObject* Sender);
    void DBEdtQtdMaterialExit(core::TObject* Sender);
    void DBEdtValorUnMaterialEnter(core::TObject* Sender);
    void DBEdtValorUnMaterialExit(core::TObject* Sender);
    void DBEDTVALOR_IPIEnter(core::TObject* Sender);
    void DBEDTVALOR_IPIExit(core::TObject* Sender);
    void Edt_ValorIPIDevolvidoExit(core::TObject* Sender);
    void b_exclui_itemClick(core::TObject* Sender);
    void b_cfopClick(core::TObject* Sender);
    void b_UnidadeClick(core::TObject* Sender);
    void b_STributariaClick(core::TObject* Sender);
    void SpeedButton11Click(core::TObject* Sender);
    void b_sit_pis_cofinsClick(core::TObject* Sender);

    void DBEdit20Enter(core::TObject* Sender);
    void DBEdit20Exit(core::TObject* Sender);
    void DBEdit38Exit(core::TObject* Sender);
    void DBEdit51Enter(core::TObject* Sender);
    void DBEdit51Exit(core::TObject* Sender);
    void edtIcmsDiferidoExit(core::TObject* Sender);

protected:
    void FormShow(core::TObject* Sender) override;
    void B_GravaClick(core::TObject* Sender) override;

private:
    // The return editor this item belongs to: the one that opened the window.
    TF_Devolucao_Nota_Entrada_Detalhe* Editor() const { return editor_; }
    TF_Devolucao_Nota_Entrada_Detalhe* editor_;
    // A value edit that remembers its value on entering and tells its leave handler whether it changed.
    void LigaValor(ui::TDBEdit* edit, const char* campo, double& old, double& novo,
                   void (TF_Devolucao_Nota_Entrada_Detalhe_Item::*aoSair)(bool alterado));
    void FreteSaiu(bool alterado);
    void AliquotaIcmsSaiu(bool alterado);
    void ReducaoSaiu(bool alterado);
    void BaseIcmsSaiu(bool alterado);
    void ValorIcmsSaiu(bool alterado);
    void BaseIpiSaiu(bool alterado);
    void AliquotaIpiSaiu(bool alterado);
    void PisCofinsSaiu(bool alterado);
    void IcmsDestacadoSaiu(bool alterado);
    // The recalculation with the PIS/COFINS flags only ("PC") or with every flag.
    void RecalculaPC();
    void RecalculaTudo();
    void RecalculaPC(bool base, bool valorImposto, bool baseIpi, bool valorIpi);
    bool PermiteAlterarPreco();
    // Writes a search's choice into the item and runs the edit's leave handler; no choice, no change.
    void Escolhe(const QVariant& escolhido, std::initializer_list<const char*> campos, ui::TDBEdit* edit,
                 void (TF_Devolucao_Nota_Entrada_Detalhe_Item::*saida)(core::TObject*));
    bool ItemEmEdicao() const;
    void CriaAbaDifal();
    db::TField* Campo(const char* nome) const;
    double Numero(const char* nome) const;
    QString Texto(const char* nome) const;
    void Atribui(const char* nome, const QVariant& valor);

    double quantidade_Old = 0, quantidade_new = 0;
    double valor_unitario_Old = 0, valor_unitario_new = 0;
    double valor_frete_Old = 0, valor_frete_New = 0;
    double valor_ipi_old = 0, valor_ipi_new = 0;
    double aliq_Old = 0, aliq_New = 0;
    double base_Old = 0, base_New = 0;
    double aliq_red_Old = 0, aliq_red_New = 0;
    double valor_icms_Old = 0, valor_icms_new = 0;
    double base_IPI_Old = 0, base_IPI_new = 0;
    double aliq_ipi_old = 0, aliq_ipi_new = 0;
    double base_pis_cofins_old = 0, base_pis_cofins_new = 0;
    double aliq_pis_old = 0, aliq_pis_new = 0;
    double aliq_cofins_old = 0, aliq_cofins_new = 0;
    double Base_Calculo_Cofins_old = 0, Base_Calculo_Cofins_new = 0;
    double Valor_Icms_Destacado_Nfe_Old = 0, Valor_Icms_Destacado_Nfe_New = 0;
    QString sit_trib_Old, sit_trib_New;
    QString sit_trib_pis_cofins_old, sit_trib_pis_cofins_new;
    double v_base_calculo_icms_st = 0, v_valor_icms_st = 0;
    int V_CodigoTipoTributacao = -1;
};

extern TF_Devolucao_Nota_Entrada_Detalhe_Item* F_Devolucao_Nota_Entrada_Detalhe_Item;
