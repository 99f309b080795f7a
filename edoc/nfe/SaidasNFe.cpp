/*
 * Carries the outputs of the selected electronic notes: previews, prints, e-mails and XML files,
 * nearly all obtained from the e-Doc manager over HTTP. A facade walks the selection's cursor,
 * turns a row into a `Nota` through `nota`, and then either asks the manager for the document or
 * sets the note aside for a conference report. `nfse_`, fixed when the object is built, switches
 * requests between NF-e and NFS-e. Key list 1 must already hold the selection when the DANFE print
 * mode is set, while key list 5 is emptied and filled here and then read by the conference
 * reports. Because the cursor is shared, each walk has to rewind it first.
 */
#include "edoc/nfe/SaidasNFe.h"

#include "edoc/U_eDoc.h"
#include "edoc/export/U_NFe.h"
#include "edoc/nfe/ConferenciaNFSe.h"
#include "framework/Componentes.h"
#include "globals/U_NORIX.h"
#include "core/Settings.h"
#include "core/Exceptions.h"
#include "platform/data/TQuery.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace edoc {

namespace {

// Notes waiting in key list 5 for their conference copy.
int notasConferencia()
{
    // An aggregate without GROUP BY always returns exactly one row, so the field can be read with
    // no emptiness test; an empty list gives 0.
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_Conferencia"), QStringLiteral(
        "SELECT COUNT(*) QTD FROM NORIX.CLAUSULA_IN WHERE CHAVE = 5")));
    q->Open();
    return q->FieldByName(QStringLiteral("QTD"))->AsInteger();
}

} // namespace

// What the facades read of a selected note besides the selection's own columns.
struct SaidasNFe::Nota {
    // Stays an invalid QVariant until a row is read; `previewFacade` relies on this to tell that
    // no note was loaded.
    QVariant id;
    QString numero, serie, chave, situacao, nome;
    QVariant entidade;
    // Works with `situacao` to pick the route: "A" with form 1 goes to the manager, "C" with form
    // 1 becomes a conference copy, and "C" with form 2 still goes to the manager.
    int formaEmissao = 1;
    bool tarjaCancelada = false, imprimePdf = false;
    // Not authorised and issued normally: the authority has nothing to print, a conference copy does.
    bool conferencia() const { return situacao != u"A" && formaEmissao == 1; }
};

// The tab is looked at once, here. Both conditions are needed: the tab must be available and also
// be the one showing. A later change of tab does not alter this object.
SaidasNFe::SaidasNFe(TF_eDoc& janela)
    : SaidasDocumento(janela), nfse_(janela.TabSheetNFSe->TabVisible() && janela.TabSheetNFSe->Visible())
{
}

// Reads the row under the cursor without moving it, then runs one more query for the recipient and
// the company's print settings. It therefore costs a database round trip per call.
SaidasNFe::Nota SaidasNFe::nota(db::TQuery* selecao)
{
    Nota n;
    n.id = selecao->FieldByName(QStringLiteral("ID_NOTA_FISCAL"))->Value();
    n.numero = selecao->FieldByName(QStringLiteral("NUMERO_DOCUMENTO"))->AsString();
    n.chave = selecao->FieldByName(QStringLiteral("CHAVE_ACESSO"))->AsString();
    n.situacao = selecao->FieldByName(QStringLiteral("SITUACAO"))->AsString();
    n.formaEmissao = selecao->FieldByName(QStringLiteral("FORMA_EMISSAO"))->AsInteger();
    n.serie = selecao->FieldByName(QStringLiteral("SERIE"))->AsString();
    // The LEFT JOIN keeps a note whose company has no PARAMETROS row, and NVL then turns both
    // settings into 0. With an inner join such a note would also lose its recipient.
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_NotaSaida"), QStringLiteral(R"(/*PRG# 2101*/
SELECT N.NOME_DEST, N.ID_ENTIDADE_DEST, NVL(P.NFE_TARJA_CANCELADA, 0) NFE_TARJA_CANCELADA,
       NVL(P.IMPRIME_DOCUMENTO_PDF, 0) IMPRIME_DOCUMENTO_PDF
  FROM NORIX_NFE.NOTA_FISCAL N
  LEFT JOIN NORIX_NFE.PARAMETROS P ON P.CODIGO_EMPRESA = N.CODIGO_EMPRESA
 WHERE N.ID_NOTA_FISCAL = :ID)")));
    q->ParamByName(QStringLiteral("ID"))->SetValue(n.id);
    q->Open();
    // If the note is not found, the name stays empty, the entity invalid and both flags false; the
    // columns taken from the selection are still returned.
    if (!q->IsEmpty()) {
        n.nome = q->FieldByName(QStringLiteral("NOME_DEST"))->AsString();
        n.entidade = q->FieldByName(QStringLiteral("ID_ENTIDADE_DEST"))->Value();
        // Only the exact value 1 turns the stamp on, whereas the PDF setting below accepts any
        // non-zero value.
        n.tarjaCancelada = q->FieldByName(QStringLiteral("NFE_TARJA_CANCELADA"))->AsInteger() == 1;
        n.imprimePdf = q->FieldByName(QStringLiteral("IMPRIME_DOCUMENTO_PDF"))->AsInteger() != 0;
    }
    return n;
}

