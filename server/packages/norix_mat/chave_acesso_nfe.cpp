// NORIX_MAT.CHAVE_ACESSO_NFE(note, kind): the 44-digit access key of the NF-e of an outgoing
// invoice (kind 'S') or of an incoming note the company issues itself ('E', 'EG' for cattle): state code (2), issue year and month YYMM (4), issuer CNPJ (14), model 55 (2),
// series (3), NF-e number (9), emission type 1 (1), numeric code (8: the note's sequence) and
// the modulus-11 check digit. Null when the note or its company is missing.
#include "server/Routines.h"

namespace server::packages {

namespace {

QString digitos(const QVariant& valor)
{
    QString out;
    for (QChar c : valor.toString()) {
        if (c.isDigit())
            out += c;
    }
    return out;
}

// Weights 2 to 9 from the rightmost digit, starting over after 9; a remainder of 0 or 1 gives 0.
int digitoVerificador(const QString& chave43)
{
    int soma = 0, peso = 2;
    for (int i = chave43.size() - 1; i >= 0; --i) {
        soma += chave43.at(i).digitValue() * peso;
        peso = peso == 9 ? 2 : peso + 1;
    }
    const int resto = soma % 11;
    return resto < 2 ? 0 : 11 - resto;
}

QString ajusta(const QString& texto, int tamanho)
{
    return texto.right(tamanho).rightJustified(tamanho, QLatin1Char('0'));
}

} // namespace

void register_norix_mat_chave_acesso_nfe(Routines& routines)
{
    routines.add({QStringLiteral("NORIX_MAT.CHAVE_ACESSO_NFE"),
                  {{QStringLiteral("P_SEQUENCIAL_NOTA"), BindDirection::In, OracleType::Number, false, {}},
                   {QStringLiteral("P_TIPO"), BindDirection::In, OracleType::Varchar2, false, {}}},
                  OracleType::Varchar2,
                  [](RoutineCall& call) -> QVariant {
                      const QString tipo = call.arg(1).toString().trimmed().toUpper();
                      const bool entrada = tipo == QLatin1String("E") || tipo == QLatin1String("EG");
                      if (tipo != QLatin1String("S") && !entrada)
                          raiseApplicationError(-20001, QStringLiteral("Tipo de nota sem chave de acesso: %1").arg(tipo));
                      auto cursor = call.session.prepare(
                          entrada ? QStringLiteral(
                                        "SELECT NORIX.CODIGO_UF_IBGE(E.UF), TO_CHAR(N.DATA_EMISSAO, 'YYMM'), E.CGC, "
                                        "N.SERIE, N.NOTA_ENTRADA, N.SEQUENCIAL_NOTA_ENTRADA "
                                        "FROM NORIX_MAT.NOTA_ENTRADA N, NORIX_FIS.EMPRESA E "
                                        "WHERE N.SEQUENCIAL_NOTA_ENTRADA = :NOTA AND E.CODIGO_EMPRESA = N.CODIGO_EMPRESA")
                                  : QStringLiteral(
                                        "SELECT NORIX.CODIGO_UF_IBGE(E.UF), TO_CHAR(N.DATA_EMISSAO, 'YYMM'), E.CGC, "
                                        "N.SERIE, N.NOTA_SAIDA, N.SEQUENCIAL_NOTA_SAIDA "
                                        "FROM NORIX_MAT.NOTA_SAIDA N, NORIX_FIS.EMPRESA E "
                                        "WHERE N.SEQUENCIAL_NOTA_SAIDA = :NOTA AND E.CODIGO_EMPRESA = N.CODIGO_EMPRESA"));
                      cursor->bind(QStringLiteral("NOTA"), call.arg(0));
                      cursor->execute();
                      if (!cursor->next())
                          return {};
                      const QString chave43 = ajusta(digitos(cursor->value(0)), 2) + ajusta(cursor->value(1).toString(), 4)
                                              + ajusta(digitos(cursor->value(2)), 14) + QStringLiteral("55")
                                              + ajusta(digitos(cursor->value(3)), 3) + ajusta(digitos(cursor->value(4)), 9)
                                              + QStringLiteral("1") + ajusta(digitos(cursor->value(5)), 8);
                      return chave43 + QString::number(digitoVerificador(chave43));
                  }});
}

} // namespace server::packages
