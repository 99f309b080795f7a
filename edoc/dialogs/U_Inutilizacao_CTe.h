#pragma once
// TF_Inutilizacao_CTe: voids a range of CT-e numbers of an issuer (a carrier that generates CT-e)
// at the document manager and keeps each accepted voiding with its protocol; lists the issuer's
// earlier ones.
#include "edoc/dialogs/C_InutilizacaoFaixa.h"

class TF_Inutilizacao_CTe : public TF_InutilizacaoFaixa {
    NORIX_CLASS(TF_Inutilizacao_CTe, TF_InutilizacaoFaixa)
public:
    // `emitente`: the manager's current CT-e issuer (entity code), 0 when it holds none.
    TF_Inutilizacao_CTe(core::TComponent* owner, double emitente);

    ui::TComboBox* cbEmpresa;
    ui::TEdit* edtEmitente;
    ui::TSpeedButton* spBtnPesquisaEmitente;
    ui::TLabel* lblNomeEmitente;

    // Protocol and message of an accepted answer: the status word after the protocol is dropped.
    static std::pair<QString, QString> validaRetornoInutilizacao(const QString& retorno);
    void edtEmitenteExit(core::TObject* Sender);
    void cbEmpresaChange(core::TObject* Sender);
    void spBtnPesquisaEmitenteClick(core::TObject* Sender);

protected:
    void FormShow(core::TObject* Sender) override;
    QString faltaAposSerie() const override;
    QString enviaInutilizacao(const Faixa& faixa) override;
    std::pair<QString, QString> leRetorno(const QString& retorno) const override { return validaRetornoInutilizacao(retorno); }
    core::Owned<db::TQuery> insercaoAceita(const Faixa& faixa, const QString& protocolo) override;
    void abreLista() override;

private:
    void setaEmitentePadrao();
    QVariant empresaEscolhida() const;

    double emitenteGerenciador_ = 0;
    // The chosen company's default issuer (entity id), 0 when it has none; this dialog's own.
    double emitentePadrao_ = 0;
    QVariant idEmitente_;
    QList<QVariant> empresas_;
};