// ---- DANFE PDF -------------------------------------------------------------------------------

QString SaidasNFe::baixarDanfe(const QString& chave)
{
    // Asks for the PDF form of the print endpoint. `imprimirNoManager` calls the same endpoint
    // with a printer name and `Url` 0 instead, so the two parameter sets must not be mixed.
    return baixarPdf(QStringLiteral("/ManagerAPIWeb/nfe/imprime"),
                     {{QStringLiteral("ChaveNota"), chave},
                      {QStringLiteral("url"), QStringLiteral("1")},
                      {QStringLiteral("ModoImpressao"), QStringLiteral("PDF")}},
                     chave);
}

// The note's PDF: the DANFE of an NF-e, the service note's own document on the NFS-e tab (named
// by its number, for the company's city).
QString SaidasNFe::baixarDocumento(const Nota& n)
{
    // An NF-e is identified by its access key alone; the service note also needs city, number and
    // series, so `Q_Parametros` must be open on the NFS-e tab.
    if (!nfse_)
        return baixarDanfe(n.chave);
    return baixarPdf(QStringLiteral("/ManagerAPIWeb/nfse/imprime"),
                     {{QStringLiteral("NomeCidade"), e_.Q_Parametros->FieldByName(QStringLiteral("CIDADE"))->AsString()},
                      {QStringLiteral("NumRPS"), n.numero},
                      {QStringLiteral("SerieRPS"), n.serie},
                      {QStringLiteral("ChaveNota"), n.chave},
                      {QStringLiteral("url"), QStringLiteral("1")}},
                     n.numero);
}

// Returns the manager's raw answer without judging it. The caller has to pass it through
// `validaException`, otherwise a refusal would look like a printed note.
QString SaidasNFe::imprimirNoManager(const Nota& n, const QString& impressora)
{
    if (nfse_)
        return e_.Manager.get(QStringLiteral("/ManagerAPIWeb/nfse/imprime"),
                              {{QStringLiteral("NomeCidade"), e_.Q_Parametros->FieldByName(QStringLiteral("CIDADE"))->AsString()},
                               {QStringLiteral("NumRPS"), n.numero},
                               {QStringLiteral("SerieRPS"), n.serie},
                               {QStringLiteral("ChaveNota"), n.chave},
                               {QStringLiteral("Impressora"), impressora},
                               {QStringLiteral("ModoImpressao"), QStringLiteral("Impressora")},
                               {QStringLiteral("quantidade"), QStringLiteral("1")},
                               {QStringLiteral("Url"), QStringLiteral("0")}});
    return e_.Manager.get(QStringLiteral("/ManagerAPIWeb/nfe/imprime"),
                          {{QStringLiteral("ChaveNota"), n.chave},
                           {QStringLiteral("Impressora"), impressora},
                           {QStringLiteral("ModoImpressao"), QStringLiteral("Impressora")},
                           {QStringLiteral("quantidade"), QStringLiteral("1")},
                           {QStringLiteral("Url"), QStringLiteral("0")}});
}

void SaidasNFe::imprimirUnidadeTributada()
{
    // Counts over key list 1, not over the cursor. An item sold in 'CX' and taxed in 'UN' counts;
    // one with no taxable unit falls back to its own unit through NVL and does not. A single
    // differing item is enough to change the mode for the whole selection.
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_UnidadeTributada"), QStringLiteral(R"(/*PRG# 2101*/
SELECT COUNT(*) QTD
  FROM NORIX_NFE.ITEM_NOTA I
 WHERE I.ID_NOTA_FISCAL IN (SELECT NUMERO FROM NORIX.CLAUSULA_IN WHERE CHAVE = 1)
   AND NVL(I.UNIDADE_TRIBUTAVEL, I.UNIDADE) <> I.UNIDADE)")));
    q->Open();
    // The installation may ask for the taxable unit on every DANFE ("1") or only where an item's
    // units differ ("0"); without the setting one customer's database keeps it on every DANFE.
    const QString ajuste = core::InstallationSetting(QStringLiteral("NORIX_IMPRIME_UNIDADE_TRIBUTADA")).trimmed();
    // A blank setting defers to the database name. Any other text is compared with "1": " 1 " is
    // trimmed and means always, while "0" leaves the decision to the item count.
    const bool sempre = ajuste.isEmpty() ? U_NORIX::NomeBancoDados() == QLatin1String("ZAZIDUR") : ajuste == u"1";
    const bool tributada = sempre || q->FieldByName(QStringLiteral("QTD"))->AsInteger() > 0;
    // The mode travels in a request of its own, not with each note, so the facades must send it
    // before asking for the first DANFE.
    validaException(e_.Manager.get(QStringLiteral("/ManagerAPIWeb/nfe/modo"),
                                   {{QStringLiteral("ImprimirUnidadeTributada"), tributada ? QStringLiteral("1") : QStringLiteral("0")}}),
                    e_.Manager.delimitador());
}

