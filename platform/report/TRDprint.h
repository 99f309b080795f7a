#pragma once
// The matrix-printer report component: the page grid (lines x columns), orientation and port a
// text-mode print routine prints on. It only carries its settings; the routines that would lay
// text out on it are configured per installation and receive it with their window.
#include <QString>

#include "platform/core/TComponent.h"
#include "platform/report/Report.h"

namespace rpt {

class TRDprint : public core::TComponent {
    NORIX_CLASS(TRDprint, core::TComponent)
public:
    explicit TRDprint(core::TComponent* owner) : core::TComponent(owner) {}

    int TamanhoQteLinhas = 66;
    int TamanhoQteColunas = 80;
    TOrientation Orientacao = poPortrait;
    QString PortaComunicacao = QStringLiteral("LPT1");
    bool UsaGerenciadorImpr = true;   // through the system's print manager, not the raw port
};

} // namespace rpt
