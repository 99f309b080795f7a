/*
 * Turns the rows ticked in a grid into printed documents, a joined PDF, e-mails or XML files, one
 * code path serving both kinds of document through `mdfe_`. Each button method first calls
 * `selecionados()`, which writes the ticked ids to key list 1 and reads the documents back by SQL,
 * so later steps work on the database's data and not on the grid's. The situation and emission
 * form read there decide what may leave. The manager is then asked document by document, with the
 * access key as the identifier. Key lists 1, 5 and 25 are shared state: they are cleared before
 * being filled, and the queries or reports run after that.
 */
#include "edoc/cte/SaidasCTeMDFe.h"

#include "edoc/U_eDoc.h"
#include "edoc/cte/DacteConferencia.h"
#include "framework/Componentes.h"
#include "globals/U_NORIX.h"
#include "core/Exceptions.h"
#include "platform/data/TQuery.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"


namespace edoc {

namespace {

// The recipient a CT-e is mailed to, by the role of the service taker.
const char* const kSqlCTe = R"(/*PRG# 2101*/
SELECT C.ID_CTE ID, TO_CHAR(C.NUMERO_DOCUMENTO) NUMERO, C.CHAVE_ACESSO, C.SITUACAO, NVL(C.FORMA_EMISSAO, 1) FORMA_EMISSAO,
       NVL(C.DOCUMENTO_MANUAL, 0) DOCUMENTO_MANUAL,
       DECODE(C.TOMADOR_PAPEL, 0, C.REMETENTE_ID_ENTIDADE, 1, C.EXPEDIDOR_ID_ENTIDADE, 2, C.RECEBEDOR_ID_ENTIDADE,
              3, C.DESTINATARIO_ID_ENTIDADE, 4, C.TOMADOR_ID_ENTIDADE, 0) ENTIDADE_EMAIL,
       DECODE(C.TOMADOR_PAPEL, 0, C.REMETENTE_RAZAO_SOCIAL, 1, C.EXPEDIDOR_RAZAO_SOCIAL, 2, C.RECEBEDOR_RAZAO_SOCIAL,
              3, C.DESTINATARIO_RAZAO_SOCIAL, 4, C.TOMADOR_RAZAO_SOCIAL) NOME_EMAIL
  FROM NORIX_FIS.CTE C
 WHERE C.ID_CTE IN (SELECT NUMERO FROM NORIX.CLAUSULA_IN WHERE CHAVE = 1)
 ORDER BY C.SERIE, C.NUMERO_DOCUMENTO)";

// Returns the same column names as the CT-e query, so one loop reads both. A manifest is never
// manual and has no single recipient, hence the constant 0 and the two NULLs; its addresses are
// looked up in `enviarEmailMDFe`.
const char* const kSqlMDFe = R"(/*9038*/
SELECT M.ID_MDFE ID, TO_CHAR(M.NUMERO_MDFE) NUMERO, M.CHAVE_ACESSO, M.SITUACAO_MDFE SITUACAO,
       NVL(M.FORMA_EMISSAO, 1) FORMA_EMISSAO, 0 DOCUMENTO_MANUAL, NULL ENTIDADE_EMAIL, NULL NOME_EMAIL
  FROM NORIX_FIS.MDFE M
 WHERE M.ID_MDFE IN (SELECT NUMERO FROM NORIX.CLAUSULA_IN WHERE CHAVE = 1)
 ORDER BY M.NUMERO_MDFE)";

} // namespace

SaidasCTeMDFe::SaidasCTeMDFe(TF_eDoc& janela, bool mdfe) : SaidasDocumento(janela), mdfe_(mdfe) {}