QString SaidasNFe::arquivoUnido(const QStringList& arquivos)
{
    // However many notes were downloaded, the user gets one file to open or print; `agora()` in
    // the name tells one run's file from another's.
    return U_NORIX::UneArquivosPDF(arquivos, QStringLiteral("Danfe") + agora() + QStringLiteral(".pdf"));
}

// Refuses just one case: situation "C" without the company's cancelled stamp. A cancelled note
// with the stamp passes, and so does a note in any other situation.
bool SaidasNFe::conferenciaPermitida(const Nota& atual)
{
    if (atual.situacao == u"C" && !atual.tarjaCancelada) {
        ui::MessageDlg(QStringLiteral("ATENÇÃO! Somente é permitido visualizar uma nota que não esteja cancelada!"),
                       ui::mtWarning, {ui::mbOK});
        return false;
    }
    return true;
}

void SaidasNFe::previewFacade(db::TQuery* selecao)
{
    // The list outlives a single run, and `notasConferencia` counts whatever is in it, so
    // leftovers from an earlier preview would show up in this one.
    U_NORIX::LimpaClausulaIn(5);
    e_.habilitarOperacoes(false);
    // Declared outside the try block because the conference step after it needs the first note.
    // Its id stays invalid when nothing was selected or when an exception cut the block short, and
    // that step is then skipped.
    Nota atual;
    // The manager's PDFs: a note that fails is reported and the others still come.
    try {
        if (!selecao->Active() || selecao->IsEmpty()) {
            ui::MessageDlg(kNenhumSelecionado, ui::mtWarning, {ui::mbOK});
        } else {
            if (!nfse_)
                imprimirUnidadeTributada();
            // The NFS-e preview shows no progress, only its failures.
            const auto progresso = [&](const QString& linha) {
                if (!nfse_)
                    e_.exibirLog(linha, ui::clBlack);
            };
            progresso(QStringLiteral("Buscando documentos eletrônicos..."));
            QStringList arquivos;
            // Splits the selection in two. With one authorised note and one pending note of form
            // 1, the first is downloaded into `arquivos` and the second only has its id put in key
            // list 5.
            for (selecao->First(); !selecao->Eof(); selecao->Next()) {
                const Nota n = nota(selecao);
                if (n.conferencia()) {
                    U_NORIX::InsereClausulaIn(5, n.id);
                    continue;
                }
                progresso(QStringLiteral("Realizando download da NF-e ") + n.numero + QStringLiteral(" ..."));
                // The append happens only after the download returns, so a failed note leaves no
                // empty entry in the list to be merged. The null argument means failures are not
                // collected for a closing message, unlike in `imprimeFacade`.
                passo(rotulo(), n.numero, nullptr, [&] { arquivos << baixarDocumento(n); });
                // Lets the window repaint its log between downloads. It also delivers pending
                // clicks, which is one reason the operations are disabled during the loop.
                ui::Application->ProcessMessages();
            }
            // The loop left the cursor past the last row. Rewinding makes `atual` the first note,
            // whose situation and stamp setting then decide for the whole conference list.
            selecao->First();
            atual = nota(selecao);
            if (!arquivos.isEmpty()) {
                progresso(QStringLiteral("Donwload realizado com sucesso, abrindo arquivo ..."));
                U_NORIX::AbreArquivo(arquivoUnido(arquivos));
            }
        }
    } catch (const core::EAbort&) {
        // An abort skips the normal re-enabling below, so it is done here before the exception
        // goes on to the caller without being logged.
        e_.habilitarOperacoes(true, true);
        throw;
    } catch (const std::exception& erro) {
        e_.exibirLog(mensagem(erro), ui::clRed);
    }
    e_.habilitarOperacoes(true, true);

    // The conference copies of the notes the authority has not authorised.
    if (!atual.id.isValid() || notasConferencia() == 0)
        return;
    // The user has already seen the warning, so the action ends with an abort, not with a second
    // message. The operations were enabled again beforehand.
    if (!conferenciaPermitida(atual))
        throw core::EAbort();
    comOperacoesDesligadas([&] {
        if (nfse_) {
            // The report reads key list 5 by itself, so no note is passed to it. `Abre` must come
            // first, and a false result means there is nothing to show.
            core::Owned<TConferenciaNFSe> conferencia(core::Create<TConferenciaNFSe>(&e_));
            if (conferencia->Abre())
                conferencia->Visualizar(&e_);
        } else {
            core::Owned<TF_NFe> relatorio(core::Create<TF_NFe>(&e_));
            // The second argument comes from the first note only, yet applies to the report over
            // the whole list. The last argument is false here and true when `imprimeFacade` asks
            // for the cancelled copy.
            relatorio->ConferenciaDanfe(5, atual.situacao == u"C", false);
        }
    });
}

