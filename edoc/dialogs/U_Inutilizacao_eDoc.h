#pragma once
// TF_Inutilizacao_eDoc: voids a range of the company's NF-e or NFS-e numbers at the document
// manager and keeps each accepted voiding with its protocol; lists the earlier ones.
#include "edoc/dialogs/C_InutilizacaoFaixa.h"

class TF_Inutilizacao_eDoc : public TF_InutilizacaoFaixa {
    NORIX_CLASS(TF_Inutilizacao_eDoc, TF_InutilizacaoFaixa)
public:
    explicit TF_Inutilizacao_eDoc(core::TComponent* owner);

    ui::TComboBox* cbOperacao;

    // 0 NF-e, 1 NFS-e; before showing.
    void setarTipoInutilizacao(double pnota_servico_eletronica);
    // Protocol and message of an accepted answer.
    static std::pair<QString, QString> validaRetornoInutilizacao(const QString& retorno);

protected:
    void FormShow(core::TObject* Sender) override;
    QString enviaInutilizacao(const Faixa& faixa) override;
    std::pair<QString, QString> leRetorno(const QString& retorno) const override { return validaRetornoInutilizacao(retorno); }
    core::Owned<db::TQuery> insercaoAceita(const Faixa& faixa, const QString& protocolo) override;
    void abreLista() override;

private:
    double tipo_ = 0;
};