// Passes the selection through key list 1, which both queries read as the CLAUSULA_IN rows with
// CHAVE = 1. The result follows the query's ORDER BY, not the grid's sorting, and is empty when
// nothing is ticked or the grid's data set is closed.
std::vector<SaidasCTeMDFe::Documento> SaidasCTeMDFe::selecionados()
{
    // For CT-e the trip grid is used only while its tab is both offered and showing; otherwise the
    // ticks are read from the stand-alone grid.
    ui::TcxGridDBTableView* visao = mdfe_ ? e_.cxGridDBTVMDFe
                                          : (e_.TabSheetViagem->TabVisible() && e_.TabSheetViagem->Visible()
                                                 ? e_.cxGridDBTViagem
                                                 : e_.cxGridDBTCTeAvulso);
    // Cleared even if no data set is open: ids left from an earlier selection would otherwise be
    // picked up by the query below.
    U_NORIX::LimpaClausulaIn(1);
    db::TDataSet* ds = visao->DataController()->DataSet();
    if (ds && ds->Active()) {
        // The grid shows no id column: its records are the data set's, in order.
        std::vector<int> ids;
        const QString campoId = mdfe_ ? QStringLiteral("ID_MDFE") : QStringLiteral("ID_CTE");
        // Position n in `ids` belongs to record n of the grid, so every record must be pushed,
        // ticked or not; skipping one would shift all the ids after it. The walk leaves the data
        // set at its end.
        for (ds->First(); !ds->Eof(); ds->Next())
            ids.push_back(ds->FieldByName(campoId)->AsInteger());
        const int sel = visao->GetColumnByFieldName(QStringLiteral("SEL"))->Index();
        ui::TcxGridDataController* dados = visao->DataController();
        // Expands the groups so that ticked rows inside a collapsed one are among the rows walked
        // below.
        visao->ViewData()->Expand(true);
        for (int i = 0; i < visao->ViewData()->RowCount(); ++i) {
            const ui::TGridDisplayRow linha = visao->ViewData()->Rows(i);
            // Group rows carry no record of their own and are passed over first. The row's place
            // on screen, `i`, differs from its record once the grid is sorted or grouped, so both
            // the tick and the id are taken by RecordIndex.
            if (linha.IsData && dados->Values(linha.RecordIndex, sel).toString() == u"1"
                && linha.RecordIndex < int(ids.size()))
                U_NORIX::InsereClausulaIn(1, ids[std::size_t(linha.RecordIndex)]);
        }
    }
    // Owned here, so the query is released on return and also when Open or a field read throws;
    // the documents keep their own copies of the fields.
    core::Owned<db::TQuery> q(CriaQuery(nullptr, mdfe_ ? QStringLiteral("Q_MDFeSelecionado") : QStringLiteral("Q_CTeSelecionado"),
                                        QString::fromUtf8(mdfe_ ? kSqlMDFe : kSqlCTe)));
    q->Open();
    std::vector<Documento> docs;
    for (q->First(); !q->Eof(); q->Next()) {
        Documento d;
        d.id = q->FieldByName(QStringLiteral("ID"))->Value();
        d.numero = q->FieldByName(QStringLiteral("NUMERO"))->AsString();
        d.chave = q->FieldByName(QStringLiteral("CHAVE_ACESSO"))->AsString();
        d.situacao = q->FieldByName(QStringLiteral("SITUACAO"))->AsString();
        // The SQL turns a null emission form into 1, so a row without one is judged as form 1 by
        // the print and preview rules.
        d.formaEmissao = q->FieldByName(QStringLiteral("FORMA_EMISSAO"))->AsInteger();
        d.manual = q->FieldByName(QStringLiteral("DOCUMENTO_MANUAL"))->AsInteger() != 0;
        d.entidadeEmail = q->FieldByName(QStringLiteral("ENTIDADE_EMAIL"))->Value();
        d.nomeEmail = q->FieldByName(QStringLiteral("NOME_EMAIL"))->AsString();
        docs.push_back(d);
    }
    return docs;
}

// ---- print and preview ----------------------------------------------------------------------

