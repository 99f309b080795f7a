#pragma once
// The receivable titles windows on the host's demo database (titles 8301 to 8310 of every origin,
// currency and approval state, 8601 and 8602 collected by boleto at Bradesco's account under
// approval, company 1 the session's) with the shared connection "Data_Base": the list shown as a
// user opens it, the detail reached through its buttons.
#include "core/TDateTime.h"
#include "receivables/U_Titulo_Receber_Novo.h"
#include "receivables/U_Titulo_Receber_Novo_Detalhe.h"
#include "tests/support/TitulosFixture.h"

namespace receber {

using Rows = support::Rows;
using D = TF_Titulo_Receber_Novo_Detalhe;

// Today's date moved by `dias`, as the windows write it.
inline QString Dia(int dias)
{
    return core::DateToStr(core::TDateTime(core::Date().value + dias));
}

class TituloReceberTest : public support::TitulosTest<TF_Titulo_Receber_Novo, D> {
protected:
    TituloReceberTest() : TitulosTest(QStringLiteral("CHAVE"), QStringLiteral("TF_Titulo_Receber_Novo_Detalhe")) {}
};

} // namespace receber
