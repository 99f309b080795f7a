/*
 * Plays the SMP port with text searches on the body instead of an XML parser. The operation comes
 * from the SOAPAction header; the token is checked first, then an insertion is served, and
 * whatever is left must name a known SMP. The set conhecidas_ ties the calls together: inserting
 * adds a "number/year" key, searching needs it and cancelling removes it.
 */
#include "tests/support/net/SmpPeer.h"

#include <QDate>
#include <QRegularExpression>

namespace support {

namespace {

// Finds the first element of that name, with or without a prefix, as in <x:token>12</x:token>. The
// opening tag must have no attributes and the content no child elements; otherwise, or when the
// element is absent, the result is empty.
QString campo(const QByteArray& corpo, const char* nome)
{
    const QRegularExpression re(QStringLiteral("<(?:\\w+:)?%1>([^<]*)</").arg(QLatin1String(nome)));
    return re.match(QString::fromUtf8(corpo)).captured(1);
}

QByteArray mensagem(int codigo, const QString& texto)
{
    return "<b:RetornoMensagem><b:Codigo>" + QByteArray::number(codigo) + "</b:Codigo><b:Mensagem>" + texto.toUtf8()
           + "</b:Mensagem></b:RetornoMensagem>";
}

PeerAnswer resposta(const QByteArray& operacao, const QByteArray& conteudo)
{
    return PeerAnswer::text(
        R"(<s:Envelope xmlns:s="http://schemas.xmlsoap.org/soap/envelope/"><s:Body><)" + operacao
            + R"(Response xmlns="http://tempuri.org/"><)" + operacao
            + R"(Result xmlns:a="http://schemas.datacontract.org/2004/07/ApisulLog.Integracao.Modelo.Retorno")"
              R"( xmlns:b="http://schemas.datacontract.org/2004/07/ApisulLog.Modelo.Retorno")"
              R"( xmlns:c="http://schemas.datacontract.org/2004/07/ApisulLog.Integracao.Modelo">)"
            + conteudo + "</" + operacao + "Result></" + operacao + "Response></s:Body></s:Envelope>",
        200, "text/xml; charset=utf-8");
}

// A refusal is still HTTP 200, so a client must read TransacaoOk to notice it.
PeerAnswer recusa(const QByteArray& operacao, int codigo, const QString& texto)
{
    return resposta(operacao,
                    "<a:MensagensErro>" + mensagem(codigo, texto) + "</a:MensagensErro><a:TransacaoOk>false</a:TransacaoOk>");
}

} // namespace

PeerAnswer SmpPeer::atende(const PeerRequest& r)
{
    QByteArray acao = r.header("SOAPAction");
    acao.replace('"', "");
    // Keeps what follows the last slash; without a slash lastIndexOf gives -1 and the whole action
    // is kept.
    const QByteArray operacao = acao.mid(acao.lastIndexOf('/') + 1);
    bool tokenOk = false;
    // Only the success flag counts: "42" passes, while "12x" or a missing token is refused.
    campo(r.body, "token").toInt(&tokenOk);
    if (!tokenOk)
        return recusa(operacao, 401, QStringLiteral("Token inválido"));
    const QString smp = campo(r.body, "NumeroSMP") + u'/' + campo(r.body, "AnoSMP");
    if (operacao == "InsereSMP") {
        // The first insertion gets number 1234 and IdSMP 91234. Its key must have the same form as
        // smp above, or later calls won't find it.
        const int numero = proximo_++;
        const int ano = QDate::currentDate().year();
        conhecidas_.insert(QString::number(numero) + u'/' + QString::number(ano));
        // A success also carries a warning, so a client must not take every message for an error.
        return resposta(operacao, "<a:MensagensErro/><a:TransacaoOk>true</a:TransacaoOk><a:MensagensAviso>"
                                      + mensagem(7, QStringLiteral("Ponto sem coordenadas: localizado pelo endereço"))
                                      + "</a:MensagensAviso><a:MensagensSucesso>"
                                      + mensagem(CodigoSucesso, QStringLiteral("SMP gerada com sucesso"))
                                      + "</a:MensagensSucesso><a:AnoSMP>" + QByteArray::number(ano)
                                      + "</a:AnoSMP><a:IdSMP>" + QByteArray::number(90000 + numero)
                                      + "</a:IdSMP><a:NumeroSMP>" + QByteArray::number(numero) + "</a:NumeroSMP>");
    }
    // Comes before the operation is looked at, so an unsupported operation on an unknown SMP gets
    // this refusal and not the 500 below.
    if (!conhecidas_.contains(smp))
        return recusa(operacao, 404, QStringLiteral("SMP ") + smp + QStringLiteral(" não encontrada"));
    if (operacao == "BuscaSMP")
        return resposta(operacao, "<a:MensagensErro/><a:TransacaoOk>true</a:TransacaoOk><a:SMP><c:NumeroSMP>"
                                      + smp.section(u'/', 0, 0).toUtf8()
                                      + "</c:NumeroSMP><c:Status>EM MONITORAMENTO</c:Status></a:SMP>");
    if (operacao == "CancelaSMP") {
        conhecidas_.remove(smp);
        return resposta(operacao,
                        "<a:MensagensErro/><a:TransacaoOk>true</a:TransacaoOk><a:SMPCancelada>true</a:SMPCancelada>");
    }
    return PeerAnswer::text("no operation " + operacao, 500);
}

} // namespace support
