/*
 * Registers boletos with an HTTP service and fetches their PDFs. Registration first commits the
 * number as pending on the title, then posts the title, and finally stores the returned id or
 * clears the mark, so a lost answer can be followed up in a later run. Printing starts from that
 * stored id: a print request returns a protocol, and the download address is polled with it until
 * the PDF arrives, which is then saved to the database and a folder, or to one batch file. The
 * steps share their state through columns of TITULO_RECEBER, while connection settings are read
 * anew for each client object.
 */
#include "boletos/U_PlugBoleto.h"

#include "boletos/UDeDadosParaJSON.h"
#include "framework/Componentes.h"
#include "globals/U_NORIX.h"
#include "core/Exceptions.h"
#include "core/Settings.h"
#include "core/TDateTime.h"
#include "platform/data/TDataSet.h"
#include "platform/data/Transaction.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/Application.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

namespace boletos {

namespace {

// The checked connection settings of one client. esperaMs limits the polling for a PDF and stays
// at 30 seconds unless a setting replaces it.
struct Servico {
    QUrl api, download;
    QString token, cnpj;
    QList<QSslCertificate> autoridades;
    int esperaMs = 30000;
};

QUrl base(const QString& nome)
{
    const QUrl url(core::InstallationSetting(nome).trimmed());
    return url;
}

// Reads the settings and throws when the addresses, the token or the CNPJ are unusable, so a
// Cliente that exists has passed these checks and no request starts with half a configuration.
Servico servico()
{
    Servico s;
    s.api = base(QStringLiteral("NORIX_BOLETO_REGISTRO_URL"));
    s.download = base(QStringLiteral("NORIX_BOLETO_REGISTRO_DOWNLOAD_URL"));
    // One address is enough for an installation that downloads from the same host. The fallback
    // comes before the https check so that the check sees the address really used.
    if (s.download.isEmpty())
        s.download = s.api;
    s.token = core::InstallationSetting(QStringLiteral("NORIX_BOLETO_REGISTRO_TOKEN")).trimmed();
    s.cnpj = core::InstallationSetting(QStringLiteral("NORIX_BOLETO_REGISTRO_CNPJ")).trimmed();
    // The token travels in a header: never to an address that is not verified.
    for (const QUrl& u : {s.api, s.download})
        if (u.scheme() != QLatin1String("https") || u.host().isEmpty())
            throw core::Exception(QStringLiteral("O serviço de registro de boletos não está configurado com um endereço https "
                                                 "(NORIX_BOLETO_REGISTRO_URL)."));
    if (s.token.isEmpty() || s.cnpj.isEmpty())
        throw core::Exception(QStringLiteral("O token e o CNPJ do serviço de registro de boletos não estão configurados "
                                             "(NORIX_BOLETO_REGISTRO_TOKEN, NORIX_BOLETO_REGISTRO_CNPJ)."));
    // Optional extra certificate authorities; without the setting the list stays empty.
    const QString ca = core::InstallationSetting(QStringLiteral("NORIX_BOLETO_REGISTRO_CA")).trimmed();
    if (!ca.isEmpty())
        s.autoridades = QSslCertificate::fromPath(ca);
    bool ok = false;
    const int espera = core::InstallationSetting(QStringLiteral("NORIX_BOLETO_REGISTRO_ESPERA_MS")).trimmed().toInt(&ok);
    // Text that is not a number, zero and negative values are ignored, so "abc" or "-5" leaves the
    // default of 30000.
    if (ok && espera > 0)
        s.esperaMs = espera;
    return s;
}

// Appends a suffix that begins with a slash to the root's own path. One trailing slash is cut
// first: "/x/" with "/api" gives "/x/api" and not "/x//api", and an empty path gives just "/api".
QUrl caminho(const QUrl& raiz, const QString& sufixo)
{
    QUrl u = raiz;
    QString p = u.path();
    if (p.endsWith(u'/'))
        p.chop(1);
    u.setPath(p + sufixo);
    return u;
}

// One conversation with the service. The constructor throws on bad settings, so functions that
// create it before touching the database leave nothing behind in that case. Requests pass through
// pede, which adds the identifying headers.
class Cliente {
public:
    Cliente() : s_(servico()) { http_.addCaCertificates(s_.autoridades); }
    // Returns the reply whatever its outcome, leaving the caller to tell a refusal from a missing
    // answer; exige is the variant for calls where a failure can only be thrown.
    net::HttpReply pede(const QByteArray& metodo, const QUrl& url, const QByteArray& corpo = QByteArray())
    {
        net::HttpRequest r;
        r.method = metodo;
        r.url = url;
        r.body = corpo;
        r.headers = {{"Content-Type", "application/json; charset=utf-8"},
                     {"token-sh", s_.token.toUtf8()},
                     {"cnpj-sh", s_.cnpj.toUtf8()},
                     {"cnpj-cedente", s_.cnpj.toUtf8()}};
        return http_.perform(r);
    }
    net::HttpReply exige(const QByteArray& metodo, const QUrl& url, const QByteArray& corpo = QByteArray())
    {
        net::HttpReply r = pede(metodo, url, corpo);
        if (!r.ok())
            throw net::HttpError(r);
        return r;
    }
    // Asks for the state of several boletos in one request, with the ids joined by commas: A and B
    // go as "A,B". The parameter name selects what is searched, so the same call can look a boleto
    // up by its nosso número instead of its id.
    QList<SituacaoBoleto> situacao(const QStringList& ids, const char* parametro = "IdIntegracao")
    {
        QUrl u = caminho(s_.api, QStringLiteral("/api/v1/boletos"));
        u = net::withQuery(u, {{QString::fromLatin1(parametro), ids.join(u',').remove(u'"')}});
        return LeRespostaSituacao(exige("GET", u).body);
    }
    QString protocolo(const QByteArray& pedido)
    {
        return LeProtocolo(exige("POST", caminho(s_.api, QStringLiteral("/api/v1/boletos/impressao/lote")), pedido).body);
    }
    net::HttpReply pedeImpressao(const QByteArray& pedido)
    {
        return pede("POST", caminho(s_.api, QStringLiteral("/api/v1/boletos/impressao/lote")), pedido);
    }
    // The PDF of a print protocol: asked again until it is ready, for at most the setting's time.
    QByteArray baixa(const QString& protocolo)
    {
        // Slashes are removed from the protocol so that it stays a single segment of the path.
        const QUrl u = caminho(s_.download, QStringLiteral("/api/v1/boletos/impressao/lote/") + QString(protocolo).remove(u'/'));
        QElapsedTimer relogio;
        relogio.start();
        for (;;) {
            net::HttpReply r = pede("GET", u);
            // A successful status is not enough: the body must start with the PDF signature. Any
            // other successful body is taken as not ready yet, just like 202 and 404, while other
            // failures are thrown at once.
            if (r.ok() && r.body.startsWith("%PDF"))
                return r.body;
            const bool aindaNao = r.ok() || r.status == 404 || r.status == 202;
            if (!aindaNao)
                throw net::HttpError(r);
            // Checked after the request, so at least one attempt is made however short the limit
            // is. With the defaults, 30000 ms and pauses of 250 ms allow at most about 120
            // attempts.
            if (relogio.elapsed() >= s_.esperaMs)
                throw core::Exception(QStringLiteral("O serviço de registro de boletos não entregou o PDF do protocolo ") + protocolo
                                      + QStringLiteral(" a tempo."));
            // The pause runs a local event loop, so the windows keep responding. It also means
            // that other events of the program can be handled before this function returns, and
            // callers must not count on being undisturbed.
            QEventLoop espera;
            QTimer::singleShot(250, &espera, &QEventLoop::quit);
            espera.exec();
        }
    }
    QUrl lote() const { return caminho(s_.api, QStringLiteral("/api/v1/boletos/lote")); }

private:
    Servico s_;
    net::HttpClient http_;
};

// A column the dataset does not have reads as an empty string instead of an error, so the callers
// can be given different queries.
QString texto(const db::TDataSet& d, const char* campo)
{
    const db::TField* f = d.FindField(QString::fromLatin1(campo));
    return f ? f->AsString() : QString();
}

bool semBoletoArmazenado(double titulo)
{
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_BoletoAindaNaoGerado"), QStringLiteral(
        "SELECT COUNT(*) FROM NORIX_FIN.TITULO_RECEBER_BOLETO WHERE SEQUENCIAL_TITULO_RECEBER = :T")));
    q->ParamByName(QStringLiteral("T"))->SetAsFloat(titulo);
    q->Open();
    // COUNT returns one row even when nothing matches, so the field can be read without testing
    // for an empty result.
    return q->Fields(0)->AsInteger() == 0;
}

} // namespace

