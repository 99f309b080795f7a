#pragma once
// The one HTTP client of the system: every outside service (REST, SOAP, document managers) talks
// through it, on Qt Network with OpenSSL.
//
// Calls are synchronous: each one waits in a local event loop, so the windows keep painting and
// their handlers keep running while it waits (a window disables the buttons that start network
// work while it runs; `cancel()` may be called from such a handler or from another thread).
// Every request has a time-out that bounds the whole exchange, an answer still arriving included:
// the client's own (`setTimeoutMs`), by default the installation setting NORIX_HTTP_TIMEOUT_MS,
// 30 seconds when it is not set. Every answer has a size limit (`setMaxAnswerBytes`), by default
// the setting NORIX_HTTP_MAX_ANSWER_BYTES, 64 MiB when it is not set (SOAP answers and the
// manager's documents alike); a longer answer fails as soon as it passes the limit, and is never
// held whole. https addresses are
// verified against the system's certificate authorities (plus any the caller adds).
//
// Failures never come back as an empty answer: `perform` returns a reply whose `error` says what
// failed, and `get`, `post`, `postForm` throw `HttpError` with the same information. An HTTP status
// of 400 or more is a failure of kind HttpStatus; its body stays available (a SOAP fault, an API's
// own message). Messages name the address without its query or user part and never carry header
// values (cookies and credentials travel in headers).
//
// A request whose method is not idempotent (POST, PATCH) goes on a connection of its own and is
// sent once: a connection that ends before its answer fails it (Protocol), never sends it again.
// Redirects are followed only to the same scheme, host and port.
// A client belongs to the thread that uses it; one request runs at a time per client.
#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QMutex>
#include <QPair>
#include <QSslCertificate>
#include <QString>
#include <QUrl>
#include <atomic>
#include <memory>
#include <stdexcept>

class QNetworkAccessManager;
class QNetworkReply;

namespace net {

using Header = QPair<QByteArray, QByteArray>;
using Headers = QList<Header>;
// Named values of a query string or a form body, in order; a name may repeat.
using Fields = QList<QPair<QString, QString>>;

// What failed; None for a completed exchange with a status below 400.
enum class ErrorKind {
    None,
    InvalidUrl,    // not an absolute http(s) address with a host
    Refused,       // nobody listens at the address
    HostNotFound,  // the name does not resolve
    TimedOut,      // no complete answer within the time-out
    Tls,           // handshake failed or the certificate was not trusted
    HttpStatus,    // the server answered with status 400 or more
    Protocol,      // the answer is not HTTP, or the connection closed before it was complete
    TooLarge,      // the answer passed the size limit
    Canceled,      // cancel() was called
    Network,       // any other transport failure
};
QString errorKindName(ErrorKind kind);

struct HttpRequest {
    QByteArray method = "GET";
    QUrl url;
    Headers headers;
    QByteArray body;
    int timeoutMs = 0;   // 0: the client's time-out
    qint64 maxAnswerBytes = 0;   // 0: the client's limit
};

struct HttpReply {
    ErrorKind error = ErrorKind::None;
    QString errorText;   // for the user: what failed and where; empty when ok
    int status = 0;      // the HTTP status, when an answer came
    Headers headers;
    QByteArray body;

    bool ok() const { return error == ErrorKind::None; }
    // The first header of that name (case-insensitive); empty when absent.
    QByteArray header(const QByteArray& name) const;
    // The body as text, in the charset its Content-Type declares (UTF-8 when it declares none
    // or one this system does not know).
    QString text() const;
};

class HttpError : public std::runtime_error {
public:
    explicit HttpError(const HttpReply& reply);
    ErrorKind kind() const { return reply_.error; }
    int status() const { return reply_.status; }
    const QByteArray& body() const { return reply_.body; }
    const HttpReply& reply() const { return reply_; }
    QString message() const { return reply_.errorText; }
private:
    HttpReply reply_;
};

// Each name and value percent-encoded on its own (nothing a value holds can start another
// field): "a=1&b=x%26y".
QByteArray encodeFields(const Fields& fields);
// `base` with `fields` as its query (replacing any it had), each value encoded on its own.
QUrl withQuery(const QUrl& base, const Fields& fields);

// The time-out of new clients: NORIX_HTTP_TIMEOUT_MS when it holds a positive number, else 30000.
int defaultTimeoutMs();
// The answer size limit of new clients: NORIX_HTTP_MAX_ANSWER_BYTES when it holds a positive
// number, else 64 MiB.
qint64 defaultMaxAnswerBytes();

class HttpClient {
public:
    HttpClient();
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    void setTimeoutMs(int ms);   // 0 or less restores the default
    int timeoutMs() const { return timeoutMs_; }
    void setMaxAnswerBytes(qint64 bytes);   // 0 or less restores the default
    qint64 maxAnswerBytes() const { return maxAnswerBytes_; }

    // Certificate authorities trusted besides the system's (a private CA of an installation, or a
    // test's own). Verification itself is never switched off.
    void addCaCertificates(const QList<QSslCertificate>& certificates);

    // Sends the request and waits for the whole answer; never throws.
    HttpReply perform(const HttpRequest& request);

    // The same, throwing HttpError on any failure.
    HttpReply get(const QUrl& url, const Headers& headers = {});
    HttpReply post(const QUrl& url, const QByteArray& body, const QByteArray& contentType,
                   const Headers& headers = {});
    // An application/x-www-form-urlencoded body, each field encoded on its own.
    HttpReply postForm(const QUrl& url, const Fields& fields, const Headers& headers = {});

    // Ends the request in progress (if any) with ErrorKind::Canceled. Safe from any thread.
    void cancel();
    bool busy() const { return busy_; }

private:
    QNetworkAccessManager& manager();

    // A connection whose last answer came within this long carries the next request that
    // changes something; after it, that request goes on a new connection.
    static constexpr qint64 ReuseWithinMs = 1000;

    std::unique_ptr<QNetworkAccessManager> manager_;
    QElapsedTimer sinceLastAnswer_;
    QList<QSslCertificate> extraCas_;
    int timeoutMs_;
    qint64 maxAnswerBytes_;
    std::atomic<bool> busy_ { false };
    std::atomic<bool> cancelRequested_ { false };
    QMutex currentMutex_;
    QNetworkReply* current_ = nullptr;
};

} // namespace net
