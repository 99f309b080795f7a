#pragma once
// TF_Inutilizacao_eDoc: voids a range of the company's NF-e or NFS-e numbers at the document
// manager and keeps each accepted voiding with its protocol; lists the earlier ones.
#include "edoc/manager/ManagerAPI.h"
#include "framework/C_Single_Form5.h"
#include "platform/data/TDataSource.h"
#include "platform/data/TQuery.h"
#include "platform/ui/Ui.h"
#include "platform/ui/db/DBGrids.h"

class TF_Inutilizacao_eDoc : public TF_Single_Form5 {
    NORIX_CLASS(TF_Inutilizacao_eDoc, TF_Single_Form5)
public:
    explicit TF_Inutilizacao_eDoc(core::TComponent* owner);

    ui::TSpeedButton* B_Inutilizar;
    ui::TEdit* edtSerie;
    ui::TEdit* edtFaixaInicial;
    ui::TEdit* edtFaixaFinal;
    ui::TEdit* edtMotivo;
    ui::TComboBox* cbOperacao;
    db::TQuery* Q_Inutilizacoes;
    db::TDataSource* DS_Inutilizacoes;
    ui::TDBGrid* DBGridInutilizacoes;
    // The manager's client the requests go through (its time-out and TLS rules).
    edoc::TManagerAPI Manager;

    // 0 NF-e, 1 NFS-e; before showing.
    void setarTipoInutilizacao(double pnota_servico_eletronica);
    void inutiliza();
    // Accepted only with the voided status "|102|" and no exception or rejection word.
    static void validaException(const QString& retorno);
    // Protocol and message of an accepted answer.
    static std::pair<QString, QString> validaRetornoInutilizacao(const QString& retorno);
    // The entry's checks in their order, each refusal shown; `faltaAposSerie`, when not empty, is
    // the error of a further missing field checked right after the series.
    static bool validaFaixa(const QString& serie, const QString& inicial, const QString& final_, const QString& motivo,
                            const QString& faltaAposSerie = {});
    // Stores an accepted voiding: runs `insercao` and commits, in a transaction of its own unless
    // one is open.
    static void gravaInutilizacao(db::TQuery* insercao);

protected:
    void FormShow(core::TObject* Sender) override;

private:
    void B_InutilizarClick(core::TObject* Sender);
    void abreLista();
    double tipo_ = 0;
};