bool RegistraNoServico(const QString& tipoRemessa)
{
    return tipoRemessa == u"PM" || tipoRemessa == u"PA";
}

void MarcaRegistroPendente(double titulo, const QString& nossoNumero)
{
    // Committed in a transaction of its own, before the caller posts anything. The mark therefore
    // survives when the request or the program breaks off afterwards.
    db::Transaction transacao(*db::TDatabase::FindDatabase(QStringLiteral("Data_Base")));
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_RegistroPendente"), QStringLiteral(
        "UPDATE NORIX_FIN.TITULO_RECEBER SET NOSSO_NUMERO_REGISTRO_PENDENTE = :NOSSO WHERE SEQUENCIAL_TITULO_RECEBER = :TITULO")));
    q->ParamByName(QStringLiteral("NOSSO"))->SetAsString(nossoNumero);
    q->ParamByName(QStringLiteral("TITULO"))->SetAsFloat(titulo);
    q->ExecSQL();
    transacao.Commit();
}

namespace {

// The title registered under `idIntegracao` (and its account's remittance type), no longer pending;
// an empty id only ends the pending registration (the service refused it).
void GravaRegistro(double titulo, double conta, const QString& idIntegracao)
{
    db::Transaction transacao(*db::TDatabase::FindDatabase(QStringLiteral("Data_Base")));
    // Oracle treats an empty string as NULL, and the statement relies on it. With an id, NVL and
    // NVL2 store it along with the account's remittance type; without one they write back the
    // values already there. The pending number is cleared in both cases.
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_AtualizarIntegracaoTitulo"), QStringLiteral(
        "UPDATE NORIX_FIN.TITULO_RECEBER SET ID_INTEGRACAO_PLUGBOLETO = NVL(:ID, ID_INTEGRACAO_PLUGBOLETO), "
        "TIPO_REMESSA = NVL2(:ID, (SELECT TIPO_REMESSA FROM NORIX_FIN.CONTA_CORRENTE WHERE SEQUENCIAL_CONTA_CORRENTE = :CONTA), "
        "TIPO_REMESSA), NOSSO_NUMERO_REGISTRO_PENDENTE = NULL WHERE SEQUENCIAL_TITULO_RECEBER = :TITULO")));
    q->ParamByName(QStringLiteral("ID"))->SetAsString(idIntegracao);
    q->ParamByName(QStringLiteral("CONTA"))->SetAsFloat(conta);
    q->ParamByName(QStringLiteral("TITULO"))->SetAsFloat(titulo);
    q->ExecSQL();
    transacao.Commit();
}

} // namespace

