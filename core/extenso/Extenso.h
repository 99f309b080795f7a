#pragma once
// Amounts of money in Portuguese words, as invoices, receipts and promissory notes print them
// ("mil e seiscentos reais e vinte e cinco centavos"). Pure text: the server's NORIX.EXTENSO and
// the windows use the same rule.
#include <QString>
#include <QtGlobal>

namespace Extenso {

// The amount of `centavos` cents in words, in reais and centavos; a negative amount is written
// as its absolute value, zero as "zero reais".
QString valor(qint64 centavos);
// The same for a decimal amount, rounded to the cent.
QString valor(double quantia);

// The names an amount is counted in: the whole units and the hundredths, singular and plural.
// A blank name leaves the number alone followed by a blank ("quinze "), as a date in words takes it.
struct TUnidades {
    QString unidade, unidades, centesimo, centesimos;
};
QString valor(double quantia, const TUnidades& nomes);

} // namespace Extenso