void SaidasNFe::imprimeFacade(db::TQuery* selecao)
{
    // Emptied before the selection is even checked, so the count at the end sees only the notes
    // added by this run.
    U_NORIX::LimpaClausulaIn(5);
    if (!selecao->Active() || selecao->IsEmpty()) {
        ui::MessageDlg(kNenhumSelecionado, ui::mtWarning, {ui::mbOK});
        return;
    }
    // Together these hold the outcome of the run for `avisoImpressao`: notes refused for their
    // situation, notes that failed on the way, and the number counted as printed.
    QStringList naoAutorizados, falhas;
    int impressos = 0;
    selecao->First();
    // The first note's company setting chooses the route for the whole selection: merged PDF on
    // the desktop's printer, or one print request per note to the manager.
    const Nota primeira = nota(selecao);
    comOperacoesDesligadas([&] {
        if (!nfse_)
            imprimirUnidadeTributada();
        if (primeira.imprimePdf) {
            // The company prints the manager's PDFs on the desktop's printer.
            QStringList arquivos;
            for (selecao->First(); !selecao->Eof(); selecao->Next()) {
                const Nota n = nota(selecao);
                // On this route even a cancelled note with the stamp is listed as not authorised,
                // because nothing is added to key list 5.
                if (n.conferencia()) {
                    naoAutorizados << n.numero;
                    continue;
                }
                passo(rotulo(), n.numero, &falhas, [&] { arquivos << baixarDocumento(n); });
            }
            // The merged file is one print job, so the count is all or nothing: three downloaded
            // notes give 3 if the job is accepted and 0 if it is not.
            if (!arquivos.isEmpty() && U_NORIX::ImprimeArquivo(arquivoUnido(arquivos)))
                impressos = int(arquivos.size());
        } else {
            // Read once before the loop, so every note of the run is sent to the same printer.
            const QString impressora = e_.impressoraEdocSelecionada();
            for (selecao->First(); !selecao->Eof(); selecao->Next()) {
                const Nota n = nota(selecao);
                if (n.conferencia()) {
                    // Only a cancelled note whose company uses the stamp is put aside in key list
                    // 5 for the conference copy; the other unauthorised notes of form 1 are
                    // reported back to the user.
                    if (n.situacao == u"C" && n.tarjaCancelada) {
                        U_NORIX::InsereClausulaIn(5, n.id);
                        ++impressos;
                    } else {
                        naoAutorizados << n.numero;
                    }
                    continue;
                }
                // Each answer is read: a note the manager did not print is reported, not counted.
                if (passo(rotulo(), n.numero, &falhas,
                          [&] { validaException(imprimirNoManager(n, impressora), e_.Manager.delimitador()); }))
                    ++impressos;
            }
        }
    });
    // Runs after the operations are enabled again, so the summary appears once the whole selection
    // has been handled.
    avisoImpressao(naoAutorizados, falhas, impressos, true);

    // A cancelled note printed with its stamp: the conference copy titled as cancelled.
    selecao->First();
    // The loops above moved the cursor to the end, so the first note is read again from a rewound
    // selection.
    const Nota atual = nota(selecao);
    // All three conditions are needed. On the desktop-printer route key list 5 is still empty at
    // this point, so the count stops a report with no notes.
    if (atual.situacao == u"C" && atual.tarjaCancelada && notasConferencia() > 0) {
        core::Owned<TF_NFe> relatorio(core::Create<TF_NFe>(&e_));
        relatorio->ConferenciaDanfe(5, true, true);
    }
}

// ---- imported incoming documents -------------------------------------------------------------

