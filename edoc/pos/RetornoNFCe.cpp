#include "edoc/pos/RetornoNFCe.h"

namespace edoc {

namespace {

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
    for (QString* campo : {&r.protocolo, &r.chaveAcesso, &r.codigoRetorno, &r.descricaoRetorno, &r.situacao,
                           &r.eMailEnviado, &r.destinatariosEmail, &r.dataCancelamento, &r.dataAutorizacao,
                           &r.numero_documento, &r.serie_documento, &r.protocoloCancelamento})
        *campo = proximoCampo(resto, delimitador);
    if (!resto.trimmed().isEmpty())
        r.xmlDestinatario = resto.trimmed();
    r.digitoChaveAcesso = r.chaveAcesso.right(1);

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
        const bool contingencia = aceitoEmContingenciaNFCe(modo, retorno);
        r = lerRetornoManagerNFCe(retorno, id_cupom, delimitador, descricao);
        r.protocoloCancelamento.clear();   // a send's answer carries no cancellation
        if (!erro.isEmpty()) {
            r.descricaoRetorno = problema + erro;
            return r;
        }
        if (!contingencia)
            return r;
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
    if (texto.toUpper().contains(QLatin1String("<![CDATA[<")))
        texto.remove(0, 9);
    const QString fimComLinha = QStringLiteral("\r\n]]>");
    if (const qsizetype p = texto.indexOf(fimComLinha); p >= 0)
        texto.remove(p, fimComLinha.size());
    if (const qsizetype p = texto.indexOf(QLatin1String("]]>")); p >= 0)
        texto.remove(p, 3);
    return texto;
}

} // namespace edoc
