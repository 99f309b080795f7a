#pragma once
// The payable titles windows on the host's demo database (titles 6001 to 6012 of every origin and
// approval state, company 1 the session's) with the shared connection "Data_Base": the list shown
// as a user opens it, the detail reached through its buttons.
#include "payables/U_Titulo_Pagar.h"
#include "payables/U_Titulo_Pagar_Detalhe.h"
#include "tests/support/TitulosFixture.h"

namespace pagar {

using Rows = support::Rows;
using D = TF_Titulo_Pagar_Detalhe;

inline QString foto(const QString& nome)
{
    return support::pastaFotos(QStringLiteral("norix_payables_pictures"), nome);
}

using support::clicaCelula;
using support::clicaEm;

class TituloPagarTest : public support::TitulosTest<TF_Titulo_Pagar, D> {
protected:
    TituloPagarTest() : TitulosTest(QStringLiteral("SEQUENCIAL_TITULO_PAGAR"), QStringLiteral("TF_Titulo_Pagar_Detalhe")) {}
};

} // namespace pagar
