#include "edoc/nfe/SaidasNFe.h"

#include "edoc/U_eDoc.h"
#include "edoc/export/U_NFe.h"
#include "framework/Componentes.h"
#include "globals/U_NORIX.h"
#include "platform/core/Exceptions.h"
#include "platform/data/TQuery.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace edoc {

namespace {

QString mensagem(const std::exception& e)
{
    return QString::fromUtf8(e.what());
}

// Notes waiting in key list 5 for their conference copy.
int notasConferencia()
{
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_Conferencia"), QStringLiteral(
        "SELECT COUNT(*) QTD FROM NORIX.CLAUSULA_IN WHERE CHAVE = 5")));
    q->Open();
    return q->FieldByName(QStringLiteral("QTD"))->AsInteger();
}

const QString kNenhumSelecionado = QStringLiteral("Nenhum Documento Selecionado para ser Impresso!");

} // namespace

// What the facades read of a selected note besides the selection's own columns.
struct SaidasNFe::Nota {
    QVariant id;
    QString numero, serie, chave, situacao, nome;
    QVariant entidade;
    int formaEmissao = 1;
    bool tarjaCancelada = false, imprimePdf = false;
    // Not authorised and issued normally: the authority has nothing to print, a conference copy does.
    bool conferencia() const { return situacao != u"A" && formaEmissao == 1; }
};

SaidasNFe::SaidasNFe(TF_eDoc& janela)
    : e_(janela), nfse_(janela.TabSheetNFSe->TabVisible() && janela.TabSheetNFSe->Visible())
{
}

SaidasNFe::Nota SaidasNFe::nota(db::TQuery* selecao)
{
    Nota n;
    n.id = selecao->FieldByName(QStringLiteral("ID_NOTA_FISCAL"))->Value();
    n.numero = selecao->FieldByName(QStringLiteral("NUMERO_DOCUMENTO"))->AsString();
    n.chave = selecao->FieldByName(QStringLiteral("CHAVE_ACESSO"))->AsString();
    n.situacao = selecao->FieldByName(QStringLiteral("SITUACAO"))->AsString();
    n.formaEmissao = selecao->FieldByName(QStringLiteral("FORMA_EMISSAO"))->AsInteger();
    n.serie = selecao->FieldByName(QStringLiteral("SERIE"))->AsString();
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_NotaSaida"), QStringLiteral(R"(/*PRG# 2101*/
SELECT N.NOME_DEST, N.ID_ENTIDADE_DEST, NVL(P.NFE_TARJA_CANCELADA, 0) NFE_TARJA_CANCELADA,
       NVL(P.IMPRIME_DOCUMENTO_PDF, 0) IMPRIME_DOCUMENTO_PDF
  FROM NORIX_NFE.NOTA_FISCAL N
  LEFT JOIN NORIX_NFE.PARAMETROS P ON P.CODIGO_EMPRESA = N.CODIGO_EMPRESA
 WHERE N.ID_NOTA_FISCAL = :ID)")));
    q->ParamByName(QStringLiteral("ID"))->SetValue(n.id);
    q->Open();
    if (!q->IsEmpty()) {
        n.nome = q->FieldByName(QStringLiteral("NOME_DEST"))->AsString();
        n.entidade = q->FieldByName(QStringLiteral("ID_ENTIDADE_DEST"))->Value();
        n.tarjaCancelada = q->FieldByName(QStringLiteral("NFE_TARJA_CANCELADA"))->AsInteger() == 1;
        n.imprimePdf = q->FieldByName(QStringLiteral("IMPRIME_DOCUMENTO_PDF"))->AsInteger() != 0;
    }
    return n;
}

// ---- DANFE PDF -------------------------------------------------------------------------------