void SaidasNFe::processarDocumentoImportado(const QString& tipo)
{
    e_.RichProgresso->Clear();
    // Works on the current row of the incoming documents, not on the selection the other facades
    // receive.
    db::TQuery* doc = e_.Q_NotasDestinadas;
    // Normalised so that a value such as " cte " still matches "CTE". `tipo`, in contrast, is
    // compared exactly, including its capitals.
    const QString especie = doc->FieldByName(QStringLiteral("ESPECIE"))->AsString().trimmed().toUpper();
    const QString chave = doc->FieldByName(QStringLiteral("CHAVE_ACESSO_NFE"))->AsString();
    const QString numero = doc->FieldByName(QStringLiteral("NOTA_ENTRADA"))->AsString();
    const bool cte = especie == u"CTE";
    // Viewing and printing exist for NF-e and CT-e only. Any other kind falls through to the next
    // test, which returns silently unless the request is "Exportar"; exporting does not look at
    // the kind.
    if ((tipo == u"Visualizar" || tipo == u"Imprimir") && (especie == u"NFE" || cte)) {
        e_.exibirLog(QStringLiteral("Buscando documento eletrônico..."), ui::clBlack);
        e_.exibirLog((cte ? QStringLiteral("Realizando download da CT-e ") : QStringLiteral("Realizando download da NF-e "))
                         + numero + QStringLiteral(" ..."),
                     ui::clBlack);
        const QString caminho = cte ? QStringLiteral("/ManagerAPIWeb/cte/imprime") : QStringLiteral("/ManagerAPIWeb/nfe/imprime");
        try {
            if (tipo == u"Visualizar") {
                // The CT-e is fetched by its own endpoint, without the `ModoImpressao` parameter
                // that the DANFE request carries.
                const QString arquivo = cte ? baixarPdf(caminho, {{QStringLiteral("ChaveNota"), chave},
                                                                  {QStringLiteral("url"), QStringLiteral("1")}},
                                                        chave)
                                            : baixarDanfe(chave);
                e_.exibirLog(QStringLiteral("Donwload realizado com sucesso, abrindo arquivo ..."), ui::clGreen);
                U_NORIX::AbreArquivo(U_NORIX::UneArquivosPDF(
                    {arquivo}, (cte ? QStringLiteral("Dactes") : QStringLiteral("Danfe")) + agora() + QStringLiteral(".pdf")));
            } else {
                const QString resposta = e_.Manager.get(caminho, {{QStringLiteral("ChaveNota"), chave},
                                                                  {QStringLiteral("Impressora"), e_.impressoraEdocSelecionada()},
                                                                  {QStringLiteral("ModoImpressao"), QStringLiteral("Impressora")},
                                                                  {QStringLiteral("quantidade"), QStringLiteral("1")},
                                                                  {QStringLiteral("Url"), QStringLiteral("0")}});
                // Must come before the success message, since a refusal arrives as an ordinary
                // answer and would otherwise be announced as printed.
                validaException(resposta, e_.Manager.delimitador());
                ui::MessageDlg(QStringLiteral("Documento impresso na impressora padrão!"), ui::mtInformation, {ui::mbOK});
            }
        } catch (const core::EAbort&) {
            // An abort is passed on to the caller, while other errors end as a red line in the
            // log.
            throw;
        } catch (const std::exception& erro) {
            e_.exibirLog(mensagem(erro), ui::clRed);
        }
        return;
    }
    if (tipo != u"Exportar")
        return;
    // The XML the authority made available for the key, saved where the user says.
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_XMLMDeExportados"), QStringLiteral(R"(/*PRG# 2101*/
SELECT X.CHAVE, X.ARQUIVO_ZIP_NOME, X.ARQUIVO_XML
  FROM NORIX_FIS.MDE_XMLNFE X
 WHERE X.ARQUIVO_XML IS NOT NULL AND X.CHAVE = :CHAVE)")));
    q->ParamByName(QStringLiteral("CHAVE"))->SetValue(chave);
    q->Open();
    // Also covers a key that has a row whose XML is still null, since the query filters those out.
    if (q->IsEmpty()) {
        e_.exibirLog(QStringLiteral("Documento eletrônico ainda não disponibilizado pela Sefaz..."), ui::clRed);
        return;
    }
    // Created on the stack without an owner, so it is released on every return below.
    ui::TSaveDialog salvar(nullptr);
    salvar.SetName(QStringLiteral("SalvarXMLDFe"));
    salvar.Filter = QStringLiteral("Xml Files (.xml)|.xml");
    // The name comes from the authority's archive: it may name no folder.
    const QString nome =
        U_NORIX::NomeArquivoSeguro(q->FieldByName(QStringLiteral("ARQUIVO_ZIP_NOME"))->AsString()) + QStringLiteral(".xml");
    salvar.FileName = nome;
    if (!salvar.Execute())
        return;
    try {
        // Only the folder of the user's answer is used; the file name is always `nome`. If the
        // user picks "docs/abc.xml" and `nome` is "123.xml", the file written is "docs/123.xml".
        gravaArquivo(QDir(QFileInfo(salvar.FileName).absolutePath()).filePath(nome),
                     q->FieldByName(QStringLiteral("ARQUIVO_XML"))->AsString().toUtf8());
    } catch (const core::Exception& erro) {
        e_.exibirLog(mensagem(erro), ui::clRed);
        return;
    }
    e_.exibirLog(QStringLiteral("Documento eletrônico salvo na pasta selecionada..."), ui::clGreen);
}

// ---- e-mail ----------------------------------------------------------------------------------

// The selection from its current row.
std::vector<SaidasDocumento::Situacao> SaidasNFe::situacoes(db::TQuery* selecao)
{
    // Consumes the cursor: it starts wherever the cursor stands and leaves it past the last row.
    // Callers rewind before calling, or earlier rows go unchecked, and rewind again before their
    // own loop. An inactive selection gives an empty vector.
    std::vector<Situacao> docs;
    if (selecao->Active())
        for (; !selecao->Eof(); selecao->Next())
            docs.push_back({selecao->FieldByName(QStringLiteral("NUMERO_DOCUMENTO"))->AsString(),
                            selecao->FieldByName(QStringLiteral("SITUACAO"))->AsString()});
    return docs;
}

