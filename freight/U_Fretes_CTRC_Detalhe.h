#pragma once
// TF_Fretes_CTRC_Detalhe ("Detalhes Fretes"): one freight bill of the list's query on three pages:
// parties, vehicle, freight, ICMS and CFOP; delivery, observation and insurance; the goods and the
// transported invoices (TF_Frete_CTRC_Nota). Codes typed fill the names beside them; the freight
// value follows weight and price, the ICMS and totals the values (to the cent, half to even), the
// CFOP the two states of the bill's company. A new bill is numbered when it is saved, under a lock.
#include "framework/C_DetailGrid2.h"
#include "platform/data/TDataSource.h"
#include "platform/data/TUpdateSQL.h"
#include "platform/ui/db/DBCtrls.h"
#include "platform/ui/db/DBGrids.h"

class TF_Fretes_CTRC;
class TF_Frete_CTRC_Nota;

class TF_Fretes_CTRC_Detalhe : public TF_DetailGrid2 {
    NORIX_CLASS(TF_Fretes_CTRC_Detalhe, TF_DetailGrid2)
public:
    TF_Fretes_CTRC_Detalhe(core::TComponent* owner, TF_Fretes_CTRC* lista);

    ui::TPageControl* PageControl1;
    ui::TTabSheet* TabSheet1;
    ui::TTabSheet* TabSheet2;
    ui::TTabSheet* TabSheet3;
    ui::TDBEdit* DBEditNumero;
    ui::TDBEdit* DBEditSerie;
    ui::TDBEdit* DBEditEmissao;
    ui::TDBEdit* DBEditRetorno;
    ui::TDBEdit* DBEditPrevisao;
    ui::TDBRadioGroup* RGQuemPaga;
    ui::TDBRadioGroup* RGTipoPreco;
    ui::TDBRadioGroup* RGTipoViagem;
    ui::TDBRadioGroup* RGTipoServico;
    ui::TDBEdit* DBEditRemetente;
    ui::TLabel* LabelNomeRemetente;
    ui::TLabel* LabelEndRemetente;
    ui::TLabel* LabelCidRemetente;
    ui::TLabel* LabelUFRemetente;
    ui::TLabel* LabelCNPJRemetente;
    ui::TDBCheckBox* CBRuralRemetente;
    ui::TDBEdit* DBEditPropRemetente;
    ui::TSpeedButton* b_prop_remetente;
    ui::TDBEdit* DBEditDestinatario;
    ui::TLabel* LabelNomeDestinatario;
    ui::TLabel* LabelCNPJDestinatario;
    ui::TDBCheckBox* CBRuralDestinatario;
    ui::TDBEdit* DBEditPropDestinatario;
    ui::TSpeedButton* b_prop_destinatario;
    ui::TDBEdit* DBEditEndDestinatario;
    ui::TDBEdit* DBEditCidDestinatario;
    ui::TDBEdit* DBEditUFDestinatario;
    ui::TDBEdit* DBEditConsignatario;
    ui::TLabel* LabelNomeConsignatario;
    ui::TSpeedButton* b_consignatario;
    ui::TDBEdit* DBEditEndConsignatario;
    ui::TDBEdit* DBEditCidConsignatario;
    ui::TDBEdit* DBEditUFConsignatario;
    ui::TDBText* DBTextCNPJConsignatario;
    ui::TDBText* DBTextRGConsignatario;
    ui::TDBEdit* DBEditVeiculo;
    ui::TLabel* LabelVeiculo;
    ui::TSpeedButton* b_veiculo;
    ui::TDBEdit* DBEditMarca;
    ui::TDBEdit* DBEditPlaca;
    ui::TDBEdit* DBEditUFPlaca;
    ui::TDBEdit* DBEditPlacaCarreta;
    ui::TSpeedButton* b_uf_placa;
    ui::TDBEdit* DBEditCidadePlaca;
    ui::TSpeedButton* b_cidade_placa;
    ui::TLabel* LabelCidadePlaca;
    ui::TDBEdit* DBEditTransportadora;
    ui::TSpeedButton* b_transportadora;
    ui::TDBText* DBTextTransportadora;
    ui::TDBEdit* DBEditMotorista;
    ui::TSpeedButton* b_motorista;
    ui::TDBText* DBTextMotorista;
    ui::TDBEdit* DBEditViagem;
    ui::TSpeedButton* b_viagem;
    ui::TDBEdit* DBEditPeso;
    ui::TDBEdit* DBEditValorFrete;
    ui::TDBEdit* DBEditPrecoFrete;
    ui::TLabel* LabelPrecoFrete;
    ui::TLabel* LabelValorTonelada;
    ui::TDBEdit* DBEditSecCat;
    ui::TDBEdit* DBEditDespesas;
    ui::TDBEdit* DBEditPedagio;
    ui::TDBEdit* DBEditOutros;
    ui::TDBEdit* DBEditBase;
    ui::TDBEdit* DBEditAliquota;
    ui::TDBEdit* DBEditICMS;
    ui::TDBEdit* DBEditSitTrib;
    ui::TSpeedButton* b_sit_trib;
    ui::TDBEdit* DBEditAliqReducao;
    ui::TDBEdit* DBEditTotal;
    ui::TDBEdit* DBEditCFOP;
    ui::TDBEdit* DBEditEntrega;
    ui::TLabel* LabelEntrega;
    ui::TDBEdit* DBEditColeta;
    ui::TLabel* LabelColeta;
    ui::TDBMemo* DBMemoObservacao;
    ui::TSpeedButton* b_observacao;
    ui::TSpeedButton* b_condicoes;
    ui::TDBEdit* DBEditRNTRC;
    ui::TDBEdit* DBEditSeguradora;
    ui::TDBEdit* DBEditApolice;
    ui::TDBEdit* DBEditAverbacao;
    ui::TDBRadioGroup* RGResponsavelSeguro;
    ui::TDBEdit* DBEditNatureza;
    ui::TLabel* LabelNatureza;
    ui::TDBEdit* DBEditVolumes;
    ui::TDBEdit* DBEditEspecie;
    ui::TDBEdit* DBEditPesoFatura;
    ui::TDBEdit* DBEditM3;
    ui::TDBRadioGroup* RGUnidadeMedida;
    ui::TDBEdit* DBEditTotalFatura;
    ui::TSpeedButton* b_remetente;
    ui::TSpeedButton* b_destinatario;
    ui::TSpeedButton* b_natureza;
    ui::TSpeedButton* b_preco;
    ui::TSpeedButton* b_cfop;
    ui::TSpeedButton* b_coleta;
    ui::TSpeedButton* b_entrega;
    ui::TPanel* Panel_Notas;
    ui::TDBGrid* DBGridNotas;
    ui::TSpeedButton* B_Adiciona;
    ui::TSpeedButton* B_AlteraNota;
    ui::TSpeedButton* B_ExcluiNota;
    db::TQuery* Q_FreteCTRCNota;
    db::TUpdateSQL* upd_FreteCTRCNota;
    db::TDataSource* DS_FreteCTRCNota;
    TF_Frete_CTRC_Nota* F_Frete_CTRC_Nota = nullptr;