QString SaidasNFe::baixarDanfe(const QString& chave)
{
    return baixarPdf(QStringLiteral("/ManagerAPIWeb/nfe/imprime"),
                     {{QStringLiteral("ChaveNota"), chave},
                      {QStringLiteral("url"), QStringLiteral("1")},
                      {QStringLiteral("ModoImpressao"), QStringLiteral("PDF")}},
                     chave);
}

QString SaidasNFe::baixarPdf(const QString& caminho, const net::Fields& campos, const QString& nome)
{
    const QString endereco = e_.Manager.get(caminho, campos);
    validaException(endereco, e_.Manager.delimitador());
    const QByteArray pdf = e_.Manager.baixar(endereco);
    if (!pdf.startsWith("%PDF-"))
        throw EManagerError(QStringLiteral("O arquivo recebido do Gerenciador e-Doc não é um PDF."));
    const QString arquivo = QDir(QDir::tempPath()).filePath(U_NORIX::NomeArquivoSeguro(nome) + QStringLiteral(".pdf"));
    QFile f(arquivo);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(pdf) != pdf.size())
        throw core::Exception(QStringLiteral("Não foi possível gravar o arquivo ") + arquivo);
    return arquivo;
}

// The note's PDF: the DANFE of an NF-e, the service note's own document on the NFS-e tab (named
// by its number, for the company's city).
QString SaidasNFe::baixarDocumento(const Nota& n)
{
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
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_UnidadeTributada"), QStringLiteral(R"(/*PRG# 2101*/
SELECT COUNT(*) QTD
  FROM NORIX_NFE.ITEM_NOTA I
 WHERE I.ID_NOTA_FISCAL IN (SELECT NUMERO FROM NORIX.CLAUSULA_IN WHERE CHAVE = 1)
   AND NVL(I.UNIDADE_TRIBUTAVEL, I.UNIDADE) <> I.UNIDADE)")));
    q->Open();
    const bool tributada = q->FieldByName(QStringLiteral("QTD"))->AsInteger() > 0
                           || U_NORIX::NomeBancoDados() == QLatin1String("ZAZIDUR");
    validaException(e_.Manager.get(QStringLiteral("/ManagerAPIWeb/nfe/modo"),
                                   {{QStringLiteral("ImprimirUnidadeTributada"), tributada ? QStringLiteral("1") : QStringLiteral("0")}}),
                    e_.Manager.delimitador());
}

QString SaidasNFe::arquivoUnido(const QStringList& arquivos)
{
    return U_NORIX::UneArquivosPDF(
        arquivos, QStringLiteral("Danfe") + QDateTime::currentDateTime().toString(QStringLiteral("ddMMyyyyhhmmss"))
                      + QStringLiteral(".pdf"));
}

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
    U_NORIX::LimpaClausulaIn(5);
    e_.habilitarOperacoes(false);
    Nota atual;
    // The manager's PDFs: a note that fails is reported and the others still come.
    try {
        if (!selecao->Active() || selecao->IsEmpty()) {
            ui::MessageDlg(kNenhumSelecionado, ui::mtWarning, {ui::mbOK});
        } else {
            if (!nfse_)
                imprimirUnidadeTributada();
            e_.exibirLog(QStringLiteral("Buscando documentos eletrônicos..."), ui::clBlack);
            QStringList arquivos;
            for (selecao->First(); !selecao->Eof(); selecao->Next()) {
                const Nota n = nota(selecao);
                if (n.conferencia()) {
                    U_NORIX::InsereClausulaIn(5, n.id);
                    continue;
                }
                e_.exibirLog((nfse_ ? QStringLiteral("Realizando download da NFS-e ") : QStringLiteral("Realizando download da NF-e "))
                                 + n.numero + QStringLiteral(" ..."),
                             ui::clBlack);
                try {
                    arquivos << baixarDocumento(n);
                } catch (const core::EAbort&) {
                    throw;
                } catch (const std::exception& erro) {
                    e_.exibirLog(QStringLiteral("NFe: ") + n.numero + QStringLiteral(" : ") + mensagem(erro), ui::clRed);
                }
                ui::Application->ProcessMessages();
            }
            selecao->First();
            atual = nota(selecao);
            if (!arquivos.isEmpty()) {
                e_.exibirLog(QStringLiteral("Donwload realizado com sucesso, abrindo arquivo ..."), ui::clBlack);
                U_NORIX::AbreArquivo(arquivoUnido(arquivos));
            }
        }
    } catch (const core::EAbort&) {
        e_.habilitarOperacoes(true, true);
        throw;
    } catch (const std::exception& erro) {
        e_.exibirLog(mensagem(erro), ui::clRed);
    }
    e_.habilitarOperacoes(true, true);

    // The conference copies of the notes the authority has not authorised.
    if (!atual.id.isValid() || notasConferencia() == 0)
        return;
    if (!conferenciaPermitida(atual))
        throw core::EAbort();
    core::Owned<TF_NFe> relatorio(core::Create<TF_NFe>(&e_));
    e_.habilitarOperacoes(false);
    relatorio->ConferenciaDanfe(5, atual.situacao == u"C", false);
    e_.habilitarOperacoes(true, true);
}

