#pragma once
// TF_eDocSetaChaveNFSe ("Informe Chave NFSe"): when the city hall accepted an RPS but the document
// manager's answer brought no verification key, the user types the key seen at the city hall and
// the dialog marks the rejected RPS as sent in the manager's own NFS-e table, reached through the
// ODBC data source of the setting NORIX_EDOC_NFSE_DSN ("EdocNFSe" when not set).
#include "framework/C_Filter.h"
#include "platform/ui/Ui.h"

class TF_eDocSetaChaveNFSe : public TFilter {
    NORIX_CLASS(TF_eDocSetaChaveNFSe, TFilter)
public:
    explicit TF_eDocSetaChaveNFSe(core::TComponent* owner);

    ui::TEdit* edChave;
    ui::TEdit* edNFSe;

    // The RPS the key belongs to: the caller presets its number, series and issuer CNPJ (digits).
    void setarRPS(const QString& numero, const QString& serie, const QString& cnpj);
    static QString fonteDados();
    // A verification key as the city halls write it: 4 letters or digits, a hyphen, 4 more.
    static bool chaveValida(const QString& chave);

protected:
    void B_OKClick(core::TObject* Sender) override;

private:
    QString serie_;
    QString cnpj_;
};
