// NORIX_NFE.CHAVE_ACESSO_CONTINGENCIA(note): the 36 digits of the second barcode a DANFE printed
// in FS-DA contingency carries, which documents that travel with the note (an MDF-e) quote: state
// code (2, from the key), emission type 5 (1), issuer CNPJ (14, from the key), the note's total in
// cents (14), whether it has own ICMS (1: 1 yes, 2 no) and ICMS ST (1: 1 yes, 2 no), the day of
// issue (2) and a modulus-11 check digit. Null when the note or its key is missing.
#include "server/Routines.h"

namespace server::packages {

namespace {

// Weights 2 to 9 from the rightmost digit, starting over after 9; a remainder of 0 or 1 gives 0.
int digitoModulo11(const QString& digitos)
{
    int soma = 0, peso = 2;
    for (qsizetype i = digitos.size() - 1; i >= 0; --i) {
        soma += digitos.at(i).digitValue() * peso;
        peso = peso == 9 ? 2 : peso + 1;
    }
    const int resto = soma % 11;
    return resto < 2 ? 0 : 11 - resto;
}

} // namespace

void register_norix_nfe_chave_acesso_contingencia(Routines& routines)
{
    routines.add({QStringLiteral("NORIX_NFE.CHAVE_ACESSO_CONTINGENCIA"),
                  {{QStringLiteral("P_ID_NOTA_FISCAL"), BindDirection::In, OracleType::Number, false, {}}},
                  OracleType::Varchar2,
                  [](RoutineCall& call) -> QVariant {
                      auto nota = call.session.prepare(QStringLiteral(
                          "SELECT CHAVE_ACESSO, TO_CHAR(ROUND(NVL(VALOR_TOTAL, 0) * 100)), NVL(VALOR_ICMS, 0), "
                          "NVL(VALOR_ICMS_ST, 0), TO_CHAR(DATA_EMISSAO, 'DD') "
                          "FROM NORIX_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = :ID"));
                      nota->bind(QStringLiteral("ID"), call.arg(0));
                      nota->execute();
                      if (!nota->next())
                          return {};
                      const QString chave = nota->value(0).toString();
                      if (chave.size() != 44)
                          return {};
                      const QString digitos = chave.left(2) + u'5' + chave.mid(6, 14)
                                              + nota->value(1).toString().rightJustified(14, u'0')
                                              + (nota->value(2).toDouble() > 0 ? u'1' : u'2')
                                              + (nota->value(3).toDouble() > 0 ? u'1' : u'2')
                                              + nota->value(4).toString().rightJustified(2, u'0');
                      return digitos + QString::number(digitoModulo11(digitos));
                  }});
}

} // namespace server::packages
