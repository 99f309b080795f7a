#pragma once
// A local peer that plays the document-management API: the paths of its catalogue under
// "/ManagerAPIWeb/", answers in its delimited text, the credential cookie checked. Tests script
// its state (mode, environment, certificate, documents) and read what it received; the host's
// demo starts one so that the manager window finds a service that answers.
#include "tests/support/net/HttpPeer.h"

#include <QHash>
#include <QMutex>
#include <QString>
#include <memory>

namespace support {

class ManagerPeer {
public:
    ManagerPeer();
    HttpPeer& http() { return http_; }
    quint16 port() const { return http_.port(); }

    // The cookie the peer accepts: "ManagerAPIWeb=cnpj=...&grupo=...&usuario=...&senha=...;".
    // A request without it is answered with an EXCEPTION line.
    void setCredenciais(const QString& cnpj, const QString& grupo, const QString& usuario, const QString& senha);
    void setDelimitador(const QString& delimitador);
    void setAmbiente(const QString& ambiente);          // "Homologação" at start
    void setModo(const QString& modo);                  // the manager's word: "Normal", "FSDA", "SVCAN", "EPEC"
    QString modo() const;
    QString unidadeTributada() const;                   // the printing-unit option last set ("0"/"1")
    // The certificate's validity as the manager writes it ("dd/mm/yyyy hh:mm:ss"); empty: unknown.
    void setValidadeCertificado(const QString& validade);
    // When set, every status answer reports the certificate expired on that date.
    void setCertificadoVencidoEm(const QString& data);
    // The status line "consulta" answers for an access key (fields without the delimiter), by key
    // or, once the key came in a batch ("envia"), by that batch's number. A key sent without a
    // scripted line is answered authorised, with a protocol and its XML; sent while the mode is EPEC,
    // it is registered in contingency (124, "EPEC recebido") until it is sent again in another mode.
    void setDocumento(const QString& chave, const QStringList& campos);
    // The manager numbers NF-e itself ("NumeroAutomatico=1" in its configuration).
    void setNumeroAutomatico(bool ativo);
    // "resolve" of this key answers an EXCEPTION line of class `classe` with `mensagem`.
    void setFalhaResolve(const QString& chave, const QString& mensagem,
                         const QString& classe = QStringLiteral("EManagerResolve"));
    // Outputs. "imprime" with url=1 answers where the key's PDF can be downloaded (this peer,
    // unless another address is set); a print order ("Url=0") is recorded as key@printer unless
    // refused; "email" records its fields and refuses the addresses set to fail.
    void setPdf(const QString& chave, const QByteArray& pdf);
    // When set, a note the peer knows authorised or cancelled (scripted, or sent and answered
    // authorised) and given no PDF has a DANFE of its own: one page with its number, series, key and
    // protocol.
    void setDanfeDasAutorizadas(bool ativo);
    void setEnderecoPdf(const QString& chave, const QString& endereco);   // empty: this peer again
    void setFalhaImpressao(const QString& chave, const QString& mensagem);
    void setFalhaEmail(const QString& email, const QString& mensagem);
    // The handle "consulta" of NFS-e (Campos=handle) answers for a company's integration id;
    // any other filter is answered "NFS-e não encontrada".
    void setHandleNFSe(const QString& cnpj, const QString& idIntegracao, const QString& handle);
    QStringList impressoes() const;
    QList<net::Fields> emailsRecebidos() const;
    // NFS-e XML export: "exportaxml" answers where the XML of the RPS number it asks for can be
    // downloaded (an EXCEPTION line when there is none) and records what it was asked.
    void setXmlNFSe(const QString& numero, const QByteArray& xml);
    QList<net::Fields> exportacoesNFSe() const;
    // "cancela" of this key (NF-e, CT-e) or integration id (NFS-e) answers `resposta` verbatim and
    // changes nothing; without it an NF-e becomes cancelled and the answer says so.
    void setRespostaCancelamento(const QString& chave, const QString& resposta);
    // The tag texts received by "envia" ("arquivo", decoded), and the keys discarded, in order.
    QStringList arquivosRecebidos() const;
    QStringList chavesDescartadas() const;