bool SaidasNFe::verificaSelecaoReenviarEmail(db::TQuery* selecao)
{
    // Expects the selection on its first row and leaves it at the end, as `situacoes` does.
    return verificaSelecao(situacoes(selecao), QStringLiteral("Para a(s) nota(s) "),
                           QStringLiteral(" selecionada(s) não é permitido envio de email! Somente é permitido enviar "
                                          "e-mail de notas fiscais Autorizadas ou Canceladas! "),
                           QStringLiteral("Atenção! Selecione uma nota para prosseguir! "));
}

bool SaidasNFe::verificaSelecaoExportaXml(db::TQuery* selecao)
{
    // The same cursor rule as the e-mail check applies; `exportarXmlFacade` rewinds on both sides
    // of this call.
    return verificaSelecao(situacoes(selecao), QStringLiteral("A(s) nota(s) "),
                           QStringLiteral(" selecionada(s) não podem ser exportadas! Somente é permitido exportar XML "
                                          "de notas fiscais Autorizadas ou Canceladas! "),
                           QStringLiteral("Atenção! Selecione uma nota para prosseguir! "));
}

void SaidasNFe::reenviarEmailFacade(db::TQuery* selecao)
{
    selecao->First();
    // A refused selection leaves here, before either question, so the boletos are not offered.
    if (!verificaSelecaoReenviarEmail(selecao))
        return;
    if (ui::MessageDlg(QStringLiteral("Deseja reenviar o email da nota Fiscal eletrônica?"), ui::mtConfirmation, ui::mbYesNo)
        == ui::mrYes) {
        e_.RichProgresso->Clear();
        e_.habilitarOperacoes(false);
        // The check has run the cursor to the end; without this rewind the loop would send
        // nothing.
        for (selecao->First(); !selecao->Eof(); selecao->Next()) {
            const Nota n = nota(selecao);
            enviarEmailNFe(n.chave, n.nome, n.numero, n.entidade);
        }
        e_.habilitarOperacoes(true, true);
    }
    // Whatever the answer: a company that mails boletos may send the notes' boletos again.
    if (e_.Q_Parametros->Active() && !e_.Q_Parametros->IsEmpty()
        && e_.Q_Parametros->FieldByName(QStringLiteral("ENVIAR_EMAIL_BOLETO"))->AsInteger() == 1
        && ui::MessageDlg(QStringLiteral("Deseja reenviar o email dos boletos das nota Fiscal eletrônica?"),
                          ui::mtConfirmation, ui::mbYesNo)
               == ui::mrYes) {
        // Wipes what the notes' own mailing logged, so from here the log shows the boletos only.
        e_.RichProgresso->Clear();
        e_.habilitarOperacoes(false);
        e_.gerarBoletosNotas(selecao, 1);
        e_.habilitarOperacoes(true, true);
    }
}

void SaidasNFe::enviarEmailNFe(const QString& chave, const QString& nome, const QString& numero,
                               const QVariant& id_entidade)
{
    // Owns the address query for the whole sending; `enviaEmails` only borrows the pointer.
    const core::Owned<db::TQuery> q = enderecosEmail(id_entidade);
    // A recipient without an address is logged and not raised, so the caller's loop carries on
    // with the next note.
    if (q->IsEmpty()) {
        e_.exibirLog(QStringLiteral("Não  existe email cadastrado para destinatário: ") + nome + QStringLiteral(", nota :")
                         + numero,
                     ui::clRed);
        return;
    }
    // The first callback builds the form fields for one address, and the second turns the
    // manager's answer into the line for the log. Both capture this method's arguments by
    // reference, so they are valid only during the call.
    enviaEmails(
        q.get(), QStringLiteral("/ManagerAPIWeb/nfe/email"),
        [&](const QString& email) {
            return net::Fields{{QStringLiteral("EmailDestinatario"), email},
                               {QStringLiteral("ChaveNota"), chave},
                               {QStringLiteral("Assunto"), QStringLiteral("NOTA FISCAL ELETRÔNICA : ") + numero},
                               {QStringLiteral("Texto"), QStringLiteral("Segue em anexo o XML e o PDF da Nota Fiscal Eletrônica")},
                               {QStringLiteral("AnexaPDF"), QStringLiteral("1")}};
        },
        [&](const QString& resposta, const QString&) {
            // Works on a copy because `remove` edits in place. For note 123 and recipient Cliente,
            // "OK,Email enviado" becomes "Email enviado! Nota: 123 ! Destinatário :Cliente".
            return QString(resposta).remove(QStringLiteral("OK,")) + QStringLiteral("! Nota: ") + numero
                   + QStringLiteral(" ! Destinatário :") + nome;
        });
}

