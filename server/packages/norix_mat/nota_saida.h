#pragma once
// What the server stand-ins of outgoing invoices share.
#include "server/Routines.h"

namespace server::packages {

// Cancels the open receivable titles of outgoing invoice `nota` that carry no collection
// instruction (those go through the bank), as NORIX_NFE.PKG_NOTA_FISCAL.GERA_CANCELAMENTO_TITULO
// does: written off with the company's cancellation settlement type. A title already written off
// is left as it is.
void cancelaTitulosAbertosDaNota(Session& s, const QVariant& nota);

} // namespace server::packages
