#pragma once
// The risk-management service's SMP port as a local peer plays it (under /apisul/ of the
// monitoring peer): an SMP inserted gets the next number of the year with a success code of three
// digits; a known SMP is found with its status and cancelled; an unknown one, or a token that is
// not a whole number, is refused in the answer (TransacaoOk false) as the service does.
#include "tests/support/net/HttpPeer.h"

#include <QSet>

namespace support {

class SmpPeer {
public:
    PeerAnswer atende(const PeerRequest& r);
    // The success code of every insertion.
    static constexpr int CodigoSucesso = 100;

private:
    int proximo_ = 1234;
    QSet<QString> conhecidas_;   // "number/year"
};

} // namespace support
