/*
 * Turns the eDoc manager's delimited text answers into typed results, and sends it HTTP requests.
 * The free functions are pure parsers: they cut fields in order, reduce status words to one-letter
 * codes and raise EManagerError when an answer cannot be used. TManagerAPI holds the server
 * address, credentials cookie and delimiter, which configura must fill before a request is
 * accepted. Requests then pass through the same configuration check, headers and error handling,
 * and hand back raw text or bytes, so reading the answer's meaning is left to the caller.
 */
#include "edoc/manager/ManagerAPI.h"

#include <QUrl>

namespace edoc {

// Consumes `rest` from the left: with ";" and "a;b;c" it returns "a" and leaves "b;c". Once `rest`
// is empty each further call returns an empty field, so a short answer leaves its last fields
// blank instead of failing. An empty delimiter makes the whole text one field.
QString proximoCampo(QString& rest, const QString& delimitador)
{
    const qsizetype p = delimitador.isEmpty() ? -1 : rest.indexOf(delimitador);
    if (p < 0) {
        QString campo = rest;
        rest.clear();
        return campo;
    }
    QString campo = rest.left(p);
    rest = rest.mid(p + delimitador.size());
    return campo;
}

namespace {

// Case-sensitive, so callers pass text they have already converted to upper case.
bool contem(const QString& texto, const char* palavra)
{
    return texto.contains(QLatin1String(palavra));
}

// The text after `marcador` (plus `saltar` characters); the text unchanged when it is absent.
QString depoisDe(const QString& texto, const QString& marcador, int saltar = 0)
{
    const qsizetype p = texto.indexOf(marcador);
    return p < 0 ? texto : texto.mid(p + marcador.size() + saltar);
}

// Without the marker the whole text comes back, so a missing label lets the previous value run on
// to the end.
QString antesDe(const QString& texto, const QString& marcador)
{
    const qsizetype p = texto.indexOf(marcador);
    return p < 0 ? texto : texto.left(p);
}

// Separators become spaces before trimming, which removes those left at either end of a cut value.
QString limpo(QString texto)
{
    texto.replace(u'|', u' ').replace(u';', u' ');
    return texto.trimmed();
}

} // namespace

// Matches the word anywhere in the answer and in any case, not just in the first field.
bool validaExceptionSemRetornarExcecao(const QString& retorno)
{
    return retorno.toUpper().contains(QLatin1String("EXCEPTION"));
}

// Returns quietly for an ordinary answer and raises for an exception one. With delimiter ";" the
// answer "EXCEPTION;EErro;Falha" loses its first field, then gives class "EErro" and text "Falha",
// raised as "EErro Falha".
void validaException(const QString& retorno, const QString& delimitador)
{
    if (!validaExceptionSemRetornarExcecao(retorno))
        return;
    QString resto = retorno;
    if (!delimitador.isEmpty() && resto.contains(delimitador))
        resto = resto.mid(resto.indexOf(delimitador) + delimitador.size());
    const QString classe = delimitador.isEmpty() || !resto.contains(delimitador) ? QString()
                                                                                : proximoCampo(resto, delimitador);
    QString texto = (classe + u' ' + resto).trimmed();
    // An answer with nothing after its first delimiter would raise an empty message, so the whole
    // answer is shown instead.
    if (texto.isEmpty())
        texto = retorno.trimmed();
    throw EManagerError(texto);
}

// Drops the first nine characters, then keeps everything up to and including the closing tag. When
// the tag is absent the remainder is returned uncut.
QString trechoXmlProcessado(const QString& texto, bool abaCTe)
{
    const QString resto = texto.mid(9);
    const QString fim = abaCTe ? QStringLiteral("</cteProc>") : QStringLiteral("</nfeProc>");
    const qsizetype p = resto.indexOf(fim);
    return p < 0 ? resto : resto.left(p + fim.size());
}

// Reads the fields by position, so their order is the contract with the manager. The status is
// then settled in steps, later ones overriding earlier ones: status word, authorised or EPEC
// exception, then the reason text. A status word that no step recognises stays in `situacao` as
// received.
TRetornoManager lerRetornoManager(const QString& retorno, double id_documento, const QString& delimitador,
                                  AbaDocumento aba,
                                  const std::function<QString(const QString&)>& descricaoSituacao)
{
    try {
        TRetornoManager r;
        r.id_documento = id_documento;
        r.retorno_completo = retorno;
        const bool epecNaLinha = retorno.contains(QLatin1String(" EPEC "));
        QString resto = retorno;
        // Twelve fields are common to the document kinds; the list order is the order in the
        // answer, and moving an entry shifts every field after it.
        for (QString* campo : {&r.protocolo, &r.chaveAcesso, &r.codigoRetorno, &r.descricaoRetorno, &r.situacao,
                               &r.eMailEnviado, &r.destinatariosEmail, &r.dataCancelamento, &r.dataAutorizacao,
                               &r.numero_documento, &r.serie_documento, &r.protocoloCancelamento})
            *campo = proximoCampo(resto, delimitador);
        // Only MDFe has two closing fields here. For other kinds whatever remains is the XML,
        // taken whole because it may itself contain the delimiter.
        if (aba == AbaDocumento::MDFe) {
            r.dataEncerramento = proximoCampo(resto, delimitador);
            r.protocoloEncerramento = proximoCampo(resto, delimitador);
        } else if (!resto.trimmed().isEmpty()) {
            r.xmlDestinatario = trechoXmlProcessado(resto, aba == AbaDocumento::CTe);
        }

        r.digitoChaveAcesso = r.chaveAcesso.right(1);
        // Offsets follow the 44-digit access key, counted from zero: 20 and 21 hold the model
        // ("55" is NF-e), 34 the emission form and the last digit is the check digit. A key that
        // is too short gives empty strings.
        r.formaEmissao = r.chaveAcesso.mid(34, 1);
        r.modeloDocumento = r.chaveAcesso.mid(20, 2);
        // Emission form 4 in the key or the word in the answer is enough, but only for model 55;
        // the status rules below depend on this flag.
        r.EPEC = r.modeloDocumento == u"55" && (epecNaLinha || r.formaEmissao == u"4");

        // Copied before `situacao` is overwritten, since the later tests still need the manager's
        // own word.
        const QString palavra = r.situacao.toUpper();
        const QString motivo = r.descricaoRetorno.toUpper();
        const bool autorizado = contem(motivo, "AUTORIZADO");
        bool mapeada = true;
        if (palavra == u"ENCERRADA")
            r.situacao = QStringLiteral("E");
        else if (palavra == u"AUTORIZADA")
            r.situacao = QStringLiteral("A");
        else if (palavra == u"CANCELADA")
            r.situacao = QStringLiteral("C");
        else if (palavra == u"DENEGADA")
            r.situacao = QStringLiteral("G");
        else if ((palavra == u"REJEITADA" || palavra == u"INUTILIZADA") && !autorizado && !r.EPEC)
            r.situacao = QStringLiteral("D");
        else
            mapeada = false;
        // A rejection whose reason says the document is authorised, or that concerns an EPEC,
        // counts as still processing: "REJEITADA" with "AUTORIZADO" in the reason gives "P", not
        // "D". "RECEBIDA" without either condition keeps its word.
        if (!mapeada && (palavra == u"REJEITADA" || palavra == u"RECEBIDA") && (autorizado || r.EPEC))
            r.situacao = QStringLiteral("P");

        // These reasons win over any code set above. "REJEITADA" with a reason containing
        // "DUPLICIDADE" first becomes "D" and ends as "P".
        if (contem(motivo, "INDEVIDO") || contem(motivo, "EXISTE CT-E JA AUTORIZADO")
            || contem(motivo, "LOTE EM PROCESSAMENTO") || contem(motivo, "DUPLICIDADE"))
            r.situacao = QStringLiteral("P");
        else if (contem(motivo, "POSTERIOR A DATA/HORA") && aba == AbaDocumento::MDFe)
            r.situacao = QStringLiteral("P");

        // Must follow the last change of code, so that the description matches it. NFSe, or a call
        // without a lookup function, uses the code or word itself.
        if (!r.situacao.isEmpty())
            r.descricaoSituacao = aba == AbaDocumento::NFSe || !descricaoSituacao ? r.situacao
                                                                                : descricaoSituacao(r.situacao);
        return r;
    } catch (const std::exception& e) {
        // Failures of the lookup function are caught here too, so callers have a single exception
        // type to handle.
        throw EManagerError(QStringLiteral("Atenção! O Manager eDoc encontrou problemas com este documento! Verifique! \r")
                            + QString::fromUtf8(e.what()));
    }
}

// Adapts an RPS line to the common reader. With ";" the line "7;15;Ok;PENDENTE" becomes
// "7;15;;Ok;PENDENTE", so "Ok" lands in the description and "PENDENTE" in the status; the id
// becomes 15.
TRetornoManager lerRetornoNFSe(const QString& linha, const QString& delimitador)
{
    // An RPS line has no status code after its integration id: an empty one keeps the common
    // reader's positions.
    QStringList campos = linha.split(delimitador);
    if (campos.size() >= 2)
        campos.insert(2, QString());
    TRetornoManager r = lerRetornoManager(campos.join(delimitador), 0, delimitador, AbaDocumento::NFSe, {});
    bool numero = false;
    // The integration id arrives in the access key's position. If it is not a number, the document
    // id stays at the 0 passed above.
    const qlonglong id = r.chaveAcesso.trimmed().toLongLong(&numero);
    if (numero)
        r.id_documento = double(id);
    const QString s = r.situacao.toUpper();
    // The common reader does not map these two words. Only the code changes here;
    // `descricaoSituacao` keeps the word received.
    if (s == u"REGISTRADA" || s == u"PENDENTE")
        r.situacao = QStringLiteral("D");
    if (r.descricaoRetorno.isEmpty())
        r.descricaoRetorno = r.descricaoSituacao;
    return r;
}

// Reads the number and series out of a message such as "RPS(123) Série(1)", giving "123" and "1".
// Labels match in any case; a missing label or closing parenthesis gives an empty string for that
// part.
RpsNaResposta rpsJaExistente(const QString& linha)
{
    auto entre = [&linha](const QString& inicio) {
        const qsizetype p = linha.indexOf(inicio, 0, Qt::CaseInsensitive);
        if (p < 0)
            return QString();
        const qsizetype de = p + inicio.size();
        const qsizetype ate = linha.indexOf(u')', de);
        return ate < 0 ? QString() : linha.mid(de, ate - de);
    };
    return {entre(QStringLiteral("rps(")), entre(QStringLiteral("série("))};
}

// The mode must be spelled exactly as below, while the answer is compared in upper case. An
// unlisted mode is never accepted.
bool aceitoEmContingencia(const QString& modo, const QString& retorno)
{
    const QString u = retorno.toUpper();
    if (modo == u"FS-DA")
        return contem(u, "REGISTRADA") && contem(u, "999");
    if (modo == u"CONTINGENCIA")
        return contem(u, "REGISTRADA");
    if (modo == u"DPEC")
        return contem(u, "DPEC") && contem(u, "124") && contem(u, "RECEBIDO");
    // "ENVIAD" is a stem, matching both "ENVIADO" and "ENVIADA".
    if (modo == u"EPEC")
        return contem(u, "EPEC") && contem(u, "124") && (contem(u, "RECEBIDO") || contem(u, "ENVIAD"));
    return false;
}

// The advice for code 468 is appended whether or not the document is in contingency, but in
// contingency the description is replaced further down.
void ajustaContingencia(TRetornoManager& r, const QString& modo, bool emContingencia)
{
    if (r.EPEC && r.codigoRetorno == u"468")
        r.descricaoRetorno += QStringLiteral("\rPor Favor Aguarde o Compartilhamento do Evento EPEC pela Sefaz Nacional "
                                             "e Realize a Trasmissão da NFe Novamente.");
    if (!emContingencia)
        return;
    // These are the same codes aceitoEmContingencia looks for: 999 for FS-DA and CONTINGENCIA, 124
    // for the others.
    r.codigoRetorno = modo == u"FS-DA" || modo == u"CONTINGENCIA" ? QStringLiteral("999") : QStringLiteral("124");
    r.situacao = QStringLiteral("P");
    r.descricaoSituacao = QStringLiteral("Processamento");
    r.descricaoRetorno = modo == u"CONTINGENCIA" ? QStringLiteral("MDFe emitido em Contingência")
                                                 : QStringLiteral("NFe emitida em Contingência ") + modo;
    r.descricaoFormaEmissao = modo;
}

// Walks the labels in the order AMBIENTE, MODOATUAL, SCAN, NORMAL, cutting the text forward each
// time, so the steps cannot be reordered. Line breaks become spaces first.
StatusServico lerStatusServico(const QString& retorno)
{
    StatusServico s;
    QString t = retorno;
    t.replace(QLatin1String("\r\n"), QLatin1String(" "));
    t = t.trimmed();
    t = depoisDe(t, QStringLiteral("AMBIENTE="));
    s.ambiente = limpo(antesDe(t, QStringLiteral("MODOATUAL")));
    t = depoisDe(t, QStringLiteral("MODOATUAL="));
    s.modo = limpo(antesDe(t, QStringLiteral("SCAN=")));
    // Skips four characters after the label: "SCAN=113|Ativo|NORMAL=" yields "Ativo". NORMAL is
    // read the same way.
    t = depoisDe(t, QStringLiteral("SCAN="), 4);
    s.scan = limpo(antesDe(t, QStringLiteral("NORMAL=")));
    t = depoisDe(t, QStringLiteral("NORMAL="), 4);
    s.normal = limpo(antesDe(t, QStringLiteral("[Estatística]")));
    return s;
}

// MDFe answers are read without a SCAN label, so the mode has no label to end it and is cut by
// length instead.
StatusMDFe lerStatusServicoMDFe(const QString& retorno)
{
    StatusMDFe s;
    QString t = depoisDe(retorno, QStringLiteral("AMBIENTE="));
    s.ambiente = limpo(antesDe(t, QStringLiteral("MODOATUAL")));
    t = depoisDe(t, QStringLiteral("MODOATUAL="));
    // "Normal" is six letters; any other mode word is read in twelve ("CONTINGENCIA").
    s.modo = t.left(t.left(10).toUpper().contains(QLatin1String("NORMAL")) ? 6 : 12).trimmed();
    t = depoisDe(t, QStringLiteral("NORMAL="), 3);   // past its three-digit status code
    s.sefaz = limpo(antesDe(t, QStringLiteral("[Estatística]")));
    return s;
}

// The key is the first field of a contingency answer and the second of a normal one. A line with
// too few fields gives an empty key.
QString chaveRespostaEnvioMDFe(const QString& linha, const QString& delimitador)
{
    if (delimitador.isEmpty())
        return {};
    const QStringList campos = linha.split(delimitador);
    // The status field decides, not the whole line: a key may hold "999" among its digits.
    const bool contingencia = campos.value(1).trimmed() == u"999"
                              || linha.toUpper().contains(QStringLiteral("CONTINGÊNCIA"));
    return campos.value(contingencia ? 0 : 1).trimmed();
}

// Returns a zero-based item index, or -1 for an unknown mode. The spelling here is "FSDA", without
// the hyphen that aceitoEmContingencia expects.
int itemDoModo(const QString& modo)
{
    const QString m = modo.toUpper();
    if (m == u"NORMAL")
        return 0;
    if (m == u"FSDA" || m == u"FS")
        return 1;
    if (m == u"SVCAN" || m == u"SVCRS")
        return 2;
    if (m == u"EPEC")
        return 3;
    return -1;
}

// Searches in upper case but quotes the original text: the 22 characters of the phrase and up to
// 21 after it.
QString avisoCertificadoVencido(const QString& retorno)
{
    const qsizetype p = retorno.toUpper().indexOf(QLatin1String("CERTIFICADO VENCIDO EM"));
    return p < 0 ? QString() : QStringLiteral("Atenção! ") + retorno.mid(p, 43);
}

// The limit is exclusive: with 30, 29 days left gives a warning and 30 gives none. Zero and
// negative days are reported whatever the limit.
QString avisoValidadeCertificado(int dias, int limite)
{
    if (dias > 0 && dias < limite)
        return QStringLiteral("Faltam %1 Dia(s) para vencer o Certificado Digital!").arg(dias);
    if (dias == 0)
        return QStringLiteral("O Certificado Digital Vence Hoje!");
    if (dias < 0)
        return QStringLiteral("O Certificado Digital expirou!");
    return {};
}

TManagerAPI::TManagerAPI() = default;

// A failure is remembered as well as raised, so later requests are refused with the same message
// even if the caller swallowed the exception. The next successful call clears it.
void TManagerAPI::configura(const ParametrosEDoc& p)
{
    try {
        confere(p);
        erroConfiguracao_.clear();
    } catch (const EManagerError& e) {
        erroConfiguracao_ = e.message();
        throw;
    }
}

// Checks everything before storing anything; a failure leaves the previous address, cookie and
// delimiter untouched.
void TManagerAPI::confere(const ParametrosEDoc& p)
{
    const auto texto = [](const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); };
    struct Exigido { const QVariant& valor; const char* mensagem; };
    // The first missing value is the one reported, and blanks count as missing. The CNPJ is not
    // required.
    for (const Exigido& e : {Exigido{p.host, "Atenção! Host não configurado!"},
                             Exigido{p.porta, "Atenção! Porta não configurada!"},
                             Exigido{p.grupo, "Atenção! Grupo não configurado!"},
                             Exigido{p.usuario, "Atenção! Usuario não configurado!"},
                             Exigido{p.senha, "Atenção! Senha não configurada!"},
                             Exigido{p.delimitador, "Atenção! Delimitador não configurado!"}})
        if (texto(e.valor).isEmpty())
            throw EManagerError(QString::fromUtf8(e.mensagem));

