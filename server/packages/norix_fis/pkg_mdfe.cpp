// NORIX_FIS.PKG_MDFE's texts of a manifest's situation, emission form and issuer type.
#include "server/Routines.h"

namespace server::packages {

namespace {

// Registers one function that turns a code into its text. The handler keeps its own copy of the
// table, since the argument is gone by the time it is called.
void texto(Routines& routines, const QString& nome, OracleType tipo, QHash<QString, QString> textos)
{
    routines.add({nome,
                  {{QStringLiteral("P_VALOR"), BindDirection::In, tipo, false, {}}},
                  OracleType::Varchar2,
                  [textos](RoutineCall& call) -> QVariant {
                      if (!call.arg(0).isValid())
                          return {};
                      // The tables are keyed by text, so a numeric argument is looked up by its
                      // digits: the number 2 finds "2".
                      const QString chave = call.arg(0).toString().toUpper();
                      // An unknown code comes back in upper case, 'x' as 'X', because the fallback
                      // is the key and not the argument.
                      return textos.value(chave, chave);
                  }});
}

} // namespace

void register_norix_fis_pkg_mdfe(Routines& routines)
{
    // Keys must be in upper case, as the lookup raises the argument first; 'e' then finds
    // Encerrado.
    texto(routines, QStringLiteral("NORIX_FIS.PKG_MDFE.DESCRICAO_SITUACAO"), OracleType::Varchar2,
          {{QStringLiteral("D"), QStringLiteral("Digitação")}, {QStringLiteral("P"), QStringLiteral("Processamento")},
           {QStringLiteral("A"), QStringLiteral("Autorizado")}, {QStringLiteral("C"), QStringLiteral("Cancelado")},
           {QStringLiteral("G"), QStringLiteral("Denegado")}, {QStringLiteral("E"), QStringLiteral("Encerrado")}});
    texto(routines, QStringLiteral("NORIX_FIS.PKG_MDFE.DESCRICAO_FORMA_EMISSAO"), OracleType::Number,
          {{QStringLiteral("1"), QStringLiteral("Normal")}, {QStringLiteral("2"), QStringLiteral("Contingência")}});
    texto(routines, QStringLiteral("NORIX_FIS.PKG_MDFE.DESCRICAO_TIPO_EMITENTE"), OracleType::Number,
          {{QStringLiteral("1"), QStringLiteral("Prestador de serviço de transporte")},
           {QStringLiteral("2"), QStringLiteral("Transportador de carga própria")},
           {QStringLiteral("3"), QStringLiteral("Prestador de serviço de transporte com CT-e globalizado")}});
}

} // namespace server::packages