void SaidasCTeMDFe::imprimeFacade()
{
    // Read once, before the buttons go off: ticks changed later do not alter this run.
    const std::vector<Documento> docs = selecionados();
    if (docs.empty()) {
        ui::MessageDlg(kNenhumSelecionado, ui::mtWarning, {ui::mbOK});
        // The user has been told already; the abort ends the click without a second message.
        throw core::EAbort();
    }
    QStringList naoAutorizados, falhas;
    int impressos = 0;
    const QString impressora = e_.impressoraEdocSelecionada();
    comOperacoesDesligadas([&] {
        for (const Documento& d : docs) {
            // An MDF-e closed, authorised or cancelled, a CT-e authorised or cancelled, or either
            // issued in contingency has a document the manager can print.
            const bool autorizado = d.situacao == u"A" || d.situacao == u"C" || (mdfe_ && d.situacao == u"E");
            // A CT-e in situation "P" with form 1 is only named in the notice, while the same CT-e
            // with form 5 is printed. Situation "E" counts for manifests alone.
            const bool imprimivel = autorizado || d.formaEmissao != 1;
            if (!imprimivel) {
                naoAutorizados << d.numero;
                continue;
            }
            // Each answer is read: a document the manager did not print is reported, not counted.
            const auto imprime = [&] {
                // The two addresses take different parameters: the manifest names the chosen
                // printer and Url 0, the CT-e sends an empty printer and Url 2. Keep the pairs
                // separate when changing one of them.
                validaException(mdfe_ ? e_.Manager.get(QStringLiteral("/ManagerAPIWeb/mdfe/imprime"),
                                                       {{QStringLiteral("ChaveNota"), d.chave},
                                                        {QStringLiteral("Impressora"), impressora},
                                                        {QStringLiteral("ModoImpressao"), QStringLiteral("Impressora")},
                                                        {QStringLiteral("quantidade"), QStringLiteral("1")},
                                                        {QStringLiteral("Url"), QStringLiteral("0")}})
                                      : e_.Manager.get(QStringLiteral("/ManagerAPIWeb/cte/imprime"),
                                                       {{QStringLiteral("ChaveNota"), d.chave},
                                                        {QStringLiteral("Url"), QStringLiteral("2")},
                                                        {QStringLiteral("Impressora"), QString()},
                                                        {QStringLiteral("ModoImpressao"), QStringLiteral("impressora")},
                                                        {QStringLiteral("quantidade"), QStringLiteral("1")}}),
                                e_.Manager.delimitador());
            };
            // `passo` receives the failure list along with the work, and its result decides the
            // count, so one refused document does not raise `impressos`.
            if (passo(rotulo(), d.numero, &falhas, imprime))
                ++impressos;
        }
    });
    // Called after every run, even when all went well, so the user gets the number printed.
    avisoImpressao(naoAutorizados, falhas, impressos, true);
}

