// Trip-monitoring and traceability hand-off of the loads whose invoices were sent.
#include "edoc/U_eDoc.h"

#include "framework/Componentes.h"
#include "freight/monitoring/U_IntegracaoMonitoramento.h"
#include "freight/monitoring/U_IntegracaoMonitoramentoViagens.h"
#include "freight/monitoring/U_IntegracaoSafeTrace.h"
#include "core/TComponent.h"

namespace {

// A load of the selected invoices as the trip hand-offs of layout R see it: its master when it
// was transshipped, its carrier's flag, and its invoices (with those of its transshipped loads)
// still pending or issued.
struct RomaneioViagem {
    double numero = 0;
    bool utilizaSistema = false;
    // Counts over the load and its transshipped ones: pendentes has the goods exits in 'G' or
    // without a situation, aprovadas those in 'I'.
    int pendentes = 0, aprovadas = 0;
    // A load without a state reads as 'P'. Sending asks for 'P', cancelling for 'A' or 'M'.
    QString status;
    // The number stored for the trip, which the cancellation passes back to the service.
    qint32 protocolo = 0;
};

// Reads the loads behind key list 1, which has to hold the selected invoices before the call.
std::vector<RomaneioViagem> romaneiosDaViagem(core::TComponent* dono)
{
    // A transshipped load is replaced by its master, or stands for itself when it has none. With
    // loads 11 and 12 transshipped under master 10, invoices of both give the one row 10, and its
    // counts cover 10, 11 and 12. The carrier is joined loosely, so a load without one is still
    // returned, with the flag at 0.
    core::Owned<db::TQuery> q(CriaQuery(dono, QStringLiteral("Q_RomaneioEnvioXMLMonitoramento"), QStringLiteral(R"(
SELECT DISTINCT NVL(T.UTILIZA_SISTEMA_MONITORAMENTO, 0) UTILIZA_SISTEMA_MONITORAMENTO, M.SEQUENCIAL_ROMANEIO,
       NVL(M.POSSUI_ROMANEIO_TRANSBORDO, 0) POSSUI_ROMANEIO_TRANSBORDO,
       (SELECT COUNT(*)
          FROM NORIX_MAT.NOTA_SAIDA NS
         INNER JOIN NORIX_VEN.ROMANEIO RN ON (RN.SEQUENCIAL_ROMANEIO = NS.SEQUENCIAL_ROMANEIO)
         WHERE (RN.SEQUENCIAL_ROMANEIO = M.SEQUENCIAL_ROMANEIO
                OR (RN.SEQUENCIAL_ROMANEIO_MESTRE = M.SEQUENCIAL_ROMANEIO AND RN.TRANSBORDO_CARGA = 1))
           AND NVL(NS.SITUACAO, 'G') = 'G') POSSUI_NOTA_PENDENTES,
       (SELECT COUNT(*)
          FROM NORIX_MAT.NOTA_SAIDA NS
         INNER JOIN NORIX_VEN.ROMANEIO RN ON (RN.SEQUENCIAL_ROMANEIO = NS.SEQUENCIAL_ROMANEIO)
         WHERE (RN.SEQUENCIAL_ROMANEIO = M.SEQUENCIAL_ROMANEIO
                OR (RN.SEQUENCIAL_ROMANEIO_MESTRE = M.SEQUENCIAL_ROMANEIO AND RN.TRANSBORDO_CARGA = 1))
           AND NS.SITUACAO = 'I') POSSUI_NOTA_APROVADAS,
       NVL(M.STATUS_MONITORAMENTO, 'P') STATUS_MONITORAMENTO, M.PROTOCOLO_ENVIO_MONI
  FROM NORIX_MAT.NOTA_SAIDA S
 INNER JOIN NORIX_VEN.ROMANEIO R ON (R.SEQUENCIAL_ROMANEIO = S.SEQUENCIAL_ROMANEIO)
 INNER JOIN NORIX_VEN.ROMANEIO M
    ON (M.SEQUENCIAL_ROMANEIO = CASE WHEN R.TRANSBORDO_CARGA = 1
                                     THEN NVL(R.SEQUENCIAL_ROMANEIO_MESTRE, R.SEQUENCIAL_ROMANEIO)
                                     ELSE R.SEQUENCIAL_ROMANEIO END)
  LEFT JOIN NORIX_VEN.TRANSPORTADORA T ON (T.SEQUENCIAL_TRANSPORTADORA = M.SEQUENCIAL_TRANSPORTADORA)
 WHERE S.ID_NOTA_FISCAL IN (SELECT NUMERO FROM NORIX.CLAUSULA_IN WHERE CHAVE = 1)
 ORDER BY M.SEQUENCIAL_ROMANEIO)")));
    q->Open();
    // Read whole first: each send or cancel writes the load's state.
    std::vector<RomaneioViagem> romaneios;
    for (; !q->Eof(); q->Next()) {
        RomaneioViagem r;
        r.numero = q->FieldByName(QStringLiteral("SEQUENCIAL_ROMANEIO"))->AsFloat();
        r.utilizaSistema = q->FieldByName(QStringLiteral("UTILIZA_SISTEMA_MONITORAMENTO"))->AsInteger() == 1;
        r.pendentes = q->FieldByName(QStringLiteral("POSSUI_NOTA_PENDENTES"))->AsInteger();
        r.aprovadas = q->FieldByName(QStringLiteral("POSSUI_NOTA_APROVADAS"))->AsInteger();
        r.status = q->FieldByName(QStringLiteral("STATUS_MONITORAMENTO"))->AsString().trimmed();
        r.protocolo = q->FieldByName(QStringLiteral("PROTOCOLO_ENVIO_MONI"))->AsInteger();
        romaneios.push_back(r);
    }
    return romaneios;
}

// The project's own exceptions carry their text as a QString, which is taken as it is; for others
// what() is read as UTF-8.
QString textoErroViagem(const std::exception& e)
{
    if (const auto* c = dynamic_cast<const core::Exception*>(&e))
        return c->message();
    return QString::fromUtf8(e.what());
}

} // namespace

// Sends the trip of each load that is ready and writes the outcome to the progress box. Loads that
// do not qualify are passed over without a line.
void TF_eDoc::enviarXMLMonitoramento()
{
    const auto linha = [this](const QString& texto, ui::TColor cor) {
        U_IntegracaoMonitoramento::AdicionaLinhaLogMonitoramento(*RichProgresso, texto, cor);
    };
    const double empresa = empresaCorrente().toDouble();
    for (const RomaneioViagem& r : romaneiosDaViagem(this)) {
        // One pending invoice holds back the whole trip: with five issued and one still in 'G',
        // the load waits for a later run. Asking for 'P' keeps a trip that has moved on to another
        // state from being sent again.
        if (!r.utilizaSistema || r.pendentes > 0 || r.status != u"P")
            continue;
        // Goes through an integer because QString::number on a double keeps six digits by default:
        // 1234567 would read 1.23457e+06.
        const QString numero = QString::number(qint64(r.numero));
        linha(QStringLiteral(" "), ui::clBlack);
        linha(QStringLiteral("Iniciando o envio do XML da Viagem... Romaneio: ") + numero, ui::clBlack);
        try {
            QString envio, retorno, mensagem;
            // Starts as a failure, so a call that leaves the code untouched ends in the red line
            // and not in the green one.
            qint32 codigo = -1;
            // A company whose trips are not of layout R has nothing to say here.
            if (!U_IntegracaoMonitoramento::EnviaViagemMonitoramento(envio, retorno, codigo, mensagem, true, r.numero,
                                                                     empresa))
                continue;
            if (codigo <= 0) {
                linha(QStringLiteral("Erro: ") + mensagem, ui::clRed);
            } else {
                linha(QStringLiteral("Envio do XML Concluído!"), ui::clGreen);
                linha(mensagem, ui::clGreen);
            }
        } catch (const core::EAbort&) {
            // An abort ends the whole run; the remaining loads are not tried.
            throw;
        } catch (const std::exception& e) {
            // One load's failure is its red line; the next load still goes.
            linha(QStringLiteral("Falha ao enviar o XML da Viagem Monitoramento do Romaneio: ") + numero
                      + QStringLiteral(". Erro: ") + textoErroViagem(e),
                  ui::clRed);
        }
    }
}

// The counterpart of the sending, over the same loads and key list: it withdraws trips that no
// longer have an issued invoice.
void TF_eDoc::cancelarIntegracaoMonitoramento()
{
    const auto linha = [this](const QString& texto, ui::TColor cor) {
        U_IntegracaoMonitoramento::AdicionaLinhaLogMonitoramento(*RichProgresso, texto, cor);
    };
    const double empresa = empresaCorrente().toDouble();
    for (const RomaneioViagem& r : romaneiosDaViagem(this)) {
        // The trip stays while one issued invoice is left. If one of a load's three invoices is
        // cancelled, aprovadas is still 2 and nothing is withdrawn. Pending invoices hold it back
        // too, since they may yet be issued.
        if (!r.utilizaSistema || r.pendentes > 0 || (r.status != u"A" && r.status != u"M") || r.aprovadas > 0)
            continue;
        const QString numero = QString::number(qint64(r.numero));
        linha(QString(), ui::clBlack);
        linha(QStringLiteral("Iniciando o cancelamento da Integração da Viagem..."), ui::clBlack);
        try {
            QString mensagem, xml;
            qint32 codigo = -1;
            // The trip is identified by the protocol stored on the load; the load's number goes
            // along with it.
            if (!U_IntegracaoMonitoramento::CancelaViagemMonitoramento(r.protocolo, numero, QString(), mensagem, true, codigo,
                                                                       xml, empresa))
                continue;
            if (codigo <= 0) {
                linha(QStringLiteral("Erro: ") + mensagem, ui::clRed);
            } else {
                linha(QStringLiteral("Integração Viagem Cancelada! ") + mensagem, ui::clGreen);
                linha(mensagem, ui::clGreen);
            }
        } catch (const core::EAbort&) {
            throw;
        } catch (const std::exception& e) {
            linha(QStringLiteral("Falha ao enviar o XML da Viagem Monitoramento do Romaneio: ") + numero
                      + QStringLiteral(". Erro: ") + textoErroViagem(e),
                  ui::clRed);
        }
    }
}

void TF_eDoc::BtnMonitoramentoClick(core::TObject* Sender)
{
    // Guards against a call made from code while the button is disabled.
    if (!BtnMonitoramento->Enabled())
        return;
    if (ui::MessageDlg(QStringLiteral("Confirma o envio do XML Viagem para Monitoramento?"), ui::mtConfirmation,
                       {ui::mbYes, ui::mbNo})
        != ui::mrYes)
        return;
    // The returned selection is not used. The call stands here because the sending reads its loads
    // from key list 1, which must match what is selected now.
    selecionarNFe();
    enviarXMLMonitoramento();
}

// Runs the monitoring window from code, once for each load that is ready, and reports what it
// answered. The companies are filtered in the query, so a load of one that does not take part does
// not even appear.
void TF_eDoc::enviarIntegracaoMonitoramento()
{
    // The manager's loads (key list 14), a transshipment as its master load, of companies whose
    // trips go to a monitoring service through the monitoring window.
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_RomaneioEnvioMonitoramentoViagem"), QStringLiteral(R"(
SELECT DISTINCT NVL(PA.UTILIZA_MONITORAMENTO_VIAGEM, 0) UTILIZA_MONITORAMENTO_VIAGEM, M.SEQUENCIAL_ROMANEIO,
       M.CODIGO_EMPRESA, CASE WHEN R.TRANSBORDO_CARGA = 1 THEN 1 ELSE 0 END POSSUI_ROMANEIO_TRANSBORDO,
       (SELECT COUNT(*)
          FROM NORIX_MAT.NOTA_SAIDA NS
         WHERE NS.SEQUENCIAL_ROMANEIO = M.SEQUENCIAL_ROMANEIO
           AND NVL(NS.SITUACAO, 'G') = 'G') POSSUI_NOTA_PENDENTES,
       NVL(M.STATUS_MONITORAMENTO, 'P') STATUS_MONITORAMENTO
  FROM NORIX_VEN.ROMANEIO R
 INNER JOIN NORIX_VEN.ROMANEIO M
    ON (M.SEQUENCIAL_ROMANEIO = CASE WHEN R.TRANSBORDO_CARGA = 1
                                     THEN NVL(R.SEQUENCIAL_ROMANEIO_MESTRE, R.SEQUENCIAL_ROMANEIO)
                                     ELSE R.SEQUENCIAL_ROMANEIO END)
 INNER JOIN NORIX_VEN.PARAMETROS PA ON (PA.CODIGO_EMPRESA = M.CODIGO_EMPRESA)
 WHERE EXISTS (SELECT 1 FROM NORIX.CLAUSULA_IN C WHERE C.CHAVE = 14 AND C.NUMERO = R.SEQUENCIAL_ROMANEIO)
   AND PA.UTILIZA_MONITORAMENTO_VIAGEM = 1
   AND PA.LAYOUT_INTEGRACAO IN ('T', 'A')
 ORDER BY M.SEQUENCIAL_ROMANEIO)")));
    q->Open();
    struct Romaneio {
        double numero;
        // Whether the load may go now: no pending invoice and a state of 'P' or '0'.
        bool entrega;
    };
    // Read whole first: each send writes the load's state.
    std::vector<Romaneio> romaneios;
    for (; !q->Eof(); q->Next()) {
        const QString status = q->FieldByName(QStringLiteral("STATUS_MONITORAMENTO"))->AsString().trimmed();
        romaneios.push_back({q->FieldByName(QStringLiteral("SEQUENCIAL_ROMANEIO"))->AsFloat(),
                             q->FieldByName(QStringLiteral("UTILIZA_MONITORAMENTO_VIAGEM"))->AsInteger() == 1
                                 && q->FieldByName(QStringLiteral("POSSUI_NOTA_PENDENTES"))->AsInteger() <= 0
                                 && (status == u"P" || status == u"0")});
    }
    // Loads that are not ready were kept in the list as well, so this heading also appears when
    // none of them is sent.
    if (!romaneios.empty())
        exibirLog(QStringLiteral("Iniciando Integração"), ui::clBlack);
    for (const Romaneio& r : romaneios) {
        if (!r.entrega)
            continue;
        const QString numero = QString::number(qint64(r.numero));
        // A failure costs only its own load; it is logged and the loop goes on.
        try {
            exibirLog(QStringLiteral(" "), ui::clBlack);
            // Owned by the manager, as the service's answers of its run stay readable until it closes.
            auto* janela = new TF_IntegracaoMonitoramentoViagens(this);
            F_IntegracaoMonitoramentoViagens = janela;
            // The company and the load are set before FormShow and the send, which are called
            // directly because no user opens the window or presses its button.
            janela->vCodigoEmpresa = empresaCorrente().toInt();
            janela->vSequencialRomaneio = r.numero;
            janela->FormShow(nullptr);
            janela->btn_EnviaClick(nullptr);
            const QString texto = janela->memoRetorno->PlainText().trimmed();
            // The window's own flag decides between the green and the red line; the text of the
            // answer is only shown.
            if (janela->vViagemFaturada())
                exibirLog(QStringLiteral("Envio da Integração Concluída!") + texto, ui::clGreen);
            else
                exibirLog(QStringLiteral("Erro: ") + texto, ui::clRed);
        } catch (const std::exception& e) {
            exibirLog(QStringLiteral("Falha ao enviar o integração da Viagem Monitoramento do Romaneio: ") + numero
                          + QStringLiteral(". Erro: ") + QString::fromUtf8(e.what()),
                      ui::clRed);
        }
    }
}

// Sends one traceability file for each load. A single participating customer with an issued
// invoice in key list 1 brings the load in, and DISTINCT keeps it to one send however many there
// are. Exits without a load are left out.
void TF_eDoc::enviarXMLSafeTrace()
{
    // The loads of the sent invoices (key list 1) whose customers take part in traceability.
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_RomaneioXMLSafeTrace"), QStringLiteral(R"(
SELECT DISTINCT S.SEQUENCIAL_ROMANEIO
  FROM NORIX_MAT.NOTA_SAIDA S
 INNER JOIN NORIX_FIN.CLIENTE C ON (C.CODIGO_CLIENTE = S.CODIGO_CLIENTE)
 WHERE S.ID_NOTA_FISCAL IN (SELECT NUMERO FROM NORIX.CLAUSULA_IN WHERE CHAVE = 1)
   AND S.SITUACAO = 'I'
   AND NVL(C.ATIVO_SAFE_TRACE, 0) = 1
   AND S.SEQUENCIAL_ROMANEIO IS NOT NULL
 ORDER BY S.SEQUENCIAL_ROMANEIO)")));
    q->Open();
    std::vector<double> romaneios;
    for (; !q->Eof(); q->Next())
        romaneios.push_back(q->FieldByName(QStringLiteral("SEQUENCIAL_ROMANEIO"))->AsFloat());
    // The numbers are copied and the query closed before the first send, so no cursor is open
    // while the loads are processed.
    q->Close();
    const double empresa = empresaCorrente().toDouble();
    for (const double romaneio : romaneios) {
        U_IntegracaoSafeTrace::AdicionaLinhaLogSafeTrace(*RichProgresso, QStringLiteral(" "), ui::clBlack);
        U_IntegracaoSafeTrace::AdicionaLinhaLogSafeTrace(
            *RichProgresso, QStringLiteral("Iniciando o envio do XML da Safe Trace... Romaneio: ") + QString::number(qint64(romaneio)),
            ui::clBlack);
        try {
            QString xml;
            // Failure is reported by an exception, not by a result, so the green line is reached
            // only when the call returns.
            U_IntegracaoSafeTrace::EnviaIntegracaoSafeTrace(xml, true, empresa, romaneio);
            U_IntegracaoSafeTrace::AdicionaLinhaLogSafeTrace(*RichProgresso, QStringLiteral("Envio do XML Concluído!"), ui::clGreen);
        } catch (const core::EAbort&) {
            // An abort leaves the loop and the method; other errors stay with their load.
            throw;
        } catch (const std::exception& e) {
            // The load stays pending with its notification; the user sees why here, and the
            // next load still goes.
            U_IntegracaoSafeTrace::AdicionaLinhaLogSafeTrace(*RichProgresso, QString::fromUtf8(e.what()), ui::clRed);
        }
    }
}
