/*
 * Checks each endorsement request against the SOAP binding and answers it from a script. What is
 * wrong with a request does not change the answer: it is gathered in the problema of the recorded
 * Chamada, which the test must look at. Scripted steps wait in roteiro_ and are used one per
 * request, with plain endorsement as the default. The mutex covers the record, the script and the
 * protocol counter, while parsing and building the reply work on local data.
 */
#include "tests/support/net/SeguradoraPeer.h"

#include <QXmlStreamReader>

namespace support {

namespace {

const QString kNs = QStringLiteral("urn:ATMWebSvr");

QString escapa(const QString& s)
{
    return s.toHtmlEscaped();
}

// The date and hour are constants, so a test can expect exact values.
QString protocoloXml(const QString& numero)
{
    return QStringLiteral("<PROTOCOLO><DATA>19/12/2026</DATA><HORA>10:15:30</HORA><PROTOCOLONUMERO>%1</PROTOCOLONUMERO>"
                          "</PROTOCOLO>").arg(numero);
}

} // namespace

SeguradoraPeer::SeguradoraPeer() : peer_(testTlsIdentity())
{
    peer_.setHandler([this](const PeerRequest& r) { return atende(r); });
}

QString SeguradoraPeer::arquivoCA()
{
    // NORIX_TEST_TLS_DIR must be a string literal set by the build, since it is joined to the file
    // name at compile time.
    return QStringLiteral(NORIX_TEST_TLS_DIR "/ca.pem");
}

void SeguradoraPeer::responder(Resposta resposta, const QString& protocolo)
{
    QMutexLocker lock(&mutex_);
    roteiro_.enqueue({resposta, protocolo});
}

QList<SeguradoraPeer::Chamada> SeguradoraPeer::chamadas() const
{
    QMutexLocker lock(&mutex_);
    return chamadas_;
}

PeerAnswer SeguradoraPeer::atende(const PeerRequest& request)
{
    Chamada c;
    QStringList problemas;
    if (request.path != "/index.soap")
        problemas << QStringLiteral("path ") + QString::fromLatin1(request.path);
    // The quotes are part of the expected value, so an action sent without them is reported.
    if (request.header("SOAPAction") != "\"urn:ATMWebSvr#averbaCTe20\"")
        problemas << QStringLiteral("action ") + QString::fromLatin1(request.header("SOAPAction"));
    // Lower-casing accepts ISO-8859-1 in either case; the spacing must still match exactly.
    if (request.header("Content-Type").toLower() != "text/xml; charset=iso-8859-1")
        problemas << QStringLiteral("content type ") + QString::fromLatin1(request.header("Content-Type"));
    if (!request.body.startsWith("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"))
        problemas << QStringLiteral("declaration");
    // Decoded as the declaration says: a message in UTF-8 shows here as mangled accents.
    QXmlStreamReader xml(QString::fromLatin1(request.body));
    QStringList parametros;
    int nivel = 0;
    bool operacao = false;
    // Points to the field of c that the current parameter's text goes to, or is null when the text
    // is to be dropped.
    QString* alvo = nullptr;
    while (!xml.atEnd()) {
        const auto t = xml.readNext();
        if (t == QXmlStreamReader::StartElement) {
            ++nivel;
            if (nivel == 3) {
                operacao = xml.name() == u"averbaCTe20" && xml.namespaceUri() == kNs;
                if (!operacao)
                    problemas << QStringLiteral("operation ") + xml.name().toString();
            } else if (nivel == 4 && operacao) {
                const QString n = xml.name().toString();
                parametros << n;
                // An unknown parameter gets no target, but its name is already in parametros and
                // shows up in the check after the loop.
                alvo = n == u"usuario" ? &c.usuario : n == u"senha" ? &c.senha : n == u"codatm" ? &c.codatm
                       : n == u"xmlCTe" ? &c.xml : nullptr;
                if (xml.namespaceUri() != kNs)
                    problemas << QStringLiteral("namespace of ") + n;
            }
        } else if (t == QXmlStreamReader::EndElement) {
            --nivel;
            alvo = nullptr;
        } else if (t == QXmlStreamReader::Characters && alvo) {
            *alvo += xml.text();
        }
    }
    if (xml.hasError())
        problemas << xml.errorString();
    // The comparison is of the whole list, so a missing, extra, repeated or swapped parameter is
    // reported.
    if (parametros != QStringList{"usuario", "senha", "codatm", "xmlCTe"})
        problemas << QStringLiteral("parameters ") + parametros.join(u',');
    c.problema = problemas.join(QStringLiteral("; "));

    QPair<Resposta, QString> passo{Resposta::Averbado, QString()};
    {
        QMutexLocker lock(&mutex_);
        // Recording the call and taking its step under one lock keeps the two in the same order
        // when requests overlap.
        chamadas_ << c;
        if (!roteiro_.isEmpty())
            passo = roteiro_.dequeue();
        // The counter moves for any step without a protocol, even one whose answer does not show
        // it. After an Erro as the first call, the next endorsement is AVB000002, not AVB000001.
        if (passo.second.isEmpty())
            passo.second = QStringLiteral("AVB%1").arg(++numero_, 6, 10, QLatin1Char('0'));
    }
    // The CT-e's number: its nCT, or the number inside its access key.
    const qsizetype i = c.xml.indexOf(QLatin1String("<nCT>")), f = c.xml.indexOf(QLatin1String("</nCT>"));
    const qsizetype k = c.xml.indexOf(QLatin1String("Id=\"CTe"));
    // "<nCT>" is 5 characters long: in <nCT>123</nCT> i is 0 and f is 8, so 3 characters are taken
    // from position 5.
    const QString numDoc = i >= 0 && f > i ? c.xml.mid(i + 5, f - i - 5)
                           : k >= 0        ? QString::number(c.xml.mid(k + 8 + 25, 9).toInt())
                                           : QString();
    const QString doc = QStringLiteral("<NUMDOC>%1</NUMDOC><SERIEDOC>1</SERIEDOC><FILIALDOC>1</FILIALDOC>"
                                       "<CNPJEMISSOR>12345678000195</CNPJEMISSOR>").arg(numDoc);
    QString resposta;
    switch (passo.first) {
    case Resposta::Averbado:
        resposta = QStringLiteral("<Resposta><AVERBADO>%1%2</AVERBADO></Resposta>").arg(doc, protocoloXml(passo.second));
        break;
    case Resposta::Teste:
        resposta = QStringLiteral("<Resposta><TESTE>%1%2</TESTE></Resposta>").arg(doc, protocoloXml(passo.second));
        break;
    case Resposta::Erro:
        resposta = QStringLiteral("<Resposta><ERRO>%1<ERRODETALHE><CODIGO>920</CODIGO><VALORENVIADO>0,00</VALORENVIADO>"
                                  "<VALORESPERADO>maior que zero</VALORESPERADO><LIMITE></LIMITE>"
                                  "<DESCCOMPLETA>Valor da mercadoria não informado</DESCCOMPLETA></ERRODETALHE></ERRO>"
                                  "</Resposta>").arg(doc);
        break;
    case Resposta::JaAverbado:
        // Unlike the plain error, this one carries a protocol inside ERRODETALHE, so the caller
        // can still read it from a refusal.
        resposta = QStringLiteral("<Resposta><ERRO>%1<ERRODETALHE><CODIGO>001</CODIGO>"
                                  "<DESCCOMPLETA>Documento já averbado</DESCCOMPLETA>%2</ERRODETALHE></ERRO></Resposta>")
                       .arg(doc, protocoloXml(passo.second));
        break;
    case Resposta::Falha:
        // Returns at once, because a fault takes the place of the response element built below.
        return PeerAnswer::text(QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><SOAP-ENV:Envelope "
                                               "xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\"><SOAP-ENV:Body>"
                                               "<SOAP-ENV:Fault><faultcode>SOAP-ENV:Server</faultcode>"
                                               "<faultstring>Usuário ou senha inválidos</faultstring></SOAP-ENV:Fault>"
                                               "</SOAP-ENV:Body></SOAP-ENV:Envelope>").toLatin1(),
                                500, "text/xml; charset=ISO-8859-1");
    }
    // The insurer's XML travels as escaped text inside return, <Resposta> becoming
    // &lt;Resposta&gt;, so the client has to parse twice. The bytes are then Latin-1, to agree
    // with the declaration and the content type.
    const QString envelope = QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><SOAP-ENV:Envelope "
                                            "xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\"><SOAP-ENV:Body>"
                                            "<ns1:averbaCTe20Response xmlns:ns1=\"urn:ATMWebSvr\"><return>%1</return>"
                                            "</ns1:averbaCTe20Response></SOAP-ENV:Body></SOAP-ENV:Envelope>")
                                 .arg(escapa(resposta));
    return PeerAnswer::text(envelope.toLatin1(), 200, "text/xml; charset=ISO-8859-1");
}

} // namespace support
