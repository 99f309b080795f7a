/*
 * Plays the life of a boleto over HTTP: registration, situation query, print request and download
 * of the PDF. Every request passes through responde, which checks the identity headers and then
 * chooses by path and method. The scripting methods fill tables that responde looks up, by attempt
 * number for registrations and by boleto id for prints. One mutex guards those tables and the
 * records, because tests script and read them while requests are being answered.
 */
#include "tests/support/net/RegistroBoletoPeer.h"

#include <QFont>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QUrlQuery>

namespace support {

namespace {

PeerAnswer json(const QJsonObject& o, int status = 200)
{
    return PeerAnswer::text(QJsonDocument(o).toJson(QJsonDocument::Compact), status, "application/json; charset=utf-8");
}

// A PDF page that reads the boletos of a print.
QByteArray pdf(const QStringList& linhas)
{
    // The directory and the file in it are deleted when the function returns, after the bytes have
    // been read.
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QStringLiteral("b.pdf"));
    {
        // The inner block matters: the painter and then the writer are destroyed at its end, which
        // completes the PDF before it is read back.
        QPdfWriter writer(arquivo);
        QPainter painter(&writer);
        painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 14));
        int y = 400;
        for (const QString& l : linhas) {
            painter.drawText(QPoint(300, y), l);
            y += 400;
        }
    }
    QFile f(arquivo);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

} // namespace

RegistroBoletoPeer::RegistroBoletoPeer(const QString& token, const QString& cnpj)
    : http_(testTlsIdentity()), token_(token), cnpj_(cnpj)
{
    // The handler keeps a pointer to this object, so the object must stay at the same address
    // while http_ can call it.
    http_.setHandler([this](const PeerRequest& r) { return responde(r); });
}

QString RegistroBoletoPeer::url() const
{
    return const_cast<HttpPeer&>(http_).url(QStringLiteral("/")).toString(QUrl::StripTrailingSlash);
}

void RegistroBoletoPeer::recusaRegistro(int n, int status)
{
    QMutexLocker l(&mutex_);
    recusas_.insert(n, status);
}

void RegistroBoletoPeer::falhaRegistro(int n, const QByteArray& errosJson)
{
    QMutexLocker l(&mutex_);
    falhas_.insert(n, errosJson);
}

void RegistroBoletoPeer::atrasaRespostaRegistro(int n, int ms)
{
    QMutexLocker l(&mutex_);
    atrasos_.insert(n, ms);
}

void RegistroBoletoPeer::falhaImpressao(const QString& idIntegracao, const QString& motivo)
{
    QMutexLocker l(&mutex_);
    falhaImpressao_.insert(idIntegracao, motivo);
}

QList<QByteArray> RegistroBoletoPeer::registrados() const
{
    QMutexLocker l(&mutex_);
    return registrados_;
}

QStringList RegistroBoletoPeer::idsRegistrados() const
{
    QMutexLocker l(&mutex_);
    return ids_;
}