void SaidasNFe::imprimeFacade(db::TQuery* selecao)
{
    U_NORIX::LimpaClausulaIn(5);
    if (!selecao->Active() || selecao->IsEmpty()) {
        ui::MessageDlg(kNenhumSelecionado, ui::mtWarning, {ui::mbOK});
        return;
    }
    e_.habilitarOperacoes(false);
    QStringList naoAutorizados, falhas;
    int impressos = 0;
    selecao->First();
    const Nota primeira = nota(selecao);
    try {
        if (!nfse_)
            imprimirUnidadeTributada();
        if (primeira.imprimePdf) {
            // The company prints the manager's PDFs on the desktop's printer.
            QStringList arquivos;
            for (selecao->First(); !selecao->Eof(); selecao->Next()) {
                const Nota n = nota(selecao);
                if (n.conferencia()) {
                    naoAutorizados << n.numero;
                    continue;
                }
                try {
                    arquivos << baixarDocumento(n);
                } catch (const core::EAbort&) {
                    throw;
                } catch (const std::exception& erro) {
                    falhas << n.numero;
                    e_.exibirLog(QStringLiteral("NFe: ") + n.numero + QStringLiteral(" : ") + mensagem(erro), ui::clRed);
                }
            }
            if (!arquivos.isEmpty() && U_NORIX::ImprimeArquivo(arquivoUnido(arquivos)))
                impressos = int(arquivos.size());
        } else {
            const QString impressora = e_.impressoraEdocSelecionada();
            for (selecao->First(); !selecao->Eof(); selecao->Next()) {
                const Nota n = nota(selecao);
                if (n.conferencia()) {
                    if (n.situacao == u"C" && n.tarjaCancelada) {
                        U_NORIX::InsereClausulaIn(5, n.id);
                        ++impressos;
                    } else {
                        naoAutorizados << n.numero;
                    }
                    continue;
                }
                // Each answer is read: a note the manager did not print is reported, not counted.
                try {
                    const QString resposta = imprimirNoManager(n, impressora);
                    validaException(resposta, e_.Manager.delimitador());
                    ++impressos;
                } catch (const core::EAbort&) {
                    throw;
                } catch (const std::exception& erro) {
                    falhas << n.numero;
                    e_.exibirLog(QStringLiteral("NFe: ") + n.numero + QStringLiteral(" : ") + mensagem(erro), ui::clRed);
                }
            }
        }
    } catch (...) {
        e_.habilitarOperacoes(true, true);
        throw;
    }
    e_.habilitarOperacoes(true, true);

    QStringList avisos;
    if (!naoAutorizados.isEmpty())
        avisos << QStringLiteral("Os Documentos ") + naoAutorizados.join(QStringLiteral(", "))
                      + QStringLiteral(" não serão impressos pois não se encontram Autorizados, Cancelados ou Denegados!");
    if (!falhas.isEmpty())
        avisos << QStringLiteral("Os Documentos ") + falhas.join(QStringLiteral(", "))
                      + QStringLiteral(" não foram impressos: o Gerenciador e-Doc recusou a impressão (veja o log).");
    if (avisos.isEmpty())
        ui::MessageDlg(QStringLiteral("Documentos impressos na impressora padrão!"), ui::mtInformation, {ui::mbOK});
    else
        ui::MessageDlg(avisos.join(u'\r')
                           + (impressos > 0 ? QStringLiteral("\rOS outros Documentos Selecionados foram impressos!") : QString()),
                       ui::mtWarning, {ui::mbOK});

    // A cancelled note printed with its stamp: the conference copy titled as cancelled.
    selecao->First();
    const Nota atual = nota(selecao);
    if (atual.situacao == u"C" && atual.tarjaCancelada && notasConferencia() > 0) {
        core::Owned<TF_NFe> relatorio(core::Create<TF_NFe>(&e_));
        relatorio->ConferenciaDanfe(5, true, true);
    }
}

