/*
 * Plays a fiscal-document manager over HTTP: the path "/ManagerAPIWeb/<type>/<verb>" selects an
 * operation, and the reply is delimited text, with refusals as EXCEPTION lines under status 200.
 * Sending a file stores its keys, coupons or RPS in State, and later queries, cancellations,
 * prints and XML requests are answered from what was stored or scripted. The public setters script
 * outcomes and the getters copy the logs. One mutex guards all of State: the request entry point
 * holds it for the whole request in the HTTP peer's thread, so the helpers it calls must not lock
 * again.
 */
#include "tests/support/net/ManagerPeer.h"

#include <QDateTime>
#include <functional>
#include <utility>
#include <QMutexLocker>
#include <QSet>
#include <QRegularExpression>
#include <QUrl>

namespace support {

namespace {
// Declared ahead because State builds DANFE pages with it; the definition stands further down in
// the same unnamed namespace.
QByteArray paginaPdf(const QStringList& linhas);
}

// Everything a request may read or change. The helpers below expect the mutex to be held by
// answer(); the setters and getters of ManagerPeer take it themselves.
struct ManagerPeer::State {
    mutable QMutex mutex;
    // The exact Cookie header expected; while empty, requests are answered without a credentials
    // check.
    QByteArray cookie;
    // Joins the fields of the replies. Scripted lines are kept as lists, so a delimiter set later
    // applies to them as well.
    QString delimitador = QStringLiteral("|");
    QString ambiente = QStringLiteral("Homologação");
    QString modo = QStringLiteral("Normal");
    QString unidadeTributada;   // the last printing-unit option set
    QString validade;
    // When not empty, a status query for any document type answers an expired-certificate
    // exception naming this text.
    QString vencidoEm;
    // Status lines by key, scripted or left by a cancellation, a closing or a contingency send.
    // They take precedence over the lines made up on the fly.
    QHash<QString, QStringList> documentos;
    QHash<QString, QStringList> lotes;          // batch number -> keys, in the order sent
    QHash<QString, std::pair<QString, QString>> falhasResolve;   // key -> class, message
    QString modoMDFe = QStringLiteral("Normal");
    QString modoCTe = QStringLiteral("Normal");
    QHash<QString, QString> falhasDescarte;   // key -> message of the EXCEPTION line
    QString modoNFCe = QStringLiteral("1");
    QHash<QString, QStringList> aposResolve;   // key -> its line once resolved
    QSet<QString> resolveSemResposta;
    QString respostaInutilizacao;
    // Every cancellation asked for, refused ones included, as the fields received; a SAT
    // cancellation is stored as one "chavenota" field.
    QList<net::Fields> cancelamentos;
    // The point of sale's SAT instance: CF-e by integration id (the coupon's id).
    struct CFe {
        QString chave, numero, status = QStringLiteral("06000");
    };
    // When set, sending, querying and cancelling under "nfce" go to answerSAT() instead of the
    // NFC-e code.
    bool sat = false;
    QHash<QString, CFe> cfes;
    QHash<QString, std::pair<QString, QString>> envioSAT;      // id -> status, description of the send
    QHash<QString, QString> consultaSAT;                       // id -> status the query then reports
    QHash<QString, std::pair<QString, QString>> cancelaSAT;    // key -> status, description of a cancel

    // Handles the SAT verbs, whose POST body is one percent-encoded text and not a form; the query
    // takes its filter from `campos`. A coupon exists from a successful send or from setCFe() on,
    // and query and cancel look it up.
    PeerAnswer answerSAT(const QString& verbo, const PeerRequest& request, const net::Fields& campos)
    {
        auto text = [](const QString& t) { return PeerAnswer::text(t.toUtf8()); };
        const QString d = delimitador;
        const QString corpo = QString::fromUtf8(QByteArray::fromPercentEncoding(request.body));
        if (verbo == u"envia") {
            arquivos << corpo;
            QString id;
            // The 13 characters skipped are "IdIntegracao="; if the line occurs twice, the last
            // one counts.
            for (const QString& l : corpo.split(QStringLiteral("\r\n")))
                if (l.startsWith(QLatin1String("IdIntegracao=")))
                    id = l.mid(13);
            if (id.isEmpty())
                return text(excecao(QStringLiteral("EManagerSAT"), QStringLiteral("TX2 sem IdIntegracao")));
            // Without a script the send succeeds. Another status answers a refusal and stores no
            // coupon, so a later query for that id finds nothing.
            const auto envio = envioSAT.value(id, {QStringLiteral("06000"), QStringLiteral("Emitido com sucesso")});
            if (envio.first != u"06000")
                return text(QStringLiteral("0") + d + d + envio.first + d + envio.second);
            CFe c;
            // Numbers follow the count of stored coupons: the first gets 1001, the next 1002.
            c.numero = QString::number(cfes.size() + 1001);
            // A fixed 31-digit prefix plus the id padded to 13 digits makes a 44-digit key: id 42
            // ends in 0000000000042. The id is expected to be a number, since toInt() gives 0 for
            // other text.
            c.chave = QStringLiteral("3526121234567800019559000123456") + QStringLiteral("%1").arg(id.toInt(), 13, 10, QLatin1Char('0'));
            // The status a later query reports may differ from the one answered now. It is read
            // here, so the query's script must be set before the send.
            c.status = consultaSAT.value(id, QStringLiteral("06000"));
            cfes.insert(id, c);
            return text(QStringLiteral("353000") + id + d + c.chave + d + QStringLiteral("06000") + d + envio.second);
        }
        if (verbo == u"consultaoffline") {
            QString filtro;
            for (const auto& [n, v] : campos)
                if (n.compare(QLatin1String("filtro"), Qt::CaseInsensitive) == 0)
                    filtro = v;
            // Takes what follows the first '=': "idintegracao=42" asks for coupon 42.
            const QString id = filtro.section(u'=', 1);
            if (!cfes.contains(id))
                return text(QStringLiteral("Nenhum registro foi encontrado"));
            const CFe& c = cfes[id];
            // Eleven fields; counted from 0, the key is at 0, the status at 2, date and time at 4
            // and 5, the number at 6 and the description at 9. The "x" entries just hold their
            // places.
            return text(c.chave + d + QStringLiteral("x") + d + c.status + d + QStringLiteral("x") + d
                        + QStringLiteral("2026-12-18") + d + QStringLiteral("10:15:00") + d + c.numero + d + QStringLiteral("x")
                        + d + QStringLiteral("x") + d + (c.status == u"07000" ? QStringLiteral("Cupom cancelado")
                                                                             : QStringLiteral("Cupom emitido"))
                        + d + QStringLiteral("x"));
        }
        if (verbo == u"cancela") {
            const QString chave = corpo.section(u'=', 1);
            // Logged before the coupon is searched, so an attempt on an unknown key shows up too.
            cancelamentos << net::Fields{{QStringLiteral("chavenota"), chave}};
            for (auto it = cfes.begin(); it != cfes.end(); ++it) {
                if (it->chave != chave)
                    continue;
                // Only the status 07000 marks the coupon as cancelled; any other scripted status
                // is reported and leaves the coupon as it was.
                const auto r = cancelaSAT.value(chave, {QStringLiteral("07000"), QStringLiteral("Cupom cancelado com sucesso")});
                if (r.first == u"07000")
                    it->status = QStringLiteral("07000");
                return text(QStringLiteral("354000") + it.key() + d + r.first + d + r.second);
            }
            return text(excecao(QStringLiteral("EManagerSAT"), QStringLiteral("CF-e não encontrado: ") + chave));
        }
        return {};
    }
    QHash<QString, QString> falhasEvento;
    QList<ManagerPeer::EventoMDFe> eventosMDFe;
    QHash<QString, QString> respostasCancelamento;   // key or NFS-e integration id -> answer as sent
    QStringList arquivos, descartadas;
    bool numeroAutomatico = false;
    // Outputs: the DANFE PDFs offered for download (and where they are said to be), the print
    // and e-mail orders received, and the ones refused.
    QHash<QString, QByteArray> pdfs;
    QHash<QString, QString> enderecosPdf;
    QHash<QString, QString> falhasImpressao, falhasEmail;
    QStringList impressoes;
    QList<net::Fields> emails;
    QHash<QString, QByteArray> xmlsNFSe;   // by RPS number
    QList<net::Fields> exportacoesNFSe;
    QHash<QString, QString> handlesNFSe;   // "cnpj=... and idintegracao=..." -> handle
    bool danfeDasAutorizadas = false;
    QString cnpj;   // of the credentials
    QHash<QString, ManagerPeer::RpsNFSe> rps;   // handle -> RPS
    QHash<QString, std::pair<QString, QString>> fimNFSe;   // integration id -> situation, reason
    // Replaces the reply to the next NFS-e send and is then cleared.
    QString respostaEnvioNFSe;
    QStringList handlesResolvidos, handlesDescartados;
    QList<net::Fields> consultasNFSe;
    // Handle of the next accepted RPS; one refused as a duplicate uses up no number.
    int proximoHandle = 70001;

