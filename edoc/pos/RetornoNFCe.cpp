/*
 * Turns the document manager's answer texts into records. For a coupon, the delimited line is cut
 * into fields, its situation word becomes a letter, and the reason text may override that letter;
 * a send then applies the changes of its contingency mode on top. Service-status texts are read by
 * moving forward from marker to marker, so the steps follow the order of the markers. The SAT
 * readers share one split that raises on an exception answer or a missing delimiter, and then pick
 * fields by position. Nothing here keeps state between calls.
 */
#include "edoc/pos/RetornoNFCe.h"

#include "core/Exceptions.h"
#include <QStringList>

namespace edoc {

namespace {

// Bars and semicolons become blanks before the trim, so separators around a word go with it: "|
// Normal;" gives "Normal", which modoDaPalavra can then compare exactly.
QString limpa(QString t)
{
    return t.replace(u'|', u' ').replace(u';', u' ').trimmed();
}

// Drops `s` up to and including `marca` and `depois` characters more; unchanged without it.
void descarta(QString& s, const QString& marca, int depois = 0)
{
    const qsizetype p = s.indexOf(marca);
    if (p >= 0)
        s = s.mid(p + marca.size() + depois);
}

// The text of `s` up to `marca` (all of it without it).
QString ate(const QString& s, const QString& marca)
{
    const qsizetype p = s.indexOf(marca);
    return p < 0 ? s : s.left(p);
}

// The NF-e words count only with `nfe` set: "SVCAN" gives 4 for an NF-e, but for an NFC-e it falls
// through and leaves `atual` as it was.
int modoDaPalavra(const QString& palavra, bool nfe, int atual)
{
    if (palavra == u"Normal")
        return 0;
    if (palavra == u"FSDA" || palavra == u"FS")
        return 1;
    if (palavra == u"DPEC")
        return 2;
    if (palavra == u"SCAN")
        return 3;
    if (nfe && (palavra == u"SVCAN" || palavra == u"EPEC"))
        return 4;
    if (nfe && palavra == u"SVCRS")
        return 5;
    return atual;
}

bool contemNFCe(const QString& texto, const char* palavra)
{
    return texto.contains(QString::fromUtf8(palavra));
}

} // namespace

TRetornoManager lerRetornoManagerNFCe(const QString& retorno, double id_cupom, const QString& delimitador,
                                      const std::function<QString(const QString&)>& descricaoSituacao)
{
    TRetornoManager r;
    r.id_documento = id_cupom;
    r.retorno_completo = retorno;
    QString resto = retorno;
    // The order of this list is the order of the fields in the line. Each turn asks for the next
    // field of the same `resto`, and what remains after these twelve is taken as the XML, so a
    // field added here shifts all that follow.
    for (QString* campo : {&r.protocolo, &r.chaveAcesso, &r.codigoRetorno, &r.descricaoRetorno, &r.situacao,
                           &r.eMailEnviado, &r.destinatariosEmail, &r.dataCancelamento, &r.dataAutorizacao,
                           &r.numero_documento, &r.serie_documento, &r.protocoloCancelamento})
        *campo = proximoCampo(resto, delimitador);
    if (!resto.trimmed().isEmpty())
        r.xmlDestinatario = resto.trimmed();
    r.digitoChaveAcesso = r.chaveAcesso.right(1);

    // A word outside this table stays in `situacao` as it was read; processarRetornoManagerNFCe
    // relies on that when it tests for "REGISTRADA".
    const QString palavra = r.situacao.toUpper();
    if (palavra == u"AUTORIZADA")
        r.situacao = QStringLiteral("A");
    else if (palavra == u"CANCELADA")
        r.situacao = QStringLiteral("C");
    else if (palavra == u"DENEGADA")
        r.situacao = QStringLiteral("G");
    else if (palavra == u"REJEITADA" || palavra == u"INUTILIZADA")
        r.situacao = QStringLiteral("D");

    // Reasons that mean the coupon is still at the manager or the authority.
    const QString motivo = r.descricaoRetorno.toUpper();
    // The reason is upper-cased before the search, so entries must be in capitals; the accented
    // spelling needs its own entry beside the plain one.
    static const char* const emProcessamento[] = {
        "INDEVIDO", "EXISTE NFE JA AUTORIZADO", "LOTE EM PROCESSAMENTO", "DUPLICIDADE", "INVALIDCONTENTTYPE",
        "OPERATION TIMED OUT", "NAO CONSTA NA BASE DE DADOS DA SEFAZ", "NÃO CONSTA NA BASE DE DADOS DA SEFAZ",
        "ENVIADA", "ENVIADO"};
    bool processando = false;
    for (const char* p : emProcessamento)
        if (contemNFCe(motivo, p)) {
            processando = true;
            break;
        }
    // These reasons beat whatever letter was set above: "REJEITADA" with a reason holding
    // "Duplicidade" goes from "D" to "P". A reason with "NULL" is weaker and leaves "A", "C" and
    // "G" alone.
    if (processando)
        r.situacao = QStringLiteral("P");
    else if (contemNFCe(motivo, "NULL") && r.situacao != u"A" && r.situacao != u"C" && r.situacao != u"G")
        r.situacao = QStringLiteral("P");

    if (!r.situacao.isEmpty())
        r.descricaoSituacao = descricaoSituacao ? descricaoSituacao(r.situacao) : r.situacao;
    return r;
}

bool aceitoEmContingenciaNFCe(const QString& modo, const QString& retorno)
{
    const QString u = retorno.toUpper();
    if (modo == u"FS-DA")
        return contemNFCe(u, "REGISTRADA") && contemNFCe(u, "999");
    if (modo == u"DPEC")
        return contemNFCe(u, "DPEC") && contemNFCe(u, "124") && contemNFCe(u, "RECEBIDO");
    if (modo == u"OFFLINE")
        return contemNFCe(u, "REGISTRADA");
    return modo == u"FSDA" || modo == u"Contingencia Offline";
}

TRetornoManager processarRetornoManagerNFCe(const QString& retorno, const QString& modo, TTipoEnvioNFCe tipo,
                                            double id_cupom, const QString& delimitador,
                                            const std::function<QString(const QString&)>& descricaoSituacao)
{
    const QString problema = QStringLiteral("Atenção! O Manager eDoc encontrou problemas com esta NFCe! Verifique! \r");
    // A failure reading the situation's text keeps the fields read before it.
    QString erro;
    // An exception leaving this callback would abandon lerRetornoManagerNFCe before its record is
    // assigned to `r`, and the fields read would be lost. It is therefore caught here, noted in
    // `erro` and looked at after the read.
    const auto descricao = [&](const QString& situacao) -> QString {
        try {
            return descricaoSituacao ? descricaoSituacao(situacao) : situacao;
        } catch (const std::exception& e) {
            erro = QString::fromUtf8(e.what());
            return {};
        }
    };
    TRetornoManager r;
    r.id_documento = id_cupom;
    try {
        // Acceptance is judged on the raw answer, since the reading below rewrites the situation.
        const bool contingencia = aceitoEmContingenciaNFCe(modo, retorno);
        r = lerRetornoManagerNFCe(retorno, id_cupom, delimitador, descricao);
        r.protocoloCancelamento.clear();   // a send's answer carries no cancellation
        if (!erro.isEmpty()) {
            r.descricaoRetorno = problema + erro;
            return r;
        }
        if (!contingencia)
            return r;
        // "FS-DA" and "DPEC" change the code and keep the situation read. "OFFLINE" forces "R".
        // The remaining accepted modes, "FSDA" and "Contingencia Offline", go to "P" unless the
        // situation is still the word "REGISTRADA".
        if (modo == u"FS-DA") {
            r.codigoRetorno = QStringLiteral("999");
        } else if (modo == u"DPEC") {
            r.codigoRetorno = QStringLiteral("124");
        } else if (modo == u"OFFLINE") {
            r.situacao = QStringLiteral("R");
            r.descricaoSituacao = QStringLiteral("Em Digitação");
        } else if (r.situacao != u"REGISTRADA") {
            r.situacao = QStringLiteral("P");
            r.descricaoSituacao = QStringLiteral("Processamento");
        }
        r.descricaoRetorno = (tipo == TTipoEnvioNFCe::TeNFE ? QStringLiteral("NFe emitida em Contingência ")
                                                           : QStringLiteral("NFCe emitida em Contingência ")) + modo;
        r.descricaoFormaEmissao = modo;
    } catch (const std::exception& e) {
        r.descricaoRetorno = problema + QString::fromUtf8(e.what());
    }
    return r;
}

QString extrairXMLCDATA(const QString& xml)
{
    QString texto = xml;
    // The opening mark is nine characters long and the "<" of the XML follows it, so
    // "<![CDATA[<a/>]]>" becomes "<a/>". Upper-casing a copy for the test accepts the mark in
    // either case.
    if (texto.toUpper().contains(QLatin1String("<![CDATA[<")))
        texto.remove(0, 9);
    // The ending with its line break is tried first, so that the CR LF goes too; the bare "]]>" is
    // the fallback.
    const QString fimComLinha = QStringLiteral("\r\n]]>");
    if (const qsizetype p = texto.indexOf(fimComLinha); p >= 0)
        texto.remove(p, fimComLinha.size());
    if (const qsizetype p = texto.indexOf(QLatin1String("]]>")); p >= 0)
        texto.remove(p, 3);
    return texto;
}

namespace {

// The status text, CR LF as blanks: the environment up to "MODOATUAL", the mode word up to
// `fimModo`, then each service's state after its marker and `salto` characters more.
TStatusNFCe lerStatus(const QString& retorno, TStatusNFCe st, const QString& fimModo, int salto, bool nfe)
{
    // `s` shrinks from the front with each descarta, so a field must be read before the next
    // marker is discarded. Markers match by case: the mode word "Normal" is not taken for
    // "NORMAL=".
    QString s = QString(retorno).replace(QLatin1String("\r\n"), QLatin1String(" ")).trimmed();
    descarta(s, QStringLiteral("AMBIENTE="));
    st.Ambiente = limpa(ate(s, QStringLiteral("MODOATUAL")));
    descarta(s, QStringLiteral("MODOATUAL="));
    st.Modo = modoDaPalavra(limpa(ate(s, fimModo)), nfe, st.Modo);
    descarta(s, QStringLiteral("SCAN="), salto);
    st.SitScan = limpa(ate(s, QStringLiteral("NORMAL=")));
    descarta(s, QStringLiteral("NORMAL="), salto);
    st.SitSefaz = limpa(ate(s, QStringLiteral("[Estatística]")));
    return st;
}

} // namespace

TStatusNFCe lerStatusNFCe(const QString& retorno, TStatusNFCe atual)
{
    return lerStatus(retorno, atual, QStringLiteral("NORMAL="), 3, false);
}

TStatusNFCe lerStatusNFeParametros(const QString& retorno, TStatusNFCe atual)
{
    return lerStatus(retorno, atual, QStringLiteral("SCAN="), 12, true);
}

// ---- the SAT instance's answers ----------------------------------------------------------------

namespace {

QStringList camposSAT(const QString& retorno, const QString& delimitador)
{
    // Tested before the delimiter, so the SAT's own error is raised and not the configuration
    // message. With "," as delimiter, "EXCEPTION,1,Falha" raises " Falha": the text from the third
    // field on.
    if (retorno.contains(QLatin1String("EXCEPTION"), Qt::CaseInsensitive))
        throw core::Exception(u' ' + retorno.section(delimitador, 2));
    if (delimitador.isEmpty() || !retorno.contains(delimitador))
        throw core::Exception(QStringLiteral(
            "O Delimitador de arquivo, para documentos do tipo CFE, configurado no sitema está diferente do Delimitador "
            "configurado no NeverStop, por favor verifique."));
    return retorno.split(delimitador);
}

QString restoDesde(const QStringList& c, int campo, const QString& delimitador)
{
    // Joining the remaining fields again keeps a description that itself contains the delimiter
    // whole.
    return QStringList(c.mid(campo)).join(delimitador);
}

} // namespace

RespostaSAT lerEnvioSAT(const QString& retorno, const QString& delimitador)
{
    const QStringList c = camposSAT(retorno, delimitador);
    RespostaSAT r;
    // value() gives an empty string past the end of the list, so a short answer leaves fields
    // blank instead of failing.
    r.protocolo = c.value(0);
    r.chave = c.value(1);
    r.status = c.value(2);
    r.descricao = restoDesde(c, 3, delimitador);
    return r;
}

RespostaSAT lerCancelamentoSAT(const QString& retorno, const QString& delimitador)
{
    const QStringList c = camposSAT(retorno, delimitador);
    RespostaSAT r;
    r.protocolo = c.value(0);
    r.status = c.value(1);
    r.descricao = restoDesde(c, 2, delimitador);
    return r;
}

RespostaSAT lerConsultaSAT(const QString& retorno, const QString& delimitador)
{
    const QStringList c = camposSAT(retorno, delimitador);
    RespostaSAT r;
    r.chave = c.value(0);
    r.status = c.value(2);
    // Dashes go first, so "2024-03-15" and "20240315" both become "15/03/2024". A text that is not
    // eight characters long after that is kept without rearranging.
    const QString data = QString(c.value(4)).remove(u'-');
    r.data = data.size() == 8 ? data.mid(6, 2) + u'/' + data.mid(4, 2) + u'/' + data.left(4) : data;
    r.hora = c.value(5);
    r.numero = c.value(6);
    r.descricao = c.value(9);
    return r;
}

} // namespace edoc
