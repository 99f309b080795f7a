#pragma once
// The transport to the outside document manager: connection settings, the credential cookie, the
// two request shapes, the error test of its delimited answers, the status-line reader, the
// contingency step and the readers of its service-status and certificate answers.
//
// The readers are free functions of the answer text (they are fed outside input and fuzzed);
// `TManagerAPI` holds one window's connection and sends through the system's HTTP client.
#include "core/Exceptions.h"
#include "platform/net/HttpClient.h"

#include <QString>
#include <QVariant>
#include <functional>

namespace edoc {

struct TRetornoManager {
    double id_documento = 0;
    QString protocolo, chaveAcesso, digitoChaveAcesso, formaEmissao, modeloDocumento, codigoRetorno,
        descricaoRetorno, situacao, descricaoSituacao, eMailEnviado, destinatariosEmail,
        descricaoFormaEmissao, dataCancelamento, dataAutorizacao, numero_documento, serie_documento,
        protocoloCancelamento, xmlDestinatario, dataEncerramento, protocoloEncerramento, retorno_completo;
    bool EPEC = false;
};

struct TFormaEmissao {
    qint16 codigo = 1;
    QString descricao = QStringLiteral("Normal");
    QString MotivoContingencia;
};

// The tab the window shows decides a few reading rules.
enum class AbaDocumento { NFe, CTe, MDFe, NFSe, Outra };

// An answer of the manager that says it failed, or a request that never got one.
class EManagerError : public core::Exception {
public:
    using core::Exception::Exception;
    const char* className() const override { return "EManagerError"; }
};

// A request that got no answer of the manager at all (refused, time-out, TLS, an error status
// without a body): the manager may or may not have acted, so callers must not conclude from it.
class EManagerTransporte : public EManagerError {
public:
    using EManagerError::EManagerError;
    const char* className() const override { return "EManagerTransporte"; }
};

// Takes the next field off `rest`: the text before the delimiter, or all of it when none follows.
QString proximoCampo(QString& rest, const QString& delimitador);
// True when "EXCEPTION" occurs in the answer, whatever its case.
bool validaExceptionSemRetornarExcecao(const QString& retorno);
// Raises "<class name> <message>" for an error answer ("EXCEPTION", class, message separated by
// `delimitador`); returns otherwise.
void validaException(const QString& retorno, const QString& delimitador);

// Reads one status line; `descricaoSituacao` gives the text of a situation code (the database's,
// except on the NFS-e tab). Any failure inside raises the manager-problem message.
TRetornoManager lerRetornoManager(const QString& retorno, double id_documento, const QString& delimitador,
                                  AbaDocumento aba,
                                  const std::function<QString(const QString&)>& descricaoSituacao);
// Whether the answer to a send/resolve in mode `modo` means accepted in contingency.
bool aceitoEmContingencia(const QString& modo, const QString& retorno);
// Steps 3 and 4 of the common answer step on a record already read.
void ajustaContingencia(TRetornoManager& r, const QString& modo, bool emContingencia);
// The processed-document XML of an answer field.
QString trechoXmlProcessado(const QString& texto, bool abaCTe);

// The service-status answer, section by section.
struct StatusServico {
    QString ambiente, modo, scan, normal;
};
StatusServico lerStatusServico(const QString& retorno);
// The MDF-e service-status answer: the environment, the mode word as the window compares it
// ("Normal" or another) and the normal service's situation.
struct StatusMDFe {
    QString ambiente, modo, sefaz;
};
StatusMDFe lerStatusServicoMDFe(const QString& retorno);
// The access key a line of the answer to an MDF-e batch ("envia") names: the batch's number and
// then the key, or, for a manifest registered in contingency, the key followed by the status 999
// (or with "Contingência" in its text). Empty when the line names none.
QString chaveRespostaEnvioMDFe(const QString& linha, const QString& delimitador);
// One line of an NFS-e query answer (nprotocolo, idintegracao, motivo, situacao, ... nrps, serie,
// nprotcanc) read as a manager answer: the integration id is the note's id, the manager's
// REGISTRADA and PENDENTE are typing ('D'), an empty reason takes the situation.
TRetornoManager lerRetornoNFSe(const QString& linha, const QString& delimitador);
// The RPS number and series an "already exists" answer names ("... rps(41) ... série(1) ..."),
// each empty when the line does not hold it.
struct RpsNaResposta {
    QString numero, serie;
};
RpsNaResposta rpsJaExistente(const QString& linha);
// The mode combo's item of a mode word of the manager; -1 when the word is not one of its modes.
int itemDoModo(const QString& modo);
// "Atenção! " and the 43 characters from "CERTIFICADO VENCIDO EM" on, when the answer holds it;
// empty otherwise.
QString avisoCertificadoVencido(const QString& retorno);
// The countdown text for `dias` days of validity left, with threshold `limite`; empty when there
// is nothing to warn about.
QString avisoValidadeCertificado(int dias, int limite);

// The settings of one company at the manager, as Q_Parametros reads them.
struct ParametrosEDoc {
    QVariant host, porta, grupo, usuario, senha, delimitador, cnpj;
};

class TManagerAPI {
public:
    TManagerAPI();

    // Checks the settings (each missing one named in its own message) and the credential values,
    // then sets the address, the cookie and the delimiter. On a refusal raises EManagerError, keeps
    // the previous address and refuses every request with that message until configured again.
    void configura(const ParametrosEDoc& p);
    bool configurado() const { return !serverUrl_.isEmpty() && erroConfiguracao_.isEmpty(); }
    QString ServerURL() const { return serverUrl_; }
    QString delimitador() const { return delimitador_; }

    // GET ServerURL + path, the query made of `campos`, each value encoded on its own; `marcador`,
    // when given, is a bare flag word sent first ("GETVENCIMENTOCERTIFICADO").
    QString get(const QString& path, const net::Fields& campos = {}, const QString& marcador = {});
    // POST of form fields, each encoded on its own.
    QString post(const QString& path, const net::Fields& campos);
    // POST of a body the caller encoded whole (the point of sale's SAT instance reads it so).
    QString postCorpo(const QString& path, const QByteArray& corpo);

    // The bytes of a file the manager offers at `endereco`, fetched only from the manager's own
    // scheme, host and port; any other address is refused with EManagerError.
    QByteArray baixar(const QString& endereco);

    net::HttpClient& http() { return http_; }

private:
    void confere(const ParametrosEDoc& p);
    void recusaSemConfiguracao() const;
    QString answerText(const net::HttpReply& reply) const;
    [[noreturn]] void recusa(const net::HttpReply& reply) const;
    net::Headers headers() const;

    net::HttpClient http_;
    QString serverUrl_;
    QString delimitador_;
    QByteArray cookie_;
    QString erroConfiguracao_;
};

} // namespace edoc
