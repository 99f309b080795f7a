#include "materials/U_Parametros_Materiais_Detalhe.h"

TF_Parametros_Materiais_Detalhe* F_Parametros_Materiais_Detalhe = nullptr;

TF_Parametros_Materiais_Detalhe::TF_Parametros_Materiais_Detalhe(core::TComponent* owner)
    : TF_DetailGrid2(owner)
{
    SetName(QStringLiteral("F_Parametros_Materiais_Detalhe"));
    SetCaption(QStringLiteral("Detalhes de Parâmetros do Módulo Suprimentos"));
}

TF_Parametros_Materiais_Detalhe::~TF_Parametros_Materiais_Detalhe()
{
    if (F_Parametros_Materiais_Detalhe == this)
        F_Parametros_Materiais_Detalhe = nullptr;
}
