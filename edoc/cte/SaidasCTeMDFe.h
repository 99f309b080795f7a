#pragma once
// What the manager window puts out of its CT-e and MDF-e: the DACTE and DAMDFE printed by the
// manager or previewed from its PDFs, the e-mail sent again and the XML exported to a folder.
// One object per button click, on the rows ticked on the CT-e, trip or MDF-e tab.
#include "edoc/manager/SaidasDocumento.h"

namespace edoc {

class SaidasCTeMDFe : public SaidasDocumento {
public:
    // `mdfe`: the MDF-e tab's manifests; otherwise the CT-e of the CT-e or trip tab.
    SaidasCTeMDFe(TF_eDoc& janela, bool mdfe);

    void imprimeFacade();
    void previewFacade();
    void reenviarEmailFacade();
    void exportarXmlFacade();

    // One CT-e's e-mail to each invoice address of its recipient entity.
    void enviarEmailCTe(const QString& chave, const QString& nome, const QString& numero, const QVariant& id_entidade);
    // One MDF-e's e-mail to the invoice addresses of its documents' recipients and of its issuer.
    void enviarEmailMDFe(const QString& chave, const QVariant& id_mdfe, const QString& numero);

    struct Documento {
        QVariant id;
        QString numero, chave, situacao, nomeEmail;
        QVariant entidadeEmail;
        int formaEmissao = 1;
        bool manual = false;
    };
    // The ticked rows of the tab, read back from the database.
    std::vector<Documento> selecionados();

private:
    // The e-mail and export check of the tab's kind.
    bool verificaSelecao(const std::vector<Documento>& docs, const QString& inicio, const QString& fim,
                         const QString& nenhum);
    QString rotulo() const { return mdfe_ ? QStringLiteral("MDFe") : QStringLiteral("CTe"); }
    static std::function<net::Fields(const QString&)> formularioEmail(const QString& chave, const QString& assunto,
                                                                       const QString& texto);
    bool mdfe_;
};

} // namespace edoc