    // Fields from 0: protocol, integration id, reason, situation, "0", empty, cancellation time,
    // authorisation time, number, series, then a closing delimiter. Protocol and authorisation
    // time stay empty until the RPS is authorised; the times are those of the query, not stored
    // ones.
    QString linhaNFSe(const ManagerPeer::RpsNFSe& r) const
    {
        const QString d = delimitador;
        const bool autorizada = r.situacao == u"AUTORIZADA" || r.situacao == u"CANCELADA";
        return (autorizada ? r.protocolo : QString()) + d + r.idIntegracao + d + r.motivo + d + r.situacao + d
               + QStringLiteral("0") + d + d + (r.situacao == u"CANCELADA" ? agora() : QString()) + d
               + (autorizada ? agora() : QString()) + d + r.numero + d + r.serie + d;
    }

    // The RPS a filter names: "handle=", "idintegracao=" or "cnpj= and nrps= and serie=".
    QString handleDoFiltro(const QString& filtro) const
    {
        // Term names are lower-cased and values trimmed, so "cnpj=1 and NRps=5 and serie=A"
        // becomes cnpj, nrps and serie. The separator itself must be a lower-case " and ".
        QHash<QString, QString> termos;
        for (const QString& termo : filtro.split(QStringLiteral(" and ")))
            termos.insert(termo.section(u'=', 0, 0).trimmed().toLower(), termo.section(u'=', 1).trimmed());
        // A handle decides alone: the other terms are ignored, and an unknown handle gives an
        // empty result.
        if (termos.contains(QStringLiteral("handle")))
            return rps.contains(termos.value(QStringLiteral("handle"))) ? termos.value(QStringLiteral("handle")) : QString();
        for (auto it = rps.begin(); it != rps.end(); ++it) {
            if (termos.contains(QStringLiteral("idintegracao"))) {
                // The CNPJ is compared when the filter names one and credentials were set;
                // otherwise the integration id suffices.
                if (it->idIntegracao == termos.value(QStringLiteral("idintegracao"))
                    && (!termos.contains(QStringLiteral("cnpj")) || cnpj.isEmpty() || termos.value(QStringLiteral("cnpj")) == cnpj))
                    return it.key();
            } else if ((cnpj.isEmpty() || termos.value(QStringLiteral("cnpj")) == cnpj)
                       && it->numero == termos.value(QStringLiteral("nrps"))
                       && it->serie == termos.value(QStringLiteral("serie"))) {
                return it.key();
            }
        }
        return {};
    }

    // Reads the file line by line as a small state machine: INCLUIRRPS opens an RPS, its fields
    // fill `atual`, and SALVARRPS stores it and adds one reply line. A file can therefore mix
    // accepted and refused RPS, answered in file order.
    QString enviaNFSe(const QString& arquivo)
    {
        arquivos << arquivo;
        QStringList linhas;
        ManagerPeer::RpsNFSe atual;
        bool dentro = false;
        for (const QString& l : arquivo.split(QStringLiteral("\r\n"))) {
            const QString nome = l.section(u'=', 0, 0);
            const QString valor = l.section(u'=', 1);
            if (l == u"INCLUIRRPS") {
                atual = {};
                // Fields count between the opening and the closing line; the same names in the
                // file's header are skipped.
                dentro = true;
            } else if (dentro && (nome == u"idIntegracao")) {
                // The number and the series that follow are each accepted under two field names,
                // and either fills the same member.
                atual.idIntegracao = valor;
            } else if (dentro && (nome == u"NumeroRps" || nome == u"Numerort")) {
                atual.numero = valor;
            } else if (dentro && (nome == u"SerieRps" || nome == u"codigoseriert")) {
                atual.serie = valor;
            } else if (l == u"SALVARRPS") {
                dentro = false;
                // Number and series together must be unique. Each RPS is stored as soon as it
                // closes, so a repeat within the same file is refused as well.
                QString existente;
                for (auto it = rps.begin(); it != rps.end(); ++it)
                    if (it->numero == atual.numero && it->serie == atual.serie)
                        existente = it.key();
                if (!existente.isEmpty()) {
                    linhas << excecao(QStringLiteral("EspdManNFSeJaExiste"),
                                      QStringLiteral("Já existe uma NFS-e com rps(%1) e série(%2) neste Manager")
                                          .arg(atual.numero, atual.serie));
                    continue;
                }
                // The handle returned here is what resolve, discard and queries use afterwards;
                // the RPS starts as REGISTRADA and stays so until resolved.
                const QString handle = QString::number(proximoHandle++);
                atual.situacao = QStringLiteral("REGISTRADA");
                atual.motivo = QStringLiteral("RPS registrada");
                rps.insert(handle, atual);
                linhas << handle + delimitador + atual.idIntegracao + delimitador + QStringLiteral("RPS recebida");
            }
        }
        // Tested after the RPS were stored: a scripted reply changes what the sender reads, not
        // what the peer keeps. The exchange empties it, so the following send is answered
        // normally.
        if (!respostaEnvioNFSe.isEmpty())
            return std::exchange(respostaEnvioNFSe, QString());
        if (linhas.isEmpty())
            return excecao(QStringLiteral("EManagerEnvio"), QStringLiteral("Lote sem RPS"));
        return linhas.join(QStringLiteral("\r\n"));
    }

    // Serves the three NFS-e verbs answer() sends here. `campo` looks names up in any case, so
    // "Handle" and "handle" are the same field.
    QString nfse(const QString& verbo, const std::function<QString(const QString&)>& campo)
    {
        if (verbo == u"envia")
            return enviaNFSe(campo(QStringLiteral("arquivo")));
        if (verbo == u"resolve") {
            const QString handle = campo(QStringLiteral("Handle"));
            if (!rps.contains(handle))
                return excecao(QStringLiteral("EspdManNFSeHandleNotFoundException"), QStringLiteral("Handle inexistente: ") + handle);
            // Logged after the check, so the list holds handles that existed when they were
            // resolved.
            handlesResolvidos << handle;
            ManagerPeer::RpsNFSe& r = rps[handle];
            // Resolving is what settles an RPS: the outcome scripted for its integration id, or
            // AUTORIZADA without one. The script is read now, so it may be set after the send.
            const auto fim = fimNFSe.value(r.idIntegracao, {QStringLiteral("AUTORIZADA"), QStringLiteral("NFS-e autorizada")});
            r.situacao = fim.first;
            r.motivo = fim.second;
            return QStringLiteral("OK");
        }
        if (verbo == u"descarta") {
            const QString handle = campo(QStringLiteral("handle"));
            // Logged and answered OK even when no RPS has this handle.
            handlesDescartados << handle;
            rps.remove(handle);
            return QStringLiteral("OK");
        }
        return {};
    }

    QSet<QString> emEpec;   // keys last sent while the mode was EPEC

    // Tells whether some batch carried the key; a single CT-e counts too, as it is stored as a
    // batch of one.
    bool enviada(const QString& chave) const
    {
        for (const QStringList& chaves : lotes)
            if (chaves.contains(chave))
                return true;
        return false;
    }

