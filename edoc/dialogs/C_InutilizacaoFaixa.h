#pragma once
// TF_InutilizacaoFaixa: what the voiding dialogs share: the range's edits, "&Inutilizar" with its
// confirmation, the entry checks, the manager's answer rules, the stored voiding and the list of
// the earlier ones. A descendant says where the range goes and where the voiding is kept.
#include "edoc/manager/ManagerAPI.h"
#include "framework/C_Single_Form5.h"
#include "platform/data/TDataSource.h"
#include "platform/data/TQuery.h"
#include "platform/ui/Ui.h"
#include "platform/ui/db/DBGrids.h"

#include <tuple>

class TF_InutilizacaoFaixa : public TF_Single_Form5 {
    NORIX_CLASS(TF_InutilizacaoFaixa, TF_Single_Form5)
public:
    ui::TSpeedButton* B_Inutilizar;
    ui::TEdit* edtSerie;
    ui::TEdit* edtFaixaInicial;
    ui::TEdit* edtFaixaFinal;
    ui::TEdit* edtMotivo;
    db::TQuery* Q_Inutilizacoes;
    db::TDataSource* DS_Inutilizacoes;
    ui::TDBGrid* DBGridInutilizacoes;
    // The manager's client the requests go through (its time-out and TLS rules).
    edoc::TManagerAPI Manager;

    // Checks the entry, voids the range at the manager and keeps the accepted voiding; every
    // failure is shown and leaves the entry for correction.
    void inutiliza();
    // Accepted only with the voided status "|102|" and no exception or rejection word.
    static void validaException(const QString& retorno);
    // The entry's checks in their order, each refusal shown; `faltaAposSerie`, when not empty, is
    // the error of a further missing field checked right after the series.
    static bool validaFaixa(const QString& serie, const QString& inicial, const QString& final_, const QString& motivo,
                            const QString& faltaAposSerie = {});

protected:
    using Coluna = std::tuple<const char*, const char*, int>;
    // `topo`: where the range's edits stand; the list's grid fills the rest.
    TF_InutilizacaoFaixa(core::TComponent* owner, const QString& nome, const QString& titulo, int altura, int topo,
                         const QString& sqlLista, std::initializer_list<Coluna> colunas);

    struct Faixa {
        QString serie, inicial, final_, motivo;
    };
    // The error of a missing field checked right after the series; empty when nothing is missing.
    virtual QString faltaAposSerie() const { return {}; }
    // Posts the range to the manager; returns its answer.
    virtual QString enviaInutilizacao(const Faixa& faixa) = 0;
    // Protocol and message of an accepted answer.
    virtual std::pair<QString, QString> leRetorno(const QString& retorno) const = 0;
    // The insert of an accepted voiding (see insercao), with the descendant's own columns bound.
    virtual core::Owned<db::TQuery> insercaoAceita(const Faixa& faixa, const QString& protocolo) = 0;
    virtual void abreLista() = 0;

    ui::TEdit* campo(const QString& nome, const QString& titulo, int left, int top, int width);
    // The manager's address and credentials from a row of the company's settings (none: empty).
    void configuraManager(db::TQuery& parametros);
    // The insert of an accepted voiding with the range, the motive and the protocol bound.
    static core::Owned<db::TQuery> insercao(const QString& sql, const Faixa& faixa, const QString& protocolo);
    // Runs the insert and commits, in a transaction of its own unless one is open.
    static void gravaInutilizacao(db::TQuery* insercao);

private:
    void B_InutilizarClick(core::TObject* Sender);
};