void SaidasCTeMDFe::previewFacade()
{
    // The ticked documents split three ways: those with a PDF at the manager, CT-e shown as
    // conference copies, and manifests that can only be named in the notice.
    const std::vector<Documento> docs = selecionados();
    if (docs.empty()) {
        ui::MessageDlg(kNenhumSelecionado, ui::mtWarning, {ui::mbOK});
        throw core::EAbort();
    }
    // Both lists must be empty before the loop fills them, or the conference reports would show
    // CT-e of an earlier preview.
    U_NORIX::LimpaClausulaIn(5);
    U_NORIX::LimpaClausulaIn(25);
    QStringList arquivos, naoAutorizados, falhas;
    comOperacoesDesligadas([&] {
        for (const Documento& d : docs) {
            // For a CT-e this is narrower than the print rule: outside "A" and "C" only form 5
            // counts. A CT-e in "P" with form 2 is accepted by `imprimeFacade` but goes to a
            // conference copy here; a manifest follows the same rule in both.
            const bool imprimivel = mdfe_ ? (d.situacao == u"E" || d.situacao == u"A" || d.situacao == u"C" || d.formaEmissao != 1)
                                          : (d.situacao == u"A" || d.situacao == u"C" || d.formaEmissao == 5);
            if (!imprimivel) {
                // A CT-e the authority has not authorised has no DACTE but a conference copy (the
                // manual ones on their own report); a manifest is named.
                if (mdfe_)
                    naoAutorizados << d.numero;
                else
                    U_NORIX::InsereClausulaIn(d.manual ? 25 : 5, d.id);
                continue;
            }
            e_.exibirLog((mdfe_ ? QStringLiteral("Realizando download da MDF-e ") : QStringLiteral("Realizando download da CT-e "))
                             + d.numero + QStringLiteral(" ..."),
                         ui::clBlack);
            // The path is added only after `baixarPdf` returns, so a download that throws leaves
            // no entry in `arquivos` and the joined PDF holds just the files obtained.
            passo(rotulo(), d.numero, &falhas, [&] {
                arquivos << baixarPdf(mdfe_ ? QStringLiteral("/ManagerAPIWeb/mdfe/imprime")
                                            : QStringLiteral("/ManagerAPIWeb/cte/imprime"),
                                      {{QStringLiteral("ChaveNota"), d.chave},
                                       {mdfe_ ? QStringLiteral("Url") : QStringLiteral("url"), QStringLiteral("1")}},
                                      d.chave);
            });
            // Lets the window repaint and show the log line between downloads, since the loop
            // keeps the interface thread busy.
            ui::Application->ProcessMessages();
        }
    });
    // Unlike printing, silent when nothing was refused or failed: the opened PDF is answer enough.
    // The last argument tells the notice that this was a preview.
    if (!naoAutorizados.isEmpty() || !falhas.isEmpty())
        avisoImpressao(naoAutorizados, falhas, int(arquivos.size()), false);
    // Nothing is joined or opened without a downloaded file, as when all the ticked CT-e went to
    // the conference lists.
    if (!arquivos.isEmpty()) {
        e_.exibirLog(QStringLiteral("Donwload realizado com sucesso, abrindo arquivo ..."), ui::clBlack);
        U_NORIX::AbreArquivo(U_NORIX::UneArquivosPDF(
            arquivos, (mdfe_ ? QStringLiteral("MDFe") : QStringLiteral("Dactes")) + agora() + QStringLiteral(".pdf")));
    }
    // The loop puts only CT-e in key lists 5 and 25, so a manifest has no report to show.
    if (mdfe_)
        return;
    // The conference copies: those of key list 5, then the manual ones of key list 25, each
    // report shown with the buttons off.
    TDacteConferencia* conferencia = e_.DacteConferencia();
    // Electronic copies first, manual ones second. Both calls are made without looking here at
    // whether their list received a key.
    for (const bool manual : {false, true})
        comOperacoesDesligadas([&] { conferencia->Visualizar(manual); });
}

// ---- e-mail ----------------------------------------------------------------------------------

bool SaidasCTeMDFe::verificaSelecao(const std::vector<Documento>& docs, const QString& inicio, const QString& fim,
                                    const QString& nenhum)
{
    // Reduces each document to the number and situation that the shared check needs. The base
    // method is called by its qualified name because this overload hides it.
    std::vector<Situacao> situacoes;
    for (const Documento& d : docs)
        situacoes.push_back({d.numero, d.situacao});
    return SaidasDocumento::verificaSelecao(situacoes, inicio, fim, nenhum);
}

void SaidasCTeMDFe::reenviarEmailFacade()
{
    // The check comes before the question, so the user is not asked to confirm a selection that
    // would then be refused.
    const std::vector<Documento> docs = selecionados();
    const bool ok = mdfe_ ? verificaSelecao(docs, QStringLiteral("Para a(s) mdfe(s) "),
                                            QStringLiteral(" selecionada(s) não é permitido envio de email! Somente é "
                                                           "permitido enviar e-mail de MDFes Autorizadas ou Canceladas! "),
                                            QStringLiteral("Atenção! Selecione uma MDFe para prosseguir! "))
                          : verificaSelecao(docs, QStringLiteral("Para a(s) cte(s) "),
                                            QStringLiteral(" selecionada(s) não é permitido envio de email! Somente é "
                                                           "permitido enviar e-mail de CTes Autorizadas ou Canceladas! "),
                                            QStringLiteral("Atenção! Selecione uma CTe para prosseguir! "));
    if (!ok)
        throw core::EAbort();
    // Answering no returns normally instead of aborting, and nothing has been changed by then: the
    // progress box is cleared only after a yes.
    if (ui::MessageDlg(mdfe_ ? QStringLiteral("Deseja reenviar o email da MDFe?") : QStringLiteral("Deseja reenviar o email da CTe?"),
                       ui::mtConfirmation, ui::mbYesNo)
        != ui::mrYes)
        return;
    e_.RichProgresso->Clear();
    e_.habilitarOperacoes(false);
    // A CT-e brings its recipient entity from the selection query, whereas a manifest is passed by
    // id so that its addresses can be gathered from its documents.
    for (const Documento& d : docs) {
        if (mdfe_)
            enviarEmailMDFe(d.chave, d.id, d.numero);
        else
            enviarEmailCTe(d.chave, d.nomeEmail, d.numero, d.entidadeEmail);
    }
    e_.habilitarOperacoes(true, true);
}

