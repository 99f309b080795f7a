#pragma once
// The materials-parameters list, the main window of matplug: one row of
// NORIX_MAT.PARAMETRO_MATERIAIS per company the user may see, created, changed and deleted through
// TF_Parametros_Materiais_Detalhe, whose controls all edit Q_Parametros.
#include "framework/C_EntryGrid2.h"
#include "platform/data/TDataSource.h"
#include "platform/data/TUpdateSQL.h"

class TF_Parametros_Materiais_Detalhe;

class TF_Parametros_Materiais : public TF_EntryGrid2 {
    NORIX_CLASS(TF_Parametros_Materiais, TF_EntryGrid2)
public:
    explicit TF_Parametros_Materiais(core::TComponent* owner);

    // Q_Parametros's statement (the benchmarks translate it as the largest the system sends).
    static const char* const SqlParametros;

    ui::TDBGrid* DBGrid1;
    db::TQuery* Q_Parametros;
    db::TDataSource* DS_Parametros;
    db::TUpdateSQL* Upd_Parametros;
    // The reserve job's other companies and the hour they share.
    db::TQuery* Q_ValidaJob;
    db::TQuery* Q_AtualizaParametrosReserva;

    // This window's own editor; the unit's global names the editor of the latest list, which
    // the editor's save rules use.
    TF_Parametros_Materiais_Detalhe* Detalhe = nullptr;

    void DBGrid1DblClick(core::TObject* Sender);
    void Q_ParametrosAfterOpen(db::TDataSet& DataSet);
    // New-row defaults, checks on save and the server jobs the row switches; in
    // U_Parametros_Materiais_Regras.cpp.
    void Q_ParametrosAfterInsert(db::TDataSet& DataSet);
    void Q_ParametrosBeforePost(db::TDataSet& DataSet);
    void Q_ParametrosAfterPost(db::TDataSet& DataSet);
    void SetValorDefaultEMail(db::TDataSet& DataSet);
    void SetValorDefaultWeb(db::TDataSet& DataSet);
    void SetValorDefaultEMailOC(db::TDataSet& DataSet);

protected:
    void FormCreate(core::TObject* Sender) override;
    void FormDestroy(core::TObject* Sender) override;
    void B_NovoClick(core::TObject* Sender);
    void B_AlteraClick(core::TObject* Sender) override;
    void B_ExcluiClick(core::TObject* Sender) override;
    void B_PrintClick(core::TObject* Sender) override;

private:
    void ValidaParametros(db::TDataSet& DataSet);
    void AgendarJobCancelamentoRequisicoes(db::TDataSet& DataSet);
    void AgendarJobPrazoEntrega(db::TDataSet& DataSet);
    void AgendarJobReservaPreventiva(db::TDataSet& DataSet);

    // Told once the editor has closed, and only when the database holds what it announces: a
    // message box inside the save's transaction would hold its locks, and a commit could still fail.
    void AvisaMonitoramento();

    // The monitoring job's news: set by the post, kept by the save that applied it.
    QString MensagemMonitoramento;
    QString MensagemGravada;
};

extern TF_Parametros_Materiais* F_Parametros_Materiais;
