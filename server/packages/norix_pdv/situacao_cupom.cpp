// The point of sale's functions for sending coupons:
// NORIX_PDV.DESCRICAO_SITUACAO(situation): the text of a coupon's situation letter;
// NORIX_PDV.SQ_NUMERO_LOTE_NFE: the next batch number of an NF-e from a coupon, read as a value;
// NORIX_PDV.FORMAT_DATE_PDV(text): a date-time written "dd/mm/yyyy hh24:mi:ss" as a date.
#include "server/Routines.h"

namespace server::packages {

void register_norix_pdv_situacao_cupom(Routines& routines)
{
    routines.add({QStringLiteral("NORIX_PDV.DESCRICAO_SITUACAO"),
                  {{QStringLiteral("P_SITUACAO"), BindDirection::In, OracleType::Varchar2, false, {}}},
                  OracleType::Varchar2,
                  [](RoutineCall& call) -> QVariant {
                      // These letters belong to coupons and differ from those of
                      // NORIX_NFE.DESCRICAO_SITUACAO: R reads "Em Digitação" here, the same as D,
                      // but "Denegada" there.
                      static const QHash<QString, QString> textos = {
                          {QStringLiteral("D"), QStringLiteral("Em Digitação")},
                          {QStringLiteral("P"), QStringLiteral("Processamento")},
                          {QStringLiteral("A"), QStringLiteral("Autorizada")},
                          {QStringLiteral("G"), QStringLiteral("Denegada")},
                          {QStringLiteral("C"), QStringLiteral("Cancelada")},
                          {QStringLiteral("B"), QStringLiteral("Não Transmitida")},
                          {QStringLiteral("I"), QStringLiteral("Ignorada")},
                          {QStringLiteral("R"), QStringLiteral("Em Digitação")}};
                      // Trimming and upper-casing serve only the lookup, so ' a ' finds
                      // "Autorizada".
                      const QString s = call.arg(0).toString().trimmed().toUpper();
                      // An unknown letter is handed back exactly as it was passed, with its spaces
                      // and case; a null one comes back as an empty string.
                      return textos.contains(s) ? QVariant(textos.value(s)) : QVariant(call.arg(0).toString());
                  }});
    // Takes no parameters, yet each call uses up a number: NEXTVAL is not undone by a rollback, so
    // gaps are normal and a caller must keep the value instead of asking twice.
    routines.add({QStringLiteral("NORIX_PDV.SQ_NUMERO_LOTE_NFE"), {}, OracleType::Number,
                  [](RoutineCall& call) {
                      return call.session.selectValue(QStringLiteral("SELECT NORIX_PDV.SQ_LOTE_NFE_CUPOM.NEXTVAL FROM DUAL"));
                  }});
    routines.add({QStringLiteral("NORIX_PDV.FORMAT_DATE_PDV"),
                  {{QStringLiteral("P_DATA"), BindDirection::In, OracleType::Varchar2, false, {}}},
                  OracleType::Date,
                  [](RoutineCall& call) -> QVariant {
                      // Null and blank text both mean no date, and are answered without a query.
                      if (call.arg(0).isNull() || call.arg(0).toString().trimmed().isEmpty())
                          return {};
                      // The database does the parsing, day first: '05/12/2026 14:30:00' is 5
                      // December. Text that doesn't fit the mask makes TO_DATE raise an error; it
                      // doesn't give null.
                      return call.session.selectValue(QStringLiteral("SELECT TO_DATE(:1, 'DD/MM/YYYY HH24:MI:SS') FROM DUAL"),
                                                      {call.arg(0).toString().trimmed()});
                  }});
}

} // namespace server::packages
