#pragma once
// What the routines of U_NORIX share: one query per call on the shared connection, the text of a
// variant as the workstation writes it, and the checks on names spliced into SQL.
#include "core/TComponent.h"
#include "platform/data/TQuery.h"

#include <QStringList>
#include <QVariant>

namespace U_NORIX::detail {

// A query on "Data_Base" holding the given lines, freed when the caller is done with it.
core::Owned<db::TQuery> NovaConsulta(const QStringList& linhas);

// A variant as text: numbers with the workstation's decimal separator, dates in the short date
// format (with the time when there is one), null as empty text.
QString TextoDoValor(const QVariant& valor);

// Names the calling code splices into SQL. Each returns the text unchanged when it is of the kind
// asked for and raises core::Exception otherwise, so that nothing but names reaches the statement.
QString Identificador(const QString& texto);          // COLUNA
QString NomeQualificado(const QString& texto);        // [ALIAS.]COLUNA, SCHEMA.TABELA, SCHEMA.SEQ
QString ListaDeTabelas(const QString& texto);         // SCHEMA.TABELA [ALIAS], ...
QString ListaDeColunas(const QString& texto);         // [ALIAS.]COLUNA [[AS] NOME], COUNT(1), MAX(X), ...
QString ListaDeLiterais(const QString& texto);        // 'DE', 'FE', ...

} // namespace U_NORIX::detail
