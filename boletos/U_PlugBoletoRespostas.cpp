// The registration service's answers, read with a real JSON decoder (its "\u" escapes whole): kept
// apart from the client, so that the fuzz target reads them alone.
#include "boletos/U_PlugBoleto.h"

#include "core/Exceptions.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace boletos {

namespace {

// Parses an answer and hands back its top-level object. A syntax error and a valid document that
// is not an object, such as an array, both raise, so the readers below chain their lookups without
// testing the result.
QJsonObject documento(const QByteArray& resposta)
{
    QJsonParseError erro;
    const QJsonDocument d = QJsonDocument::fromJson(resposta, &erro);
    if (erro.error != QJsonParseError::NoError || !d.isObject())
        throw core::Exception(QStringLiteral("Resposta do serviço de registro de boletos ilegível: ") + erro.errorString());
    return d.object();
}

} // namespace

RespostaInclusao LeRespostaInclusao(const QByteArray& resposta)
{
    // A missing "_dados", or one that is not an object, becomes an empty object here and reads as
    // no success and no error text.
    const QJsonObject dados = documento(resposta).value(QStringLiteral("_dados")).toObject();
    RespostaInclusao r;
    const QJsonArray sucesso = dados.value(QStringLiteral("_sucesso")).toArray();
    r.sucesso = !sucesso.isEmpty();
    // first() of an empty array yields an undefined value, so a refused boleto leaves the id
    // empty. toVariant() accepts the id as a number or as a string.
    r.idIntegracao = sucesso.first().toObject().value(QStringLiteral("idintegracao")).toVariant().toString();
    const QJsonValue erros =
        dados.value(QStringLiteral("_falha")).toArray().first().toObject().value(QStringLiteral("_erro")).toObject().value(QStringLiteral("erros"));
    // An object such as {"cedente":["inválido"]} is kept as "cedente":["inválido"], nested braces
    // removed too; a plain string is kept as it is.
    if (erros.isObject())
        r.erros = QString::fromUtf8(QJsonDocument(erros.toObject()).toJson(QJsonDocument::Compact)).remove(u'{').remove(u'}');
    else if (!erros.isUndefined() && !erros.isNull())
        r.erros = erros.toVariant().toString();
    return r;
}

QList<SituacaoBoleto> LeRespostaSituacao(const QByteArray& resposta)
{
    QList<SituacaoBoleto> lista;
    // Here "_dados" is an array, not the object the other two readers expect; any other type gives
    // an empty list.
    for (const QJsonValue& v : documento(resposta).value(QStringLiteral("_dados")).toArray()) {
        const QJsonObject b = v.toObject();
        lista.append({b.value(QStringLiteral("idintegracao")).toVariant().toString(), b.value(QStringLiteral("situacao")).toString(),
                      b.value(QStringLiteral("motivo")).toVariant().toString()});
    }
    return lista;
}

QString LeProtocolo(const QByteArray& resposta)
{
    const QString p = documento(resposta).value(QStringLiteral("_dados")).toObject().value(QStringLiteral("protocolo")).toVariant().toString();
    // An absent protocol raises, so a caller never receives an empty one.
    if (p.isEmpty())
        throw core::Exception(QStringLiteral("O serviço de registro de boletos não devolveu o protocolo da impressão."));
    return p;
}

} // namespace boletos
