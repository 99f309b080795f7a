#include "platform/net/HttpClient.h"

#include "core/Settings.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QMutexLocker>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QSslError>
#include <QStringDecoder>
#include <QThread>
#include <QTimer>
#include <QUrlQuery>

namespace net {

namespace {

constexpr int kFallbackTimeoutMs = 30000;

// Qt sends a request again by itself when its connection ends before the answer. A request that
// may change something at the service (a registration, a capture, a document sent) must never
// reach it twice unasked: its body is read through once and cannot be rewound, so that such an
// ending fails the call instead, and the caller decides (by asking the service what it holds).
class BodyReadOnce : public QIODevice {
public:
    BodyReadOnce(QByteArray data, QObject* parent) : QIODevice(parent), data_(std::move(data))
    {
        open(QIODevice::ReadOnly);
    }
    qint64 size() const override { return data_.size(); }
    // Qt rewinds only to send the body again (an empty one included), and a redirect that asks
    // for it again fails the same way.
    bool seek(qint64 pos) override { return pos == at_ && !data_.isEmpty() && QIODevice::seek(pos); }

protected:
    qint64 readData(char* to, qint64 max) override
    {
        const qint64 n = qMin(max, qint64(data_.size()) - at_);
        memcpy(to, data_.constData() + at_, size_t(n));
        at_ += n;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray data_;
    qint64 at_ = 0;
};

// RFC 9110's idempotent methods: sending one again changes nothing.
bool idempotent(const QByteArray& method)
{
    static const QList<QByteArray> methods = {"GET", "HEAD", "OPTIONS", "TRACE", "PUT", "DELETE"};
    return methods.contains(method.toUpper());
}
constexpr qint64 kFallbackMaxAnswerBytes = 64 * 1024 * 1024;

// The address as messages show it: no user part, no query (keys and tokens travel there).
QString shownAddress(const QUrl& url)
{
    return url.toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment);
}

QString reasonPhrase(const QNetworkReply& reply)
{
    return reply.attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
}

ErrorKind kindOf(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::NoError: return ErrorKind::None;
    case QNetworkReply::ConnectionRefusedError: return ErrorKind::Refused;
    case QNetworkReply::HostNotFoundError: return ErrorKind::HostNotFound;
    case QNetworkReply::TimeoutError: return ErrorKind::TimedOut;
    case QNetworkReply::SslHandshakeFailedError: return ErrorKind::Tls;
    case QNetworkReply::OperationCanceledError: return ErrorKind::Canceled;
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::ProtocolFailure:
    case QNetworkReply::ProtocolUnknownError:
    case QNetworkReply::ProtocolInvalidOperationError:
    case QNetworkReply::UnknownContentError:
        return ErrorKind::Protocol;
    default: return ErrorKind::Network;
    }
}

QString describe(ErrorKind kind, const QUrl& url, int timeoutMs, int status, const QString& reason,
                 const QString& detail, qint64 maxAnswerBytes = 0)
{
    const QString where = shownAddress(url);
    switch (kind) {
    case ErrorKind::None: return {};
    case ErrorKind::InvalidUrl:
        return QStringLiteral("Endereço inválido: \"%1\".").arg(where);
    case ErrorKind::Refused:
        return QStringLiteral("Conexão recusada por %1.").arg(where);
    case ErrorKind::HostNotFound:
        return QStringLiteral("Servidor não encontrado: %1.").arg(where);
    case ErrorKind::TimedOut:
        return QStringLiteral("Tempo esgotado (%1 ms) aguardando resposta de %2.").arg(timeoutMs).arg(where);
    case ErrorKind::Tls:
        return QStringLiteral("Falha na conexão segura (TLS) com %1: %2.").arg(where, detail);
    case ErrorKind::HttpStatus:
        return reason.isEmpty() ? QStringLiteral("%1 respondeu HTTP %2.").arg(where).arg(status)
                                : QStringLiteral("%1 respondeu HTTP %2 (%3).").arg(where).arg(status).arg(reason);
    case ErrorKind::Protocol:
        return QStringLiteral("Resposta inválida de %1: %2.").arg(where, detail);
    case ErrorKind::TooLarge:
        return QStringLiteral("Resposta de %1 maior que o limite de %2 bytes.").arg(where).arg(maxAnswerBytes);
    case ErrorKind::Canceled:
        return QStringLiteral("Requisição a %1 cancelada.").arg(where);
    case ErrorKind::Network:
        return QStringLiteral("Falha de comunicação com %1: %2.").arg(where, detail);
    }
    return {};
}

// Qt's own texts may repeat the whole address; keep the query out of them.
QString cleanDetail(QString text, const QUrl& url)
{
    text.replace(url.toString(), shownAddress(url));
    text.replace(url.toString(QUrl::FullyEncoded), shownAddress(url));
    return text;
}

HttpReply failure(ErrorKind kind, const QUrl& url, int timeoutMs, const QString& detail = {})
{
    HttpReply reply;
    reply.error = kind;
    reply.errorText = describe(kind, url, timeoutMs, 0, {}, detail);
    return reply;
}

} // namespace

