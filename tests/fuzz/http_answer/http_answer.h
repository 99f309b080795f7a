#pragma once
// One input of the HTTP client's answer reading: the bytes a server sends back (status line,
// headers, body, chunks), played by a local peer on 127.0.0.1. Whatever they hold, the client
// ends with an answer or a failure that says what failed, keeps to its size limit and never
// crashes; an answer's text decodes in any charset it declares.
#include "platform/net/HttpClient.h"
#include "tests/support/net/HttpPeer.h"

#include <cstddef>
#include <cstdint>

namespace fuzz {

inline void httpAnswer(const uint8_t* data, size_t size)
{
    constexpr qint64 limite = 64 * 1024;
    // One peer and one client for every input, as long as the run: a client's first request
    // starts Qt's network machinery, which would cost more than reading the answer.
    static support::HttpPeer* const peer = new support::HttpPeer();
    static net::HttpClient* const cliente = [] {
        auto* c = new net::HttpClient();
        c->setTimeoutMs(1000);
        c->setMaxAnswerBytes(limite);
        return c;
    }();
    net::HttpClient& client = *cliente;
    peer->answer("/resposta", support::PeerAnswer::garbage(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size))));
    const net::HttpReply reply = client.perform({"GET", peer->url(QStringLiteral("/resposta")), {}, {}, 0});
    peer->clearRequests();   // the peer keeps what it received: a long run would keep it all
    if (reply.body.size() > limite)
        __builtin_trap();
    if (reply.ok() != reply.errorText.isEmpty())
        __builtin_trap();
    if (reply.ok() && (reply.status < 200 || reply.status >= 400))
        __builtin_trap();
    if ((reply.error == net::ErrorKind::TooLarge || reply.error == net::ErrorKind::TimedOut) && !reply.body.isEmpty())
        __builtin_trap();
    (void)reply.text();
}

} // namespace fuzz
