/*
 * Carries the output side of the manager window: it downloads PDFs, posts e-mail requests and
 * writes XML files, reporting through message boxes and the window's log. Text answers from the
 * manager pass through validaException before they are used, so an error answer becomes an
 * exception and not a file or a success line. Loops over several documents or addresses catch
 * ordinary failures, log them in red and go on, while core::EAbort is rethrown at each of these
 * points and ends the run. All state lives in the window behind e_: its Manager connection, its
 * log and its button state.
 */
#include "edoc/manager/SaidasDocumento.h"

#include "edoc/U_eDoc.h"
#include "framework/Componentes.h"
#include "globals/U_NORIX.h"
#include "core/Exceptions.h"
#include "platform/ui/Dialogs.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

namespace edoc {

const QString SaidasDocumento::kNenhumSelecionado = QStringLiteral("Nenhum Documento Selecionado para ser Impresso!");

QString SaidasDocumento::agora()
{
    // MM is the month and mm the minutes, so the case matters: 5 March 2024 at 14:07:09 gives
    // 05032024140709. The resolution is one second, so two names made within the same second are
    // equal.
    return QDateTime::currentDateTime().toString(QStringLiteral("ddMMyyyyhhmmss"));
}

QString SaidasDocumento::baixarPdf(const QString& caminho, const net::Fields& campos, const QString& nome)
{
    // The first request returns only the address of the PDF, as text. It must be checked before it
    // is used as an address, because a refusal arrives in the same place as delimited error text.
    const QString endereco = e_.Manager.get(caminho, campos);
    validaException(endereco, e_.Manager.delimitador());
    const QByteArray pdf = e_.Manager.baixar(endereco);
    // The manager can answer the download with something other than a PDF, such as an error page.
    // Testing the five leading bytes before writing keeps such content from landing on disk under
    // a .pdf name.
    if (!pdf.startsWith("%PDF-"))
        throw EManagerError(QStringLiteral("O arquivo recebido do Gerenciador e-Doc não é um PDF."));
    // The name is made fit for a file name before it is joined to the temporary folder. A second
    // download with the same nome replaces the first file, since gravaArquivo truncates.
    const QString arquivo = QDir(QDir::tempPath()).filePath(U_NORIX::NomeArquivoSeguro(nome) + QStringLiteral(".pdf"));
    gravaArquivo(arquivo, pdf);
    return arquivo;
}

void SaidasDocumento::gravaArquivo(const QString& arquivo, const QByteArray& bytes)
{
    QFile f(arquivo);
    // An open that fails and a write that takes fewer bytes than given raise the same message. An
    // existing file is already emptied by the time a write fails, so its old content is not kept.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        throw core::Exception(QStringLiteral("Não foi possível gravar o arquivo ") + arquivo);
}

bool SaidasDocumento::verificaSelecao(const std::vector<Situacao>& docs, const QString& inicio, const QString& fim,
                                      const QString& nenhum)
{
    QStringList recusados;
    // Only the first letter counts, so "A" and "Autorizada" both pass, while an empty situation is
    // refused. With 12 and 15 refused, the message reads inicio, then "12,15", then fim.
    for (const Situacao& d : docs)
        if (!d.situacao.startsWith(u'A') && !d.situacao.startsWith(u'C'))
            recusados << d.numero;
    if (!recusados.isEmpty()) {
        ui::MessageDlg(inicio + recusados.join(u',') + fim, ui::mtWarning, {ui::mbOK});
        return false;
    }
    if (docs.empty()) {
        ui::MessageDlg(nenhum, ui::mtWarning, {ui::mbOK});
        return false;
    }
    return true;
}

void SaidasDocumento::avisoImpressao(const QStringList& naoAutorizados, const QStringList& falhas, int impressos,
                                     bool informaSucesso)
{
    QStringList avisos;
    if (!naoAutorizados.isEmpty())
        avisos << QStringLiteral("Os Documentos ") + naoAutorizados.join(QStringLiteral(", "))
                      + QStringLiteral(" não serão impressos pois não se encontram Autorizados, Cancelados ou Denegados!");
    if (!falhas.isEmpty())
        avisos << QStringLiteral("Os Documentos ") + falhas.join(QStringLiteral(", "))
                      + QStringLiteral(" não foram impressos: o Gerenciador e-Doc recusou a impressão (veja o log).");
    // The success box appears only when both lists are empty and the caller asked for it;
    // otherwise a clean run ends silently. With 12 and 15 unauthorised, no failures and impressos
    // 3, one warning box names the two and adds that the others were printed.
    if (avisos.isEmpty()) {
        if (informaSucesso)
            ui::MessageDlg(QStringLiteral("Documentos impressos na impressora padrão!"), ui::mtInformation, {ui::mbOK});
        return;
    }
    ui::MessageDlg(avisos.join(u'\r')
                       + (impressos > 0 ? QStringLiteral("\rOS outros Documentos Selecionados foram impressos!") : QString()),
                   ui::mtWarning, {ui::mbOK});
}

void SaidasDocumento::comOperacoesDesligadas(const std::function<void()>& acao)
{
    e_.comOperacoesDesligadas(acao);
}

bool SaidasDocumento::passo(const QString& rotulo, const QString& numero, QStringList* falhas,
                            const std::function<void()>& acao)
{
    try {
        acao();
        return true;
    } catch (const core::EAbort&) {
        throw;
    } catch (const std::exception& erro) {
        if (falhas)
            *falhas << numero;
        e_.exibirLog(rotulo + QStringLiteral(": ") + numero + QStringLiteral(" : ") + mensagem(erro), ui::clRed);
        return false;
    }
}

// ---- e-mail ----------------------------------------------------------------------------------

core::Owned<db::TQuery> SaidasDocumento::enderecosEmail(const QVariant& id_entidade)
{
    e_.exibirLog(QStringLiteral("Configurando envio de email..."), ui::clBlack);
    e_.exibirLog(QStringLiteral("Carregando parâmetros..."), ui::clBlack);
    // The query has no owner component, so the returned Owned is what frees it. It comes back
    // open, ready for enviaEmails. The GROUP BY drops identical rows, but an address stored under
    // two ID_CLIENTE_MAIL values still comes twice. A null entity is searched as 0.
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_email"), QStringLiteral(R"(/*PRG# 2101*/
SELECT E.ID_ENTIDADE, E.EMAIL, E.TIPO_MAIL, E.ID_CLIENTE_MAIL
  FROM NORIX_VEN.ENTIDADE_EMAIL E
 WHERE E.TIPO_MAIL = 'FA' AND E.ID_ENTIDADE = :ID_ENTIDADE
 GROUP BY E.ID_ENTIDADE, E.EMAIL, E.TIPO_MAIL, E.ID_CLIENTE_MAIL
 ORDER BY E.EMAIL)")));
    q->ParamByName(QStringLiteral("ID_ENTIDADE"))->SetValue(id_entidade.isNull() ? QVariant(0) : id_entidade);
    q->Open();
    return q;
}

void SaidasDocumento::enviaEmails(db::TQuery* enderecos, const QString& caminho,
                                  const std::function<net::Fields(const QString&)>& campos,
                                  const std::function<QString(const QString&, const QString&)>& sucesso)
{
    for (enderecos->First(); !enderecos->Eof(); enderecos->Next()) {
        const QString email = enderecos->FieldByName(QStringLiteral("EMAIL"))->AsString();
        // The try sits inside the loop so that one refused address costs only its own e-mail. The
        // form is built by campos inside it too, so an error there is also logged against that
        // address.
        try {
            e_.exibirLog(QStringLiteral("Enviando email..."), ui::clBlack);
            const QString resposta = e_.Manager.post(caminho, campos(email));
            e_.exibirLog(QStringLiteral("Recuperando retorno..."), ui::clBlack);
            validaException(resposta, e_.Manager.delimitador());
            e_.exibirLog(sucesso(resposta, email), ui::clGreen);
        } catch (const core::EAbort&) {
            throw;
        } catch (const std::exception& erro) {
            e_.habilitarOperacoes(true, true);
            e_.exibirLog(email + QStringLiteral(": ") + mensagem(erro), ui::clRed);
        }
    }
}

// ---- XML -------------------------------------------------------------------------------------

void SaidasDocumento::exportarParaPasta(const std::function<void(const QString&)>& exporta)
{
    if (ui::MessageDlg(QStringLiteral("Deseja realmente Exportar o XML?"), ui::mtConfirmation, ui::mbYesNo) != ui::mrYes)
        return;
    e_.habilitarOperacoes(false);
    QString pasta;
    try {
        // Cancelling the folder dialog writes nothing and falls through to the last line, which
        // turns the buttons on again. An ordinary error takes the same way out after being logged;
        // only the abort branch has to enable them itself, because it leaves by rethrowing.
        if (ui::SelectDirectory(QStringLiteral("Selecione a pasta"), QString(), pasta) && !pasta.isEmpty()) {
            e_.RichProgresso->Clear();
            exporta(pasta);
            e_.exibirLog(QString(), ui::clGreen);
            e_.exibirLog(QStringLiteral("Xml gerado com Sucesso no caminho: ") + pasta, ui::clGreen);
        }
    } catch (const core::EAbort&) {
        e_.habilitarOperacoes(true, true);
        throw;
    } catch (const std::exception& erro) {
        e_.exibirLog(QStringLiteral(" "), ui::clRed);
        e_.exibirLog(mensagem(erro), ui::clRed);
    }
    e_.habilitarOperacoes(true, true);
}

void SaidasDocumento::exportarXml(const std::function<void()>& exporta)
{
    try {
        e_.exibirLog(QStringLiteral("Recuperando XML"), ui::clBlack);
        exporta();
    } catch (const core::EAbort&) {
        throw;
    } catch (const std::exception& erro) {
        const QString texto = QStringLiteral("Problemas ao exportar XML!\r") + mensagem(erro);
        ui::MessageDlg(texto, ui::mtError, {ui::mbOK});
        e_.habilitarOperacoes(true, true);
        // The failure is raised again after being shown, so a caller exporting several documents
        // stops here unless it catches it. The new exception carries the prefixed text, not the
        // original type.
        throw core::Exception(texto);
    }
}

void SaidasDocumento::gravaXmlDaChave(const QString& xml, const QString& pasta, const QString& chave)
{
    // The check comes first so that an error answer is never saved as if it were the document's
    // XML.
    validaException(xml, e_.Manager.delimitador());
    gravaArquivo(QDir(pasta).filePath(U_NORIX::NomeArquivoSeguro(chave) + QStringLiteral(".xml")), xml.toUtf8());
}

} // namespace edoc
