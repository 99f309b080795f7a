#pragma once
// TF_Fretes_CTRC ("Conhecimento de Transportes Rodoviário de Cargas"): the road freight bills
// (NORIX_PEC.FRETE_CTRC) of a company and period by state. Bills are created and changed in
// TF_Fretes_CTRC_Detalhe on this window's query, whose before-post handler holds their save rules;
// the selected bills are printed (their entry invoice and titles made first by the server),
// viewed, cancelled, returned to pending, released for CT-e issue and back, and deleted; a cargo
// manifest is made for the current bill. Every action on several bills checks each of them first
// and runs in one transaction.
#include <vector>

#include "framework/C_EntryGrid2.h"
#include "core/TDateTime.h"
#include "platform/data/TDataSource.h"
#include "platform/data/TUpdateSQL.h"
#include "platform/report/TRDprint.h"
#include "platform/ui/RxControls.h"
#include "platform/ui/db/DBCtrls.h"

class TF_Fretes_CTRC_Detalhe;

class TF_Fretes_CTRC : public TF_EntryGrid2 {
    NORIX_CLASS(TF_Fretes_CTRC, TF_EntryGrid2)
public:
    explicit TF_Fretes_CTRC(core::TComponent* owner);

    db::TQuery* Q_Fretes;
    db::TUpdateSQL* upd_Fretes;
    db::TDataSource* DS_Fretes;
    db::TQuery* Q_Empresa;
    db::TDataSource* DS_Empresa;
    db::TQuery* Q_Parametros;
    db::TQuery* Q_PropriedadeRural;
    db::TQuery* Q_Verifica_Coligada;
    db::TQuery* Q_Terceiros;
    db::TQuery* Q_FretesNoPeriodo;   // how many of the period's bills, up to a bound
    ui::TPanel* Panel_Filtro;
    ui::TDBLookupComboBox* DBLookupComboBox1;
    ui::TDateEdit* AdrockDateTimeEdit1;
    ui::TDateEdit* AdrockDateTimeEdit2;
    ui::TCheckBox* cbPendentes;
    ui::TCheckBox* cbImpressos;
    ui::TCheckBox* cbCancelados;
    ui::TDBGrid* DBGrid1;
    ui::TSpeedButton* B_Visualiza;
    ui::TSpeedButton* B_Cancela;
    ui::TSpeedButton* B_Libera;
    ui::TSpeedButton* SpeedButton1;
    ui::TSpeedButton* SpeedButton2;
    ui::TSpeedButton* b_liberar_emissao;
    rpt::TRDprint* RDprint1;
    rpt::TRDprint* RDprint;

    // Set by the opener that restricts the query to one load: its company and dates are kept.
    bool editar_frete = false;
    bool Faturamento = false;
    bool Imprimir = false;
    // The title data the dialog collects, sent to the server per bill.
    QString objeto_custo, observacao, empenho_pagar;
    core::TDateTime vencimento_pagar;
    QString objeto_custo_receber, especie_cobranca_receber, empenho_receber, observacao_receber;
    core::TDateTime vencimento_receber;
    // The editor open on the query, where the save rules show the field they refuse.
    TF_Fretes_CTRC_Detalhe* Detalhe = nullptr;

    void FiltrarTipo();
    // The bills of one load only (the load's "Editar CTRC").
    void RestringeRomaneio(const QVariant& romaneio);
    QVariant EmpresaEscolhida() const;
    void AbreParametros();
    // A company parameter of Q_Parametros; zero or empty when the company has none.
    QVariant Parametro(const QString& nome) const;

    // Who the titles of a bill go to: a group payer (C), a third party (T), titles configured (G).
    struct TTitulos {
        bool C = false, T = false, G = false;
        bool Precisa() const { return C || G || T; }
    };
    TTitulos TitulosDoFrete(const QVariant& idFrete);
    // The title check of the selected bills: the dialog once when any of them needs titles, with
    // its refusals. False when no bill needs titles.
    bool VerificaTitulos(const std::vector<QVariant>& fretes);
    // Entry invoice and titles of each bill by its own decisions; `imprimir` marks them printed.
    void GerarNotaFretes(const std::vector<QVariant>& fretes, bool imprimir);
    // The observation as the bill form prints it (line breaks joined, insurance data added).
    static QString TextoObservacao(db::TDataSet& frete);

    void Q_FretesAfterInsert(db::TDataSet& DataSet);
    void Q_FretesBeforePost(db::TDataSet& DataSet);
    void Q_FretesAfterScroll(db::TDataSet& DataSet);

    void B_NovoClick(core::TObject* Sender);
    void B_AlteraClick(core::TObject* Sender) override;
    void B_ExcluiClick(core::TObject* Sender) override;
    void B_PrintClick(core::TObject* Sender) override;
    void B_CancelaClick(core::TObject* Sender);
    void B_LiberaClick(core::TObject* Sender);
    void b_liberar_emissaoClick(core::TObject* Sender);
    void SpeedButton1Click(core::TObject* Sender);
    void SpeedButton2Click(core::TObject* Sender);

protected:
    void FormCreate(core::TObject* Sender) override;
    void FormShow(core::TObject* Sender) override;
    void FormDestroy(core::TObject* Sender) override;

private:
    // The keys of the selected bills in selection order (the current one when none is marked
    // and `atual` allows it); moves the list to none of them.
    std::vector<QVariant> Selecionados(bool atual = false) const;
    // Shows the refusal at the editor's field when the editor is open, and aborts.
    [[noreturn]] void Recusa(const QString& campo, const QString& mensagem, ui::TMsgDlgType tipo = ui::mtInformation);
    // Each bill must be in a state the action allows; refuses naming the first that is not.
    void ExigeSituacao(const std::vector<QVariant>& fretes, const QStringList& permitidas, bool permitidas_sim);
    void ExecutaPacote(const QString& procedimento, const QVariant& id);
    void ImprimeFreteDe(rpt::TRDprint& rd, db::TDataSet& frete);
};

extern TF_Fretes_CTRC* F_Fretes_CTRC;

// The parties a freight bill may name, for the search dialog: entities with a relationship of an
// entity type set up for the connected user; the key column titled `tituloCodigo`.
QString SqlEntidadesDoUsuario(const QString& tituloCodigo);
