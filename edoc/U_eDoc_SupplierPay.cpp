// Supplier Pay operations of the sent invoices.
#include "edoc/U_eDoc.h"

void TF_eDoc::validarPreAutorizacoesSupplier()
{
    exibirLog(QStringLiteral("Supplier Pay: pré-autorização não disponível nesta versão."), ui::clBlack);
}

void TF_eDoc::enviarFaturamentoSupplier()
{
    exibirLog(QStringLiteral("Supplier Pay: faturamento não disponível nesta versão."), ui::clBlack);
}

void TF_eDoc::solicitarBoletosSupplier()
{
    exibirLog(QStringLiteral("Supplier Pay: boletos não disponíveis nesta versão."), ui::clBlack);
}