    // The cookie carries the values as stored; a line break or ";" would end it or add a header.
    struct Credencial { const QVariant& valor; const char* nome; };
    for (const Credencial& c : {Credencial{p.cnpj, "CNPJ"}, Credencial{p.grupo, "Grupo"},
                                Credencial{p.usuario, "Usuario"}, Credencial{p.senha, "Senha"}}) {
        const QString v = c.valor.toString();
        if (v.contains(u'\r') || v.contains(u'\n') || v.contains(u';'))
            throw EManagerError(QStringLiteral("Atenção! %1 do eDoc contém caracteres não permitidos "
                                               "(quebra de linha ou \";\")!").arg(QLatin1String(c.nome)));
    }

    // The host may carry its own scheme before "://", which is lowercased; without one, http is
    // used.
    QString host = texto(p.host);
    QString esquema = QStringLiteral("http");
    if (host.contains(QLatin1String("://"))) {
        esquema = host.section(QLatin1String("://"), 0, 0).toLower();
        host = host.section(QLatin1String("://"), 1);
    }
    bool portaOk = false;
    const int porta = texto(p.porta).toInt(&portaOk);
    QUrl url;
    url.setScheme(esquema);
    url.setHost(host, QUrl::StrictMode);
    url.setPort(porta);
    // Tested before the host, because an out-of-range port also invalidates the URL and would be
    // reported as a bad host.
    if (!portaOk || porta <= 0 || porta > 65535)
        throw EManagerError(QStringLiteral("Atenção! Porta inválida!"));
    // The address is built by joining text, so the host may not bring a path, query or user name
    // of its own.
    if ((esquema != u"http" && esquema != u"https") || !url.isValid() || url.host().isEmpty()
        || host.contains(u'/') || host.contains(u'?') || host.contains(u'@'))
        throw EManagerError(QStringLiteral("Atenção! Host inválido!"));

