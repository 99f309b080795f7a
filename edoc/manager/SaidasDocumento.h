#pragma once
// What the manager window's print, preview, e-mail and XML buttons share whatever the document
// kind: the manager's PDF downloaded, the result box of a print run, the selection check before
// an e-mail or an export, the e-mail sent address by address, and the XML written into a folder.
// SaidasNFe (NF-e, NFS-e) and SaidasCTeMDFe (CT-e, MDF-e) build on it.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <vector>

#include "core/TComponent.h"
#include "platform/data/TQuery.h"
#include "platform/net/HttpClient.h"

class TF_eDoc;

namespace edoc {

class SaidasDocumento {
public:
    explicit SaidasDocumento(TF_eDoc& janela) : e_(janela) {}

    // A PDF the manager offers at the address its answer to GET `caminho` gives, saved in the
    // temporary folder as `nome` + ".pdf"; raises with the reason when the manager has none,
    // points elsewhere or sends something else.
    QString baixarPdf(const QString& caminho, const net::Fields& campos, const QString& nome);

    static const QString kNenhumSelecionado;   // "Nenhum Documento Selecionado para ser Impresso!"

protected:
    // A selected document as the e-mail and export checks see it.
    struct Situacao {
        QString numero, situacao;
    };
    // Only authorised or cancelled documents go on: the others are named (`inicio` + numbers +
    // `fim`); an empty selection is told `nenhum`. A message and false when it cannot go on.
    static bool verificaSelecao(const std::vector<Situacao>& docs, const QString& inicio, const QString& fim,
                                const QString& nenhum);

    // The result box of a print run: the documents left out because the authority has not
    // authorised them, those the manager refused, or (`informaSucesso`) that all were printed.
    static void avisoImpressao(const QStringList& naoAutorizados, const QStringList& falhas, int impressos,
                               bool informaSucesso);

    // Runs `acao` with the window's action buttons off; they are on again afterwards, after an
    // error too.
    void comOperacoesDesligadas(const std::function<void()>& acao);

    // One document's step of a run (a download, a print order): a failure is logged in red as
    // `rotulo` + ": " + number + " : " + reason, the number noted in `falhas` when given, and the
    // run goes on. False when it failed.
    bool passo(const QString& rotulo, const QString& numero, QStringList* falhas, const std::function<void()>& acao);

    // The invoice addresses ('FA') of an entity, after the log lines that open an e-mail run.
    core::Owned<db::TQuery> enderecosEmail(const QVariant& id_entidade);
    // One request per address of `enderecos` to the manager's `caminho`, with the form `campos`
    // gives for that address; `sucesso` makes the green line of an accepted answer. A refused
    // address is logged in red and the others still get theirs.
    void enviaEmails(db::TQuery* enderecos, const QString& caminho,
                     const std::function<net::Fields(const QString& email)>& campos,
                     const std::function<QString(const QString& resposta, const QString& email)>& sucesso);

    // The export button after the kind's own check: the question, the folder, `exporta` for it,
    // the result in the log; the buttons are enabled again in any case.
    void exportarParaPasta(const std::function<void(const QString& pasta)>& exporta);
    // One document's XML: `exporta` does it; any failure is shown, and raised as the export's.
    void exportarXml(const std::function<void()>& exporta);
    // The manager's XML answer, checked, written into `pasta` named by the access key (whatever
    // the key holds, the file stays in the folder).
    void gravaXmlDaChave(const QString& xml, const QString& pasta, const QString& chave);
    static void gravaArquivo(const QString& arquivo, const QByteArray& bytes);

    static QString mensagem(const std::exception& e) { return QString::fromUtf8(e.what()); }
    // "ddmmyyyyhhmmss" of now, as the merged files are named.
    static QString agora();

    TF_eDoc& e_;
};

} // namespace edoc
