// NORIX_FIN.PARCELA(title): the instalment of a receivable title as text, the number after the
// last separator of its title number (the company's SEPARADOR_SUFIXO_PARCELA, "-" when it has
// none); "1" for a title number without one. NORIX_FIN.PKG_REMESSA.FORMATA_CODIGO_CEDENTE(bank,
// code): the beneficiary code as remittances write it, its digits only.
#include "server/Routines.h"
#include "server/Session.h"

namespace server::packages {

// Registers two text functions. The first reads a title number and its company's separator in one
// query, splits them again and turns what follows the last separator into a number; the second
// filters a code down to its digits and doesn't touch the database.
void register_norix_fin_parcela(Routines& routines)
{
    routines.add({QStringLiteral("NORIX_FIN.PARCELA"),
                  {{QStringLiteral("P_SEQUENCIAL_TITULO_RECEBER"), BindDirection::In, OracleType::Number}},
                  OracleType::Varchar2,
                  [](RoutineCall& call) -> QVariant {
                      // Both texts travel in one value, joined by a bar. NVL covers a company
                      // without a parameters row, kept by the LEFT JOIN, as well as an empty
                      // separator.
                      const QVariant numero = call.session.selectValue(
                          QStringLiteral("SELECT T.NUMERO_TITULO || '|' || NVL(P.SEPARADOR_SUFIXO_PARCELA, '-') "
                                         "  FROM NORIX_FIN.TITULO_RECEBER T LEFT JOIN NORIX_FIN.PARAMETROS P "
                                         "    ON P.CODIGO_EMPRESA = T.CODIGO_EMPRESA "
                                         " WHERE T.SEQUENCIAL_TITULO_RECEBER = :T"),
                          {call.arg(0)});
                      // The bar makes the value non-null for every stored title, so null here
                      // means that no title was found.
                      if (numero.isNull())
                          return {};
                      const QString texto = numero.toString();
                      // Searching from the end lets a title number contain bars; the separator
                      // itself must not.
                      const qsizetype barra = texto.lastIndexOf(u'|');
                      const QString titulo = texto.left(barra);
                      const QString separador = texto.mid(barra + 1);
                      const qsizetype onde = titulo.lastIndexOf(separador);
                      bool ok = false;
                      // With "-", 1234-02 is cut after position 4 and "02" becomes 2, so leading
                      // zeros are lost.
                      const qlonglong parcela = onde < 0 ? 1 : titulo.mid(onde + separador.size()).toLongLong(&ok);
                      // A suffix that is no number, as in 1234-A, also counts as instalment 1.
                      return QString::number(onde < 0 || !ok ? 1 : parcela);
                  }});
    routines.add({QStringLiteral("NORIX_FIN.PKG_REMESSA.FORMATA_CODIGO_CEDENTE"),
                  {{QStringLiteral("P_CODIGO_BANCO"), BindDirection::In, OracleType::Number},
                   {QStringLiteral("P_CODIGO_CEDENTE"), BindDirection::In, OracleType::Varchar2}},
                  OracleType::Varchar2,
                  [](RoutineCall& call) -> QVariant {
                      QString digitos;
                      for (QChar c : call.arg(1).toString())
                          if (c.isDigit())
                              digitos += c;
                      // 12.345-6 gives 123456; a code without digits gives NULL, as Oracle treats
                      // an empty string.
                      return digitos.isEmpty() ? QVariant() : QVariant(digitos);
                  }});
}

} // namespace server::packages