    serverUrl_ = esquema + QStringLiteral("://") + host + u':' + QString::number(porta);
    cookie_ = (QStringLiteral("ManagerAPIWeb=cnpj=") + p.cnpj.toString() + QStringLiteral("&grupo=") + texto(p.grupo)
               + QStringLiteral("&usuario=") + p.usuario.toString() + QStringLiteral("&senha=")
               + p.senha.toString() + u';')
                  .toUtf8();
    // Stored untrimmed, since spaces may be part of the delimiter.
    delimitador_ = p.delimitador.toString();
}

// Called first by each request method. It tells settings that failed from settings never read.
void TManagerAPI::recusaSemConfiguracao() const
{
    // Without settings a request would go to "http://:" or to another company's manager.
    if (!erroConfiguracao_.isEmpty())
        throw EManagerError(QStringLiteral("Requisição não enviada ao Manager eDoc. ") + erroConfiguracao_);
    if (serverUrl_.isEmpty())
        throw EManagerError(QStringLiteral("Requisição não enviada ao Manager eDoc: parâmetros do eDoc não lidos."));
}

// The credentials travel with each request; there is no separate login step here.
net::Headers TManagerAPI::headers() const
{
    return { { "Accept", "*/*" }, { "Content-Language", "pt-br" }, { "Cookie", cookie_ } };
}

