/*
 * Runs a small HTTP/1.1 server on the loopback address in a thread of its own, so that a test can
 * point a client at scripted answers. In that thread a server object accepts sockets, gathers
 * bytes until a request is complete, asks the shared State for the answer and writes it back. The
 * HttpPeer methods work from the caller's thread on the same State, whose mutex guards the
 * scripts, the handler and the record of requests. Construction blocks until the port is known;
 * destruction deletes the server inside its thread and then ends the thread.
 */
#include "tests/support/net/HttpPeer.h"

#include <QFile>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QSemaphore>
#include <QSslConfiguration>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <QUrlQuery>
#include <atomic>
#include <stdexcept>

namespace support {

namespace {

// Gives the phrase for an answer that sets no reason; a status outside the list, such as 418,
// still gets a word, so the status line keeps its three parts.
QByteArray usualReason(int status)
{
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

// Keeps order and repeated names: "a=1&b&a=2" gives (a,1), (b,empty), (a,2). The value starts
// after the first '=', so "a=b=c" gives "b=c". Empty input returns early because split() would
// yield one empty part, hence one nameless field.
net::Fields decodeFields(const QByteArray& encoded)
{
    net::Fields fields;
    if (encoded.isEmpty())
        return fields;
    for (const QByteArray& part : encoded.split('&')) {
        const int eq = part.indexOf('=');
        const QByteArray name = eq < 0 ? part : part.left(eq);
        const QByteArray value = eq < 0 ? QByteArray() : part.mid(eq + 1);
        // '+' turns into a space before the percent decoding, so that an encoded plus ("%2B")
        // survives as a plus.
        auto decode = [](QByteArray b) { return QString::fromUtf8(QByteArray::fromPercentEncoding(b.replace('+', ' '))); };
        fields.append(qMakePair(decode(name), decode(value)));
    }
    return fields;
}

// Builds status line, headers and body. A Content-Length among the answer's own headers is sent as
// scripted, so a test can announce a length that differs from the body.
QByteArray serialize(const PeerAnswer& a, bool keepOpen = false)
{
    QByteArray out = "HTTP/1.1 " + QByteArray::number(a.status) + ' '
                     + (a.reason.isEmpty() ? usualReason(a.status) : a.reason) + "\r\n";
    bool hasLength = false;
    for (const net::Header& h : a.headers) {
        out += h.first + ": " + h.second + "\r\n";
        hasLength = hasLength || h.first.compare("Content-Length", Qt::CaseInsensitive) == 0;
    }
    if (a.streamBytes > 0 && a.chunked)
        out += "Transfer-Encoding: chunked\r\n";
    else if (!hasLength)
        out += "Content-Length: " + QByteArray::number(a.streamBytes > 0 ? a.streamBytes : a.body.size()) + "\r\n";
    out += keepOpen ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";
    // For a streamed answer this ends with the headers; streamBody() writes the body after them.
    if (a.streamBytes <= 0)
        out += a.body;
    return out;
}

// Writes a streamed body a block at a time, as the socket drains, and closes the connection
// after the last; the client may hang up first.
void streamBody(QTcpSocket* socket, const PeerAnswer& answer)
{
    static constexpr qint64 block = 256 * 1024;
    static const QByteArray filler(block, 'x');
    // Shared because the lambda is copied into the signal connection: the direct call below and
    // the later signals must count down the same number.
    auto left = std::make_shared<qint64>(answer.streamBytes);
    const bool chunked = answer.chunked;
    const auto more = [socket, left, chunked] {
        // Stops queueing once 1 MiB (4 * 256 KiB) waits in the socket, so memory stays flat
        // however long the body is; bytesWritten resumes the loop as the client reads.
        while (*left > 0 && socket->bytesToWrite() < 4 * block) {
            // The last block is the remainder: 600 KiB goes out as 256, 256 and 88 KiB.
            const qint64 n = std::min(block, *left);
            // Chunk sizes are hexadecimal, so a full block is announced as "40000".
            if (chunked)
                socket->write(QByteArray::number(n, 16) + "\r\n");
            socket->write(filler.constData(), n);
            if (chunked)
                socket->write("\r\n");
            *left -= n;
        }
        // bytesWritten keeps firing while the queue drains; moving from 0 to -1 makes the closing
        // chunk and the disconnect happen once.
        if (*left == 0) {
            *left = -1;
            if (chunked)
                socket->write("0\r\n\r\n");
            // Closes after the queued bytes have been written, so the tail of the body is not cut.
            socket->disconnectFromHost();
        }
    };
    QObject::connect(socket, &QTcpSocket::bytesWritten, socket, more);
    more();
}

// Accepts capital letters up to the first space within eight bytes. "GE" passes as the start of a
// method still arriving, while a TLS handshake fails on its first byte, 0x16.
bool looksLikeHttp(const QByteArray& buffer)
{
    for (char c : buffer.left(8)) {
        if (c == ' ')
            return true;
        if (c < 'A' || c > 'Z')
            return false;
    }
    return true;
}

// Parses one complete request from the start of `buffer`; false while it is incomplete.
bool parseRequest(const QByteArray& buffer, PeerRequest& request)
{
    const int end = buffer.indexOf("\r\n\r\n");
    if (end < 0)
        return false;
    const QList<QByteArray> lines = buffer.left(end).split('\n');
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    // The caller reuses one object for successive requests, so headers of the previous one must be
    // cleared here.
    request = {};
    request.method = first.value(0);
    request.target = first.value(1);
    const int q = request.target.indexOf('?');
    request.path = q < 0 ? request.target : request.target.left(q);
    request.query = q < 0 ? QByteArray() : request.target.mid(q + 1);
    qsizetype length = 0;
    for (int i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].endsWith('\r') ? lines[i].chopped(1) : lines[i];
        const int colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArray name = line.left(colon).trimmed();
        const QByteArray value = line.mid(colon + 1).trimmed();
        request.headers.append(net::Header(name, value));
        if (name.compare("Content-Length", Qt::CaseInsensitive) == 0)
            length = value.toLongLong();
    }
    // The four bytes are the blank line after the headers: with `end` at 50 and a length of 10,
    // the request is complete at 64 bytes. Until then the caller keeps its buffer and tries again.
    if (buffer.size() < end + 4 + length)
        return false;
    request.body = buffer.mid(end + 4, length);
    // accept() removes exactly this many bytes from the buffer, so anything after them is read as
    // the next request.
    request.raw = buffer.left(end + 4 + length);
    return true;
}

} // namespace

// Owned jointly by HttpPeer and its server object. The two atomics are read without the mutex; the
// scripts, the handler and the received list need it.
struct HttpPeer::State {
    mutable QMutex mutex;
    QHash<QByteArray, PeerAnswer> scripted;
    Handler handler;
    std::atomic<bool> keepAlive{false};
    std::atomic<int> connections{0};
    QList<PeerRequest> received;
    std::unique_ptr<QThread> thread;
    QObject* server = nullptr;   // lives in `thread`

