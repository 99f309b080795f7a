#pragma once
// What the manager window puts out of its NF-e besides sending them: the DANFE previewed or
// printed (the manager's PDF, or a conference report for a note the authority has not
// authorised), the e-mail sent again to the recipient's addresses and the XML exported to a
// folder. One object per button click, on the window's selection.
#include <QString>
#include <QStringList>
#include <QVariant>

#include "edoc/manager/SaidasDocumento.h"

namespace edoc {

class SaidasNFe : public SaidasDocumento {
public:
    explicit SaidasNFe(TF_eDoc& janela);

    // Each on the selected notes (the window's Q_NFeSelecionada, key list 1).
    void previewFacade(db::TQuery* selecao);
    void imprimeFacade(db::TQuery* selecao);
    void reenviarEmailFacade(db::TQuery* selecao);
    void exportarXmlFacade(db::TQuery* selecao);

    // The imported incoming document the window was opened on (the incoming-invoice screen's
    // DF-e): `tipo` "Visualizar", "Imprimir" or "Exportar".
    void processarDocumentoImportado(const QString& tipo);

    // Selection checks: a message and false when the selection cannot go on.
    bool verificaSelecaoReenviarEmail(db::TQuery* selecao);
    bool verificaSelecaoExportaXml(db::TQuery* selecao);

    // One note's e-mail to each of its recipient's invoice addresses; a refused address is
    // logged and the others still get theirs.
    void enviarEmailNFe(const QString& chave, const QString& nome, const QString& numero, const QVariant& id_entidade);
    // The NFS-e tab's e-mail: only authorised or cancelled service notes, after the user's
    // confirmation, each note's e-mail sent again (`gerenciaEnvioemailsNFSe`, no check).
    void gerenciaReenvioemailsNFSe(db::TQuery* selecao);
    bool verificaSelecaoReenviarEmailNFSe(db::TQuery* selecao);
    void gerenciaEnvioemailsNFSe(db::TQuery* selecao);
    // One service note's e-mail to each invoice address of its taker, by the manager's handle of
    // the note; a refused address is logged and the others still get theirs.
    void enviarEmailNFSe(const QVariant& id_nota, const QString& nome, const QString& numero, const QVariant& id_entidade);
    // The manager's handle of the service note it integrated with id `id_nota`.
    QString buscarHandleNFSe(const QVariant& id_nota);
    // One note's XML into `caminho`, named by its key; on the NFS-e tab the service note's XML,
    // named by its number.
    void exportarXMLNFe(const QString& chave, const QString& caminho, const QVariant& id_nota);

    // The DANFE PDF of one note, downloaded from the manager into the temporary folder; raises
    // with the reason when the manager has none, points elsewhere or sends something else.
    QString baixarDanfe(const QString& chave);

private:
    struct Nota;
    Nota nota(db::TQuery* selecao);
    QString baixarDocumento(const Nota& n);
    QString imprimirNoManager(const Nota& n, const QString& impressora);
    // Tells the manager whether the DANFEs of the selected notes show the taxable unit.
    void imprimirUnidadeTributada();
    QString arquivoUnido(const QStringList& arquivos);
    bool conferenciaPermitida(const Nota& atual);
    void exportarXMLNFSe(const QVariant& id_nota, const QString& caminho);
    static std::vector<Situacao> situacoes(db::TQuery* selecao);
    QString rotulo() const { return nfse_ ? QStringLiteral("NFSe") : QStringLiteral("NFe"); }
    bool nfse_;   // the NFS-e tab is showing: its service notes instead of NF-e
};

} // namespace edoc
