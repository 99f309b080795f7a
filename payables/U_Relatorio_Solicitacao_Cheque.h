#pragma once
// TF_Relatorio_Solicitacao_Cheque: the cheque request of the payables list, printed without
// preview on the printer the user chooses: the titles of key 1 of the key list (NORIX.CLAUSULA_IN)
// with their payee, due date, value, late interest to today and discount, and the total.
#include "platform/data/TQuery.h"
#include "platform/report/Report.h"

class TF_Relatorio_Solicitacao_Cheque : public rpt::TReport {
    NORIX_CLASS(TF_Relatorio_Solicitacao_Cheque, rpt::TReport)
public:
    // The key of the key list the request's titles are in.
    static constexpr int Chave = 1;

    explicit TF_Relatorio_Solicitacao_Cheque(core::TComponent* owner);
    db::TQuery* Q_Relatorio;
};