    double Valor_Frete = 0;
    bool InicForm = false;
    QVariant v_old_natureza_carga, v_new_natureza_carga, v_old_id_preco_frete;

    // The page of the field's control to the front and the focus in it (the save rules' refusals).
    void MostraCampo(const QString& campo);
    // A new bill's number taken again under the table's lock, unless the user typed another.
    void NumeraNaGravacao();
    // The number a new bill gets: by company or across companies in CT-e homologation, the CT-e
    // number in production, 1 otherwise.
    QVariant ProximoNumero();
    void Calcula_Total();
    void CalculaValorFrete();
    void Frete_Natureza_Operacao();
    void InsereObservacaoPadrao();
    void CondicoesEspeciais();
    void AbreNotas();

    void RemetenteExit(core::TObject* Sender);
    void DestinatarioExit(core::TObject* Sender);
    void ConsignatarioExit(core::TObject* Sender);
    void NaturezaExit(core::TObject* Sender);
    void PrecoFreteExit(core::TObject* Sender);
    void VeiculoExit(core::TObject* Sender);
    void UFPlacaExit(core::TObject* Sender);
    void TransportadoraExit(core::TObject* Sender);
    void MotoristaExit(core::TObject* Sender);
    void SitTribExit(core::TObject* Sender);
    // The property field and its search shown only while the box is ticked; unticking clears it.
    void RuralClick(bool remetente);
    void PropriedadeExit(bool remetente);
    void AliquotaExit(core::TObject* Sender);
    void CidadeExit(ui::TDBEdit* edit, ui::TLabel* rotulo);

    void B_AdicionaClick(core::TObject* Sender);
    void B_AlteraNotaClick(core::TObject* Sender);
    void B_ExcluiNotaClick(core::TObject* Sender);

protected:
    void FormShow(core::TObject* Sender) override;
    void FormKeyDown(core::TObject* Sender, int& Key, ui::TShiftState Shift) override;

private:
    db::TField* Campo(const char* nome) const;
    // Whether the field's exit rule runs after the choice is stored, or the choice only fills the
    // field the focus was put in first (its rule runs when the user leaves it).
    enum class Regra { Roda, AoSair };
    void Pesquisa(ui::TDBEdit* edit, const QString& sql, int resultado, int coluna, int operador,
                  Regra regra = Regra::Roda, const std::function<void(db::TQuery&)>& parametros = {});
    void Guarda(ui::TDBEdit* edit, const QVariant& escolhido, Regra regra);
    // Brand, plate, plate state and trailer plate typed by hand (no vehicle code) or copied from it.
    void VeiculoManual(bool manual);
    TF_Fretes_CTRC* lista_;
    QVariant numeroProposto_;
    QVariant destinatarioAntes_, consignatarioAntes_, propriedadeDestinatarioAntes_;
};