// Only the HTTP outcome is checked. A successful reply may still carry an exception text, which
// the caller has to pass to validaException.
QString TManagerAPI::answerText(const net::HttpReply& reply) const
{
    if (!reply.ok())
        recusa(reply);
    return reply.text();
}

// Never returns normally. EManagerError means the manager answered with a refusal,
// EManagerTransporte that no usable answer came.
void TManagerAPI::recusa(const net::HttpReply& reply) const
{
    // An error status that comes with a body is the manager's own answer: its message is read as
    // any error answer's is. Without a body, or without any answer at all, the manager said nothing.
    const QString corpo = reply.text().trimmed();
    if (reply.error == net::ErrorKind::HttpStatus && !corpo.isEmpty()) {
        validaException(corpo, delimitador_);
        // Reached only when the body does not contain "EXCEPTION", as validaException raises
        // otherwise.
        throw EManagerError(reply.errorText + u' ' + corpo);
    }
    throw EManagerTransporte(reply.errorText);
}

// `marcador` is a bare query word placed before the fields: "lista" with a=1 gives "lista&a=1".
QString TManagerAPI::get(const QString& path, const net::Fields& campos, const QString& marcador)
{
    recusaSemConfiguracao();
    QByteArray query = net::encodeFields(campos);
    if (!marcador.isEmpty())
        query = QUrl::toPercentEncoding(marcador) + (query.isEmpty() ? QByteArray() : "&" + query);
    QUrl url(serverUrl_ + path);
    if (!query.isEmpty())
        url.setQuery(QString::fromLatin1(query), QUrl::StrictMode);
    return answerText(http_.perform({ "GET", url, headers(), {}, 0 }));
}

