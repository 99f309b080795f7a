#pragma once
// A local HTTP peer that plays an outside service: it listens on 127.0.0.1 on a free port, in a
// thread of its own (so a client that blocks the caller's thread is still answered), serves
// scripted answers per path (HTTP errors, slow answers, garbage included) and records every
// request it received exactly as it came.
#include "platform/net/HttpClient.h"

#include <QByteArray>
#include <QList>
#include <QSslCertificate>
#include <QSslKey>
#include <QUrl>
#include <functional>
#include <memory>

namespace support {

struct PeerRequest {
    QByteArray method;
    QByteArray target;   // as on the request line: path and query, still encoded
    QByteArray path;     // without the query, still encoded
    QByteArray query;    // after '?', still encoded; empty when none
    net::Headers headers;
    QByteArray body;
    QByteArray raw;      // the request's exact bytes

    QByteArray header(const QByteArray& name) const;
    // Decoded name/value pairs of the query, or of an x-www-form-urlencoded body.
    net::Fields queryFields() const;
    net::Fields formFields() const;
};

struct PeerAnswer {
    int status = 200;
    QByteArray reason;          // empty: the usual phrase of the status
    net::Headers headers;
    QByteArray body;
    int delayMs = 0;            // waits this long before answering
    QByteArray raw;             // when not empty: sent verbatim instead of an HTTP answer
    bool hangUp = false;        // closes the connection without answering
    qint64 streamBytes = 0;     // when above 0: a body of that many bytes made as it is sent
    bool chunked = false;       // the streamed body in chunks, without a length

    static PeerAnswer text(const QByteArray& body, int status = 200,
                           const QByteArray& contentType = "text/plain; charset=utf-8");
    static PeerAnswer garbage(const QByteArray& bytes);
    static PeerAnswer slow(int delayMs, PeerAnswer answer);
    // `bytes` of body as fast as the client takes them, never held whole (gigabytes, say).
    static PeerAnswer stream(qint64 bytes, bool chunked = false);
};

// The certificate and key an https peer presents.
struct TlsIdentity {
    QSslCertificate certificate;
    QSslKey key;
};

class HttpPeer {
public:
    using Handler = std::function<PeerAnswer(const PeerRequest&)>;

    HttpPeer();                                  // plain http
    explicit HttpPeer(const TlsIdentity& tls);   // https
    ~HttpPeer();
    HttpPeer(const HttpPeer&) = delete;
    HttpPeer& operator=(const HttpPeer&) = delete;

    quint16 port() const { return port_; }
    // http(s)://127.0.0.1:<port><path>
    QUrl url(const QString& path = QStringLiteral("/")) const;

    // Answers every request to `path` (any method; the path without its query) with `answer`.
    void answer(const QByteArray& path, const PeerAnswer& answer);
    // Answers requests that no scripted path matches (runs in the peer's thread).
    // Without one, such a request gets 404 "no answer for <path>".
    void setHandler(Handler handler);
    // Keeps a connection open after a plain answer, as a service does for a client's next request
    // (by default each answer closes its connection).
    void setKeepAlive(bool keep);
    int connectionCount() const;   // connections accepted so far

    QList<PeerRequest> requests() const;
    PeerRequest lastRequest() const;   // a default request when none came
    int requestCount() const;
    void clearRequests();

    struct State;
private:
    std::shared_ptr<State> state_;
    quint16 port_ = 0;
    bool tls_ = false;
};

// The test certificate authority, and identities it signed (for 127.0.0.1, and for a name that
// is not the peer's). Test material only.
QList<QSslCertificate> testCaCertificates();
// The same authority as a PEM file, for a setting that names one.
QString testCaFile();
TlsIdentity testTlsIdentity();
TlsIdentity testTlsIdentityForOtherName();

} // namespace support
