#pragma once
// What the server stand-ins of purchase returns share.
#include "server/Routines.h"

namespace server::packages {

// Brings the return invoice's amounts up to date from the return's items and header (products,
// IPI, returned IPI, freight, expenses, discount, ICMS ST); the IPI sums, when given, are the
// caller's. The return row gets the expenses and discount the invoice carries and the items' ICMS ST.
void atualizaNotaDevolucao(Session& s, const QVariant& devolucao, const QVariant& sequencial,
                           const QVariant& valorIpi = {}, const QVariant& valorIpiDevolvido = {});

} // namespace server::packages