QString errorKindName(ErrorKind kind)
{
    switch (kind) {
    case ErrorKind::None: return QStringLiteral("none");
    case ErrorKind::InvalidUrl: return QStringLiteral("invalid URL");
    case ErrorKind::Refused: return QStringLiteral("refused");
    case ErrorKind::HostNotFound: return QStringLiteral("host not found");
    case ErrorKind::TimedOut: return QStringLiteral("timed out");
    case ErrorKind::Tls: return QStringLiteral("TLS");
    case ErrorKind::HttpStatus: return QStringLiteral("HTTP status");
    case ErrorKind::Protocol: return QStringLiteral("protocol");
    case ErrorKind::TooLarge: return QStringLiteral("too large");
    case ErrorKind::Canceled: return QStringLiteral("canceled");
    case ErrorKind::Network: return QStringLiteral("network");
    }
    return {};
}

QByteArray HttpReply::header(const QByteArray& name) const
{
    for (const Header& h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    return {};
}

QString HttpReply::text() const
{
    QByteArray charset;
    for (const QByteArray& part : header("Content-Type").split(';')) {
        const QByteArray p = part.trimmed();
        if (p.size() > 8 && p.left(8).compare("charset=", Qt::CaseInsensitive) == 0)
            charset = p.mid(8).trimmed();
    }
    if (charset.size() >= 2 && (charset.startsWith('"') || charset.startsWith('\'')))
        charset = charset.mid(1, charset.size() - 2);
    if (!charset.isEmpty()) {
        QStringDecoder decoder(charset.constData());
        if (decoder.isValid())
            return decoder.decode(body);
    }
    return QString::fromUtf8(body);
}

HttpError::HttpError(const HttpReply& reply)
    : std::runtime_error(reply.errorText.toStdString()), reply_(reply)
{
}

QByteArray encodeFields(const Fields& fields)
{
    QByteArray out;
    for (const auto& [name, value] : fields) {
        if (!out.isEmpty())
            out += '&';
        out += QUrl::toPercentEncoding(name);
        out += '=';
        out += QUrl::toPercentEncoding(value);
    }
    return out;
}

QUrl withQuery(const QUrl& base, const Fields& fields)
{
    QUrl url = base;
    if (fields.isEmpty())
        url.setQuery(QString());
    else
        url.setQuery(QString::fromLatin1(encodeFields(fields)), QUrl::StrictMode);
    return url;
}

int defaultTimeoutMs()
{
    bool ok = false;
    const int ms = core::InstallationSetting(QStringLiteral("NORIX_HTTP_TIMEOUT_MS")).trimmed().toInt(&ok);
    return ok && ms > 0 ? ms : kFallbackTimeoutMs;
}

qint64 defaultMaxAnswerBytes()
{
    bool ok = false;
    const qint64 bytes = core::InstallationSetting(QStringLiteral("NORIX_HTTP_MAX_ANSWER_BYTES")).trimmed().toLongLong(&ok);
    return ok && bytes > 0 ? bytes : kFallbackMaxAnswerBytes;
}

HttpClient::HttpClient() : timeoutMs_(defaultTimeoutMs()), maxAnswerBytes_(defaultMaxAnswerBytes()) {}

HttpClient::~HttpClient()
{
    cancel();
}

void HttpClient::setTimeoutMs(int ms)
{
    timeoutMs_ = ms > 0 ? ms : defaultTimeoutMs();
}

void HttpClient::setMaxAnswerBytes(qint64 bytes)
{
    maxAnswerBytes_ = bytes > 0 ? bytes : defaultMaxAnswerBytes();
}

void HttpClient::addCaCertificates(const QList<QSslCertificate>& certificates)
{
    extraCas_ += certificates;
}

QNetworkAccessManager& HttpClient::manager()
{
    if (!manager_ || manager_->thread() != QThread::currentThread()) {
        manager_ = std::make_unique<QNetworkAccessManager>();
        // A redirect is followed only within the same scheme, host and port: the request's
        // headers (cookies, credentials) go nowhere else.
        manager_->setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
    }
    return *manager_;
}

HttpReply HttpClient::perform(const HttpRequest& request)
{
    const QUrl& url = request.url;
    const int timeoutMs = request.timeoutMs > 0 ? request.timeoutMs : timeoutMs_;
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != u"http" && scheme != u"https"))
        return failure(ErrorKind::InvalidUrl, url, timeoutMs);
    if (busy_.exchange(true))
        return failure(ErrorKind::Network, url, timeoutMs,
                       QStringLiteral("outra requisição deste cliente ainda está em andamento"));
    cancelRequested_ = false;

    QNetworkRequest req(url);
    for (const Header& h : request.headers)
        req.setRawHeader(h.first, h.second);
    if (scheme == u"https") {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
        if (!extraCas_.isEmpty())
            tls.addCaCertificates(extraCas_);
        req.setSslConfiguration(tls);
    }

    QNetworkAccessManager& nam = manager();
    QNetworkReply* reply = nullptr;
    if (request.method == "GET" && request.body.isEmpty()) {
        reply = nam.get(req);
    } else if (idempotent(request.method)) {
        reply = nam.sendCustomRequest(req, request.method, request.body);
    } else {
        // On a connection of its own unless the last answer came a moment ago: one the service
        // closed while it lay idle here would end this request before any answer, and it is not
        // sent again. A service keeps a connection open for seconds after an answer; a run of
        // requests goes on the same connection instead of a TLS handshake each.
        if (!sinceLastAnswer_.isValid() || sinceLastAnswer_.elapsed() > ReuseWithinMs)
            nam.clearConnectionCache();
        req.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);   // the body read once is HTTP/1.1's
        req.setHeader(QNetworkRequest::ContentLengthHeader, request.body.size());
        auto* body = new BodyReadOnce(request.body, nullptr);
        reply = nam.sendCustomRequest(req, request.method, body);
        body->setParent(reply);
    }
    {
        QMutexLocker lock(&currentMutex_);
        current_ = reply;
    }

    const qint64 maxBytes = request.maxAnswerBytes > 0 ? request.maxAnswerBytes : maxAnswerBytes_;
    // Qt would keep the whole answer until it is read: it is read as it comes, a little at a time.
    reply->setReadBufferSize(qMin<qint64>(maxBytes + 1, 1024 * 1024));
    QStringList tlsProblems;
    bool timedOut = false;
    bool tooLarge = false;
    QByteArray body;
    QElapsedTimer clock;
    clock.start();
    const auto takeAnswer = [&] {
        if (tooLarge)
            return;
        // The declared length is known before any of the body.
        if (reply->header(QNetworkRequest::ContentLengthHeader).toLongLong() > maxBytes) {
            tooLarge = true;
            reply->abort();
            return;
        }
        if (const qint64 available = reply->bytesAvailable(); available > 0)
            body += reply->read(qMin(available, maxBytes + 1 - body.size()));
        if (body.size() > maxBytes) {
            tooLarge = true;
            body.truncate(maxBytes);
            reply->abort();
        }
    };
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    const auto timeOut = [&] {
        timedOut = true;
        reply->abort();
    };
    QObject::connect(&timer, &QTimer::timeout, reply, timeOut);
    // While an answer pours in, the events that carry it can keep the loop from ever reaching the
    // timer: each piece that arrives looks at the clock too.
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [&] {
        if (clock.elapsed() >= timeoutMs)
            timeOut();
        else
            takeAnswer();
    });
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, takeAnswer);
    QObject::connect(reply, &QNetworkReply::sslErrors, reply, [&](const QList<QSslError>& errors) {
        for (const QSslError& e : errors)
            tlsProblems << e.errorString();
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    timer.start(timeoutMs);
    if (!reply->isFinished() && !cancelRequested_)
        loop.exec();
    if (!reply->isFinished()) {   // canceled before the loop ran
        reply->abort();
    }
    timer.stop();
    {
        QMutexLocker lock(&currentMutex_);
        current_ = nullptr;
    }
    if (reply->error() == QNetworkReply::NoError)
        sinceLastAnswer_.start();
    else
        sinceLastAnswer_.invalidate();

    HttpReply result;
    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    result.headers = reply->rawHeaderPairs();
    if (reply->isOpen() && !timedOut)
        takeAnswer();
    // An answer cut off by the limit or the clock is no answer: none of it is handed on.
    if (!timedOut && !tooLarge)
        result.body = std::move(body);
    ErrorKind kind = kindOf(reply->error());
    if (timedOut)
        kind = ErrorKind::TimedOut;
    else if (tooLarge)
        kind = ErrorKind::TooLarge;
    else if (cancelRequested_)
        kind = ErrorKind::Canceled;
    else if (!tlsProblems.isEmpty())
        kind = ErrorKind::Tls;
    else if (result.status >= 400)
        kind = ErrorKind::HttpStatus;
    else if (kind == ErrorKind::None && result.status == 0)
        kind = ErrorKind::Protocol;   // finished without any HTTP answer
    QString detail = tlsProblems.isEmpty() ? cleanDetail(reply->errorString(), url) : tlsProblems.join(u"; ");
    if (reply->error() == QNetworkReply::ContentReSendError) {
        kind = ErrorKind::Protocol;
        detail = QStringLiteral("a conexão terminou antes da resposta, e a requisição, que pode ter chegado ao "
                                "serviço, não é enviada de novo");
    }
    if (kind == ErrorKind::None && result.status < 200) {
        // A final answer of "HTTP/1.1 2" or "20" is none at all.
        kind = ErrorKind::Protocol;
        detail = QStringLiteral("status HTTP %1 não é um resultado").arg(result.status);
    }
    result.error = kind;
    result.errorText = describe(kind, url, timeoutMs, result.status, reasonPhrase(*reply), detail, maxBytes);
    // Finished and read: gone now, rather than when some event loop gets to a deferred delete (a
    // thread that only ever waits in perform() would never get there, and keep every answer).
    delete reply;
    cancelRequested_ = false;
    busy_ = false;
    return result;
}

namespace {
HttpReply orThrow(HttpReply reply)
{
    if (!reply.ok())
        throw HttpError(reply);
    return reply;
}
} // namespace

HttpReply HttpClient::get(const QUrl& url, const Headers& headers)
{
    return orThrow(perform({ "GET", url, headers, {}, 0 }));
}

HttpReply HttpClient::post(const QUrl& url, const QByteArray& body, const QByteArray& contentType,
                           const Headers& headers)
{
    Headers all = headers;
    all.prepend({ "Content-Type", contentType });
    return orThrow(perform({ "POST", url, all, body, 0 }));
}

HttpReply HttpClient::postForm(const QUrl& url, const Fields& fields, const Headers& headers)
{
    return post(url, encodeFields(fields), "application/x-www-form-urlencoded", headers);
}

void HttpClient::cancel()
{
    cancelRequested_ = true;
    QMutexLocker lock(&currentMutex_);
    if (current_)
        QMetaObject::invokeMethod(current_, &QNetworkReply::abort, Qt::QueuedConnection);
}

} // namespace net
