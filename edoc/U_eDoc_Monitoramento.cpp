// Trip-monitoring and traceability hand-off of the loads whose invoices were sent.
#include "edoc/U_eDoc.h"

#include "framework/Componentes.h"
#include "freight/monitoring/U_IntegracaoMonitoramentoViagens.h"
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
    exibirLog(QStringLiteral("Rastreabilidade: envio não disponível nesta versão."), ui::clBlack);
}
