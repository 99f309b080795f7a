#pragma once
// TF_Rel_DivergenciaHomologacao: the report of the settings in which the last boleto checked
// differed from its approved configuration (this session's divergence rows), previewed on the
// screen. The window itself is never shown.
#include "framework/C_Filter.h"
#include "platform/data/TQuery.h"
#include "platform/report/Report.h"

class TF_Rel_DivergenciaHomologacao : public TFilter {
    NORIX_CLASS(TF_Rel_DivergenciaHomologacao, TFilter)
public:
    explicit TF_Rel_DivergenciaHomologacao(core::TComponent* owner);

    db::TQuery* Q_DivergenciaHomologacaoBoleto;
    rpt::TReport* ppR_DivergenciaHomologacao;
    rpt::TLabel* pplbUsuario;
    rpt::TLabel* pplbTitulo;
    rpt::TImage* ppImageLogo;

    void Pr_ImprimeDivergenciaHomologacao();

private:
    bool logoCarregado_ = false;
};