void SaidasCTeMDFe::enviarEmailCTe(const QString& chave, const QString& nome, const QString& numero,
                                   const QVariant& id_entidade)
{
    // The entity follows the service taker's role: role 3, for example, gives the recipient of the
    // goods and role 4 the separately named taker. An unknown role gives entity 0.
    const core::Owned<db::TQuery> q = enderecosEmail(id_entidade);
    // Logged in red and left without throwing, so the loop in `reenviarEmailFacade` goes on to the
    // next CT-e.
    if (q->IsEmpty()) {
        e_.exibirLog(QStringLiteral("Não existe email cadastrado para destinatário: ") + nome + QStringLiteral(", cte :") + numero,
                     ui::clRed);
        return;
    }
    // The form is handed over as a function of the address because only the recipient field
    // changes between messages. The result line names the entity and ignores the address.
    enviaEmails(q.get(), QStringLiteral("/ManagerAPIWeb/cte/email"),
                formularioEmail(chave, QStringLiteral("Envio de Conhecimento Transporte Eletrônico CT-e: ") + numero,
                                QStringLiteral("Segue em anexo o XML e o PDF do Conhecimento Transporte Eletrônico")),
                [&](const QString& resposta, const QString&) {
                    return resposta + QStringLiteral("! CTe: ") + numero + QStringLiteral(" ! Destinatário :") + nome;
                });
}

void SaidasCTeMDFe::enviarEmailMDFe(const QString& chave, const QVariant& id_mdfe, const QString& numero)
{
    e_.exibirLog(QStringLiteral("Configurando envio de email..."), ui::clBlack);
    e_.exibirLog(QStringLiteral("Carregando parâmetros..."), ui::clBlack);
    // The inner UNION collects the recipients of the linked CT-e, those of the linked invoices,
    // those typed on lines with neither link, and the issuer. DISTINCT on the address then keeps
    // two entities that share a mailbox from getting the message twice.
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_MDFeEmail"), QStringLiteral(R"(/*9038*/
SELECT DISTINCT E.EMAIL
  FROM NORIX_VEN.ENTIDADE_EMAIL E
 WHERE E.TIPO_MAIL = 'FA'
   AND E.ID_ENTIDADE IN (SELECT C.DESTINATARIO_ID_ENTIDADE FROM NORIX_FIS.MDFE_DOCUMENTO D, NORIX_FIS.CTE C
                          WHERE D.ID_MDFE = :ID_MDFE AND C.ID_CTE = D.ID_CTE
                         UNION
                         SELECT N.ID_ENTIDADE_DEST FROM NORIX_FIS.MDFE_DOCUMENTO D, NORIX_NFE.NOTA_FISCAL N
                          WHERE D.ID_MDFE = :ID_MDFE AND N.ID_NOTA_FISCAL = D.ID_NOTA_FISCAL
                         UNION
                         SELECT D.DESTINATARIO_ID_ENTIDADE FROM NORIX_FIS.MDFE_DOCUMENTO D
                          WHERE D.ID_MDFE = :ID_MDFE AND D.ID_CTE IS NULL AND D.ID_NOTA_FISCAL IS NULL
                         UNION
                         SELECT M.EMITENTE_ID_ENTIDADE FROM NORIX_FIS.MDFE M WHERE M.ID_MDFE = :ID_MDFE)
 ORDER BY E.EMAIL)")));
    // The parameter appears four times in the SQL and is set once, by name.
    q->ParamByName(QStringLiteral("ID_MDFE"))->SetValue(id_mdfe);
    q->Open();
    // A manifest has many recipients and no single name, so here the result line shows the address
    // itself.
    enviaEmails(q.get(), QStringLiteral("/ManagerAPIWeb/mdfe/email"),
                formularioEmail(chave, QStringLiteral("Envio de Manifesto Eletrônico de Documentos Fiscais"),
                                QStringLiteral("Segue em anexo o XML e o PDF do Manifesto Eletrônico de Documentos Fiscais")),
                [&](const QString& resposta, const QString& email) {
                    return resposta + QStringLiteral("! MDFe: ") + numero + QStringLiteral(" ! Destinatário :") + email;
                });
}