    PeerAnswer answerFor(const PeerRequest& request)
    {
        Handler h;
        {
            QMutexLocker lock(&mutex);
            // Recorded before the answer is chosen, so a client that has its answer finds the
            // request already in the list.
            received.append(request);
            auto it = scripted.constFind(request.path);
            if (it != scripted.constEnd())
                return *it;
            // Copied so that it runs after the lock is released: the mutex is not recursive, and a
            // handler that calls requests() or answer() on its peer would otherwise block itself.
            h = handler;
        }
        if (h)
            return h(request);
        return PeerAnswer::text("no answer for " + request.path, 404);
    }
};

namespace {

// Lives in the peer's thread: accepts connections, reads requests, writes answers.
class PeerServer : public QObject {
public:
    // Built in the starting thread and then moved; the listening server is a child of this object,
    // so it moves along with it.
    PeerServer(std::shared_ptr<HttpPeer::State> state, std::optional<TlsIdentity> tls)
        : state_(std::move(state))
    {
        if (tls) {
            auto* ssl = new QSslServer(this);
            QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
            conf.setLocalCertificate(tls->certificate);
            conf.setPrivateKey(tls->key);
            conf.setPeerVerifyMode(QSslSocket::VerifyNone);
            ssl->setSslConfiguration(conf);
            server_ = ssl;
        } else {
            server_ = new QTcpServer(this);
        }
        connect(server_, &QTcpServer::pendingConnectionAvailable, this, &PeerServer::accept);
    }

