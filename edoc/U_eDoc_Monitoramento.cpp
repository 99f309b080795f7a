// Trip-monitoring and traceability hand-off of the loads whose invoices were sent.
#include "edoc/U_eDoc.h"

#include "framework/Componentes.h"
#include "freight/monitoring/U_IntegracaoMonitoramentoViagens.h"
#include "freight/monitoring/U_IntegracaoSafeTrace.h"
#include "platform/core/TComponent.h"

void TF_eDoc::enviarXMLMonitoramento()
{
    exibirLog(QStringLiteral("Monitoramento de viagem (XML): não disponível nesta versão."), ui::clBlack);
}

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
    if (!romaneios.empty())
        exibirLog(QStringLiteral("Iniciando Integração"), ui::clBlack);
    for (const Romaneio& r : romaneios) {
        if (!r.entrega)
            continue;
        const QString numero = QString::number(qint64(r.numero));
        try {
            exibirLog(QStringLiteral(" "), ui::clBlack);
            // Owned by the manager, as the service's answers of its run stay readable until it closes.
            auto* janela = new TF_IntegracaoMonitoramentoViagens(this);
            F_IntegracaoMonitoramentoViagens = janela;
            janela->vCodigoEmpresa = empresaCorrente().toInt();
            janela->vSequencialRomaneio = r.numero;
            janela->FormShow(nullptr);
            janela->btn_EnviaClick(nullptr);
            const QString texto = janela->memoRetorno->PlainText().trimmed();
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
    q->Close();
    const double empresa = empresaCorrente().toDouble();
    for (const double romaneio : romaneios) {
        U_IntegracaoSafeTrace::AdicionaLinhaLogSafeTrace(*RichProgresso, QStringLiteral(" "), ui::clBlack);
        U_IntegracaoSafeTrace::AdicionaLinhaLogSafeTrace(
            *RichProgresso, QStringLiteral("Iniciando o envio do XML da Safe Trace... Romaneio: ") + QString::number(qint64(romaneio)),
            ui::clBlack);
        try {
            QString xml;
            U_IntegracaoSafeTrace::EnviaIntegracaoSafeTrace(xml, true, empresa, romaneio);
            U_IntegracaoSafeTrace::AdicionaLinhaLogSafeTrace(*RichProgresso, QStringLiteral("Envio do XML Concluído!"), ui::clGreen);
        } catch (const core::EAbort&) {
            throw;
        } catch (const std::exception& e) {
            // The load stays pending with its notification; the user sees why here, and the
            // next load still goes.
            U_IntegracaoSafeTrace::AdicionaLinhaLogSafeTrace(*RichProgresso, QString::fromUtf8(e.what()), ui::clRed);
        }
    }
}