// ---- NFS-e e-mail ----------------------------------------------------------------------------

bool SaidasNFe::verificaSelecaoReenviarEmailNFSe(db::TQuery* selecao)
{
    // Same walk over the selection as the NF-e checks, with service-note wording; the cursor ends
    // past the last row.
    return verificaSelecao(situacoes(selecao), QStringLiteral("Para a(s) NFSe(s) "),
                           QStringLiteral(" selecionada(s) não é permitido envio de email! Somente é permitido enviar "
                                          "e-mail de NFSes Autorizadas ou Canceladas! "),
                           QStringLiteral("Atenção! Selecione uma NFS-e para prosseguir! "));
}

void SaidasNFe::gerenciaReenvioemailsNFSe(db::TQuery* selecao)
{
    selecao->First();
    // The order matters: the question is asked only when the check has passed, and a "no" leaves
    // the existing log untouched.
    if (!verificaSelecaoReenviarEmailNFSe(selecao)
        || ui::MessageDlg(QStringLiteral("Deseja reenviar o email da NFS-e?"), ui::mtConfirmation, ui::mbYesNo) != ui::mrYes)
        return;
    e_.RichProgresso->Clear();
    gerenciaEnvioemailsNFSe(selecao);
}

void SaidasNFe::gerenciaEnvioemailsNFSe(db::TQuery* selecao)
{
    comOperacoesDesligadas([&] {
        // Rewinds by itself, so it can be called after the check or on its own.
        for (selecao->First(); !selecao->Eof(); selecao->Next()) {
            const Nota n = nota(selecao);
            enviarEmailNFSe(n.id, n.nome, n.numero, n.entidade);
        }
    });
}

QString SaidasNFe::buscarHandleNFSe(const QVariant& id_nota)
{
    // Asks for a single record and a single column. For note id 4321 the filter ends in
    // "idintegracao=4321"; the tax number in front ties the search to the company.
    const QString resposta = e_.Manager.get(
        QStringLiteral("/ManagerAPIWeb/nfse/consulta"),
        {{QStringLiteral("limite"), QStringLiteral("1")},
         {QStringLiteral("Campos"), QStringLiteral("handle")},
         {QStringLiteral("Visao"), QStringLiteral("TspdNFSe")},
         {QStringLiteral("Filtro"), QStringLiteral("cnpj=") + e_.Q_Parametros->FieldByName(QStringLiteral("CNPJ"))->AsString()
                                        + QStringLiteral(" and idintegracao=") + id_nota.toString()}});
    // Must precede the parsing, or the text of an error answer could be taken for a handle.
    validaException(resposta, e_.Manager.delimitador());
    // Takes the first column of the first line. With ";" as delimiter, an answer of "987;x"
    // followed by more lines yields "987".
    const QString handle = resposta.section(u'\n', 0, 0).section(e_.Manager.delimitador(), 0, 0).trimmed();
    // An answer can be accepted and still carry no record; raising here keeps an empty handle from
    // reaching the e-mail request.
    if (handle.isEmpty())
        throw EManagerError(QStringLiteral("O Gerenciador e-Doc não tem a NFS-e de id ") + id_nota.toString() + u'.');
    return handle;
}

void SaidasNFe::enviarEmailNFSe(const QVariant& id_nota, const QString& nome, const QString& numero,
                                const QVariant& id_entidade)
{
    const QString assunto = QStringLiteral("Envio de Nota de Serviço Eletronica - ") + numero;
    const QString texto = QStringLiteral("Segue em anexo o XML e o PDF da Nota de Servico Eletronica, numero documento: ") + numero;
    const core::Owned<db::TQuery> q = enderecosEmail(id_entidade);
    if (q->IsEmpty()) {
        e_.exibirLog(QStringLiteral("Não existe email cadastrado para destinatário: ") + nome + QStringLiteral(", nota :") + numero,
                     ui::clRed);
        return;
    }
    // Without the manager's handle no address of this note can be mailed; the next note goes on.
    QString handle;
    // The handle is looked up once per note, and only after an address is known to exist, so a
    // recipient without e-mail costs no request to the manager.
    if (!passo(QStringLiteral("NFSe"), numero, nullptr, [&] { handle = buscarHandleNFSe(id_nota); })) {
        e_.habilitarOperacoes(true, true);
        return;
    }
    enviaEmails(
        q.get(), QStringLiteral("/ManagerAPIWeb/nfse/email"),
        [&](const QString& email) {
            return net::Fields{{QStringLiteral("EmailTomador"), email},
                               {QStringLiteral("Handle"), handle},
                               {QStringLiteral("CNPJ"), e_.Q_Parametros->FieldByName(QStringLiteral("CNPJ"))->AsString()},
                               {QStringLiteral("NomeCidade"), e_.Q_Parametros->FieldByName(QStringLiteral("CIDADE"))->AsString()},
                               {QStringLiteral("EmailCCo"), QString()},
                               {QStringLiteral("EmailCC"), QString()},
                               {QStringLiteral("Assunto"), assunto},
                               {QStringLiteral("Texto"), texto}};
        },
        [&](const QString& resposta, const QString&) {
            // Strips the "OK," marker and adds note and recipient, in the same form as the NF-e
            // log line.
            return QString(resposta).remove(QStringLiteral("OK,")) + QStringLiteral("! Nota: ") + numero
                   + QStringLiteral(" ! Destinatário :") + nome;
        });
}

