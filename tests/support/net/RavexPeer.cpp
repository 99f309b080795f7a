/*
 * Answers the SOAP trip port from an in-memory table of trips. A request body is flattened by le
 * into its operation, that operation's namespace and a map of field texts, and atende then checks
 * the action header, the credentials and the operation, in that order. Import and cancel meet in
 * viagens_, where a cancel must name both the id and the load that an import stored. Refusals of
 * business go out as a negative id with HTTP 200, protocol errors as a fault with HTTP 500.
 */
#include "tests/support/net/RavexPeer.h"

#include <QXmlStreamReader>

namespace support {

namespace {

// The namespace the request's operation element is in, and the texts of the elements below it
// by local name (the first of each name).
struct Pedido {
    QString operacao, nameSpace;
    QHash<QString, QString> textos;
};

Pedido le(const QByteArray& corpo)
{
    Pedido p;
    QXmlStreamReader x(corpo);
    int profundidade = 0;
    while (!x.atEnd()) {
        const auto t = x.readNext();
        if (t == QXmlStreamReader::StartElement) {
            ++profundidade;
            // Envelope is depth 1 and Body depth 2, so the element at depth 3 is the operation.
            if (profundidade == 3) {
                p.operacao = x.name().toString();
                p.nameSpace = x.namespaceUri().toString();
            } else if (profundidade > 3 && !p.textos.contains(x.name().toString())) {
                const QString nome = x.name().toString();
                // These three only group other fields, so the loop goes down into them and stores
                // their children by name. Any other field is read whole.
                if (nome != u"Viagem" && nome != u"Entregas" && nome != u"Entrega") {
                    p.textos.insert(nome, x.readElementText(QXmlStreamReader::IncludeChildElements));
                    // readElementText has already consumed the end tag, so the loop won't see it.
                    // Without this step the depth would grow by one with each field read.
                    --profundidade;
                }
            }
        } else if (t == QXmlStreamReader::EndElement) {
            --profundidade;
        }
    }
    return p;
}

QByteArray escapado(const QString& texto)
{
    return texto.toHtmlEscaped().toUtf8();
}

PeerAnswer envelope(const QByteArray& corpo, int status = 200)
{
    return PeerAnswer::text(R"(<?xml version="1.0" encoding="utf-8"?><soap:Envelope xmlns:soap="http://schemas.xmlsoap.org/soap/envelope/")"
                            R"( xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" xmlns:xsd="http://www.w3.org/2001/XMLSchema">)"
                            R"(<soap:Body>)" + corpo + "</soap:Body></soap:Envelope>",
                            status, "text/xml; charset=utf-8");
}

// Used where a test builds an answer with no request at hand; atende echoes the namespace of the
// request instead.
const QByteArray NameSpacePadrao = "http://sivirafull.invalid/sivirafull/Service.asmx";

PeerAnswer retorno(const QByteArray& operacao, const QByteArray& ns, int id, const QString& mensagem,
                   const QString& identificador)
{
    QByteArray corpo = "<" + operacao + "Response xmlns=\"" + ns + "\"><" + operacao + "Result><Id>" + QByteArray::number(id)
                       + "</Id><Mensagem>" + escapado(mensagem) + "</Mensagem>";
    if (!identificador.isEmpty())
        corpo += "<Identificador>" + escapado(identificador) + "</Identificador>";
    return envelope(corpo + "</" + operacao + "Result></" + operacao + "Response>");
}

} // namespace

void RavexPeer::credenciais(const QString& login, const QString& senha)
{
    login_ = login;
    senha_ = senha;
    exigeCredenciais_ = true;
}

PeerAnswer RavexPeer::resposta(const QByteArray& operacao, int id, const QString& mensagem, const QString& identificador)
{
    return retorno(operacao, NameSpacePadrao, id, mensagem, identificador);
}

PeerAnswer RavexPeer::falha(const QString& texto)
{
    return envelope("<soap:Fault><faultcode>soap:Server</faultcode><faultstring>" + escapado(texto)
                        + "</faultstring><detail/></soap:Fault>",
                    500);
}

PeerAnswer RavexPeer::atende(const PeerRequest& r)
{
    const Pedido p = le(r.body);
    QByteArray acao = r.header("SOAPAction");
    acao.replace('"', "");
    // For namespace N and operation ImportarViagem the action must be N/ImportarViagem, with or
    // without quotes. A body with no element at depth 3 leaves the operation empty and ends here
    // too.
    if (p.operacao.isEmpty() || acao != p.nameSpace.toUtf8() + '/' + p.operacao.toUtf8())
        return falha(QStringLiteral("Server did not recognize the value of HTTP Header SOAPAction: ")
                     + QString::fromUtf8(acao) + u'.');
    const QByteArray operacao = p.operacao.toUtf8(), ns = p.nameSpace.toUtf8();
    if (exigeCredenciais_ && (p.textos.value(QStringLiteral("Login")) != login_ || p.textos.value(QStringLiteral("Senha")) != senha_))
        return retorno(operacao, ns, -1, QStringLiteral("Login ou senha inválidos"), {});
    const QString identificador = p.textos.value(QStringLiteral("Identificador"));
    if (operacao == "ImportarViagem") {
        // Ids run 5001, 5002 and so on, and a cancelled id is not given out again.
        const int id = proxima_++;
        viagens_.insert(id, identificador);
        return retorno(operacao, ns, id, QStringLiteral("Viagem importada com sucesso"), identificador);
    }
    if (operacao == "CancelarViagem") {
        const int id = p.textos.value(QStringLiteral("IdViagem")).toInt();
        // A missing or non-numeric IdViagem becomes 0, which is below the first id and so is not
        // found. A second cancel of the same trip also gets -2, since the first removed it.
        if (!viagens_.contains(id) || viagens_.value(id) != identificador)
            return retorno(operacao, ns, -2, QStringLiteral("Viagem %1 não encontrada").arg(id), identificador);
        viagens_.remove(id);
        return retorno(operacao, ns, id, QStringLiteral("Viagem cancelada"), identificador);
    }
    return falha(QStringLiteral("Operação não suportada: ") + p.operacao);
}

} // namespace support
