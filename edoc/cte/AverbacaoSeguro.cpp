/*
 * Sends a CT-e's XML, or its cancellation XML, to the cargo insurer's web service and returns the
 * parsed answer. AverbarSeguroCTe drives it: LeDadosAverbacao first reads the document, the
 * insurer's credentials and the use flag in one query, and a CT-e with no row, or whose insurer
 * does not use the service, ends there without a network call. Only after that is the address
 * setting checked and the connection built, so a missing address raises an error only for a CT-e
 * that would be sent.
 */
#include "edoc/cte/AverbacaoSeguro.h"

#include "bindings/seguro/Ports.h"
#include "framework/Componentes.h"
#include "core/Exceptions.h"
#include "core/Settings.h"
#include "platform/net/HttpClient.h"
#include "platform/soap/HttpTransport.h"

#include <QSslCertificate>

namespace edoc {

namespace {

// NVL counts an unset situation as 'P'; a bare comparison of NULL with 'C' would drop those rows.
const QString kDadosAverbacao = QStringLiteral(R"(/*PRG# 9160*/
SELECT cte.arquivo_cte, cte.xml_cancelamento, seg.utiliza_web_service, seg.codigo_atm,
       seg.usuario_web_service, seg.senha_web_service
  from norix_fis.cte cte, norix_fis.cte_seguro cte_s, norix_fis.seguradora seg
 WHERE cte.id_cte = cte_s.id_cte
   AND cte_s.id_seguradora = seg.id_seguradora
   AND cte.tipo_cte = 0
   AND cte_s.responsavel_seguro = 4
   AND NVL(cte_s.situacao_averbacao, 'P') <> 'C'
   AND cte.id_cte = :id_cte
 ORDER BY cte_s.id_cte_seguro)");

// transporte is built from http and members are constructed in declaration order, so http has to
// stay first.
struct Conexao {
    net::HttpClient http;
    soap::HttpTransport transporte{http};
};

} // namespace

QUrl ObtemEnderecoATMWebSvr()
{
    QUrl url(core::InstallationSetting(QStringLiteral("NORIX_AVERBACAO_URL")).trimmed());
    // The insurer's user and password travel in the message: never to an address that is not verified.
    if (url.scheme() != QLatin1String("https") || url.host().isEmpty())
        throw core::Exception(QStringLiteral("O serviço de averbação do seguro não está configurado com um endereço "
                                             "https (NORIX_AVERBACAO_URL)."));
    // One trailing slash is dropped so that the join does not double it: /ws/ becomes /ws and then
    // /ws/index.soap, and an empty path gives /index.soap.
    QString caminho = url.path();
    if (caminho.endsWith(u'/'))
        caminho.chop(1);
    url.setPath(caminho + QStringLiteral("/index.soap"));
    return url;
}

TEnvioAverbacao LeDadosAverbacao(double id_cte)
{
    TEnvioAverbacao e;
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_DadosAverbacao"), kDadosAverbacao));
    q->ParamByName(QStringLiteral("id_cte"))->SetValue(id_cte);
    q->Open();
    // Without a row retorno keeps its default of -1, which AverbarSeguroCTe turns into
    // trNaoPossuiSeguradora. With several rows only the first by id_cte_seguro is read.
    if (q->IsEmpty())
        return e;
    e.xmlCte = q->FieldByName(QStringLiteral("arquivo_cte"))->AsString();
    e.xmlCteCancel = q->FieldByName(QStringLiteral("xml_cancelamento"))->AsString();
    e.utilizaWebService = q->FieldByName(QStringLiteral("utiliza_web_service"))->AsInteger() == 1;
    e.codAtm = q->FieldByName(QStringLiteral("codigo_atm"))->AsString();
    e.usuario = q->FieldByName(QStringLiteral("usuario_web_service"))->AsString();
    e.senha = q->FieldByName(QStringLiteral("senha_web_service"))->AsString();
    e.retorno = e.utilizaWebService ? 1 : 0;
    return e;
}

TXMLAverbacao AverbarSeguroCTe(int operacao, double id_cte)
{
    const TEnvioAverbacao dados = LeDadosAverbacao(id_cte);
    if (!dados.utilizaWebService) {
        TXMLAverbacao r;
        r.tipoRetorno = dados.retorno == -1 ? TTipoRetorno::trNaoPossuiSeguradora : TTipoRetorno::trNaoUtilizaWebService;
        return r;
    }
    const QUrl endereco = ObtemEnderecoATMWebSvr();
    Conexao conexao;
    // A private authority of the installation, besides the system's (NORIX_AVERBACAO_CA, a PEM file).
    const QString ca = core::InstallationSetting(QStringLiteral("NORIX_AVERBACAO_CA")).trimmed();
    if (!ca.isEmpty())
        conexao.http.addCaCertificates(QSslCertificate::fromPath(ca));
    bindings::seguro::ATMWebSvrPortType porta(conexao.transporte, endereco);
    // Any operacao other than 0 sends the cancellation XML.
    const QString resposta = porta.averbaCTe20(dados.usuario, dados.senha, dados.codAtm,
                                               operacao == 0 ? dados.xmlCte : dados.xmlCteCancel);
    return LeRetornoAverbacao(resposta);
}

} // namespace edoc
