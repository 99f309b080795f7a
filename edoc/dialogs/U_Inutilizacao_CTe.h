#pragma once
// TF_Inutilizacao_CTe: voids a range of CT-e numbers of an issuer (a carrier that generates CT-e)
// at the document manager and keeps each accepted voiding with its protocol; lists the issuer's
// earlier ones.
#include "edoc/manager/ManagerAPI.h"
#include "framework/C_Single_Form5.h"
#include "platform/data/TDataSource.h"
#include "platform/data/TQuery.h"
#include "platform/ui/Ui.h"
#include "platform/ui/db/DBGrids.h"

class TF_Inutilizacao_CTe : public TF_Single_Form5 {
    NORIX_CLASS(TF_Inutilizacao_CTe, TF_Single_Form5)
public:
    // `emitente`: the manager's current CT-e issuer (entity code), 0 when it holds none.
    TF_Inutilizacao_CTe(core::TComponent* owner, double emitente);

    ui::TSpeedButton* B_Inutilizar;
    ui::TComboBox* cbEmpresa;
    ui::TEdit* edtEmitente;
    ui::TSpeedButton* spBtnPesquisaEmitente;
    ui::TLabel* lblNomeEmitente;
    ui::TEdit* edtSerie;
    ui::TEdit* edtFaixaInicial;
    ui::TEdit* edtFaixaFinal;
    ui::TEdit* edtMotivo;
    db::TQuery* Q_Inutilizacoes;
    db::TDataSource* DS_Inutilizacoes;
    ui::TDBGrid* DBGridInutilizacoes;
    edoc::TManagerAPI Manager;

    void inutiliza();
    // Protocol and message of an accepted answer: the status word after the protocol is dropped.
    static std::pair<QString, QString> validaRetornoInutilizacao(const QString& retorno);
    void edtEmitenteExit(core::TObject* Sender);
    void cbEmpresaChange(core::TObject* Sender);
    void spBtnPesquisaEmitenteClick(core::TObject* Sender);

protected:
    void FormShow(core::TObject* Sender) override;

private:
    void B_InutilizarClick(core::TObject* Sender);
    void abreLista();
    void setaEmitentePadrao();
    QVariant empresaEscolhida() const;

    double emitenteGerenciador_ = 0;
    // The chosen company's default issuer (entity id), 0 when it has none; this dialog's own.
    double emitentePadrao_ = 0;
    QVariant idEmitente_;
    QList<QVariant> empresas_;
};
