// NORIX_MAT.CONCATENA_CFOP_ENTRADA(note): the nature-of-operation text of an incoming note, the
// names of the distinct CFOPs of its tax lines in code order, joined by " / ". Null when the note
// has no tax line.
#include "server/Routines.h"

namespace server::packages {

void register_norix_mat_concatena_cfop_entrada(Routines& routines)
{
    routines.add({QStringLiteral("NORIX_MAT.CONCATENA_CFOP_ENTRADA"),
                  {{QStringLiteral("P_SEQUENCIAL_NOTA_ENTRADA"), BindDirection::In, OracleType::Number, false, {}}},
                  OracleType::Varchar2,
                  [](RoutineCall& call) -> QVariant {
                      auto cursor = call.session.prepare(QStringLiteral(
                          "SELECT DISTINCT N.CODIGO_NATUREZA_OPERACAO, NVL(N.NOME, N.DESCRICAO) "
                          "FROM NORIX_MAT.TRIBUTACAO_ENTRADA T, NORIX_MAT.NATUREZA_OPERACAO N "
                          "WHERE T.SEQUENCIAL_NOTA_ENTRADA = :NOTA "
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
