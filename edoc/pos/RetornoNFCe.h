#pragma once
// The document manager's answers about a coupon (NFC-e, or NF-e from a coupon): the status line
// of "consulta" read into a TRetornoManager, the contingency step of a send, and the returned XML
// taken out of its CDATA wrapper. Free functions of the answer text: they read outside input and
// are fuzzed (tests/fuzz/nfce_answer).
#include "edoc/manager/ManagerAPI.h"
#include "edoc/pos/TiposNFCe.h"

#include <functional>

namespace edoc {

// One status line, its fields separated by `delimitador` in the order the query asks them
// (nprotenvio, chave, cstat, xmotivo, situacao, envemail, email, dtCancelamento, dtAutorizacao,
// nnf, serie, nprotcanc, xmldestinatario). The manager's situation words become the coupon's
// letters, and reasons that mean "still at the manager" make it "P"; `descricaoSituacao` gives the
// text of a letter.
TRetornoManager lerRetornoManagerNFCe(const QString& retorno, double id_cupom, const QString& delimitador,
                                      const std::function<QString(const QString&)>& descricaoSituacao);
// Whether the answer to a send in mode `modo` ("FS-DA", "DPEC", "OFFLINE", "FSDA",
// "Contingencia Offline"; any other word: normal) means accepted in contingency.
bool aceitoEmContingenciaNFCe(const QString& modo, const QString& retorno);
// The answer step of a send: the line read, then what a contingency acceptance changes. A failure
// inside is kept in `descricaoRetorno` with the manager-problem text; the record read so far stays.
TRetornoManager processarRetornoManagerNFCe(const QString& retorno, const QString& modo, TTipoEnvioNFCe tipo,
                                            double id_cupom, const QString& delimitador,
                                            const std::function<QString(const QString&)>& descricaoSituacao);
// The XML the manager returns, without its CDATA wrapper; a text without one stays as it is.
QString extrairXMLCDATA(const QString& xml);

} // namespace edoc