// Registers the title on the dataset's current row. True means that the service holds the boleto,
// whether from this call or an earlier one; false means that it was refused, with the reason added
// to erros; a missing answer is thrown. nossoNumero, when given, replaces the number in the row.
bool IncluirBoletoAtual(const db::TDataSet& titulos, const QString& observacao, QStringList& erros, QStringList& sucessos,
                        const QString& nossoNumero)
{
    Cliente cliente;
    const QString nosso = nossoNumero.isEmpty() ? texto(titulos, "NUMERO_TITULO_BANCO") : nossoNumero;
    // FindField gives null for an unknown column and the result is used directly, so the dataset
    // must contain this column and the account's.
    const double titulo = titulos.FindField(QStringLiteral("SEQUENCIAL_TITULO_RECEBER"))->AsFloat();
    const double conta = titulos.FindField(QStringLiteral("SEQ_CONTA_CORRENTE_DEFAULT"))->AsFloat();
    // Reads the title's state from the table and not from the dataset, whose rows may have been
    // fetched before an earlier registration was saved.
    const auto registro = [&](const char* coluna) {
        return U_NORIX::BuscaValorCampo(QStringLiteral("NORIX_FIN.TITULO_RECEBER"), QLatin1String(coluna),
                                        QStringLiteral("SEQUENCIAL_TITULO_RECEBER"), QString(), titulo)
            .toString();
    };
    // Registered already under the number it keeps: a second registration would be a second
    // payable boleto of the title.
    if (!registro("ID_INTEGRACAO_PLUGBOLETO").isEmpty() && registro("NOSSO_NUMERO_REGISTRO_PENDENTE").isEmpty())
        return true;
    // An earlier post of this number whose answer never came: the service may hold it.
    const QString pendente = registro("NOSSO_NUMERO_REGISTRO_PENDENTE");
    // Only a pending mark with the same number is followed up. If the service knows that number,
    // its id is saved and nothing is posted; if it does not, the code goes on and posts the title
    // as new.
    if (!pendente.isEmpty() && pendente == nosso) {
        for (const SituacaoBoleto& s : cliente.situacao({nosso}, "TituloNossoNumero"))
            if (!s.idIntegracao.isEmpty()) {
                GravaRegistro(titulo, conta, s.idIntegracao);
                sucessos << QStringLiteral("Boleto com título nosso número ") + nosso + QStringLiteral(" foi incluído.");
                return true;
            }
    }
    // Must come before the post: if the answer is lost, this mark is what tells the next run to
    // ask first. It also replaces the mark of a different number.
    MarcaRegistroPendente(titulo, nosso);
    // The row still carries its own number, so a replacement has to be handed to the JSON builder
    // separately.
    QHash<QString, QString> textos;
    if (!nossoNumero.isEmpty())
        textos.insert(QStringLiteral("NUMERO_TITULO_BANCO"), nossoNumero);
    // The address takes a batch, hence the brackets that make an array of one boleto.
    const net::HttpReply r =
        cliente.pede("POST", cliente.lote(), "[" + MontarJSONBoleto(titulos, MapaBoletos(), observacao, textos) + "]");
    // An answer that did not come leaves the registration pending, for the next run to ask about.
    if (r.error != net::ErrorKind::None && r.error != net::ErrorKind::HttpStatus)
        throw net::HttpError(r);
    if (r.error == net::ErrorKind::HttpStatus && r.status == 400) {
        // The empty id clears the pending mark, so the corrected title is posted anew next time
        // without a question about this number.
        GravaRegistro(titulo, conta, QString());
        // The two texts become separate entries of the list, and so separate lines in the caller's
        // log.
        erros << QStringLiteral("Boleto com o título nosso número ") + nosso + QStringLiteral(" não foi incluído. ")
              << QStringLiteral("Verifique os campos Cedente Conta Número, Cedente Código Banco e/ou Cedente Convenio Número. "
                                "Campos Obrigatórios. ");
        return false;
    }
    if (r.error == net::ErrorKind::HttpStatus && r.status == 403) {
        GravaRegistro(titulo, conta, QString());
        erros << QStringLiteral("Boleto com título nosso número ") + nosso + QStringLiteral(" não foi incluído. ")
              << QStringLiteral("Número do Banco, Conta e/ou Dígito Verificador Inválidos. ");
        return false;
    }
    if (r.error == net::ErrorKind::HttpStatus) {
        GravaRegistro(titulo, conta, QString());
        erros << QStringLiteral("Boleto com título nosso número ") + nosso + QStringLiteral(" não foi incluído: ") + r.errorText;
        return false;
    }
    // A good HTTP status says only that the request was processed; whether the boleto was accepted
    // is in the body.
    const RespostaInclusao resposta = LeRespostaInclusao(r.body);
    if (!resposta.sucesso) {
        GravaRegistro(titulo, conta, QString());
        erros << QStringLiteral("Ocorreu um erro:") + resposta.erros;
        return false;
    }
    sucessos << QStringLiteral("Boleto com título nosso número ") + nosso + QStringLiteral(" foi incluído.");
    // If this update fails, the mark written earlier is still there and the next run with the same
    // number finds the boleto at the service instead of posting it again.
    GravaRegistro(titulo, conta, resposta.idIntegracao);
    return true;
}

