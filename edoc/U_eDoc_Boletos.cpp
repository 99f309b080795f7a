// After-send hand-offs of boletos and expedition files.
#include "edoc/U_eDoc.h"

void TF_eDoc::etapaBoletosAposEnvio(db::TQuery*, bool reenvio)
{
    exibirLog(reenvio ? QStringLiteral("Boletos: reenvio do e-mail não disponível nesta versão.")
                      : QStringLiteral("Boletos: geração após o envio não disponível nesta versão."),
              ui::clBlack);
}

void TF_eDoc::enviarArquivosExpedicao(db::TQuery*)
{
    exibirLog(QStringLiteral("Arquivos de expedição: envio não disponível nesta versão."), ui::clBlack);
}