    // The DANFE a note gets: the scripted PDF, else its own page when the peer made or knows it
    // authorised; empty otherwise.
    QByteArray danfe(const QString& chave) const
    {
        // A scripted PDF is returned whatever the note's situation, and without the
        // danfeDasAutorizadas switch.
        if (pdfs.contains(chave))
            return pdfs.value(chave);
        // The key must be known first, because linha() would call an unknown key authorised and
        // give it a page.
        if (!danfeDasAutorizadas || (!documentos.contains(chave) && !enviada(chave)))
            return {};
        const QStringList campos = linha(chave).split(delimitador);
        const QString situacao = campos.value(4);
        if (situacao != u"AUTORIZADA" && situacao != u"CANCELADA")
            return {};
        // The key holds the series in three digits from position 22 and the number in nine from
        // position 25; toInt() drops the zeros, so "000001234" is printed as 1234.
        return paginaPdf({QStringLiteral("DANFE - Documento Auxiliar da Nota Fiscal Eletrônica"),
                          QStringLiteral("Nota %1   Série %2").arg(chave.mid(25, 9).toInt()).arg(chave.mid(22, 3).toInt()),
                          QStringLiteral("Chave de Acesso: ") + chave,
                          QStringLiteral("Protocolo de Autorização: ") + campos.value(0) + u' ' + campos.value(8),
                          QStringLiteral("Situação: ") + situacao,
                          QStringLiteral("Ambiente: ") + ambiente});
    }