QString TManagerAPI::post(const QString& path, const net::Fields& campos)
{
    recusaSemConfiguracao();
    net::Headers h = headers();
    h.append(net::Header("Content-Type", "application/x-www-form-urlencoded"));
    return answerText(http_.perform({ "POST", QUrl(serverUrl_ + path), h, net::encodeFields(campos), 0 }));
}

// The body is sent as given, so the caller must already have form-encoded it.
QString TManagerAPI::postCorpo(const QString& path, const QByteArray& corpo)
{
    recusaSemConfiguracao();
    net::Headers h = headers();
    h.append(net::Header("Content-Type", "application/x-www-form-urlencoded"));
    return answerText(http_.perform({ "POST", QUrl(serverUrl_ + path), h, corpo, 0 }));
}

// Fetches a full address supplied by the caller, returning undecoded bytes so that binary content
// survives. Because the credentials cookie goes along, scheme, host and port must match the
// configured server.
QByteArray TManagerAPI::baixar(const QString& endereco)
{
    recusaSemConfiguracao();
    const QUrl url(endereco.trimmed(), QUrl::StrictMode);
    const QUrl proprio(serverUrl_);
    // Fills in the default port, so an https address without one equals a server configured on
    // 443.
    const auto porta = [](const QUrl& u) { return u.port(u.scheme().compare(u"https", Qt::CaseInsensitive) == 0 ? 443 : 80); };
    if (!url.isValid() || url.scheme().compare(proprio.scheme(), Qt::CaseInsensitive) != 0
        || url.host().compare(proprio.host(), Qt::CaseInsensitive) != 0 || porta(url) != porta(proprio)
        || !url.userInfo().isEmpty())
        throw EManagerError(QStringLiteral("Endereço de download recusado (não é o do Gerenciador e-Doc): ")
                            + url.toDisplayString(QUrl::RemoveUserInfo | QUrl::RemoveQuery));
    const net::HttpReply reply = http_.perform({ "GET", url, headers(), {}, 0 });
    if (!reply.ok())
        recusa(reply);
    return reply.body;
}

} // namespace edoc
