#pragma once
// The print routines of return invoices, by name. The configuration table names the routine an
// installation prints its invoices with; the name is only ever looked up here, among routines
// compiled into the plug-in, never loaded from a library. The plug-in ships one:
// "IMPRIME_DEVOLUCAO_NOTA_ENTRADA", the range's invoices with their items on A4 pages.
#include <QString>
#include <functional>

class TF_Devolucao_Nota_Entrada_Impressao;
namespace rpt { class TRDprint; }

namespace RotinasImpressaoDevolucao {

using TRotina = std::function<void(TF_Devolucao_Nota_Entrada_Impressao& janela, rpt::TRDprint& rdprint)>;

void Registra(const QString& nome, TRotina rotina);
void Remove(const QString& nome);
// The routine registered under exactly that name; an empty function when there is none.
TRotina Busca(const QString& nome);

// The name of the routine the plug-in ships.
inline const char* const RotinaPadrao = "IMPRIME_DEVOLUCAO_NOTA_ENTRADA";

} // namespace RotinasImpressaoDevolucao