// ---- XML -------------------------------------------------------------------------------------

void SaidasNFe::exportarXmlFacade(db::TQuery* selecao)
{
    // The check starts at the current row, so without this the notes above it would escape the
    // test yet still be exported.
    selecao->First();
    if (!verificaSelecaoExportaXml(selecao))
        return;
    exportarParaPasta([&](const QString& pasta) {
        // Rewinds because the check left the cursor at the end. Key and id are both passed, since
        // which one is used depends on the tab.
        for (selecao->First(); !selecao->Eof(); selecao->Next())
            exportarXMLNFe(selecao->FieldByName(QStringLiteral("CHAVE_ACESSO"))->AsString(), pasta,
                           selecao->FieldByName(QStringLiteral("ID_NOTA_FISCAL"))->Value());
    });
}

void SaidasNFe::exportarXMLNFe(const QString& chave, const QString& caminho, const QVariant& id_nota)
{
    exportarXml([&] {
        // The service note is found by `id_nota` and the NF-e by `chave`; each branch ignores the
        // other argument.
        if (nfse_)
            exportarXMLNFSe(id_nota, caminho);
        else
            gravaXmlDaChave(e_.Manager.get(QStringLiteral("/ManagerAPIWeb/nfe/xml"), {{QStringLiteral("ChaveNota"), chave}}),
                            caminho, chave);
    });
}

// The service note's XML: the manager exports the period of its issue date and number, for the
// company's own city and tax number, and says where the file can be fetched.
void SaidasNFe::exportarXMLNFSe(const QVariant& id_nota, const QString& caminho)
{
    // City and tax number come from the note's own company, not from `Q_Parametros`. TO_CHAR fixes
    // the date as text, so the session's date format has no influence on the request.
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_cancelamento"), QStringLiteral(R"(/*PRG# 2101*/
SELECT N.CHAVE_ACESSO, N.ID_NOTA_FISCAL, N.NUMERO_DOCUMENTO, N.SERIE, N.SITUACAO,
       TO_CHAR(N.DATA_EMISSAO, 'DD/MM/YYYY') DATA_EMISSAO, E.CIDADE, NORIX.SO_NUMERO(E.CGC) CNPJ
  FROM NORIX_NFE.NOTA_FISCAL N
  JOIN NORIX_FIS.EMPRESA E ON E.CODIGO_EMPRESA = N.CODIGO_EMPRESA
 WHERE N.ID_NOTA_FISCAL = :ID_NOTA)")));
    q->ParamByName(QStringLiteral("ID_NOTA"))->SetValue(id_nota);
    q->Open();
    // The join to EMPRESA is an inner one, so a note whose company has no row there is also
    // reported as not found.
    if (q->IsEmpty())
        throw core::Exception(QStringLiteral("Nota fiscal de serviço não encontrada."));
    const QString numero = q->FieldByName(QStringLiteral("NUMERO_DOCUMENTO"))->AsString();
    const QString data = q->FieldByName(QStringLiteral("DATA_EMISSAO"))->AsString();
    // The endpoint takes ranges, so both ends get the same value: note 120 is asked for as 120 to
    // 120, with its issue date as first and last day.
    const QString endereco = e_.Manager.post(QStringLiteral("/ManagerAPIWeb/nfse/exportaxml"),
                                             {{QStringLiteral("DtInicial"), data},
                                              {QStringLiteral("DtFinal"), data},
                                              {QStringLiteral("NInicial"), numero},
                                              {QStringLiteral("NFinal"), numero},
                                              {QStringLiteral("Tipo"), QStringLiteral("EMISSAO")},
                                              {QStringLiteral("NomeCidade"), q->FieldByName(QStringLiteral("CIDADE"))->AsString()},
                                              {QStringLiteral("URL"), QStringLiteral("1")},
                                              {QStringLiteral("CNPJ"), q->FieldByName(QStringLiteral("CNPJ"))->AsString()}});
    // The answer is either an address or an error text, so it has to be checked before it is used
    // for the download.
    validaException(endereco, e_.Manager.delimitador());
    const QByteArray xml = e_.Manager.baixar(endereco);
    // The number goes through `NomeArquivoSeguro` before it becomes a file name, so the folder is
    // decided by `caminho` alone.
    gravaArquivo(QDir(caminho).filePath(U_NORIX::NomeArquivoSeguro(numero) + QStringLiteral(".xml")), xml);
}

} // namespace edoc