// Walks the whole dataset from its first row, moving its cursor, and returns how many titles are
// registered, including those that already were. observacao is called once per row while the
// cursor stands on it, so its text can depend on the title.
int IncluirBoletosPlugBoleto(db::TDataSet& titulos, const std::function<QString()>& observacao, const LogRegistro& log)
{
    QStringList erros, sucessos;
    int incluidos = 0;
    for (titulos.First(); !titulos.Eof(); titulos.Next())
        incluidos += IncluirBoletoAtual(titulos, observacao ? observacao() : QString(), erros, sucessos) ? 1 : 0;
    if (log) {
        for (const QString& e : erros)
            log(e, ui::clRed);
        for (const QString& s : sucessos)
            log(s, ui::clGreen);
    } else if (!erros.isEmpty()) {
        // Without a log only the errors are shown, gathered in one box; successes are told by the
        // return value alone.
        ui::Application->MessageBox(erros.join(u'\r'), QStringLiteral("Atenção"), ui::MB_OK | ui::MB_ICONWARNING);
    }
    return incluidos;
}

// Asks for the print of one registered boleto, stores the PDF with the title and writes it to a
// folder. It returns the file's path. An empty path covers several cases: an id the service does
// not know, a reported failure, a call origin that stores nothing, a boleto already stored, or a
// file that could not be written.
QString GerarPDFBoletoPlugBoleto(double titulo, double valor, const QString& idIntegracao, const QString& origemSistema,
                                 const QString& origemChamada, const QString& justificativa, const QString& pasta,
                                 const std::function<void(const QString&)>& aviso)
{
    Cliente cliente;
    if (cliente.situacao({idIntegracao}).isEmpty())
        return QString();
    // A print request of this one boleto, of the default kind.
    const QByteArray pedido = QByteArray("{\"TipoImpressao\":0,\"Boletos\":[") + [&] {
        // The JSON is put together by hand, so quotes and backslashes are dropped from the id to
        // keep the string intact: ab"c is sent as abc.
        QByteArray s;
        s += '"';
        s += QString(idIntegracao).remove(u'"').remove(u'\\').toUtf8();
        s += '"';
        return s;
    }() + "]}";
    const net::HttpReply r = cliente.pedeImpressao(pedido);
    if (!r.ok())
        throw net::HttpError(r);
    // A failed boleto comes back with a successful status and is recognised by this word in the
    // body. The state is then asked again to obtain the reason. With aviso the caller is told and
    // can continue with other titles; without it the failure is thrown.
    if (r.body.contains("FALHA")) {
        const QList<SituacaoBoleto> s = cliente.situacao({idIntegracao}, "idIntegracao");
        const QString mensagem = QStringLiteral("Atenção! Boleto em situação de Falha, por favor, verifique os dados do título. ")
                                 + (s.isEmpty() ? QString() : s.first().motivo);
        if (!aviso)
            throw core::Exception(mensagem);
        aviso(mensagem);
        return QString();
    }
    // For other origins the work ends with the print request: nothing is downloaded or stored.
    if (origemChamada != u"E-DOC" && origemChamada != u"TITULOS_RECEBER")
        return QString();
    // E-DOC keeps a single stored boleto per title, while TITULOS_RECEBER may add another row to a
    // title that has one.
    if (origemChamada == u"E-DOC" && !semBoletoArmazenado(titulo))
        return QString();
    // Downloaded before the transaction begins, so the database is not held in it during a wait
    // that can last the full limit.
    const QByteArray pdf = cliente.baixa(LeProtocolo(r.body));
    // The name consists of the current day and the id, so printing the same boleto again on that
    // day overwrites the file in the folder.
    const QString nome = U_NORIX::NomeArquivoSeguro(QStringLiteral("pb_%1_%2.pdf")
                                                        .arg(core::FormatDateTime(QStringLiteral("dd-mm-yyyy"), core::Date()),
                                                             idIntegracao));
    const QString origem = origemSistema == u"FINANCEIRO" ? QStringLiteral("M") : origemSistema == u"GESTAO_VENDAS" ? QStringLiteral("A") : QString();
    db::Transaction transacao(*db::TDatabase::FindDatabase(QStringLiteral("Data_Base")));
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_GravarTituloReceberBoleto"), QStringLiteral(
        "INSERT INTO NORIX_FIN.TITULO_RECEBER_BOLETO (ID_TITULO_RECEBER_BOLETO, SEQUENCIAL_TITULO_RECEBER, NOME_ARQUIVO, "
        "BOLETO_IMPRESSO, USUARIO_CRIACAO, DATA_CRIACAO, ORIGEM, VALOR_BOLETO, JUSTIFICATIVA) VALUES "
        "(NORIX_FIN.SQ_TITULO_RECEBER_BOLETO.NEXTVAL, :TITULO, :NOME, :PDF, USER, SYSDATE, :ORIGEM, :VALOR, :JUSTIFICATIVA)")));
    q->ParamByName(QStringLiteral("TITULO"))->SetAsFloat(titulo);
    q->ParamByName(QStringLiteral("NOME"))->SetAsString(nome);
    q->ParamByName(QStringLiteral("PDF"))->SetAsBlob(pdf);
    q->ParamByName(QStringLiteral("ORIGEM"))->SetAsString(origem);
    q->ParamByName(QStringLiteral("VALOR"))->SetAsFloat(valor);
    // A justification is kept only together with an origin; for an unlisted system both are stored
    // empty.
    q->ParamByName(QStringLiteral("JUSTIFICATIVA"))->SetAsString(origem.isEmpty() ? QString() : justificativa);
    q->ExecSQL();
    transacao.Commit();
    // The row is committed by now. A failed write returns an empty path although the PDF is in the
    // database.
    const QString arquivo = QDir(pasta.isEmpty() ? QDir::tempPath() : pasta).filePath(nome);
    QFile f(arquivo);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(pdf) == pdf.size())
        return arquivo;
    return QString();
}

