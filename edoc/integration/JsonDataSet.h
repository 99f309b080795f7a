#pragma once
// Dataset rows as JSON text in field order (Qt's objects sort their members; the outside API
// reads them in the order the query gives): the member is the field name in lower case, the value
// written by the field's type. The documents the webhooks receive are built from these pieces.
#include <QString>
#include <QStringList>

namespace db { class TDataSet; }

namespace integracao {

// A JSON string literal of the text (quotes and escapes included).
QString TextoJson(const QString& texto);
// The current row as an object; `extras` are members already written ("\"itens\":[...]")
// appended after the fields. Fails with "Cannot find type for field \"X\"" for a type it cannot write.
QString LinhaJson(const db::TDataSet& dados, const QStringList& extras = {});
// Every row of the dataset, from the first, as an array of objects.
QString LinhasJson(db::TDataSet& dados);

} // namespace integracao