    // Port 0 lets the system pick a free port, so peers can run side by side. Must be called in
    // the peer's thread.
    quint16 listen()
    {
        if (!server_->listen(QHostAddress::LocalHost, 0))
            throw std::runtime_error("the local peer cannot listen on 127.0.0.1");
        return server_->serverPort();
    }

private:
    void accept()
    {
        while (QTcpSocket* socket = server_->nextPendingConnection()) {
            ++state_->connections;
            socket->setParent(this);
            // An answer goes out at once, not after the delayed acknowledgement of the request.
            socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
            // readyRead may fire many times for one request, so the bytes so far and the "final
            // answer chosen" flag live as long as the connection's lambda.
            auto buffer = std::make_shared<QByteArray>();
            auto answered = std::make_shared<bool>(false);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer, answered] {
                *buffer += socket->readAll();
                if (*answered)
                    return;
                if (!looksLikeHttp(*buffer)) {   // a TLS handshake, say: answered as web servers do
                    *answered = true;
                    socket->write(serialize(PeerAnswer::text("not HTTP", 400)));
                    socket->disconnectFromHost();
                    return;
                }
                PeerRequest request;
                // One read may hold several requests on a kept connection; they are answered in
                // order until the rest is incomplete.
                while (parseRequest(*buffer, request)) {
                    const PeerAnswer answer = state_->answerFor(request);
                    // A plain answer on a kept connection leaves it open for the client's next request.
                    if (state_->keepAlive && !answer.hangUp && answer.raw.isEmpty() && answer.streamBytes <= 0
                        && answer.delayMs <= 0 && !request.headers.contains(net::Header("Connection", "close"))) {
                        socket->write(serialize(answer, true));
                        buffer->remove(0, request.raw.size());
                        continue;
                    }
                    *answered = true;
                    QPointer<QTcpSocket> alive(socket);
                    auto send = [alive, answer] {
                        if (!alive)
                            return;
                        // Hanging up takes precedence over raw bytes, and raw bytes over the
                        // normal HTTP form.
                        if (!answer.hangUp)
                            alive->write(answer.raw.isEmpty() ? serialize(answer) : answer.raw);
                        if (answer.streamBytes > 0 && answer.raw.isEmpty() && !answer.hangUp)
                            streamBody(alive, answer);
                        else
                            alive->disconnectFromHost();
                    };
                    // A timer instead of a sleep lets other connections be answered meanwhile;
                    // with the socket as its context, it is dropped if the client leaves first.
                    if (answer.delayMs > 0)
                        QTimer::singleShot(answer.delayMs, socket, send);
                    else
                        send();
                    return;
                }
            });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    }

    std::shared_ptr<HttpPeer::State> state_;
    QTcpServer* server_ = nullptr;
};

} // namespace

// Starts the thread, moves the server into it and waits for the port. Works with stopPeer(), which
// also cleans up after a failed start.
static void startPeer(HttpPeer::State& state, const std::shared_ptr<HttpPeer::State>& shared,
               std::optional<TlsIdentity> tls, quint16& port)
{
    auto thread = std::make_unique<QThread>();
    thread->start();
    auto* server = new PeerServer(shared, std::move(tls));
    server->moveToThread(thread.get());
    QString failure;
    // Listens inside the thread, so the sockets belong to it.
    QMetaObject::invokeMethod(server, [&] {
        // The exception must not leave the peer's event loop, so its text is carried back and
        // thrown again in the calling thread. Capturing locals by reference works because the call
        // blocks.
        try {
            port = server->listen();
        } catch (const std::exception& e) {
            failure = QString::fromUtf8(e.what());
        }
    }, Qt::BlockingQueuedConnection);
    // Stored before the failure is thrown, so that the constructor's stopPeer() finds the server
    // and the thread to end.
    state.server = server;
    state.thread = std::move(thread);
    if (!failure.isEmpty())
        throw std::runtime_error(failure.toStdString());
}

// Does nothing without a thread, so it may follow a start that failed early.
static void stopPeer(HttpPeer::State& state)
{
    if (!state.thread)
        return;
    QObject* server = state.server;
    // The sockets belong to the peer's thread and must be deleted there. The call waits its turn
    // in the event loop, so a request being answered finishes first; the loop must still run,
    // hence quit() comes after.
    QMetaObject::invokeMethod(server, [server] { delete server; }, Qt::BlockingQueuedConnection);
    state.thread->quit();
    state.thread->wait();
    state.thread.reset();
}

