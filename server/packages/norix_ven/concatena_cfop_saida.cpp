// NORIX_VEN.CONCATENA_CFOP_SAIDA(note): the nature-of-operation text of an outgoing invoice, the
// names of the distinct CFOPs of its tax lines in code order, joined by " / ". Null when the note
// has no tax line.
#include "server/Routines.h"

namespace server::packages {

void register_norix_ven_concatena_cfop_saida(Routines& routines)
{
    routines.add({QStringLiteral("NORIX_VEN.CONCATENA_CFOP_SAIDA"),
                  {{QStringLiteral("P_SEQUENCIAL_NOTA_SAIDA"), BindDirection::In, OracleType::Number, false, {}}},
                  OracleType::Varchar2,
                  [](RoutineCall& call) -> QVariant {
                      auto cursor = call.session.prepare(QStringLiteral(
                          "SELECT DISTINCT N.CODIGO_NATUREZA_OPERACAO, NVL(N.NOME, N.DESCRICAO) "
                          "FROM NORIX_FIS.TRIBUTACAO_SAIDA T, NORIX_MAT.NATUREZA_OPERACAO N "
                          "WHERE T.SEQUENCIAL_NOTA_SAIDA = :NOTA "
                          "AND N.CODIGO_NATUREZA_OPERACAO = T.CODIGO_NATUREZA_OPERACAO ORDER BY 1"));
                      cursor->bind(QStringLiteral("NOTA"), call.arg(0));
                      cursor->execute();
                      QStringList nomes;
                      while (cursor->next()) {
                          const QString nome = cursor->value(1).toString().trimmed();
                          if (!nome.isEmpty())
                              nomes << nome;
                      }
                      if (nomes.isEmpty())
                          return {};
                      return nomes.join(QStringLiteral(" / "));
                  }});
}

} // namespace server::packages
