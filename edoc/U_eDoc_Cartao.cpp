// Card payments of load invoices: the payment query before a send and the capture after it.
#include "edoc/U_eDoc.h"

void TF_eDoc::verificarPagamentoCartao()
{
    exibirLog(QStringLiteral("Pagamento com cartão: verificação não disponível nesta versão."), ui::clBlack);
}

void TF_eDoc::capturarPagamentoCartao()
{
    exibirLog(QStringLiteral("Pagamento com cartão: captura não disponível nesta versão."), ui::clBlack);
}
