/*
 * Writes dataset rows as JSON text by hand, so that the members keep the order of the query's
 * fields. LinhasJson walks the rows, LinhaJson joins one row's members, and valor picks the
 * notation by field type, leaving escaping and number format to Qt.
 */
#include "edoc/integration/JsonDataSet.h"

#include "core/Exceptions.h"
#include "core/FormatFloat.h"
#include "core/TDateTime.h"
#include "platform/data/TDataSet.h"
#include "platform/data/TField.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace integracao {

namespace {

// Wraps the number in a one-element array and strips the brackets, "[1.5]" giving "1.5". Qt writes
// a number that is not finite as null.
QString numero(double v)
{
    return QString::fromUtf8(QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact)).mid(1).chopped(1);
}

// Null is written differently by type: an empty string for texts, 0 for integers and floats, null
// for currency, BCD and dates, and an empty array for blobs.
QString valor(const db::TField& f)
{
    const bool nulo = f.IsNull();
    switch (f.DataType()) {
    case db::ftString:
    case db::ftMemo:
        return TextoJson(nulo ? QString() : f.AsString());
    case db::ftSmallint:
    case db::ftInteger:
        return QString::number(nulo ? 0 : f.AsInteger());
    case db::ftBoolean:
        return f.AsBoolean() ? QStringLiteral("true") : QStringLiteral("false");
    case db::ftFloat:
        return numero(nulo ? 0 : f.AsFloat());
    case db::ftCurrency:
        // Currency goes out as a quoted string with two to four decimals, not as a JSON number.
        return nulo ? QStringLiteral("null") : TextoJson(core::FormatFloat(QStringLiteral("0.00##"), f.AsFloat()));
    case db::ftBCD:
        return nulo ? QStringLiteral("null") : numero(f.AsFloat());
    case db::ftDate:
        return nulo ? QStringLiteral("null") : TextoJson(core::FormatDateTime(QStringLiteral("yyyy-mm-dd"), f.AsDateTime()));
    case db::ftDateTime:
        return nulo ? QStringLiteral("null")
                    : TextoJson(core::FormatDateTime(QStringLiteral("yyyy-mm-dd hh:nn:ss"), f.AsDateTime()));
    case db::ftBlob: {
        QStringList bytes;
        if (!nulo)
            for (const char c : f.Value().toByteArray())
                bytes << QString::number(quint8(c));
        // Bytes are written unsigned, so 0xFF is 255 and not -1.
        return u'[' + bytes.join(u',') + u']';
    }
    default:
        throw core::Exception(QStringLiteral("Cannot find type for field \"%1\"").arg(f.FieldName()));
    }
}

} // namespace

QString TextoJson(const QString& texto)
{
    return QString::fromUtf8(QJsonDocument(QJsonArray{texto}).toJson(QJsonDocument::Compact)).mid(1).chopped(1);
}

// Needs an open dataset standing on the wanted row. The extras are joined as they are, so they
// must already be valid "name":value pairs.
QString LinhaJson(const db::TDataSet& dados, const QStringList& extras)
{
    QStringList membros;
    for (int i = 0; i < dados.FieldCount(); ++i) {
        const db::TField* f = dados.Fields(i);
        membros << TextoJson(f->FieldName().toLower()) + u':' + valor(*f);
    }
    membros << extras;
    return u'{' + membros.join(u',') + u'}';
}

// Moves the cursor and leaves it at the end; an empty dataset gives "[]".
QString LinhasJson(db::TDataSet& dados)
{
    QStringList linhas;
    for (dados.First(); !dados.Eof(); dados.Next())
        linhas << LinhaJson(dados);
    return u'[' + linhas.join(u',') + u']';
}

} // namespace integracao
