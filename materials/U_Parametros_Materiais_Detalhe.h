#pragma once
// The record editor of one materials-parameters row: every control edits the current row of the
// list's Q_Parametros in place, and the base saves it in one transaction.
#include "framework/C_DetailGrid2.h"

class TF_Parametros_Materiais_Detalhe : public TF_DetailGrid2 {
    NORIX_CLASS(TF_Parametros_Materiais_Detalhe, TF_DetailGrid2)
public:
    explicit TF_Parametros_Materiais_Detalhe(core::TComponent* owner);
    ~TF_Parametros_Materiais_Detalhe() override;
};

// The list window's editor, reached by the list's dataset handlers.
extern TF_Parametros_Materiais_Detalhe* F_Parametros_Materiais_Detalhe;