// The form of a CT-e or MDF-e e-mail to one address, empty copies included.
std::function<net::Fields(const QString&)> SaidasCTeMDFe::formularioEmail(const QString& chave, const QString& assunto,
                                                                           const QString& texto)
{
    // Captures by value: the function is called after this method has returned, and references to
    // `chave`, `assunto` and `texto` could by then point to destroyed temporaries.
    return [=](const QString& email) {
        return net::Fields{{QStringLiteral("EmailDestinatario"), email}, {QStringLiteral("ChaveNota"), chave},
                           {QStringLiteral("EmailCCo"), QString()},       {QStringLiteral("EmailCC"), QString()},
                           {QStringLiteral("Assunto"), assunto},          {QStringLiteral("Texto"), texto},
                           {QStringLiteral("AnexaPDF"), QStringLiteral("1")}};
    };
}

// ---- XML -------------------------------------------------------------------------------------

void SaidasCTeMDFe::exportarXmlFacade()
{
    // Same check as for the e-mail, with other wording; it comes before the folder is dealt with,
    // so a refused selection never gets that far.
    const std::vector<Documento> docs = selecionados();
    const bool ok = mdfe_ ? verificaSelecao(docs, QStringLiteral("O(s) MDFe(s) "),
                                            QStringLiteral(" selecionado(s) não podem ser exportados! Somente é permitido "
                                                           "exportar XML de MDFes Autorizados ou Cancelados! "),
                                            QStringLiteral("Atenção! Selecione uma MDFe para prosseguir! "))
                          : verificaSelecao(docs, QStringLiteral("A(s) CTe(s) "),
                                            QStringLiteral(" selecionada(s) não podem ser exportadas! Somente é permitido "
                                                           "exportar XML de CTes Autorizadas ou Canceladas! "),
                                            QStringLiteral("Atenção! Selecione uma CTe para prosseguir! "));
    if (!ok)
        throw core::EAbort();
    // The folder is settled once and passed in, so all the files of one export land together.
    exportarParaPasta([&](const QString& pasta) {
        for (const Documento& d : docs)
            exportarXml([&] {
                // The manifest is fetched by key alone, while the CT-e request also sends the
                // group and CNPJ from the parameters query, which must therefore be open. The key
                // is passed on with the answer and the folder.
                gravaXmlDaChave(mdfe_ ? e_.Manager.get(QStringLiteral("/ManagerAPIWeb/mdfe/xml"),
                                                       {{QStringLiteral("ChaveNota"), d.chave}})
                                      : e_.Manager.get(QStringLiteral("/ManagerAPIWeb/cte/xml"),
                                                       {{QStringLiteral("Grupo"),
                                                         e_.Q_Parametros->FieldByName(QStringLiteral("EDOC_GRUPO"))->AsString()},
                                                        {QStringLiteral("CNPJ"),
                                                         e_.Q_Parametros->FieldByName(QStringLiteral("CNPJ"))->AsString()},
                                                        {QStringLiteral("chavenota"), d.chave}}),
                                pasta, d.chave);
            });
    });
}

} // namespace edoc
