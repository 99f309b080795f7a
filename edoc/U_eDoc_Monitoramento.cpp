// Trip-monitoring and traceability hand-off of the loads whose invoices were sent.
#include "edoc/U_eDoc.h"

void TF_eDoc::enviarXMLMonitoramento()
{
    exibirLog(QStringLiteral("Monitoramento de viagem (XML): não disponível nesta versão."), ui::clBlack);
}

void TF_eDoc::enviarIntegracaoMonitoramento()
{
    exibirLog(QStringLiteral("Integração de monitoramento de viagem: não disponível nesta versão."), ui::clBlack);
}

void TF_eDoc::enviarXMLSafeTrace()
{
    exibirLog(QStringLiteral("Rastreabilidade: envio não disponível nesta versão."), ui::clBlack);
}