PeerAnswer RegistroBoletoPeer::responde(const PeerRequest& r)
{
    QMutexLocker l(&mutex_);
    // Checked before anything is counted, so a request answered 401 doesn't use up a registration
    // number.
    if (r.header("token-sh") != token_.toUtf8() || r.header("cnpj-sh") != cnpj_.toUtf8()
        || r.header("cnpj-cedente") != cnpj_.toUtf8())
        return json({{"_status", "erro"}, {"_mensagem", "token ou CNPJ inválido"}}, 401);
    const QByteArray caminho = r.path;
    if (caminho == "/api/v1/boletos/lote" && r.method == "POST") {
        // Counts attempts, not successes. With recusaRegistro(1, 400) the first post is refused
        // and the second is stored as PB2, though it is the first entry of registrados_.
        const int n = ++registros_;
        // A refusal wins over a failure scripted for the same attempt.
        if (recusas_.contains(n))
            return json({{"_status", "erro"}, {"_mensagem", "recusado"}}, recusas_.value(n));
        if (falhas_.contains(n)) {
            // Text that is not a JSON object gives an empty "erros" here.
            const QJsonObject erros = QJsonDocument::fromJson(falhas_.value(n)).object();
            return json({{"_status", "sucesso"},
                         {"_dados", QJsonObject{{"_sucesso", QJsonArray()},
                                                {"_falha", QJsonArray{QJsonObject{{"_erro", QJsonObject{{"erros", erros}}}}}}}}});
        }
        const QJsonDocument corpo = QJsonDocument::fromJson(r.body);
        // The body must be an array holding exactly one boleto; an empty array or a pair gets 400
        // and still uses up its number.
        if (!corpo.isArray() || corpo.array().size() != 1)
            return json({{"_status", "erro"}, {"_mensagem", "um boleto por pedido"}}, 400);
        const QString id = QStringLiteral("PB%1").arg(n);
        // Drops the outer brackets and keeps the bytes between them as sent: [{"a":1}] is stored
        // as {"a":1}. This relies on the brackets being the first and last bytes of the body.
        registrados_ << r.body.mid(1, r.body.size() - 2);
        // Both lists grow together, so ids_[i] belongs to registrados_[i]; the query by
        // TituloNossoNumero depends on that.
        ids_ << id;
        const PeerAnswer resposta = json({{"_status", "sucesso"},
                                          {"_dados", QJsonObject{{"_sucesso", QJsonArray{QJsonObject{{"idintegracao", id},
                                                                                                     {"situacao", "SALVO"}}}},
                                                                 {"_falha", QJsonArray()}}}});
        // The boleto is stored by now, so a client that gave up waiting can still find it through
        // the situation query.
        return atrasos_.contains(n) ? PeerAnswer::slow(atrasos_.value(n), resposta) : resposta;
    }
    if (caminho == "/api/v1/boletos" && r.method == "GET") {
        QJsonArray dados;
        const auto situacao = [&](const QString& id) {
            dados.append(QJsonObject{{"idintegracao", id},
                                     {"situacao", falhaImpressao_.contains(id) ? "FALHA" : "REGISTRADO"},
                                     {"motivo", falhaImpressao_.value(id)}});
        };
        // The filters add up rather than narrow each other, so a boleto matched by id and by
        // number is listed twice. Unknown ids are passed over, and a query that matches nothing
        // still answers "sucesso" with empty "_dados".
        for (const auto& [nome, valor] : r.queryFields()) {
            if (nome.compare(QLatin1String("IdIntegracao"), Qt::CaseInsensitive) == 0)
                for (const QString& id : valor.split(u',', Qt::SkipEmptyParts))
                    if (ids_.contains(id))
                        situacao(id);
            // Going through QVariant makes a number sent as JSON 123 and one sent as "123" both
            // match the query value 123.
            if (nome.compare(QLatin1String("TituloNossoNumero"), Qt::CaseInsensitive) == 0)
                for (int i = 0; i < registrados_.size(); ++i)
                    if (QJsonDocument::fromJson(registrados_[i]).object().value(QStringLiteral("TituloNossoNumero")).toVariant().toString()
                        == valor)
                        situacao(ids_[i]);
        }
        return json({{"_status", "sucesso"}, {"_dados", dados}});
    }
    if (caminho == "/api/v1/boletos/impressao/lote" && r.method == "POST") {
        QStringList pedidos;
        for (const QJsonValue& v : QJsonDocument::fromJson(r.body).object().value(QStringLiteral("Boletos")).toArray())
            pedidos << v.toVariant().toString();
        // One boleto scripted to fail fails the whole print request, and no protocol is created.
        for (const QString& id : pedidos)
            if (falhaImpressao_.contains(id))
                return json({{"_status", "erro"}, {"_dados", QJsonObject{{"situacao", "FALHA"}}}});
        // Protocols are not removed from the table, so its size plus one is a fresh number: PROT1,
        // then PROT2.
        const QString protocolo = QStringLiteral("PROT%1").arg(protocolos_.size() + 1);
        protocolos_.insert(protocolo, pedidos);
        return json({{"_status", "sucesso"}, {"_dados", QJsonObject{{"protocolo", protocolo}}}});
    }
    const QByteArray prefixo = "/api/v1/boletos/impressao/lote/";
    if (caminho.startsWith(prefixo) && r.method == "GET") {
        const QString protocolo = QString::fromUtf8(caminho.mid(prefixo.size()));
        if (!protocolos_.contains(protocolo))
            return json({{"_status", "erro"}, {"_mensagem", "protocolo desconhecido"}}, 400);
        // Rendering takes a moment: the first ask finds it not ready.
        if (!baixados_.contains(protocolo)) {
            // For PROT1 the first GET gets 404 "processando", and the second and later ones get
            // the PDF.
            baixados_.insert(protocolo);
            return json({{"_status", "processando"}}, 404);
        }
        QStringList linhas;
        for (const QString& id : protocolos_.value(protocolo))
            linhas << QStringLiteral("Boleto registrado ") + id;
        return PeerAnswer::text(pdf(linhas), 200, "application/pdf");
    }
    return json({{"_status", "erro"}, {"_mensagem", "caminho desconhecido"}}, 404);
}

} // namespace support
