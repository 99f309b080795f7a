// NORIX_MAT.CONCATENA_CFOP_ENTRADA(note) and NORIX_VEN.CONCATENA_CFOP_SAIDA(note): the
// nature-of-operation text of an incoming note or of an outgoing invoice, the names of the distinct
// CFOPs of its tax lines in code order, joined by " / ". Null when the note has no tax line. The
// two differ only in the table of tax lines they read.
#include "server/Routines.h"

namespace server::packages {

namespace {

void registraConcatenaCfop(Routines& routines, const QString& nome, const QString& parametro,
                           const QString& tributacao, const QString& colunaNota)
{
    const QString sql = QStringLiteral("SELECT DISTINCT N.CODIGO_NATUREZA_OPERACAO, NVL(N.NOME, N.DESCRICAO) "
                                       "FROM %1 T, NORIX_MAT.NATUREZA_OPERACAO N "
                                       "WHERE T.%2 = :NOTA "
                                       "AND N.CODIGO_NATUREZA_OPERACAO = T.CODIGO_NATUREZA_OPERACAO ORDER BY 1")
                            .arg(tributacao, colunaNota);
    routines.add({nome,
                  {{parametro, BindDirection::In, OracleType::Number, false, {}}},
                  OracleType::Varchar2,
                  [sql](RoutineCall& call) -> QVariant {
                      auto cursor = call.session.prepare(sql);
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

} // namespace

void register_norix_mat_concatena_cfop(Routines& routines)
{
    registraConcatenaCfop(routines, QStringLiteral("NORIX_MAT.CONCATENA_CFOP_ENTRADA"),
                          QStringLiteral("P_SEQUENCIAL_NOTA_ENTRADA"), QStringLiteral("NORIX_MAT.TRIBUTACAO_ENTRADA"),
                          QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"));
    registraConcatenaCfop(routines, QStringLiteral("NORIX_VEN.CONCATENA_CFOP_SAIDA"),
                          QStringLiteral("P_SEQUENCIAL_NOTA_SAIDA"), QStringLiteral("NORIX_FIS.TRIBUTACAO_SAIDA"),
                          QStringLiteral("SEQUENCIAL_NOTA_SAIDA"));
}

} // namespace server::packages
