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

// The service-status answers: the environment, the mode (`atual`'s when the word is none of the
// table's) and the two services' states. NFC-e: "Normal" 0, "FSDA"/"FS" 1, "DPEC" 2, "SCAN" 3;
// NF-e also "SVCAN"/"EPEC" 4, "SVCRS" 5 (words compared exactly).
TStatusNFCe lerStatusNFCe(const QString& retorno, TStatusNFCe atual = {});
TStatusNFCe lerStatusNFeParametros(const QString& retorno, TStatusNFCe atual = {});

// An answer of the point of sale's SAT instance, by its kind: send (protocol, key, status, the
// rest as description), cancel (protocol, status, the rest) or query (key, status, the emission
// date as "dd/mm/yyyy" and time, the coupon number, the description). An EXCEPTION answer, or one
// without the delimiter, raises.
struct RespostaSAT {
    QString protocolo, chave, status, descricao, data, hora, numero;
};
RespostaSAT lerEnvioSAT(const QString& retorno, const QString& delimitador);
RespostaSAT lerCancelamentoSAT(const QString& retorno, const QString& delimitador);
RespostaSAT lerConsultaSAT(const QString& retorno, const QString& delimitador);

} // namespace edoc
