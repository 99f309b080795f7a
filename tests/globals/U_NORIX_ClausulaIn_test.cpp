// U_NORIX: key lists in NORIX.CLAUSULA_IN and the rewriting of a query's SQL text.
#include "tests/globals/U_NORIX_fixture.h"

using namespace U_NORIX;
using unorixtest::mensagemDe;

namespace {

// The two calls under test, InsereClausulaIn and LimpaClausulaIn, return nothing here, so the
// tests judge them by the rows they leave, read back through lista() or through a subquery.
class ClausulaIn : public unorixtest::NorixTest {
protected:
    // Each row comes back as number, date, text, at indexes 0, 1 and 2. Ordering by NUMERO makes
    // the row positions predictable, and a row without a number comes after those with one.
    QList<QVariantList> lista(int chave)
    {
        return rows("SELECT NUMERO, DATA, CARACTER FROM NORIX.CLAUSULA_IN WHERE CHAVE = :1 ORDER BY NUMERO", {chave});
    }
};

TEST_F(ClausulaIn, ValuesGoToTheColumnOfTheirKind)
{
    // The date column is read back as a number, so the expected value is the numeric value of the
    // date rather than a date object.
    const double dataNumero = dia(2024, 3, 15).value;
    struct Caso { const char* nome; QVariant valor; QVariant numero, data, caracter; };
    // Each case names the one column that must be filled; an invalid QVariant stands for a column
    // that must stay NULL. The uchar 255, for example, must give 255.0 in NUMERO and nothing in
    // the other two.
    const std::vector<Caso> casos = {
        {"int", 42, 42.0, QVariant(), QVariant()},
        {"short", QVariant::fromValue(short(7)), 7.0, QVariant(), QVariant()},
        {"byte", QVariant::fromValue(uchar(255)), 255.0, QVariant(), QVariant()},
        {"double", 1234.5, 1234.5, QVariant(), QVariant()},
        {"float", QVariant::fromValue(2.25f), 2.25, QVariant(), QVariant()},
        {"date", QVariant::fromValue(dia(2024, 3, 15)), QVariant(), dataNumero, QVariant()},
        {"text", QString("Três"), QVariant(), QVariant(), "Três"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // All cases share key 1, so the row of the previous case has to go first or the size check
        // below would count it too.
        LimpaClausulaIn(1);
        InsereClausulaIn(1, c.valor);
        const auto gravado = lista(1);
        // This must be an ASSERT, as the lines below index the first row and an empty list would
        // be read out of bounds.
        ASSERT_EQ(gravado.size(), 1);
        EXPECT_EQ(gravado[0][0].isValid(), c.numero.isValid());
        if (c.numero.isValid()) {
            EXPECT_DOUBLE_EQ(gravado[0][0].toDouble(), c.numero.toDouble());
        }
        EXPECT_EQ(gravado[0][1].isValid(), c.data.isValid());
        if (c.data.isValid()) {
            EXPECT_DOUBLE_EQ(gravado[0][1].toDouble(), c.data.toDouble());
        }
        EXPECT_EQ(gravado[0][2], c.caracter);
    }
}

TEST_F(ClausulaIn, OtherKindsAreRefusedBeforeAnythingIsWritten)
{
    // The type decides, not the value: 5 would fit an int, yet as a 64-bit, unsigned int or
    // unsigned short value it is refused. An invalid QVariant is refused as well, so a NULL key
    // cannot enter a list this way.
    const std::vector<QVariant> recusados = {QVariant(), true, QVariant::fromValue(qlonglong(5)),
                                             QVariant::fromValue(qulonglong(5)), QVariant::fromValue(5u),
                                             QVariant::fromValue(ushort(5)), QByteArray("x")};
    for (const QVariant& valor : recusados) {
        EXPECT_EQ(mensagemDe([&] { InsereClausulaIn(2, valor); }), "Tipo de dado inválido!") << valor.typeName();
    }
    // One look after the loop covers every refusal, since they all used key 2 and nothing else in
    // this test writes to it.
    EXPECT_TRUE(lista(2).isEmpty());
}

TEST_F(ClausulaIn, KeyListsFeedSubqueriesAndAreClearedByKey)
{
    exec("INSERT INTO NORIX_VEN.ENTIDADE (ID_ENTIDADE, NOME) VALUES (1, 'A')");
    exec("INSERT INTO NORIX_VEN.ENTIDADE (ID_ENTIDADE, NOME) VALUES (2, 'B')");
    exec("INSERT INTO NORIX_VEN.ENTIDADE (ID_ENTIDADE, NOME) VALUES (3, 'C')");
    for (int id : {1, 3})
        InsereClausulaIn(0, id);
    // Entity 2 is listed under another key, so its absence from the result below shows that CHAVE
    // keeps the lists apart.
    InsereClausulaIn(1, 2);
    const QString escolhidas = "SELECT NOME FROM NORIX_VEN.ENTIDADE WHERE ID_ENTIDADE IN "
                               "(SELECT NUMERO FROM NORIX.CLAUSULA_IN WHERE CHAVE = 0) ORDER BY 1";
    EXPECT_EQ(rows(escolhidas), (QList<QVariantList>{{"A"}, {"C"}}));
    LimpaClausulaIn(0);
    // The same query text now finds nothing: an empty list selects no entity, it does not lift the
    // condition.
    EXPECT_TRUE(rows(escolhidas).isEmpty());
    EXPECT_EQ(lista(1).size(), 1);   // another key is left alone
}

TEST_F(ClausulaIn, TwoSessionsKeepTheirListsApart)
{
    const auto outra = session().openSibling(QStringLiteral("OUTRO"));
    InsereClausulaIn(1, 10);
    // The row with 10 is committed here and is still expected at the end, so a list has to outlive
    // a commit of its own session.
    session().commit();

    db::TDatabase* principal = database.get();
    // The list functions take no connection argument; they follow the shared one, so changing its
    // handle is enough to send them to the other session. No ASSERT may stand between here and the
    // call that puts the handle back, because an early return would leave the shared connection on
    // a session that ends with this test.
    principal->SetHandle(outra.get());
    InsereClausulaIn(1, 20);
    LimpaClausulaIn(1);   // clears the other session's rows only
    // In the other session 20 was written and cleared, so only 30 remains there, while the first
    // session must still hold its 10.
    InsereClausulaIn(1, 30);
    principal->SetHandle(&session());

    const auto minhas = lista(1);
    ASSERT_EQ(minhas.size(), 1);
    EXPECT_EQ(minhas[0][0].toInt(), 10);
    // Read through the sibling itself, since the shared connection is back on the first session by
    // now.
    const auto dela = support::rowsOf(*outra, "SELECT NUMERO FROM NORIX.CLAUSULA_IN WHERE CHAVE = 1");
    ASSERT_EQ(dela.size(), 1);
    EXPECT_EQ(dela[0][0].toInt(), 30);
}

// The statements are kept from call to call: each call still writes where "Data_Base" is now.
TEST_F(ClausulaIn, ListsGoToTheSessionTheSharedConnectionNamesAtEachCall)
{
    InsereClausulaIn(1, 10);
    desconecta();
    // With the connection gone, both calls must raise an error rather than quietly go on with the
    // session they used before.
    EXPECT_FALSE(mensagemDe([] { InsereClausulaIn(1, 20); }).isEmpty());
    EXPECT_FALSE(mensagemDe([] { LimpaClausulaIn(1); }).isEmpty());

    conecta(support::freshDatabase());
    // Checked before the next insert: the 10 went to the previous database, so finding it here
    // would mean that the new connection still reached the old one.
    EXPECT_TRUE(lista(1).isEmpty());
    InsereClausulaIn(1, 30);
    InsereClausulaIn(1, QString("X"));
    // Clearing a key that has no rows is no error, and the two rows under key 1 must survive it.
    LimpaClausulaIn(2);
    const auto gravado = lista(1);
    ASSERT_EQ(gravado.size(), 2);
    EXPECT_EQ(gravado[0][0].toInt(), 30);
    EXPECT_EQ(gravado[1][2], "X");   // no number: last
}

class TextoSQL : public unorixtest::NorixTest {
protected:
    core::Owned<db::TQuery> consulta(const QStringList& linhas)
    {
        core::Owned<db::TQuery> q(new db::TQuery);
        q->SetDatabaseName("Data_Base");
        q->SQL.Assign(linhas);
        return q;
    }
    // The names come in the order of the parameters in the text. Nothing here asks for a new
    // parse, so the tests rely on the parameter list following each change of the SQL.
    static QStringList nomes(db::TQuery& q)
    {
        QStringList out;
        for (int i = 0; i < q.ParamCount(); ++i)
            out << q.Params().Items(i)->Name;
        return out;
    }
};

TEST_F(TextoSQL, OptionalBlocksSwitchOffAndOnAgain)
{
    // Two separate blocks share the name CRITERIO-01, with another block between them, so one
    // switch has to reach every block of that name and leave the neighbour alone.
    const QStringList original = {
        "SELECT NOME FROM NORIX_VEN.ENTIDADE E",
        " WHERE 1 = 1",
        "/*CRITERIO-01(I)*/ AND E.ATIVA = :ATIVA /*CRITERIO-01(F)*/",
        "/*CRITERIO-E(I)*/ AND E.NOME LIKE :NOME /*CRITERIO-E(F)*/",
        "/*CRITERIO-01(I)*/ AND E.CODIGO_ENTIDADE = :CODIGO /*CRITERIO-01(F)*/",
        " ORDER BY NOME",
    };
    auto q = consulta(original);
    EXPECT_EQ(nomes(*q), (QStringList{"ATIVA", "NOME", "CODIGO"}));

    AtivaBlocosSQL(*q, {"CRITERIO-01"}, false);
    // Switching off turns (I) and (F) into (R) and drops the inner comment ends, which leaves the
    // whole block as one SQL comment. The colon is doubled, :ATIVA to ::ATIVA, so that the name no
    // longer counts as a parameter.
    EXPECT_EQ(q->SQL.toQStringList(), (QStringList{
        "SELECT NOME FROM NORIX_VEN.ENTIDADE E",
        " WHERE 1 = 1",
        "/*CRITERIO-01(R) AND E.ATIVA = ::ATIVA CRITERIO-01(R)*/",
        "/*CRITERIO-E(I)*/ AND E.NOME LIKE :NOME /*CRITERIO-E(F)*/",
        "/*CRITERIO-01(R) AND E.CODIGO_ENTIDADE = ::CODIGO CRITERIO-01(R)*/",
        " ORDER BY NOME"}));
    EXPECT_EQ(nomes(*q), QStringList{"NOME"});

    // The query runs without the switched-off conditions.
    exec("INSERT INTO NORIX_VEN.ENTIDADE (ID_ENTIDADE, NOME, ATIVA) VALUES (1, 'ACME', 0)");
    // Only NOME is bound. The row has ATIVA = 0 and no CODIGO_ENTIDADE, neither of which matters
    // while both CRITERIO-01 blocks are comments.
    q->ParamByName("NOME")->SetAsString("AC%");
    q->Open();
    EXPECT_EQ(q->FieldByName("NOME")->AsString(), "ACME");
    q->Close();

    q->Open();
    AtivaBlocosSQL(*q, {"CRITERIO-01"}, false);   // already off: nothing to find
    EXPECT_FALSE(q->Active());                    // but closed, as any switch closes it
    AtivaBlocosSQL(*q, {"CRITERIO-X"}, true);     // a name the text does not hold
    EXPECT_EQ(nomes(*q), QStringList{"NOME"});

    AtivaBlocosSQL(*q, {"CRITERIO-E", "CRITERIO-01"}, false);
    EXPECT_TRUE(nomes(*q).isEmpty());
    // The names are given in the opposite order from the switch-off, and the text must still match
    // the original to the last character, colons included.
    AtivaBlocosSQL(*q, {"CRITERIO-01", "CRITERIO-E"}, true);
    EXPECT_EQ(q->SQL.toQStringList(), original);
    EXPECT_EQ(nomes(*q), (QStringList{"ATIVA", "NOME", "CODIGO"}));

    // The same switches again, as a list does at every search, give the same texts and parameters.
    for (int vez = 0; vez < 2; ++vez) {
        // The second pass starts from the text restored by the first, so a marker or doubled colon
        // left over would show up in its comparisons.
        AtivaBlocosSQL(*q, {"CRITERIO-01"}, false);
        EXPECT_EQ(nomes(*q), QStringList{"NOME"});
        q->ParamByName("NOME")->SetAsString("AC%");
        q->Open();
        EXPECT_EQ(q->FieldByName("NOME")->AsString(), "ACME");
        AtivaBlocosSQL(*q, {"CRITERIO-01"}, true);
        EXPECT_FALSE(q->Active());
        EXPECT_EQ(q->SQL.toQStringList(), original);
        EXPECT_EQ(nomes(*q), (QStringList{"ATIVA", "NOME", "CODIGO"}));
    }
}

TEST_F(TextoSQL, ReplacementsStayWithinALine)
{
    struct Caso { QString texto, antigo, novo, esperado; };
    // Matches are taken from left to right: "aaaa" holds two "aa", each becomes "a", and the
    // result is "aa", not "a". An empty search text changes nothing.
    const std::vector<Caso> casos = {
        {"aXbXc", "X", "YY", "aYYbYYc"},
        {"aaaa", "aa", "a", "aa"},          // replaced text is not scanned again
        {"ab", "a", "aa", "aab"},
        {"abc", "", "z", "abc"},
        {"abc", "abc", "", ""},
        {"abc", "x", "y", "abc"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(SubstituiTudo(c.texto, c.antigo, c.novo), c.esperado) << c.texto.toStdString();

    auto q = consulta({"SELECT A FROM T", "WHERE A = :VELHO", "AND B = 'T'"});
    // The search text spans a line end. Since each line is searched by itself it finds nothing,
    // and no X appears in the expected text below.
    SubstituiTextoSQL(*q, "T\nWHERE", "X");
    SubstituiTextoSQL(*q, "FROM T", "FROM NORIX_VEN.ENTIDADE");
    SubstituiTextoSQL(*q, ":VELHO", ":NOVO");
    EXPECT_EQ(q->SQL.toQStringList(), (QStringList{"SELECT A FROM NORIX_VEN.ENTIDADE", "WHERE A = :NOVO", "AND B = 'T'"}));
    EXPECT_EQ(nomes(*q), QStringList{"NOVO"});

    // One that finds nothing closes the query as any other does, its lines and binds as they were.
    auto aberta = consulta({"SELECT NOME FROM NORIX_VEN.ENTIDADE", "WHERE NOME LIKE :NOME"});
    aberta->ParamByName("NOME")->SetAsString("%");
    aberta->Open();
    SubstituiTextoSQL(*aberta, "ORDER BY NOME", "ORDER BY +NOME");
    EXPECT_FALSE(aberta->Active());
    EXPECT_EQ(aberta->SQL.toQStringList(), (QStringList{"SELECT NOME FROM NORIX_VEN.ENTIDADE", "WHERE NOME LIKE :NOME"}));
    // The value bound before the call must still be there, so the query can be opened again
    // without binding it anew.
    EXPECT_EQ(aberta->ParamByName("NOME")->AsString(), "%");
}

TEST_F(TextoSQL, JoinedLines)
{
    struct Caso { QString texto, esperado; };
    // Each line is trimmed, the lines are joined by one space and the ends are trimmed again. An
    // empty line in the middle still brings its own space, hence the two in "a  b"; a carriage
    // return does not survive.
    const std::vector<Caso> casos = {
        {"  a  \nb", "a b"},
        {"a\r\nb\r\nc", "a b c"},
        {"\n a \n\n b \n", "a  b"},
        {"", ""},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(JuntaLinhas(c.texto), c.esperado) << c.texto.toStdString();
}

} // namespace
