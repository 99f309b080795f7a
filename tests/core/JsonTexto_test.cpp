/*
 * Holds core::ObjetoJson, a builder of flat JSON objects, to the exact bytes of Qt's compact
 * QJsonDocument output. The same names and values go into both and the texts are compared, so
 * order, escapes and number format all count. Names the builder does not accept must throw.
 */
#include "core/JsonTexto.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>
#include <limits>

namespace {

TEST(ObjetoJson, WritesTheBytesQJsonDocumentWritesForTheSameObject)
{
    // Names out of order, sharing prefixes and differing in case; every kind of value, texts that
    // need escapes, and a name given twice.
    core::ObjetoJson o{
        {"pesoBruto", QStringLiteral("10.5")},
        {"numeroPedido", QStringLiteral("P\"1\\2")},
        {"numeroCte", QString()},
        {"peso", QStringLiteral("Ação\n\t😀")},
        {"Zona", 0},
        {"validoAte", nullptr},
        {"ordemEspecial", false},
        {"computarIndicador", true},
        {"grande", std::numeric_limits<qint64>::min()},
        {"negativo", -20020},
        {"_", QStringLiteral("")},
    };
    // Giving a name again replaces its value and leaves one entry, as in QJsonObject, so esperado
    // lists "peso" once, with "trocado".
    o.insert("peso", QStringLiteral("trocado"));
    o.insert("a", QStringLiteral("x"));
    const QJsonObject esperado{
        {"pesoBruto", QStringLiteral("10.5")},
        {"numeroPedido", QStringLiteral("P\"1\\2")},
        {"numeroCte", QString()},
        {"peso", QStringLiteral("trocado")},
        {"Zona", 0},
        {"validoAte", QJsonValue::Null},
        {"ordemEspecial", false},
        {"computarIndicador", true},
        {"grande", std::numeric_limits<qint64>::min()},
        {"negativo", -20020},
        {"_", QStringLiteral("")},
        {"a", QStringLiteral("x")},
    };
    EXPECT_EQ(o.toJson(), QJsonDocument(esperado).toJson(QJsonDocument::Compact));
    EXPECT_EQ(core::ObjetoJson().toJson(), QJsonDocument(QJsonObject()).toJson(QJsonDocument::Compact));
}

TEST(ObjetoJson, RefusesANameItWouldHaveToEscape)
{
    // The refusal comes from the constructor. "ação" needs no escape in JSON but is refused too,
    // so accented names cannot be used.
    for (const char* nome : {"a\"b", "a\\b", "a\nb", "ação"})
        EXPECT_THROW(core::ObjetoJson({{nome, 1}}), std::invalid_argument) << nome;
}

} // namespace