    // MDF-e. A batch ("envia" with "idLote=" and each manifest's "id_3=MDFe" + key) is answered a
    // line per manifest: the batch and the key; in contingency the key and the status 999, and the
    // manifest then reads "REGISTRADA". A manifest sent without a scripted line is authorised. Its
    // mode ("Normal", "CONTINGENCIA") is its own, apart from the NF-e's.
    void setModoMDFe(const QString& modo);
    QString modoMDFe() const;
    // CT-e. A batch ("envia" with "incluirenviCTe", "idLote=" and each CT-e's "id_3=CTe" + key) is
    // answered with its number and queried by it ("Filtro=lote="); a single CT-e (layout 4.00)
    // is answered with its key and queried by it. A CT-e without a scripted line is authorised, with
    // a protocol and its XML. Its mode ("Normal", "FSDA", "SVCRS", "SVCSP") is its own.
    void setModoCTe(const QString& modo);
    QString modoCTe() const;
    // "descarta" of this key answers an EXCEPTION line with `mensagem` (and discards nothing).
    void setFalhaDescarte(const QString& chave, const QString& mensagem);
    // The NFC-e mode last set by a point of sale ("1", "FSDA", "10"); "nfce/modo" without a mode
    // answers the configuration, and a coupon's text ("ID_A03=NFCE" + key) is a batch like an NF-e's.
    QString modoNFCe() const;
    // "resolve" of this key turns its line into `campos` (a document the manager finished).
    void setDocumentoAposResolve(const QString& chave, const QStringList& campos);
    // "resolve" of this key gets no HTTP answer at all.
    void setResolveSemResposta(const QString& chave);
    // The whole answer to every "inutiliza", as written.
    void setRespostaInutilizacao(const QString& resposta);
    // As the point of sale's SAT instance: "nfce/envia" takes the TX2 percent-encoded as the body
    // ("IdIntegracao=" the coupon's id) and answers protocol, key, 06000 and a text; then
    // "consultaoffline" (filtro=idintegracao=...) answers key, status, date, time and number, or
    // "Nenhum registro foi encontrado"; "cancela" (body "chavenota=" + key) makes it 07000.
    void setInstanciaSAT(bool ativa);
    void setEnvioSAT(const QString& idIntegracao, const QString& status, const QString& descricao);
    void setConsultaSAT(const QString& idIntegracao, const QString& status);   // what the query reports after a send
    void setCFe(const QString& idIntegracao, const QString& chave, const QString& status);   // one it already has
    void setCancelamentoSAT(const QString& chave, const QString& status, const QString& descricao);
    // The fields of every "cancela" received, in order.
    QList<net::Fields> cancelamentosRecebidos() const;
    // Events of an authorised manifest: "encerra" closes it ("ENCERRADA", with date and protocol),
    // "inccond" includes a driver; both answer protocol, 135 and a text, and are recorded (verb and
    // fields) unless refused with `mensagem` set for the key.
    void setFalhaEvento(const QString& chave, const QString& mensagem);
    struct EventoMDFe {
        QString verbo;
        net::Fields campos;
    };
    QList<EventoMDFe> eventosMDFe() const;

    // NFS-e. A batch ("envia" with "formato=tx2" and RPS blocks "INCLUIRRPS" .. "SALVARRPS") is
    // answered a line per RPS: its handle and integration id; the RPS is then "REGISTRADA" until
    // "resolve" by its handle gives it its scripted end (authorised when none was scripted). An RPS
    // the peer already holds is answered with the "EspdManNFSeJaExiste" line naming its number and
    // series. "consulta" (the RPS fields) finds an RPS by handle, integration id, or company tax id,
    // number and series, and answers "Nenhum registro encontrado" otherwise; "descarta" by handle
    // removes it. The company's tax id is that of the credentials (any, without them).
    struct RpsNFSe {
        QString idIntegracao, numero, serie;
        QString situacao = QStringLiteral("AUTORIZADA");
        QString motivo = QStringLiteral("NFS-e autorizada");
        QString protocolo = QStringLiteral("2026000000123");
    };
    // An RPS held by the manager (as after an earlier send): with its handle, in situation `rps.situacao`.
    void setNFSe(const QString& handle, const RpsNFSe& rps);
    // What the RPS of this integration id becomes when resolved after a send.
    void setFimNFSe(const QString& idIntegracao, const QString& situacao, const QString& motivo);
    // The whole answer to the next NFS-e batch, as written (its RPS are registered all the same).
    void setRespostaEnvioNFSe(const QString& resposta);
    QStringList handlesResolvidos() const;
    QStringList handlesDescartados() const;
    QList<net::Fields> consultasNFSe() const;

    // The point of sale's own instance, started on its first call on a port of its own and living
    // as long as this peer: a ManagerPeer answering as the SAT instance (setInstanciaSAT).
    ManagerPeer& instanciaPDV();

    struct State;
private:
    HttpPeer http_;
    std::shared_ptr<State> state_;
    std::unique_ptr<ManagerPeer> instanciaPDV_;
};

} // namespace support