    static QString agora() { return QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")); }

    // An MDF-e's status line: its fields up to the cancellation protocol, then closing date and
    // protocol. Number and series come from the key.
    static QStringList linhaMDFe(const QString& chave, const QString& protocolo, const QString& status,
                                 const QString& motivo, const QString& situacao, const QString& autorizacao,
                                 const QString& encerramento = {}, const QString& protocoloEncerramento = {})
    {
        // Fourteen fields whose positions camposMDFe() maps by name; moving one here means
        // changing that table too. Situation is at 4, authorisation time at 8, closing time and
        // protocol at 12 and 13.
        return {protocolo, chave, status, motivo, situacao, QStringLiteral("0"), QString(), QString(), autorizacao,
                QString::number(chave.mid(25, 9).toInt()), QString::number(chave.mid(22, 3).toInt()), QString(),
                encerramento, protocoloEncerramento};
    }

    // Any mode other than "NORMAL", in any case, counts as contingency.
    bool mdfeEmContingencia() const { return modoMDFe.compare(QLatin1String("NORMAL"), Qt::CaseInsensitive) != 0; }

    // The line of a key: the scripted one, else authorised now (an NF-e with its XML).
    QString linha(const QString& chave, const QString& tipo = QStringLiteral("nfe")) const
    {
        // A stored line wins over everything below and is joined with the delimiter now in force.
        if (documentos.contains(chave))
            return documentos.value(chave).join(delimitador);
        if (tipo == u"mdfe")
            return linhaMDFe(chave, QStringLiteral("941260000011111"), QStringLiteral("100"),
                             QStringLiteral("Autorizado o uso do MDF-e"), QStringLiteral("AUTORIZADA"), agora())
                .join(delimitador);
        // The CT-e and NF-e lines made below share one layout: situation at 4, authorisation time
        // at 8, number and series at 9 and 10, XML at 12. The "xmldestinatario" query relies on
        // that last position.
        const QString d = delimitador;
        if (tipo == u"cte")
            return QStringLiteral("351260000044444") + d + chave + d + QStringLiteral("100") + d
                   + QStringLiteral("Autorizado o uso do CT-e") + d + QStringLiteral("AUTORIZADA") + d + QStringLiteral("0") + d
                   + d + d + agora() + d + QString::number(chave.mid(25, 9).toInt()) + d
                   + QString::number(chave.mid(22, 3).toInt()) + d + d
                   + QStringLiteral("<![CDATA[<?xml version=\"1.0\"?><cteProc versao=\"3.00\"><CTe><infCte Id=\"CTe") + chave
                   + QStringLiteral("\"/></CTe></cteProc>]]>");
        // A note sent under EPEC is reported as ENVIADA, without authorisation time and without
        // XML, until it is sent again in another mode or given a stored line.
        if (emEpec.contains(chave))
            return QStringLiteral("141260000055555") + d + chave + d + QStringLiteral("124") + d
                   + QStringLiteral("EPEC recebido pelo Sistema de Contingência Eletrônica") + d + QStringLiteral("ENVIADA")
                   + d + QStringLiteral("0") + d + d + d + d + QString::number(chave.mid(25, 9).toInt()) + d
                   + QString::number(chave.mid(22, 3).toInt()) + d;
        return QStringLiteral("141260000099999") + d + chave + d + QStringLiteral("100") + d
               + (tipo == u"nfce" ? QStringLiteral("Autorizado o uso da NFC-e") : QStringLiteral("Autorizado o uso da NF-e")) + d + QStringLiteral("AUTORIZADA") + d + QStringLiteral("0") + d
               + d + d + QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")) + d
               + QString::number(chave.mid(25, 9).toInt()) + d + QString::number(chave.mid(22, 3).toInt()) + d + d
               + QStringLiteral("<![CDATA[<?xml version=\"1.0\"?><nfeProc versao=\"4.00\"><NFe><infNFe Id=\"NFe") + chave
               + QStringLiteral("\"/></NFe></nfeProc>]]>");
    }

    // Builds a refusal: the word EXCEPTION, a class and a message. It travels with HTTP status
    // 200, so a client has to recognise it by the text.
    QString excecao(const QString& classe, const QString& mensagem) const
    {
        return QStringLiteral("EXCEPTION") + delimitador + classe + delimitador + mensagem;
    }

    QString status(const QString& tipo) const
    {
        // The CT-e keeps a mode of its own, and the MDF-e's is reduced to two words whatever
        // spelling was set; other types report the mode as stored.
        const QString modoAtual = tipo == u"cte" ? modoCTe
                                  : tipo != u"mdfe"  ? modo
                                  : mdfeEmContingencia() ? QStringLiteral("Contingência")
                                                         : QStringLiteral("Normal");
        if (!vencidoEm.isEmpty())
            return excecao(QStringLiteral("EManagerCertificado"),
                           QStringLiteral("Certificado vencido em %1. Renove o certificado digital.").arg(vencidoEm));
        const QString d = delimitador;
        if (tipo == u"nfce") {
            // The coupon service's own shape: the normal service named twice, SCAN between.
            const QString palavra = modoNFCe == u"1" ? QStringLiteral("Normal") : modoNFCe == u"10"
                                                                                   ? QStringLiteral("Offline")
                                                                                   : modoNFCe;
            return QStringLiteral("AMBIENTE=") + ambiente + d + QStringLiteral("\r\nMODOATUAL=") + palavra + d
                   + QStringLiteral("\r\nNORMAL=1") + d + QStringLiteral("\r\nSCAN=107Serviço SCAN em Operação") + d
                   + QStringLiteral("\r\nNORMAL=107Serviço em Operação") + d + QStringLiteral("\r\n[Estatística]") + d
                   + QStringLiteral("Enviadas=0");
        }
        // Here each service's code and its text are separate fields, unlike the coupon form above,
        // where they run together. The line breaks come after the delimiter, so a client that
        // splits on the delimiter finds them at the start of the next field.
        return QStringLiteral("AMBIENTE=") + ambiente + d + QStringLiteral("\r\nMODOATUAL=") + modoAtual + d
               + QStringLiteral("\r\nSCAN=107") + d + QStringLiteral("Serviço SCAN em Operação") + d
               + QStringLiteral("\r\nNORMAL=107") + d + QStringLiteral("Serviço em Operação") + d
               + QStringLiteral("\r\n[Estatística]") + d + QStringLiteral("Enviadas=0");
    }

    // An MDF-e's line with the fields `campos` asks for, in its order, as the service answers.
    QString camposMDFe(const QString& chave, const QString& campos) const
    {
        // Maps a requested field name to its place in linhaMDFe(). "motivo" and "xmotivo" are two
        // names for the same place.
        static const QHash<QString, int> posicao = {
            {QStringLiteral("nprotenvio"), 0},     {QStringLiteral("chave"), 1},         {QStringLiteral("cstat"), 2},
            {QStringLiteral("motivo"), 3},         {QStringLiteral("xmotivo"), 3},       {QStringLiteral("situacao"), 4},
            {QStringLiteral("envemail"), 5},       {QStringLiteral("email"), 6},         {QStringLiteral("dtcancelamento"), 7},
            {QStringLiteral("dtautorizacao"), 8},  {QStringLiteral("nmdf"), 9},          {QStringLiteral("serie"), 10},
            {QStringLiteral("nprotcanc"), 11},     {QStringLiteral("dtencerramento"), 12}, {QStringLiteral("nprotenc"), 13}};
        const QStringList l = linha(chave, QStringLiteral("mdfe")).split(delimitador);
        QStringList fora;
        for (const QString& nome : campos.split(u',')) {
            // The batch number is not part of the status line, so it is looked up in the stored
            // batches.
            if (nome.compare(QLatin1String("nlote"), Qt::CaseInsensitive) == 0) {
                for (auto it = lotes.begin(); it != lotes.end(); ++it)
                    if (it.value().contains(chave))
                        fora << it.key();
                continue;
            }
            // An unknown name maps to -1, and value(-1) gives an empty text, so the fields after
            // it keep their columns.
            fora << l.value(posicao.value(nome.trimmed().toLower(), -1));
        }
        return fora.join(delimitador);
    }

    // An MDF-e batch: each manifest's key under the batch's number, a line per manifest.
    QString enviaMDFe(const QString& arquivo)
    {
        // Kept before any check, so a refused file is among those received as well.
        arquivos << arquivo;
        QString lote;
        QStringList chaves;
        for (const QString& l : arquivo.split(QStringLiteral("\r\n"))) {
            if (l.startsWith(QLatin1String("idLote=")) && lote.isEmpty())
                lote = l.mid(7);
            else if (l.startsWith(QLatin1String("id_3=MDFe")))
                chaves << l.mid(9);
        }
        // Both a batch number and at least one key are required; without them nothing is stored.
        if (lote.isEmpty() || chaves.isEmpty())
            return excecao(QStringLiteral("EManagerEnvio"), QStringLiteral("Lote sem documentos"));
        // Stored in contingency too, so a query by batch finds the manifests in either mode.
        lotes.insert(lote, chaves);
        QStringList linhas;
        for (const QString& chave : chaves) {
            if (mdfeEmContingencia()) {
                // Stores a REGISTRADA line without protocol. Without it, the next query would find
                // no stored line and answer the manifest as authorised.
                documentos.insert(chave, linhaMDFe(chave, QString(), QStringLiteral("999"),
                                                   QStringLiteral("MDF-e registrado em contingência"),
                                                   QStringLiteral("REGISTRADA"), QString()));
                linhas << chave + delimitador + QStringLiteral("999") + delimitador
                              + QStringLiteral("Registrado em contingência");
            } else {
                // No line is stored in normal mode: the manifest becomes authorised when it is
                // first queried, through linha().
                linhas << lote + delimitador + chave + delimitador + QStringLiteral("103") + delimitador
                              + QStringLiteral("Arquivo recebido com sucesso");
            }
        }
        return linhas.join(QStringLiteral("\r\n"));
    }

    // A CT-e batch ("incluirenviCTe", "idLote=", each CT-e's "id_3=CTe" + key) is answered with
    // its number; a single CT-e (layout 4.00, no batch block) with its key and a receipt.
    QString enviaCTe(const QString& arquivo)
    {
        arquivos << arquivo;
        QString lote;
        QStringList chaves;
        bool emLote = false;
        for (const QString& l : arquivo.split(QStringLiteral("\r\n"))) {
            // This line decides between the two forms: with it, a batch number is required;
            // without it, the file must hold exactly one key.
            if (l == u"incluirenviCTe")
                emLote = true;
            else if (l.startsWith(QLatin1String("idLote=")) && lote.isEmpty())
                lote = l.mid(7);
            else if (l.startsWith(QLatin1String("id_3=CTe")))
                chaves << l.mid(8);
        }
        if (chaves.isEmpty() || (emLote && lote.isEmpty()))
            return excecao(QStringLiteral("EManagerEnvio"), QStringLiteral("Lote sem documentos"));
        if (!emLote) {
            if (chaves.size() != 1)
                return excecao(QStringLiteral("EManagerEnvio"), QStringLiteral("Envio individual com mais de um CT-e"));
            // A single CT-e has no batch number, so one is made from its key; a query by key then
            // finds it among those sent.
            lotes.insert(QStringLiteral("individual-") + chaves.first(), chaves);
            return chaves.first() + delimitador + QStringLiteral("103") + delimitador + QStringLiteral("Arquivo recebido com sucesso");
        }
        lotes.insert(lote, chaves);
        return QStringLiteral("OK") + delimitador + lote;
    }

    // Closing or a driver's inclusion for an authorised manifest.
    QString eventoMDFe(const QString& verbo, const net::Fields& campos)
    {
        // Requires an authorised manifest, logs the event and, for a closing, changes the stored
        // line. Refusals return before the log, so eventosMDFe() holds accepted events.
        QString chave;
        for (const auto& [n, v] : campos)
            if (n == u"ChaveNota")
                chave = v;
        // A scripted failure comes first and applies whatever the manifest's situation.
        if (falhasEvento.contains(chave))
            return excecao(QStringLiteral("EManagerEvento"), falhasEvento.value(chave));
        // linha() answers a key without a stored line as authorised, so a test need not send a
        // manifest before closing it.
        if (linha(chave, QStringLiteral("mdfe")).section(delimitador, 4, 4) != u"AUTORIZADA")
            return excecao(QStringLiteral("EManagerEvento"), QStringLiteral("MDF-e não autorizado: ") + chave);
        eventosMDFe << ManagerPeer::EventoMDFe{verbo, campos};
        if (verbo == u"encerra") {
            // The original protocol (field 0) and authorisation time (field 8) are carried into
            // the new line. As the situation becomes ENCERRADA, a second event on the same
            // manifest is refused above.
            QStringList l = documentos.value(chave, linha(chave, QStringLiteral("mdfe")).split(delimitador));
            l = linhaMDFe(chave, l.value(0), QStringLiteral("132"), QStringLiteral("Encerramento de MDF-e homologado"),
                          QStringLiteral("ENCERRADA"), l.value(8), agora(), QStringLiteral("941260000022222"));
            documentos.insert(chave, l);
            return QStringLiteral("941260000022222") + delimitador + QStringLiteral("135") + delimitador
                   + QStringLiteral("Evento de encerramento registrado");
        }
        // Including a driver leaves the manifest's line alone, so it can be repeated and followed
        // by a closing.
        return QStringLiteral("941260000033333") + delimitador + QStringLiteral("135") + delimitador
               + QStringLiteral("Evento de inclusão de condutor registrado");
    }

    // Entry point of each request. The tests run from special to general, and their order matters:
    // the SAT route, NFS-e, CT-e and MDF-e must be seen before the shared "envia", "resolve" and
    // "consulta" branches that would otherwise take them.
    PeerAnswer answer(const PeerRequest& request)
    {
        // Held until the reply is built, so a setter called by the test takes effect between
        // requests, not in the middle of one.
        QMutexLocker lock(&mutex);
        auto text = [](const QString& t) { return PeerAnswer::text(t.toUtf8()); };
        // The whole header must match byte for byte. A request refused here changes nothing in
        // State, though the HTTP peer has recorded it.
        if (!cookie.isEmpty() && request.header("Cookie") != cookie)
            return text(excecao(QStringLiteral("EManagerAutenticacao"), QStringLiteral("Credenciais inválidas")));
        const QString path = QString::fromUtf8(QByteArray::fromPercentEncoding(request.path));
        const net::Fields campos = request.method == "POST" ? request.formFields() : request.queryFields();
        // Finds a field by name in any case and takes the first match. A missing field and an
        // empty one both give an empty text; where the difference matters, `tem` is used.
        auto campo = [&](const QString& nome) {
            for (const auto& [n, v] : campos)
                if (n.compare(nome, Qt::CaseInsensitive) == 0)
                    return v;
            return QString();
        };
        auto tem = [&](const QString& nome) {
            for (const auto& [n, v] : campos)
                if (n.compare(nome, Qt::CaseInsensitive) == 0)
                    return true;
            return false;
        };
        // The path starts with '/', so section 0 is empty: in "/ManagerAPIWeb/nfe/status", section
        // 2 is "nfe" and section 3 is "status".
        const QString tipo = path.section(u'/', 2, 2);
        const QString verbo = path.section(u'/', 3, 3);
        // A SAT POST carries plain text, so it is given no fields and answerSAT() reads the body
        // itself.
        if (sat && tipo == u"nfce" && (verbo == u"envia" || verbo == u"consultaoffline" || verbo == u"cancela"))
            return answerSAT(verbo, request, request.method == "POST" ? net::Fields() : campos);
        if (!path.startsWith(QLatin1String("/ManagerAPIWeb/")) || tipo.isEmpty())
            return PeerAnswer::text("no answer for " + request.path, 404);
        // Any verb under this type counts as a print order; it is logged in the same list as the
        // others, with "printmanager" in place of the printer's name.
        if (tipo == u"printmanager") {
            impressoes << campo(QStringLiteral("chave")) + QStringLiteral("@printmanager");
            return text(QStringLiteral("OK"));
        }
        if (verbo == u"status")
            return text(status(tipo));
        // One verb covers several settings, told apart by the fields present. The reads and
        // options come first: a request without "Modo" that fell through would be taken for a
        // change to an empty mode and refused.
        if (verbo == u"modo") {
            if (tem(QStringLiteral("GETVENCIMENTOCERTIFICADO")))
                return text(validade);
            if (tem(QStringLiteral("ImprimirUnidadeTributada"))) {
                unidadeTributada = campo(QStringLiteral("ImprimirUnidadeTributada"));
                return text(QStringLiteral("OK"));
            }
            if (tem(QStringLiteral("getconfig")))
                return text(QStringLiteral("ModoOperacao=") + (tipo == u"cte" ? modoCTe : modo) + QStringLiteral("\r\nAmbiente=2\r\nImprimirUnidadeTributada=0")
                            + QStringLiteral("\r\nNumeroAutomatico=") + (numeroAutomatico ? u'1' : u'0'));
            // For coupons, a request without "Modo" asks for the current mode; with it, the
            // request changes the mode.
            if (tipo == u"nfce" && !tem(QStringLiteral("Modo")))
                return text(QStringLiteral("ModoOperacao=") + modoNFCe);
            const QString novo = campo(QStringLiteral("Modo"));
            if (tipo == u"nfce") {
                // The point of sale's codes: 1 normal, FSDA, 10 offline.
                if (novo != u"1" && novo != u"FSDA" && novo != u"10")
                    return text(excecao(QStringLiteral("EManagerModo"), QStringLiteral("Modo inválido: ") + novo));
                modoNFCe = novo;
                return text(QStringLiteral("OK") + delimitador + QStringLiteral(" Modo alterado para ") + novo);
            }
            if (tipo == u"cte") {
                static const QStringList modosCTe = {QStringLiteral("Normal"), QStringLiteral("FSDA"), QStringLiteral("SVCRS"),
                                                     QStringLiteral("SVCSP")};
                // The CT-e modes must be spelt exactly as listed; the MDF-e and NF-e checks below
                // accept any case.
                if (!modosCTe.contains(novo))
                    return text(excecao(QStringLiteral("EManagerModo"), QStringLiteral("Modo inválido: ") + novo));
                modoCTe = novo;
                return text(QStringLiteral("OK") + delimitador + QStringLiteral(" Modo alterado para ") + novo);
            }
            if (tipo == u"mdfe") {
                if (novo.compare(QLatin1String("NORMAL"), Qt::CaseInsensitive) != 0
                    && novo.compare(QLatin1String("CONTINGENCIA"), Qt::CaseInsensitive) != 0)
                    return text(excecao(QStringLiteral("EManagerModo"), QStringLiteral("Modo inválido: ") + novo));
                modoMDFe = novo;
                return text(QStringLiteral("OK") + delimitador + QStringLiteral(" Modo alterado para ") + novo);
            }
            static const QStringList modos = { QStringLiteral("Normal"), QStringLiteral("FSDA"), QStringLiteral("SVCAN"),
                                               QStringLiteral("SVCRS"), QStringLiteral("EPEC") };
            if (!modos.contains(novo, Qt::CaseInsensitive))
                return text(excecao(QStringLiteral("EManagerModo"), QStringLiteral("Modo inválido: ") + novo));
            // Kept as the client spelt it, so "epec" is stored in lower case; that is why the send
            // compares the mode without regard to case.
            modo = novo;
            return text(QStringLiteral("OK") + delimitador + QStringLiteral(" Modo alterado para ") + novo);
        }
        // NFS-e works with handles instead of keys for these three verbs; its other verbs share
        // the branches below.
        if (tipo == u"nfse" && (verbo == u"envia" || verbo == u"resolve" || verbo == u"descarta"))
            return text(nfse(verbo, campo));
        if (verbo == u"envia" && tipo == u"cte")
            return text(enviaCTe(campo(QStringLiteral("arquivo"))));
        if (verbo == u"envia" && tipo == u"mdfe")
            return text(enviaMDFe(campo(QStringLiteral("arquivo"))));
        if (verbo == u"encerra" || verbo == u"inccond")
            return text(eventoMDFe(verbo, campos));
        // NF-e and NFC-e batches. The reply merely confirms the batch number; each note's outcome
        // is read later by querying the batch or the key.
        if (verbo == u"envia") {
            const QString arquivo = campo(QStringLiteral("arquivo"));
            arquivos << arquivo;
            QString lote;
            QStringList chaves;
            for (const QString& l : arquivo.split(QStringLiteral("\r\n"))) {
                // "NumLote=" is 8 characters and "ID_A03=" is 7. The letters before the key are
                // stripped, so "ID_A03=NFe3512..." is stored as "3512...".
                if (l.startsWith(QLatin1String("NumLote=")))
                    lote = l.mid(8);
                else if (l.startsWith(QLatin1String("ID_A03=")))   // "NFe" or a coupon's "NFCE", then the key
                    chaves << l.mid(7).remove(QRegularExpression(QStringLiteral("^[A-Za-z]+")));
            }
            if (lote.isEmpty() || chaves.isEmpty())
                return text(excecao(QStringLiteral("EManagerEnvio"), QStringLiteral("Lote sem documentos")));
            lotes.insert(lote, chaves);
            // The mode at the time of sending decides. Sending a key again in another mode removes
            // the EPEC mark, and its next query shows it authorised.
            for (const QString& chave : chaves) {
                if (modo.compare(QLatin1String("EPEC"), Qt::CaseInsensitive) == 0)
                    emEpec.insert(chave);
                else
                    emEpec.remove(chave);
            }
            return text(QStringLiteral("OK") + delimitador + lote);
        }
        if (verbo == u"resolve" || verbo == u"descarta") {
            const QString chave = campo(QStringLiteral("chaveNota"));
            // A scripted refusal returns before the key is logged, so chavesDescartadas() lists
            // accepted discards.
            if (verbo == u"descarta" && falhasDescarte.contains(chave))
                return text(excecao(QStringLiteral("EManagerDescarte"), falhasDescarte.value(chave)));
            if (verbo == u"descarta") {
                descartadas << chave;   // a scripted line stays: the test decides what comes next
                return text(QStringLiteral("OK"));
            }
            // Tested before the other outcomes, so the client gets bytes that are not HTTP and the
            // document stays as it was, as when an answer is lost.
            if (resolveSemResposta.contains(chave))
                return PeerAnswer::garbage("\x01\x02 not http\r\n\r\n");
            if (falhasResolve.contains(chave))
                return text(excecao(falhasResolve.value(chave).first, falhasResolve.value(chave).second));
            // take() applies the scripted line once: the first resolve that gets this far changes
            // the document, and a later one leaves it alone.
            if (aposResolve.contains(chave))
                documentos.insert(chave, aposResolve.take(chave));
            return text(QStringLiteral("OK"));
        }
        // Unlike the NFS-e send, this scripted reply stays in force for each request until it is
        // set to empty.
        if (verbo == u"inutiliza" && !respostaInutilizacao.isEmpty())
            return text(respostaInutilizacao);
        if (verbo == u"inutiliza") {
            // CT-e name their range CTIni/CTFin.
            const QString ini = tipo == u"cte" ? QStringLiteral("CTIni") : QStringLiteral("NFIni");
            const QString fin = tipo == u"cte" ? QStringLiteral("CTFin") : QStringLiteral("NFFin");
            // The justification and the start of the range are required; the end is merely echoed
            // in the reply.
            if (campo(QStringLiteral("Justificativa")).isEmpty() || campo(ini).isEmpty())
                return text(excecao(QStringLiteral("EManagerInutilizacao"), QStringLiteral("Faixa ou justificativa ausente")));
            return text(QStringLiteral("141260000088888|102|Inutilizacao de numero homologado, faixa %1 a %2")
                            .arg(campo(ini), campo(fin)));
        }
        if (verbo == u"cancela") {
            // Logged before any outcome is chosen, so cancellations with a scripted reply are
            // there too.
            cancelamentos << campos;
            // NF-e and CT-e name the key, NFS-e its integration id.
            const QString chave = tipo == u"nfse" ? campo(QStringLiteral("IDIntegracao")) : campo(QStringLiteral("ChaveNota"));
            // A scripted reply leaves the document unchanged, so a refused cancellation still
            // shows the previous situation when queried.
            if (respostasCancelamento.contains(chave))
                return text(respostasCancelamento.value(chave));
            // This confirms the request and does not touch the stored RPS; a test that wants it
            // shown as CANCELADA sets it with setNFSe().
            if (tipo == u"nfse")
                return text(QStringLiteral("OK") + delimitador + QStringLiteral("Cancelamento registrado"));
            const QString d = delimitador;
            const QString agora = QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
            const QString registrado = tipo == u"mdfe" ? QStringLiteral("Evento registrado e vinculado ao MDF-e")
                                                       : QStringLiteral("Evento registrado e vinculado a NF-e");
            // From here on the key's queries, XML and DANFE follow this line: CANCELADA at 4, the
            // cancellation time at 7 and the cancellation's protocol at 11. It holds no XML, so a
            // later "xml" request is answered with an exception.
            documentos.insert(chave, {QStringLiteral("141260000099999"), chave, QStringLiteral("135"), registrado,
                                      QStringLiteral("CANCELADA"), QStringLiteral("0"), QString(), agora, agora, QString(),
                                      QString(), QStringLiteral("141260000077777")});
            return text(QStringLiteral("141260000077777") + d + QStringLiteral("135") + d + registrado);
        }
        if (verbo == u"xml") {
            const QString chave = campo(QStringLiteral("ChaveNota"));
            // A CT-e's XML is its own; the others answer an NF-e's.
            const QString l = linha(chave, tipo == u"cte" ? tipo : QStringLiteral("nfe"));
            // Cuts the document out of its CDATA wrapping. If the closing mark is missing, length
            // -1 takes everything to the end of the line.
            const qsizetype p = l.indexOf(QLatin1String("<?xml"));
            const qsizetype f = l.indexOf(QLatin1String("]]>"));
            return text(p < 0 ? excecao(QStringLiteral("EManagerXml"), QStringLiteral("XML não encontrado"))
                              : l.mid(p, f < 0 ? -1 : f - p));
        }
        if (verbo == u"imprime") {
            const QString chave = campo(QStringLiteral("ChaveNota"));
            // With "url" equal to 1 the client wants an address to download from, and nothing is
            // logged as printed.
            if (campo(QStringLiteral("url")) == u"1") {
                // A scripted address is given as it stands, without looking whether a PDF exists,
                // so a test can point the client anywhere.
                if (enderecosPdf.contains(chave))
                    return text(enderecosPdf.value(chave));
                if (danfe(chave).isEmpty())
                    return text(excecao(QStringLiteral("EManagerImpressao"), QStringLiteral("DANFE não encontrado")));
                // Points back at this peer's "pdf" verb. The Host header supplies address and port
                // as the client used them, and the key is percent-encoded for the query.
                return text(QStringLiteral("http://") + QString::fromLatin1(request.header("Host"))
                            + QStringLiteral("/ManagerAPIWeb/") + tipo + QStringLiteral("/pdf?ChaveNota=")
                            + QString::fromLatin1(QUrl::toPercentEncoding(chave)));
            }
            if (falhasImpressao.contains(chave))
                return text(excecao(QStringLiteral("EManagerImpressao"), falhasImpressao.value(chave)));
            // The log entry is "<key>@<printer>"; a refused order has returned already and is not
            // in it.
            impressoes << chave + u'@' + campo(QStringLiteral("Impressora"));
            return text(QStringLiteral("OK"));
        }
        // Builds the page anew from the key, so it shows the situation at download time; without a
        // DANFE the body is empty.
        if (verbo == u"pdf")
            return PeerAnswer::text(danfe(campo(QStringLiteral("ChaveNota"))), 200, "application/pdf");
        if (verbo == u"exportaxml") {
            exportacoesNFSe << campos;
            // The first number of the range alone selects the XML. The reply is an address, and
            // the "arquivo" verb then delivers the content.
            const QString numero = campo(QStringLiteral("NInicial"));
            if (!xmlsNFSe.contains(numero))
                return text(excecao(QStringLiteral("EManagerExportacao"), QStringLiteral("Nenhum documento no período")));
            return text(QStringLiteral("http://") + QString::fromLatin1(request.header("Host"))
                        + QStringLiteral("/ManagerAPIWeb/nfse/arquivo?Numero=") + numero);
        }
        if (verbo == u"arquivo")
            return PeerAnswer::text(xmlsNFSe.value(campo(QStringLiteral("Numero"))), 200, "text/xml");
        if (verbo == u"email") {
            emails << campos;
            // An NFS-e names its taker's address EmailTomador.
            const QString destino =
                tem(QStringLiteral("EmailTomador")) ? campo(QStringLiteral("EmailTomador")) : campo(QStringLiteral("EmailDestinatario"));
            // Failures are scripted per recipient address; the message has already been logged by
            // then.
            if (falhasEmail.contains(destino))
                return text(excecao(QStringLiteral("EManagerEmail"), falhasEmail.value(destino)));
            return text(QStringLiteral("OK,E-mail enviado para ") + destino);
        }
        if (verbo == u"consulta") {
            const QString filtro = campo(QStringLiteral("Filtro"));
            // Asking for the handle is a lookup of its own. A handle scripted for exactly this
            // filter text wins over the stored RPS, and these lookups are not added to
            // consultasNFSe.
            if (tipo == u"nfse" && campo(QStringLiteral("Campos")) == u"handle") {
                if (handlesNFSe.contains(filtro))
                    return text(handlesNFSe.value(filtro));
                const QString handle = handleDoFiltro(filtro);
                if (handle.isEmpty())
                    return text(excecao(QStringLiteral("EManagerConsulta"), QStringLiteral("NFS-e não encontrada")));
                return text(handle);
            }
            if (tipo == u"nfse") {
                consultasNFSe << campos;
                const QString handle = handleDoFiltro(filtro);
                // Finding nothing is answered with a plain sentence here, not with an exception as
                // in the handle lookup.
                return text(handle.isEmpty() ? QStringLiteral("Nenhum registro encontrado") : linhaNFSe(rps.value(handle)));
            }
            // One line per key, in the order the batch was sent; an unknown batch gives an empty
            // reply.
            if (filtro.startsWith(QLatin1String("lote="))) {
                QStringList linhas;
                for (const QString& chave : lotes.value(filtro.mid(5)))
                    linhas << linha(chave, tipo);
                return text(linhas.join(QStringLiteral("\r\n")));
            }
            // "chave=<key>", with " and situacao=AUTORIZADA" when only an authorised one will do.
            const QString chave = filtro.startsWith(QLatin1String("chave=")) ? filtro.mid(6).section(QStringLiteral(" and "), 0, 0)
                                                                            : QString();
            // Gives the XML alone, and an empty reply unless the note is authorised and its line
            // reaches field 12. Fields from 12 on are joined again, because the XML may itself
            // contain the delimiter.
            if (campo(QStringLiteral("Campos")) == u"xmldestinatario") {
                const QStringList l = linha(chave, tipo).split(delimitador);
                if (l.value(4) != u"AUTORIZADA" || l.size() < 13)
                    return text(QString());
                return text(QStringList(l.mid(12)).join(delimitador));
            }
            // The cancellation documents here and below are minimal texts built around the key;
            // whether the document was cancelled is not checked.
            if (campo(QStringLiteral("Campos")) == u"xmlctecancelamento")
                return text(QStringLiteral("<![CDATA[<procCancCTe versao=\"3.00\"><chCTe>") + chave
                            + QStringLiteral("</chCTe></procCancCTe>]]>"));
            if (campo(QStringLiteral("Campos")) == u"xmlcancdestinatario" && tipo == u"mdfe")
                return text(QStringLiteral("<![CDATA[<procCancMDFe versao=\"3.00\"><chMDFe>") + chave
                            + QStringLiteral("</chMDFe></procCancMDFe>]]>"));
            if (campo(QStringLiteral("Campos")) == u"xmlcancdestinatario")
                return text(QStringLiteral("<![CDATA[<procCancNFe versao=\"1.00\"><chNFe>") + chave
                            + QStringLiteral("</chNFe></procCancNFe>]]>"));
            if (campo(QStringLiteral("Campos")) == u"xml" && tipo == u"mdfe") {
                // Only what the authority authorised has an XML.
                const QString situacao = linha(chave, tipo).section(delimitador, 4, 4);
                if (situacao != u"AUTORIZADA" && situacao != u"ENCERRADA")
                    return text(QString());
                return text(QStringLiteral("<?xml version=\"1.0\"?><mdfeProc versao=\"3.00\"><MDFe><infMDFe Id=\"MDFe")
                            + chave + QStringLiteral("\"/></MDFe></mdfeProc>"));
            }
            // linha() would make up an authorised line for any key, so a key neither sent nor
            // stored has to be refused before it is called.
            bool enviada = false;
            for (const QStringList& chaves : std::as_const(lotes))
                enviada = enviada || chaves.contains(chave);
            if (!documentos.contains(chave) && !enviada)
                return text(excecao(QStringLiteral("EManagerConsulta"), QStringLiteral("Documento não encontrado")));
            // The MDF-e reply follows the order of the requested "Campos"; the other types get
            // their whole line.
            if (tipo == u"mdfe")
                return text(camposMDFe(chave, campo(QStringLiteral("Campos"))));
            return text(linha(chave, tipo));
        }
        // An operation not handled above gets an exception naming it, so a wrong call shows up in
        // the client's error text.
        return text(excecao(QStringLiteral("EManagerOperacao"),
                            QStringLiteral("Operação %1/%2 não disponível neste serviço").arg(tipo, verbo)));
    }
};

// The handler holds the state weakly: it is stored in the HTTP peer and runs in that peer's
// thread, so it must not keep State alive. A request that comes after State is gone gets a 503.
ManagerPeer::ManagerPeer() : state_(std::make_shared<State>())
{
    std::weak_ptr<State> state = state_;
    http_.setHandler([state](const PeerRequest& request) {
        auto s = state.lock();
        return s ? s->answer(request) : PeerAnswer::text("gone", 503);
    });
}

// From this call on, requests must carry exactly
// "ManagerAPIWeb=cnpj=C&grupo=G&usuario=U&senha=S;", the closing semicolon included. The CNPJ is
// kept apart as well, for matching NFS-e filters.
void ManagerPeer::setCredenciais(const QString& cnpj, const QString& grupo, const QString& usuario, const QString& senha)
{
    QMutexLocker lock(&state_->mutex);
    state_->cnpj = cnpj;
    state_->cookie = (QStringLiteral("ManagerAPIWeb=cnpj=") + cnpj + QStringLiteral("&grupo=") + grupo
                      + QStringLiteral("&usuario=") + usuario + QStringLiteral("&senha=") + senha + u';')
                         .toUtf8();
}

// Applies to whole replies from the next request on, lines scripted earlier included.
void ManagerPeer::setDelimitador(const QString& delimitador)
{
    QMutexLocker lock(&state_->mutex);
    state_->delimitador = delimitador;
}

void ManagerPeer::setAmbiente(const QString& ambiente)
{
    QMutexLocker lock(&state_->mutex);
    state_->ambiente = ambiente;
}

// The line waits until the key is resolved without a scripted failure and then replaces the stored
// one; until then queries show the earlier state.
void ManagerPeer::setDocumentoAposResolve(const QString& chave, const QStringList& campos)
{
    QMutexLocker lock(&state_->mutex);
    state_->aposResolve.insert(chave, campos);
}

// Sets the mode directly, without the list check a client's request goes through.
void ManagerPeer::setModoCTe(const QString& modo)
{
    QMutexLocker lock(&state_->mutex);
    state_->modoCTe = modo;
}

QString ManagerPeer::modoCTe() const
{
    QMutexLocker lock(&state_->mutex);
    return state_->modoCTe;
}

void ManagerPeer::setFalhaDescarte(const QString& chave, const QString& mensagem)
{
    QMutexLocker lock(&state_->mutex);
    state_->falhasDescarte.insert(chave, mensagem);
}

// Lasts for every later resolve of the key, as nothing removes it.
void ManagerPeer::setResolveSemResposta(const QString& chave)
{
    QMutexLocker lock(&state_->mutex);
    state_->resolveSemResposta.insert(chave);
}

void ManagerPeer::setRespostaInutilizacao(const QString& resposta)
{
    QMutexLocker lock(&state_->mutex);
    state_->respostaInutilizacao = resposta;
}

QList<net::Fields> ManagerPeer::cancelamentosRecebidos() const
{
    QMutexLocker lock(&state_->mutex);
    return state_->cancelamentos;
}

// Creates the second peer on first use, with a port and a state of its own: scripts and logs set
// on one do not show on the other. The reference stays valid as long as this peer does.
ManagerPeer& ManagerPeer::instanciaPDV()
{
    if (!instanciaPDV_) {
        instanciaPDV_ = std::make_unique<ManagerPeer>();
        instanciaPDV_->setInstanciaSAT(true);
    }
    return *instanciaPDV_;
}

void ManagerPeer::setInstanciaSAT(bool ativa)
{
    QMutexLocker lock(&state_->mutex);
    state_->sat = ativa;
}

// Keyed by the coupon's integration id. With a status other than 06000, the send is refused and no
// coupon is stored.
void ManagerPeer::setEnvioSAT(const QString& idIntegracao, const QString& status, const QString& descricao)
{
    QMutexLocker lock(&state_->mutex);
    state_->envioSAT.insert(idIntegracao, {status, descricao});
}

// Copied into the coupon when it is sent, so it has to be set before; for a coupon already stored,
// use setCFe().
void ManagerPeer::setConsultaSAT(const QString& idIntegracao, const QString& status)
{
    QMutexLocker lock(&state_->mutex);
    state_->consultaSAT.insert(idIntegracao, status);
}

// Places a coupon without a send, or replaces the one stored under this id; its number is fixed at
// 1001.
void ManagerPeer::setCFe(const QString& idIntegracao, const QString& chave, const QString& status)
{
    QMutexLocker lock(&state_->mutex);
    state_->cfes.insert(idIntegracao, {chave, QStringLiteral("1001"), status});
}

// Keyed by the coupon's key, not by the integration id the other SAT scripts use.
void ManagerPeer::setCancelamentoSAT(const QString& chave, const QString& status, const QString& descricao)
{
    QMutexLocker lock(&state_->mutex);
    state_->cancelaSAT.insert(chave, {status, descricao});
}

QString ManagerPeer::modoNFCe() const
{
    QMutexLocker lock(&state_->mutex);
    return state_->modoNFCe;
}

// Accepts any text, so a test can start from a mode that a request could not set. It also decides
// whether the next NF-e batch is marked as EPEC.
void ManagerPeer::setModo(const QString& modo)
{
    QMutexLocker lock(&state_->mutex);
    state_->modo = modo;
}

QString ManagerPeer::unidadeTributada() const
{
    QMutexLocker lock(&state_->mutex);
    return state_->unidadeTributada;
}

QString ManagerPeer::modo() const
{
    QMutexLocker lock(&state_->mutex);
    return state_->modo;
}

void ManagerPeer::setValidadeCertificado(const QString& validade)
{
    QMutexLocker lock(&state_->mutex);
    state_->validade = validade;
}

// An empty text lifts the expiry, and status queries answer normally again.
void ManagerPeer::setCertificadoVencidoEm(const QString& data)
{
    QMutexLocker lock(&state_->mutex);
    state_->vencidoEm = data;
}

// The fields must follow the order linha() uses: protocol, key, status code, reason, situation and
// so on, since other code reads the situation at index 4. Replaces any earlier line of the key.
void ManagerPeer::setDocumento(const QString& chave, const QStringList& campos)
{
    QMutexLocker lock(&state_->mutex);
    state_->documentos.insert(chave, campos);
}

} // namespace support

namespace support {

void ManagerPeer::setNumeroAutomatico(bool ativo)
{
    QMutexLocker lock(&state_->mutex);
    state_->numeroAutomatico = ativo;
}

// For an NFS-e, `chave` is its integration id. The text is sent as it stands, so it must already
// contain the delimiters.
void ManagerPeer::setRespostaCancelamento(const QString& chave, const QString& resposta)
{
    QMutexLocker lock(&state_->mutex);
    state_->respostasCancelamento.insert(chave, resposta);
}

// The pair is stored as class, then message, the reverse of the parameter order and the order in
// which the EXCEPTION line prints them.
void ManagerPeer::setFalhaResolve(const QString& chave, const QString& mensagem, const QString& classe)
{
    QMutexLocker lock(&state_->mutex);
    state_->falhasResolve.insert(chave, {classe, mensagem});
}

void ManagerPeer::setModoMDFe(const QString& modo)
{
    QMutexLocker lock(&state_->mutex);
    state_->modoMDFe = modo;
}

QString ManagerPeer::modoMDFe() const
{
    QMutexLocker lock(&state_->mutex);
    return state_->modoMDFe;
}

void ManagerPeer::setFalhaEvento(const QString& chave, const QString& mensagem)
{
    QMutexLocker lock(&state_->mutex);
    state_->falhasEvento.insert(chave, mensagem);
}

// Returns a copy taken under the lock, like the other lists here, so the test can read it while
// the peer goes on answering.
QList<ManagerPeer::EventoMDFe> ManagerPeer::eventosMDFe() const
{
    QMutexLocker lock(&state_->mutex);
    return state_->eventosMDFe;
}

QStringList ManagerPeer::arquivosRecebidos() const
{
    QMutexLocker lock(&state_->mutex);
    return state_->arquivos;
}

QStringList ManagerPeer::chavesDescartadas() const
{
    QMutexLocker lock(&state_->mutex);
    return state_->descartadas;
}

} // namespace support

namespace support {

void ManagerPeer::setPdf(const QString& chave, const QByteArray& pdf)
{
    QMutexLocker lock(&state_->mutex);
    state_->pdfs.insert(chave, pdf);
}

// An empty address removes the script, and the peer offers its own download link again.
void ManagerPeer::setEnderecoPdf(const QString& chave, const QString& endereco)
{
    QMutexLocker lock(&state_->mutex);
    if (endereco.isEmpty())
        state_->enderecosPdf.remove(chave);
    else
        state_->enderecosPdf.insert(chave, endereco);
}

void ManagerPeer::setFalhaImpressao(const QString& chave, const QString& mensagem)
{
    QMutexLocker lock(&state_->mutex);
    state_->falhasImpressao.insert(chave, mensagem);
}

// Builds the exact filter text a lookup is compared with, so order, spacing and case of the
// client's filter must match it.
void ManagerPeer::setHandleNFSe(const QString& cnpj, const QString& idIntegracao, const QString& handle)
{
    QMutexLocker lock(&state_->mutex);
    state_->handlesNFSe.insert(QStringLiteral("cnpj=") + cnpj + QStringLiteral(" and idintegracao=") + idIntegracao, handle);
}

void ManagerPeer::setFalhaEmail(const QString& email, const QString& mensagem)
{
    QMutexLocker lock(&state_->mutex);
    state_->falhasEmail.insert(email, mensagem);
}

QStringList ManagerPeer::impressoes() const
{
    QMutexLocker lock(&state_->mutex);
    return state_->impressoes;
}

QList<net::Fields> ManagerPeer::emailsRecebidos() const
{
    QMutexLocker lock(&state_->mutex);
    return state_->emails;
}

} // namespace support

namespace support {

// `numero` is matched with the start of the range in an export request and again when the file is
// downloaded.
void ManagerPeer::setXmlNFSe(const QString& numero, const QByteArray& xml)
{
    QMutexLocker lock(&state_->mutex);
    state_->xmlsNFSe.insert(numero, xml);
}

QList<net::Fields> ManagerPeer::exportacoesNFSe() const
{
    QMutexLocker lock(&state_->mutex);
    return state_->exportacoesNFSe;
}

} // namespace support

namespace support {

// Lets notes that were sent or stored get a made-up DANFE once authorised or cancelled; without
// it, only PDFs set with setPdf() exist.
void ManagerPeer::setDanfeDasAutorizadas(bool ativo)
{
    QMutexLocker lock(&state_->mutex);
    state_->danfeDasAutorizadas = ativo;
}

namespace {

// A one-page A4 PDF with `linhas` in Helvetica, from the top; the texts in the font's Latin-1.
QByteArray paginaPdf(const QStringList& linhas)
{
    // Starts 50 points from the left and 800 from the bottom, in 11-point type; each T* moves down
    // 16 points, so the third line is at 768.
    QByteArray conteudo = "BT /F1 11 Tf 50 800 Td 16 TL\n";
    for (const QString& l : linhas) {
        QByteArray texto = l.toLatin1();
        // Parentheses delimit a PDF string, so those in the text are escaped. The backslash has to
        // go first, or the backslashes added for the parentheses would be doubled.
        texto.replace('\\', "\\\\").replace('(', "\\(").replace(')', "\\)");
        conteudo += '(' + texto + ") Tj T*\n";
    }
    conteudo += "ET\n";
    // The position in this list gives the object number, counted from 1, and the references ("4 0
    // R" for the contents) rely on it: adding or moving an entry means renumbering them.
    const QList<QByteArray> objetos = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R "
        "/Resources << /Font << /F1 5 0 R >> >> >>",
        "<< /Length " + QByteArray::number(conteudo.size()) + " >>\nstream\n" + conteudo + "endstream",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
    };
    QByteArray pdf = "%PDF-1.4\n";
    QList<qsizetype> posicoes;
    for (qsizetype i = 0; i < objetos.size(); ++i) {
        // The cross-reference table needs the byte at which each object starts; the first is at 9,
        // right after the header line.
        posicoes << pdf.size();
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objetos[i] + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    // Six entries for five objects, because the table begins with the reserved entry 0.
    pdf += "xref\n0 " + QByteArray::number(objetos.size() + 1) + "\n0000000000 65535 f \n";
    // Each entry must be exactly 20 bytes, which the padding to ten digits and the space before
    // the line break provide: offset 9 becomes "0000000009 00000 n ".
    for (qsizetype p : posicoes)
        pdf += QByteArray::number(p).rightJustified(10, '0') + " 00000 n \n";
    // A reader starts at the end of the file: startxref gives the table's offset, and the trailer
    // names object 1 as the root.
    pdf += "trailer\n<< /Size " + QByteArray::number(objetos.size() + 1) + " /Root 1 0 R >>\nstartxref\n"
           + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

} // namespace

// Stores or replaces an RPS under a chosen handle, without a send; it can also move an existing
// one to another situation.
void ManagerPeer::setNFSe(const QString& handle, const RpsNFSe& rps)
{
    QMutexLocker lock(&state_->mutex);
    state_->rps.insert(handle, rps);
}

void ManagerPeer::setFimNFSe(const QString& idIntegracao, const QString& situacao, const QString& motivo)
{
    QMutexLocker lock(&state_->mutex);
    state_->fimNFSe.insert(idIntegracao, {situacao, motivo});
}

// Serves one send. The RPS in that file are still registered, so a query can find them although
// the sender read this text.
void ManagerPeer::setRespostaEnvioNFSe(const QString& resposta)
{
    QMutexLocker lock(&state_->mutex);
    state_->respostaEnvioNFSe = resposta;
}

// Resolve requests for unknown handles are not included, whereas handlesDescartados() lists
// unknown ones too.
QStringList ManagerPeer::handlesResolvidos() const
{
    QMutexLocker lock(&state_->mutex);
    return state_->handlesResolvidos;
}

QStringList ManagerPeer::handlesDescartados() const
{
    QMutexLocker lock(&state_->mutex);
    return state_->handlesDescartados;
}

// Queries for the status line, those that found nothing included; lookups asking just for the
// handle are left out.
QList<net::Fields> ManagerPeer::consultasNFSe() const
{
    QMutexLocker lock(&state_->mutex);
    return state_->consultasNFSe;
}

} // namespace support