namespace {

QByteArray readTestFile(const QString& name)
{
    QFile f(QStringLiteral(NORIX_TEST_TLS_DIR "/") + name);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("missing test TLS file " + name.toStdString());
    return f.readAll();
}

TlsIdentity identity(const QString& stem)
{
    return { QSslCertificate(readTestFile(stem + QStringLiteral(".pem")), QSsl::Pem),
             QSslKey(readTestFile(stem + QStringLiteral(".key")), QSsl::Rsa, QSsl::Pem) };
}

} // namespace

// Names match in any case and the first match wins; a missing header and an empty one both give
// empty bytes.
QByteArray PeerRequest::header(const QByteArray& name) const
{
    for (const net::Header& h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    return {};
}

net::Fields PeerRequest::queryFields() const { return decodeFields(query); }
net::Fields PeerRequest::formFields() const { return decodeFields(body); }

PeerAnswer PeerAnswer::text(const QByteArray& body, int status, const QByteArray& contentType)
{
    PeerAnswer a;
    a.status = status;
    a.body = body;
    a.headers.append(net::Header("Content-Type", contentType));
    return a;
}

PeerAnswer PeerAnswer::garbage(const QByteArray& bytes)
{
    PeerAnswer a;
    a.raw = bytes;
    return a;
}

PeerAnswer PeerAnswer::stream(qint64 bytes, bool chunked)
{
    PeerAnswer a;
    a.streamBytes = bytes;
    a.chunked = chunked;
    a.headers.append(net::Header("Content-Type", "application/octet-stream"));
    return a;
}

// Wraps another answer, garbage or a stream included. A delayed answer closes its connection even
// when keep-alive is set.
PeerAnswer PeerAnswer::slow(int delayMs, PeerAnswer answer)
{
    answer.delayMs = delayMs;
    return answer;
}

// The destructor does not run for a constructor that throws, so the thread has to be stopped here.
HttpPeer::HttpPeer() : state_(std::make_shared<State>())
{
    try {
        startPeer(*state_, state_, std::nullopt, port_);
    } catch (...) {
        stopPeer(*state_);
        throw;
    }
}

HttpPeer::HttpPeer(const TlsIdentity& tls) : state_(std::make_shared<State>()), tls_(true)
{
    try {
        startPeer(*state_, state_, tls, port_);
    } catch (...) {
        stopPeer(*state_);
        throw;
    }
}

HttpPeer::~HttpPeer()
{
    stopPeer(*state_);
}

// The path is filled in last, so percent escapes in it are not taken for placeholders.
QUrl HttpPeer::url(const QString& path) const
{
    return QUrl(QStringLiteral("%1://127.0.0.1:%2%3")
                    .arg(tls_ ? QStringLiteral("https") : QStringLiteral("http"))
                    .arg(port_)
                    .arg(path));
}

// A scripted path wins over the handler. It is compared with the path still encoded, so it must be
// given that way; a second call for the same path replaces the first.
void HttpPeer::answer(const QByteArray& path, const PeerAnswer& answer)
{
    QMutexLocker lock(&state_->mutex);
    state_->scripted.insert(path, answer);
}

void HttpPeer::setHandler(Handler handler)
{
    QMutexLocker lock(&state_->mutex);
    state_->handler = std::move(handler);
}

void HttpPeer::setKeepAlive(bool keep)
{
    state_->keepAlive = keep;
}

int HttpPeer::connectionCount() const
{
    return state_->connections;
}

QList<PeerRequest> HttpPeer::requests() const
{
    QMutexLocker lock(&state_->mutex);
    return state_->received;
}

PeerRequest HttpPeer::lastRequest() const
{
    QMutexLocker lock(&state_->mutex);
    return state_->received.isEmpty() ? PeerRequest() : state_->received.last();
}

int HttpPeer::requestCount() const
{
    QMutexLocker lock(&state_->mutex);
    return state_->received.size();
}

// Forgets the recorded requests; the connection count goes on.
void HttpPeer::clearRequests()
{
    QMutexLocker lock(&state_->mutex);
    state_->received.clear();
}

QList<QSslCertificate> testCaCertificates()
{
    return QSslCertificate::fromData(readTestFile(QStringLiteral("ca.pem")), QSsl::Pem);
}

QString testCaFile()
{
    return QStringLiteral(NORIX_TEST_TLS_DIR "/ca.pem");
}

TlsIdentity testTlsIdentity() { return identity(QStringLiteral("peer")); }
TlsIdentity testTlsIdentityForOtherName() { return identity(QStringLiteral("other")); }

} // namespace support