// Handles the rows one at a time and counts those that ended with a file. Rows without an id were
// never registered and are passed over. The cursor is left at the end.
int GerarPDFBoletosPlugBoleto(db::TDataSet& dados, const QString& origemSistema, const QString& origemChamada,
                              const QString& justificativa, const QString& pasta)
{
    int gerados = 0;
    for (dados.First(); !dados.Eof(); dados.Next()) {
        const QString id = texto(dados, "ID_INTEGRACAO_PLUGBOLETO");
        if (id.isEmpty())
            continue;
        // A boleto the service failed is told, and the next title goes on.
        const QString arquivo = GerarPDFBoletoPlugBoleto(
            dados.FindField(QStringLiteral("SEQUENCIAL_TITULO_RECEBER"))->AsFloat(), dados.FindField(QStringLiteral("VALOR"))->AsFloat(),
            id, origemSistema, origemChamada, justificativa, pasta, [](const QString& m) {
                ui::Application->MessageBox(m, QStringLiteral("Atenção"), ui::MB_OK | ui::MB_ICONWARNING);
            });
        gerados += arquivo.isEmpty() ? 0 : 1;
    }
    return gerados;
}

// Prints the registered boletos of the dataset into one PDF with a fixed name and returns its
// path, or an empty string when the service refuses the request. "Print" sends the file to the
// printer, "Open" shows it, and any other action only leaves it in the folder.
QString SolicitarImpressaoBoletos(db::TDataSet& dados, const QString& acao, const LogRegistro& log, const QString& pasta)
{
    if (pasta.isEmpty())
        throw core::Exception(QStringLiteral("A pasta do lote de boletos não foi informada."));
    const QString arquivo = QDir(pasta).filePath(QStringLiteral("QUORVANEPlugBoleto.pdf"));
    QStringList ids;
    for (dados.First(); !dados.Eof(); dados.Next())
        if (!texto(dados, "ID_INTEGRACAO_PLUGBOLETO").isEmpty())
            ids << texto(dados, "ID_INTEGRACAO_PLUGBOLETO");
    Cliente cliente;
    const QList<SituacaoBoleto> situacoes = cliente.situacao(ids);
    if (situacoes.isEmpty() && log)
        log(QStringLiteral("Não foi possível solicitar os Boletos"), ui::clRed);
    // The print request is limited to ids that the service itself returned, which may be fewer
    // than those in the dataset.
    QStringList prontos;
    for (const SituacaoBoleto& s : situacoes)
        prontos << s.idIntegracao;
    const net::HttpReply r = cliente.pedeImpressao(MontarJSONImpressao(&dados, MapaImpressao(), prontos));
    // These four statuses are shown to the user; other failures just return the empty path below.
    if (r.error == net::ErrorKind::HttpStatus && QList<int>{400, 401, 403, 404}.contains(r.status)) {
        ui::Application->MessageBox(QStringLiteral("Ocorreu algum Erro ao Solicitar o Processo de Geração de Boletos. "),
                                    QStringLiteral("Atenção"), ui::MB_OK | ui::MB_ICONWARNING);
        return QString();
    }
    if (!r.ok())
        return QString();
    const QByteArray pdf = cliente.baixa(LeProtocolo(r.body));
    // The previous batch has the same name. It is removed only once the new PDF has been received,
    // so a failed download leaves the old file in place.
    QFile::remove(arquivo);
    QFile f(arquivo);
    if (!f.open(QIODevice::WriteOnly) || f.write(pdf) != pdf.size())
        throw core::Exception(QStringLiteral("Não foi possível gravar o lote de boletos em ") + arquivo);
    // Closed explicitly so that the content is on disk before another program reads it for
    // printing or viewing.
    f.close();
    if (acao == u"Print")
        U_NORIX::ImprimeArquivo(arquivo);
    else if (acao == u"Open")
        U_NORIX::AbreArquivo(arquivo);
    return arquivo;
}

} // namespace boletos