// ---- imported incoming documents -------------------------------------------------------------

void SaidasNFe::processarDocumentoImportado(const QString& tipo)
{
    e_.RichProgresso->Clear();
    db::TQuery* doc = e_.Q_NotasDestinadas;
    const QString especie = doc->FieldByName(QStringLiteral("ESPECIE"))->AsString().trimmed().toUpper();
    const QString chave = doc->FieldByName(QStringLiteral("CHAVE_ACESSO_NFE"))->AsString();
    const QString numero = doc->FieldByName(QStringLiteral("NOTA_ENTRADA"))->AsString();
    const bool cte = especie == u"CTE";
    if ((tipo == u"Visualizar" || tipo == u"Imprimir") && (especie == u"NFE" || cte)) {
        e_.exibirLog(QStringLiteral("Buscando documento eletrônico..."), ui::clBlack);
        e_.exibirLog((cte ? QStringLiteral("Realizando download da CT-e ") : QStringLiteral("Realizando download da NF-e "))
                         + numero + QStringLiteral(" ..."),
                     ui::clBlack);
        const QString caminho = cte ? QStringLiteral("/ManagerAPIWeb/cte/imprime") : QStringLiteral("/ManagerAPIWeb/nfe/imprime");
        try {
            if (tipo == u"Visualizar") {
                const QString arquivo = cte ? baixarPdf(caminho, {{QStringLiteral("ChaveNota"), chave},
                                                                  {QStringLiteral("url"), QStringLiteral("1")}},
                                                        chave)
                                            : baixarDanfe(chave);
                e_.exibirLog(QStringLiteral("Donwload realizado com sucesso, abrindo arquivo ..."), ui::clGreen);
                U_NORIX::AbreArquivo(U_NORIX::UneArquivosPDF(
                    {arquivo}, (cte ? QStringLiteral("Dactes") : QStringLiteral("Danfe"))
                                   + QDateTime::currentDateTime().toString(QStringLiteral("ddMMyyyyhhmmss"))
                                   + QStringLiteral(".pdf")));
            } else {
                const QString resposta = e_.Manager.get(caminho, {{QStringLiteral("ChaveNota"), chave},
                                                                  {QStringLiteral("Impressora"), e_.impressoraEdocSelecionada()},
                                                                  {QStringLiteral("ModoImpressao"), QStringLiteral("Impressora")},
                                                                  {QStringLiteral("quantidade"), QStringLiteral("1")},
                                                                  {QStringLiteral("Url"), QStringLiteral("0")}});
                validaException(resposta, e_.Manager.delimitador());
                ui::MessageDlg(QStringLiteral("Documento impresso na impressora padrão!"), ui::mtInformation, {ui::mbOK});
            }
        } catch (const core::EAbort&) {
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
    if (q->IsEmpty()) {
        e_.exibirLog(QStringLiteral("Documento eletrônico ainda não disponibilizado pela Sefaz..."), ui::clRed);
        return;
    }
    ui::TSaveDialog salvar(nullptr);
    salvar.SetName(QStringLiteral("SalvarXMLDFe"));
    salvar.Filter = QStringLiteral("Xml Files (.xml)|.xml");
    // The name comes from the authority's archive: it may name no folder.
    const QString nome =
        U_NORIX::NomeArquivoSeguro(q->FieldByName(QStringLiteral("ARQUIVO_ZIP_NOME"))->AsString()) + QStringLiteral(".xml");
    salvar.FileName = nome;
    if (!salvar.Execute())
        return;
    const QString arquivo = QDir(QFileInfo(salvar.FileName).absolutePath()).filePath(nome);
    QFile f(arquivo);
    const QByteArray bytes = q->FieldByName(QStringLiteral("ARQUIVO_XML"))->AsString().toUtf8();
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size()) {
        e_.exibirLog(QStringLiteral("Não foi possível gravar o arquivo ") + arquivo, ui::clRed);
        return;
    }
    e_.exibirLog(QStringLiteral("Documento eletrônico salvo na pasta selecionada..."), ui::clGreen);
}

// ---- e-mail ----------------------------------------------------------------------------------

namespace {

// The selection from its current row: counted, and the notes that are neither authorised nor
// cancelled listed.
bool verificaSelecao(db::TQuery* selecao, const QString& inicio, const QString& fim)
{
    QStringList recusadas;
    int contador = 0;
    if (selecao->Active())
        for (; !selecao->Eof(); selecao->Next()) {
            ++contador;
            const QString situacao = selecao->FieldByName(QStringLiteral("SITUACAO"))->AsString();
            if (!situacao.startsWith(u'A') && !situacao.startsWith(u'C'))
                recusadas << selecao->FieldByName(QStringLiteral("NUMERO_DOCUMENTO"))->AsString();
        }
    if (!recusadas.isEmpty()) {
        ui::MessageDlg(inicio + recusadas.join(u',') + fim, ui::mtWarning, {ui::mbOK});
        return false;
    }
    if (contador == 0) {
        ui::MessageDlg(QStringLiteral("Atenção! Selecione uma nota para prosseguir! "), ui::mtWarning, {ui::mbOK});
        return false;
    }
    return true;
}

} // namespace

bool SaidasNFe::verificaSelecaoReenviarEmail(db::TQuery* selecao)
{
    return verificaSelecao(selecao, QStringLiteral("Para a(s) nota(s) "),
                           QStringLiteral(" selecionada(s) não é permitido envio de email! Somente é permitido enviar "
                                          "e-mail de notas fiscais Autorizadas ou Canceladas! "));
}

bool SaidasNFe::verificaSelecaoExportaXml(db::TQuery* selecao)
{
    return verificaSelecao(selecao, QStringLiteral("A(s) nota(s) "),
                           QStringLiteral(" selecionada(s) não podem ser exportadas! Somente é permitido exportar XML "
                                          "de notas fiscais Autorizadas ou Canceladas! "));
}

void SaidasNFe::reenviarEmailFacade(db::TQuery* selecao)
{
    selecao->First();
    if (!verificaSelecaoReenviarEmail(selecao))
        return;
    if (ui::MessageDlg(QStringLiteral("Deseja reenviar o email da nota Fiscal eletrônica?"), ui::mtConfirmation, ui::mbYesNo)
        == ui::mrYes) {
        e_.RichProgresso->Clear();
        e_.habilitarOperacoes(false);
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
        e_.RichProgresso->Clear();
        e_.habilitarOperacoes(false);
        e_.etapaBoletosAposEnvio(selecao, true);
        e_.habilitarOperacoes(true, true);
    }
}

void SaidasNFe::enviarEmailNFe(const QString& chave, const QString& nome, const QString& numero,
                               const QVariant& id_entidade)
{
    e_.exibirLog(QStringLiteral("Configurando envio de email..."), ui::clBlack);
    e_.exibirLog(QStringLiteral("Carregando parâmetros..."), ui::clBlack);
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_email"), QStringLiteral(R"(/*PRG# 2101*/
SELECT E.ID_ENTIDADE, E.EMAIL, E.TIPO_MAIL
  FROM NORIX_VEN.ENTIDADE_EMAIL E
 WHERE E.TIPO_MAIL = 'FA' AND E.ID_ENTIDADE = :ID_ENTIDADE
 GROUP BY E.ID_ENTIDADE, E.EMAIL, E.TIPO_MAIL
 ORDER BY E.EMAIL)")));
    q->ParamByName(QStringLiteral("ID_ENTIDADE"))->SetValue(id_entidade);
    q->Open();
    if (q->IsEmpty()) {
        e_.exibirLog(QStringLiteral("Não  existe email cadastrado para destinatário: ") + nome + QStringLiteral(", nota :")
                         + numero,
                     ui::clRed);
        return;
    }
    for (q->First(); !q->Eof(); q->Next()) {
        const QString email = q->FieldByName(QStringLiteral("EMAIL"))->AsString();
        try {
            e_.exibirLog(QStringLiteral("Enviando email..."), ui::clBlack);
            const QString resposta =
                e_.Manager.post(QStringLiteral("/ManagerAPIWeb/nfe/email"),
                                {{QStringLiteral("EmailDestinatario"), email},
                                 {QStringLiteral("ChaveNota"), chave},
                                 {QStringLiteral("Assunto"), QStringLiteral("NOTA FISCAL ELETRÔNICA : ") + numero},
                                 {QStringLiteral("Texto"), QStringLiteral("Segue em anexo o XML e o PDF da Nota Fiscal Eletrônica")},
                                 {QStringLiteral("AnexaPDF"), QStringLiteral("1")}});
            e_.exibirLog(QStringLiteral("Recuperando retorno..."), ui::clBlack);
            validaException(resposta, e_.Manager.delimitador());
            e_.exibirLog(QString(resposta).remove(QStringLiteral("OK,")) + QStringLiteral("! Nota: ") + numero
                             + QStringLiteral(" ! Destinatário :") + nome,
                         ui::clGreen);
        } catch (const core::EAbort&) {
            throw;
        } catch (const std::exception& erro) {
            e_.habilitarOperacoes(true, true);
            e_.exibirLog(email + QStringLiteral(": ") + mensagem(erro), ui::clRed);
        }
    }
}

// ---- XML -------------------------------------------------------------------------------------

void SaidasNFe::exportarXmlFacade(db::TQuery* selecao)
{
    selecao->First();
    if (!verificaSelecaoExportaXml(selecao)
        || ui::MessageDlg(QStringLiteral("Deseja realmente Exportar o XML?"), ui::mtConfirmation, ui::mbYesNo) != ui::mrYes)
        return;
    e_.habilitarOperacoes(false);
    QString pasta;
    try {
        if (ui::SelectDirectory(QStringLiteral("Selecione a pasta"), QString(), pasta) && !pasta.isEmpty()) {
            e_.RichProgresso->Clear();
            for (selecao->First(); !selecao->Eof(); selecao->Next())
                exportarXMLNFe(selecao->FieldByName(QStringLiteral("CHAVE_ACESSO"))->AsString(), pasta,
                               selecao->FieldByName(QStringLiteral("ID_NOTA_FISCAL"))->Value());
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

void SaidasNFe::exportarXMLNFe(const QString& chave, const QString& caminho, const QVariant& id_nota)
{
    try {
        e_.exibirLog(QStringLiteral("Recuperando XML"), ui::clBlack);
        if (e_.TabSheetNFSe->TabVisible() && e_.TabSheetNFSe->Visible()) {
            exportarXMLNFSe(id_nota, caminho);
            return;
        }
        const QString xml = e_.Manager.get(QStringLiteral("/ManagerAPIWeb/nfe/xml"), {{QStringLiteral("ChaveNota"), chave}});
        validaException(xml, e_.Manager.delimitador());
        // The key names the file: whatever it holds, the file stays in the chosen folder.
        const QString arquivo = QDir(caminho).filePath(U_NORIX::NomeArquivoSeguro(chave) + QStringLiteral(".xml"));
        QFile f(arquivo);
        const QByteArray bytes = xml.toUtf8();
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
            throw core::Exception(QStringLiteral("Não foi possível gravar o arquivo ") + arquivo);
    } catch (const core::EAbort&) {
        throw;
    } catch (const std::exception& erro) {
        const QString texto = QStringLiteral("Problemas ao exportar XML!\r") + mensagem(erro);
        ui::MessageDlg(texto, ui::mtError, {ui::mbOK});
        e_.habilitarOperacoes(true, true);
        throw core::Exception(texto);
    }
}

// The service note's XML: the manager exports the period of its issue date and number, for the
// company's own city and tax number, and says where the file can be fetched.
void SaidasNFe::exportarXMLNFSe(const QVariant& id_nota, const QString& caminho)
{
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_cancelamento"), QStringLiteral(R"(/*PRG# 2101*/
SELECT N.CHAVE_ACESSO, N.ID_NOTA_FISCAL, N.NUMERO_DOCUMENTO, N.SERIE, N.SITUACAO,
       TO_CHAR(N.DATA_EMISSAO, 'DD/MM/YYYY') DATA_EMISSAO, E.CIDADE, NORIX.SO_NUMERO(E.CGC) CNPJ
  FROM NORIX_NFE.NOTA_FISCAL N
  JOIN NORIX_FIS.EMPRESA E ON E.CODIGO_EMPRESA = N.CODIGO_EMPRESA
 WHERE N.ID_NOTA_FISCAL = :ID_NOTA)")));
    q->ParamByName(QStringLiteral("ID_NOTA"))->SetValue(id_nota);
    q->Open();
    if (q->IsEmpty())
        throw core::Exception(QStringLiteral("Nota fiscal de serviço não encontrada."));
    const QString numero = q->FieldByName(QStringLiteral("NUMERO_DOCUMENTO"))->AsString();
    const QString data = q->FieldByName(QStringLiteral("DATA_EMISSAO"))->AsString();
    const QString endereco = e_.Manager.post(QStringLiteral("/ManagerAPIWeb/nfse/exportaxml"),
                                             {{QStringLiteral("DtInicial"), data},
                                              {QStringLiteral("DtFinal"), data},
                                              {QStringLiteral("NInicial"), numero},
                                              {QStringLiteral("NFinal"), numero},
                                              {QStringLiteral("Tipo"), QStringLiteral("EMISSAO")},
                                              {QStringLiteral("NomeCidade"), q->FieldByName(QStringLiteral("CIDADE"))->AsString()},
                                              {QStringLiteral("URL"), QStringLiteral("1")},
                                              {QStringLiteral("CNPJ"), q->FieldByName(QStringLiteral("CNPJ"))->AsString()}});
    validaException(endereco, e_.Manager.delimitador());
    const QByteArray xml = e_.Manager.baixar(endereco);
    const QString arquivo = QDir(caminho).filePath(U_NORIX::NomeArquivoSeguro(numero) + QStringLiteral(".xml"));
    QFile f(arquivo);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(xml) != xml.size())
        throw core::Exception(QStringLiteral("Não foi possível gravar o arquivo ") + arquivo);
}

} // namespace edoc
