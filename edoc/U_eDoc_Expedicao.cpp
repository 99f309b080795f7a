// Expedition layout text records and the carrier e-mail.
#include "edoc/U_eDoc.h"

void TF_eDoc::EnviarEmailTransportadora(db::TQuery*)
{
    exibirLog(QStringLiteral("E-mail à transportadora: não disponível nesta versão."), ui::clBlack);
}
