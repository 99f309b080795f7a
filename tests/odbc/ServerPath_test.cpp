// The data classes on a real server reached through ODBC (PostgreSQL standing in for the company's
// server): statements valid in both dialects, sent as written, read back by a second login.
#include "tests/odbc/TestServer.h"

#include "core/Exceptions.h"
#include "platform/data/TQuery.h"
#include "platform/data/TStoredProc.h"
#include "platform/data/TUpdateSQL.h"
#include "server/WideNumber.h"
#include "server/functions/Decimal.h"

#include <QElapsedTimer>

using namespace db;

namespace {

// Adds query building and error capture to the per-user schema of ServerTest. The TQuery objects
// belong to the fixture's owner, which is destroyed after TearDown has dropped the shared
// database, so a query can outlive the connection it used.
class ServerPath : public odbctest::ServerTest {
protected:
    // Without a database given, the query finds the shared connection by name. SetUp registers it
    // as "Data_Base" and the spelling here is lower case, so the lookup has to ignore case.
    TQuery* query(const QString& sql, TDatabase* on = nullptr)
    {
        auto* q = new TQuery(&owner);
        q->SetName(QStringLiteral("Q_Teste"));
        if (on)
            q->SetDatabase(on);
        else
            q->SetDatabaseName(QStringLiteral("data_base"));
        q->SQL.SetText(sql);
        return q;
    }

    // Nothing is committed here: the work stays in the connection's open transaction, invisible to
    // committed() until the test calls Commit.
    void exec(const QString& sql, TDatabase* on = nullptr) { query(sql, on)->ExecSQL(); }

    // The column types set the limits the tests work at: grande takes 38 whole digits, fracao 18
    // before the point and 20 after it, and data keeps whole seconds.
    void createItems()
    {
        exec(QStringLiteral("CREATE TABLE teste_item (id NUMERIC(10) NOT NULL PRIMARY KEY, nome VARCHAR(30), "
                            "valor NUMERIC(15,2), grande NUMERIC(38), fracao NUMERIC(38,20), data TIMESTAMP(0), "
                            "obs TEXT, arquivo BYTEA)"));
        // Creating a table is part of the transaction in PostgreSQL. Without this commit the
        // administrator's login would not see the table, and a later Rollback in a test would take
        // it away.
        database->Commit();
    }

    // The error a statement raises, as the windows receive it.
    static core::EDatabaseError errorOf(const std::function<void()>& work)
    {
        try {
            work();
        } catch (const core::EDatabaseError& e) {
            // Returned as a copy, so a test can look at code and message after the handler has
            // ended. An exception of an unrelated type is not caught here and fails the test by
            // itself.
            return e;
        }
        // ADD_FAILURE does not stop the test: the caller goes on with an empty error, and its own
        // checks on code or text then fail as well.
        ADD_FAILURE() << "no error";
        return core::EDatabaseError(QString());
    }
};

// A value with every digit, as a field holding a NUMBER past a double's digits hands it on.
QVariant wide(const QString& digits)
{
    server::functions::Decimal d;
    server::functions::Decimal::parse(digits, d);
    return server::wideNumberValue(d.toStored());
}

// One INSERT is run for three rows, and the result is checked from three sides: as text the server
// itself produces, as field values of a query, and as a parameter that must match the stored
// number.
TEST_F(ServerPath, ValuesOfEveryKindCrossExactlyBothWays)
{
    createItems();
    // The repeated text has 21 characters, four of them accented, so 5000 copies make 105,000
    // characters but 125,000 bytes in UTF-8. LENGTH(obs) below must give the character count.
    const QString longText = QStringLiteral("Observação longa ção ").repeated(5000);   // 105,000 characters
    QByteArray bytes;
    // Runs through all 256 byte values again and again, zero included, and goes past 65,535 bytes,
    // so neither a zero byte nor a 16-bit length may cut the value short.
    for (int i = 0; i < 70000; ++i)
        bytes.append(char(i % 256));
    // A null QVariant, QString or QByteArray stands for a NULL in that column; the loop below
    // tells null apart from empty.
    struct Case {
        const char* what;
        QVariant valor, grande, fracao, data;
        QString nome, obs;
        QByteArray arquivo;
    };
    // Dates count days from 1899-12-30 with the time as a fraction: 45000.75 is 2023-03-15 at
    // 18:00 and 1.5 is 1899-12-31 at noon. The short byte array is given its length of 3 because
    // its first byte is zero and would end a C string at once.
    const Case cases[] = {
        {"plain values", 1234.56, qlonglong(123456789012345LL), 0.1, QVariant::fromValue(core::TDateTime(45000.75)),
         QStringLiteral("Ação"), QStringLiteral("curta"), QByteArray("\x00\x01\xff", 3)},
        {"38 digits", -0.01, wide(QStringLiteral("12345678901234567890123456789012345678")),
         wide(QStringLiteral("-123456789012345678.12345678901234567891")),
         QVariant::fromValue(core::TDateTime(1.5)), QStringLiteral("x"), longText, bytes},
        {"NULLs", QVariant(), QVariant(), QVariant(), QVariant(), QString(), QString(), QByteArray()},
    };
    // The same query object serves every row, so each pass has to set all eight parameters; one
    // left out would carry over the previous row's value.
    TQuery* insert = query(QStringLiteral(
        "INSERT INTO teste_item (id, nome, valor, grande, fracao, data, obs, arquivo) "
        "VALUES (:id, :nome, :valor, :grande, :fracao, :data, :obs, :arquivo)"));
    int id = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        insert->ParamByName(QStringLiteral("id"))->SetAsInteger(++id);
        // An empty text is NULL on Oracle by itself; this server keeps it, so NULL is bound as such.
        if (c.nome.isNull()) {
            // A NULL has no value to show its type, so the type is stated along with it. The memo
            // and blob parameters below do the same.
            insert->ParamByName(QStringLiteral("nome"))->DataType = ftString;
            insert->ParamByName(QStringLiteral("nome"))->Clear();
        } else {
            insert->ParamByName(QStringLiteral("nome"))->SetAsString(c.nome);
        }
        for (const char* n : {"valor", "grande", "fracao"}) {
            const QVariant& v = QLatin1String(n) == QLatin1String("valor") ? c.valor
                                : QLatin1String(n) == QLatin1String("grande") ? c.grande : c.fracao;
            TParam* p = insert->ParamByName(QLatin1String(n));
            // The type is ftFloat even for the 38-digit values. They travel inside the QVariant,
            // and the text read back from the server shows that they were not rounded to a double
            // on the way.
            p->DataType = ftFloat;
            p->SetValue(v);
        }
        TParam* data = insert->ParamByName(QStringLiteral("data"));
        data->DataType = ftDateTime;
        data->SetValue(c.data);
        if (c.obs.isNull()) {
            insert->ParamByName(QStringLiteral("obs"))->DataType = ftMemo;
            insert->ParamByName(QStringLiteral("obs"))->Clear();
        } else {
            insert->ParamByName(QStringLiteral("obs"))->SetAsMemo(c.obs);
        }
        if (c.arquivo.isNull()) {
            insert->ParamByName(QStringLiteral("arquivo"))->DataType = ftBlob;
            insert->ParamByName(QStringLiteral("arquivo"))->Clear();
        } else {
            insert->ParamByName(QStringLiteral("arquivo"))->SetAsBlob(c.arquivo);
        }
        insert->ExecSQL();
        EXPECT_EQ(insert->RowsAffected(), 1);
    }
    // committed() reads through the administrator's own connection, which sees these rows only
    // once they are committed.
    database->Commit();

    // The server holds every digit: read as text there, by another login.
    EXPECT_EQ(committed(QStringLiteral("SELECT CAST(valor AS VARCHAR), CAST(grande AS VARCHAR), CAST(fracao AS VARCHAR), "
                                       "CAST(data AS VARCHAR), LENGTH(obs), LENGTH(arquivo) FROM %1 ORDER BY id")
                            .arg(table(QStringLiteral("teste_item")))),
              (QList<QVariantList>{
                  {"1234.56", "123456789012345", "0.10000000000000000000", "2023-03-15 18:00:00", 5, 3},
                  {"-0.01", "12345678901234567890123456789012345678", "-123456789012345678.12345678901234567891",
                   "1899-12-31 12:00:00", 105000, 70000},
                  {QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()}}));

    // And reads them back through a query's fields, as the windows do.
    TQuery* read = query(QStringLiteral("SELECT id, nome, valor, grande, fracao, data, obs, arquivo FROM teste_item ORDER BY id"));
    read->Open();
    // Fields are asked for in capitals while PostgreSQL reports the column names in lower case, so
    // this also relies on the lookup bridging the two.
    EXPECT_EQ(read->FieldByName(QStringLiteral("NOME"))->AsString(), QStringLiteral("Ação"));
    // Compared for exact equality, not within a tolerance: the decimal 1234.56 has to come back as
    // the very double the literal gives. The same holds for 0.1, which has no exact binary form.
    EXPECT_EQ(read->FieldByName(QStringLiteral("VALOR"))->AsFloat(), 1234.56);
    EXPECT_EQ(read->FieldByName(QStringLiteral("GRANDE"))->AsString(), QStringLiteral("123456789012345"));
    EXPECT_EQ(read->FieldByName(QStringLiteral("FRACAO"))->AsFloat(), 0.1);
    EXPECT_EQ(read->FieldByName(QStringLiteral("DATA"))->AsDateTime().value, 45000.75);
    EXPECT_EQ(read->FieldByName(QStringLiteral("OBS"))->AsString(), QStringLiteral("curta"));
    EXPECT_EQ(read->FieldByName(QStringLiteral("ARQUIVO"))->Value().toByteArray(), QByteArray("\x00\x01\xff", 3));
    read->Next();
    EXPECT_EQ(read->FieldByName(QStringLiteral("GRANDE"))->AsString(),
              QStringLiteral("12345678901234567890123456789012345678"));
    // AsString writes a decimal comma, where the server's own text above has a point; all 38
    // digits must still be there.
    EXPECT_EQ(read->FieldByName(QStringLiteral("FRACAO"))->AsString(),
              QStringLiteral("-123456789012345678,12345678901234567891"));
    EXPECT_EQ(read->FieldByName(QStringLiteral("DATA"))->AsDateTime().value, 1.5);
    EXPECT_EQ(read->FieldByName(QStringLiteral("OBS"))->AsString(), longText);
    EXPECT_EQ(read->FieldByName(QStringLiteral("ARQUIVO"))->Value().toByteArray(), bytes);
    read->Next();
    // The third row was bound entirely with NULLs apart from its id, so each of these fields must
    // report NULL rather than zero or an empty text.
    for (const char* n : {"NOME", "VALOR", "GRANDE", "FRACAO", "DATA", "OBS", "ARQUIVO"})
        EXPECT_TRUE(read->FieldByName(QLatin1String(n))->IsNull()) << n;

    // A wide value bound back unchanged finds its row.
    TQuery* find = query(QStringLiteral("SELECT id FROM teste_item WHERE grande = :grande"));
    // No DataType is set, so the value alone decides how it is bound. A double keeps about 16
    // digits; rounded to that, the comparison with the 38-digit number would find no row.
    find->ParamByName(QStringLiteral("grande"))->SetValue(wide(QStringLiteral("12345678901234567890123456789012345678")));
    find->Open();
    EXPECT_EQ(find->Fields(0)->AsInteger(), 2);
}

// Covers one change of each kind: row 1 is modified, row 2 deleted, row 4 inserted, and row 3 is
// left alone to show that it is not touched.
TEST_F(ServerPath, CachedUpdatesSaveInOneTransactionAndALaterLoginReadsThem)
{
    createItems();
    exec(QStringLiteral("INSERT INTO teste_item (id, nome, valor) VALUES (1, 'um', 1), (2, 'dois', 2), (3, 'três', 3)"));
    database->Commit();

    TQuery* q = query(QStringLiteral("SELECT id, nome, valor FROM teste_item ORDER BY id"));
    auto* upd = new TUpdateSQL(&owner);
    upd->InsertSQL.SetText(QStringLiteral("INSERT INTO teste_item (id, nome, valor) VALUES (:ID, :NOME, :VALOR)"));
    // :OLD_ID is the key as it was read and :NOME and :VALOR are the edited values, so the row is
    // still found by its original key when the edit changes other columns.
    upd->ModifySQL.SetText(QStringLiteral("UPDATE teste_item SET nome = :NOME, valor = :VALOR WHERE id = :OLD_ID"));
    upd->DeleteSQL.SetText(QStringLiteral("DELETE FROM teste_item WHERE id = :OLD_ID"));
    // Caching is switched on before Open, so Post and Delete below only record their changes and
    // the server gets nothing until ApplyUpdates.
    q->CachedUpdates = true;
    q->SetUpdateObject(upd);
    q->Open();
    q->Edit();
    q->FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("um alterado"));
    q->Post();
    // The cursor is still on row 1 after Post; this moves it to row 2, the one Delete then
    // removes.
    q->Next();
    q->Delete();
    q->Append();
    q->FieldByName(QStringLiteral("ID"))->SetAsInteger(4);
    q->FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("quatro"));
    q->FieldByName(QStringLiteral("VALOR"))->SetAsFloat(4.25);
    q->Post();
    // ApplyUpdates sends the recorded changes and CommitUpdates then marks them as done. If the
    // first throws, the second is not reached and the exception leaves the transaction block.
    database->RunInTransaction([&] {
        q->ApplyUpdates();
        q->CommitUpdates();
    });
    q->Close();

    EXPECT_EQ(committed(QStringLiteral("SELECT id, nome, valor FROM %1 ORDER BY id").arg(table("teste_item"))),
              (QList<QVariantList>{{1, "um alterado", 1}, {3, "três", 3}, {4, "quatro", 4.25}}));
}

// Two logins on one row, the statements as the windows write them: another login's change of a
// column this one leaves alone stays beside this one's; its change of a column this one changes
// too is refused by name, and the row is read again, so the next change starts from it.
TEST_F(ServerPath, AChangeAnotherLoginMadeMeanwhileIsNeverOverwritten)
{
    createItems();
    // The time 23:59:59 is a day fraction without an exact binary form, and 29 February makes the
    // later step of one day cross into March.
    exec(QStringLiteral("INSERT INTO teste_item (id, nome, valor, data) VALUES (1, 'um', 10.5, TIMESTAMP '2024-02-29 23:59:59')"));
    database->Commit();
    TQuery* q = query(QStringLiteral("SELECT id, nome, valor, data FROM teste_item ORDER BY id"));
    auto* upd = new TUpdateSQL(&owner);
    upd->ModifySQL.SetText(QStringLiteral(
        "UPDATE teste_item SET nome = :NOME, valor = :VALOR, data = :DATA WHERE id = :OLD_ID"));
    q->CachedUpdates = true;
    q->SetUpdateObject(upd);
    q->Open();
    // An error in ApplyUpdates passes out of this function through RunInTransaction, which is what
    // lets errorOf catch it further down.
    const auto save = [&] {
        database->RunInTransaction([&] {
            q->ApplyUpdates();
            q->CommitUpdates();
        });
    };
    const QString stored = QStringLiteral("SELECT nome, valor, TO_CHAR(data, 'YYYY-MM-DD HH24:MI:SS') FROM %1")
                               .arg(table(QStringLiteral("teste_item")));
    auto other = login();
    // The open query still holds valor as 10.5. Its UPDATE statement names valor too, so writing
    // that old value back would undo this 11.25.
    db::execute(*other, QStringLiteral("UPDATE teste_item SET valor = 11.25 WHERE id = 1"));
    other->commit();
    q->Edit();
    q->FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("meu"));
    q->Post();
    save();
    EXPECT_EQ(committed(stored), (QList<QVariantList>{{"meu", 11.25, "2024-02-29 23:59:59"}}));

    // This time the other login changes nome, the column edited next. The query still believes it
    // to be 'meu', the value of its own last save.
    db::execute(*other, QStringLiteral("UPDATE teste_item SET nome = 'outro' WHERE id = 1"));
    other->commit();
    q->Edit();
    q->FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("meu de novo"));
    q->Post();
    const core::EDatabaseError e = errorOf(save);
    EXPECT_EQ(e.message(), QStringLiteral("O registro foi alterado por outro usuário. Os dados serão relidos.\n"
                                          "teste_item (ID = 1)"));
    EXPECT_EQ(committed(stored), (QList<QVariantList>{{"outro", 11.25, "2024-02-29 23:59:59"}}));
    // The refused edit is dropped from the cache, and the current row already shows the other
    // login's values, with no Close and Open by the caller.
    EXPECT_FALSE(q->UpdatesPending());
    EXPECT_EQ(q->FieldByName(QStringLiteral("NOME"))->AsString(), QStringLiteral("outro"));
    EXPECT_EQ(q->FieldByName(QStringLiteral("VALOR"))->AsFloat(), 11.25);

    // Changed again on what was read: the time of day read compares equal to the stored one.
    q->Edit();
    q->FieldByName(QStringLiteral("VALOR"))->SetAsFloat(12);
    // Adding 1 to the date moves it by one day and keeps the time: 2024-02-29 23:59:59 becomes
    // 2024-03-01 23:59:59.
    q->FieldByName(QStringLiteral("DATA"))->SetAsDateTime(core::TDateTime(q->FieldByName(QStringLiteral("DATA"))->AsFloat() + 1));
    q->Post();
    save();
    EXPECT_EQ(committed(stored), (QList<QVariantList>{{"outro", 12, "2024-03-01 23:59:59"}}));
}

// Here the caller opens the transaction itself and ApplyUpdates runs inside it, so a failure must
// undo the apply's part without ending the outer transaction.
TEST_F(ServerPath, AFailedApplyUndoesOnlyItsOwnWorkAndRollbackUndoesTheRest)
{
    createItems();
    exec(QStringLiteral("INSERT INTO teste_item (id, nome) VALUES (1, 'existente')"));
    database->Commit();

    database->StartTransaction();
    exec(QStringLiteral("INSERT INTO teste_item (id, nome) VALUES (10, 'antes')"));
    // No id is below zero, so the query opens empty but with its columns known, which is enough to
    // append rows.
    TQuery* q = query(QStringLiteral("SELECT id, nome FROM teste_item WHERE id < 0"));
    auto* upd = new TUpdateSQL(&owner);
    upd->InsertSQL.SetText(QStringLiteral("INSERT INTO teste_item (id, nome) VALUES (:ID, :NOME)"));
    q->CachedUpdates = true;
    q->SetUpdateObject(upd);
    q->Open();
    // The order matters: 20 is accepted by the server first, then 1 fails, so the test can tell
    // whether the row that had gone in is taken back too.
    for (int id : {20, 1}) {   // the second one collides with a key the server holds
        q->Append();
        q->FieldByName(QStringLiteral("ID"))->SetAsInteger(id);
        q->FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("novo"));
        q->Post();
    }
    const core::EDatabaseError e = errorOf([&] { q->ApplyUpdates(); });
    EXPECT_EQ(e.oracleCode(), 1);
    EXPECT_TRUE(e.message().startsWith(QStringLiteral("ORA-00001: unique constraint (teste_item_pkey) violated")))
        << e.message().toStdString();
    // The transaction goes on: the caller's earlier work stays, the apply's is gone.
    EXPECT_EQ(support::rowsOf(database->connection(), QStringLiteral("SELECT id FROM teste_item ORDER BY id")),
              (QList<QVariantList>{{1}, {10}}));
    database->Commit();
    EXPECT_EQ(committed(QStringLiteral("SELECT id FROM %1 ORDER BY id").arg(table("teste_item"))),
              (QList<QVariantList>{{1}, {10}}));

    database->StartTransaction();
    exec(QStringLiteral("DELETE FROM teste_item"));
    database->Rollback();
    EXPECT_FALSE(database->InTransaction());
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table("teste_item"))), (QList<QVariantList>{{2}}));
}

// Rows present after each step: 1, then 1 2, then 1 2 3; back to interno gives 1 2; adding 4 gives
// 1 2 4; back to externo leaves 1, which is committed.
TEST_F(ServerPath, SavepointsNestAndEndWithTheTransaction)
{
    createItems();
    Connection& c = database->connection();
    db::execute(c, QStringLiteral("INSERT INTO teste_item (id) VALUES (1)"));
    c.savepoint(QStringLiteral("externo"));
    db::execute(c, QStringLiteral("INSERT INTO teste_item (id) VALUES (2)"));
    c.savepoint(QStringLiteral("interno"));
    db::execute(c, QStringLiteral("INSERT INTO teste_item (id) VALUES (3)"));
    c.rollbackToSavepoint(QStringLiteral("interno"));
    db::execute(c, QStringLiteral("INSERT INTO teste_item (id) VALUES (4)"));
    // Rolling back to a savepoint undoes what followed it but keeps the savepoint itself, so
    // interno still exists here and can be released.
    c.releaseSavepoint(QStringLiteral("interno"));
    c.rollbackToSavepoint(QStringLiteral("externo"));
    c.commit();
    EXPECT_EQ(committed(QStringLiteral("SELECT id FROM %1").arg(table("teste_item"))), (QList<QVariantList>{{1}}));
    try {
        // The commit ended both savepoints, so the name must now be unknown. This call goes
        // straight to the connection, and the error arrives as server::OracleError.
        c.rollbackToSavepoint(QStringLiteral("externo"));
        ADD_FAILURE() << "a savepoint outlived its transaction";
    } catch (const server::OracleError& e) {
        EXPECT_EQ(e.code(), 1086);
    }
}

TEST_F(ServerPath, SecondConnectionsLogInRunTheirPrologueAndSeeOnlyCommittedRows)
{
    createItems();
    core::Owned<TDatabase> second(new TDatabase());
    second->SetName(QStringLiteral("SafeTrace"));
    second->Params.SetText(loginParams());   // copied from the shared connection, as the senders do
    QStringList prologue;
    // Runs once the login has succeeded. Its query uses the connection being opened, so the
    // database must already accept statements at this point.
    second->AfterConnect = [&](TDatabase& d) {
        TQuery q;
        q.SetDatabase(&d);
        q.SQL.SetText(QStringLiteral("SELECT CURRENT_USER FROM DUAL"));
        q.Open();
        prologue << q.Fields(0)->AsString();
    };
    // Left uncommitted on the shared connection, so the second login must count 0 rows now and 1
    // after the Commit below.
    exec(QStringLiteral("INSERT INTO teste_item (id, nome) VALUES (1, 'pendente')"));

    TQuery* other = query(QStringLiteral("SELECT COUNT(*) n FROM teste_item"), second.get());
    other->Open();   // logs in by itself on first use
    // A single entry shows that the handler ran exactly once, on the first Open, and that the
    // session belongs to the test's own user.
    EXPECT_EQ(prologue, QStringList{user});
    EXPECT_EQ(other->Fields(0)->AsInteger(), 0);
    other->Close();
    database->Commit();
    other->Open();
    EXPECT_EQ(other->Fields(0)->AsInteger(), 1);
    other->Close();

    // Its own transaction: a rollback there leaves the shared connection's work alone.
    second->StartTransaction();
    exec(QStringLiteral("INSERT INTO teste_item (id) VALUES (2)"), second.get());
    second->Rollback();
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table("teste_item"))), (QList<QVariantList>{{1}}));
    second->Close();
    EXPECT_FALSE(other->Active());

    // A wrong password is refused with the server's login error, and the password is nowhere in it.
    core::Owned<TFDConnection> wrong(new TFDConnection());
    // The semicolon belongs to the password. ODBC connection strings separate their keywords with
    // it, so it has to be passed on in a way that does not turn DSN=x into a keyword of its own.
    wrong->Params.SetText(QStringLiteral("Database=%1\nUser_Name=%2\nPassword=errada;DSN=x").arg(settings.dsn, user));
    database->Close();   // no open connection of that name: the setting chooses the server
    qputenv("NORIX_DATABASE", "server");
    const core::EDatabaseError e = errorOf([&] { wrong->Open(); });
    EXPECT_EQ(e.oracleCode(), 1017) << e.message().toStdString();
    EXPECT_FALSE(e.message().contains(QStringLiteral("errada"))) << e.message().toStdString();
    EXPECT_FALSE(wrong->Connected());

    // A login the parameters leave out comes from the installation's settings.
    qputenv("NORIX_DB_USER", user.toUtf8());
    qputenv("NORIX_DB_PASSWORD", password.toUtf8());
    core::Owned<TFDConnection> bySettings(new TFDConnection());
    // Only the database is named; user and password are absent and must be taken from the two
    // variables set above when the query opens the connection.
    bySettings->Params.SetText(QStringLiteral("Database=") + settings.dsn);
    TQuery* who = query(QStringLiteral("SELECT CURRENT_USER FROM DUAL"), bySettings.get());
    who->Open();
    EXPECT_EQ(who->Fields(0)->AsString(), user);
    // The environment is shared by the whole process, so the variables are removed again before
    // other tests open connections.
    for (const char* v : {"NORIX_DATABASE", "NORIX_DB_USER", "NORIX_DB_PASSWORD"})
        qunsetenv(v);
}

TEST_F(ServerPath, ServerErrorsReachTheWindowsAsOracleErrors)
{
    exec(QStringLiteral("CREATE TABLE pai (id NUMERIC PRIMARY KEY)"));
    // PostgreSQL names the constraints itself from table and column, which gives the
    // filho_pai_fkey and filho_nome_check expected below. The limit of 3 characters refuses
    // 'longo', while 'xx' fits and breaks only the check.
    exec(QStringLiteral("CREATE TABLE filho (id NUMERIC PRIMARY KEY, pai NUMERIC NOT NULL REFERENCES pai, "
                        "nome VARCHAR(3) CHECK (nome <> 'xx'))"));
    exec(QStringLiteral("INSERT INTO pai VALUES (1)"));
    exec(QStringLiteral("INSERT INTO filho VALUES (1, 1, 'a')"));
    database->Commit();
    struct Case {
        const char* sql;
        int code;
        const char* starts;
    };
    // Each statement fails, so id 2 stays free in filho and the cases do not depend on one
    // another. The numeric code is the ORA number without leading zeros: 1 for ORA-00001, 942 for
    // ORA-00942.
    const Case cases[] = {
        {"INSERT INTO pai VALUES (1)", 1, "ORA-00001: unique constraint (pai_pkey) violated"},
        {"INSERT INTO filho (id, pai) VALUES (2, NULL)", 1400, "ORA-01400: cannot insert NULL into"},
        {"INSERT INTO filho (id, pai) VALUES (2, 9)", 2291, "ORA-02291: integrity constraint (filho_pai_fkey) violated - parent key not found"},
        {"DELETE FROM pai", 2292, "ORA-02292: integrity constraint (filho_pai_fkey) violated - child record found"},
        {"INSERT INTO filho VALUES (2, 1, 'xx')", 2290, "ORA-02290: check constraint (filho_nome_check) violated"},
        {"INSERT INTO filho VALUES (2, 1, 'longo')", 12899, "ORA-12899: value too large for column"},
        {"SELECT 1 / 0 FROM DUAL", 1476, "ORA-01476: divisor is equal to zero"},
        {"SELECT * FROM nao_existe", 942, "ORA-00942: table or view does not exist"},
        {"SELECT coluna_nao_existe FROM pai", 904, "ORA-00904: invalid identifier"},
        // A server raising Oracle's own text: it passes through with its code.
        {"DO $$ BEGIN RAISE EXCEPTION 'ORA-20001: Nota já devolvida'; END $$", 20001, "ORA-20001: Nota já devolvida"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        TQuery* q = query(QString::fromUtf8(c.sql));
        const core::EDatabaseError e = errorOf([&] {
            // A SELECT returns rows and has to be opened; the other statements, the DO block among
            // them, are executed.
            if (QByteArray(c.sql).startsWith("SELECT"))
                q->Open();
            else
                q->ExecSQL();
        });
        EXPECT_EQ(e.oracleCode(), c.code);
        // Despite the name of the member, the text may stand anywhere in the message, not only at
        // its start.
        EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.starts))) << e.message().toStdString();
    }
    // Each failed statement undid only itself, as on Oracle: the connection's work goes on.
    exec(QStringLiteral("INSERT INTO pai VALUES (2)"));
    database->Commit();
    EXPECT_EQ(committed(QStringLiteral("SELECT id FROM %1 ORDER BY id").arg(table("pai"))),
              (QList<QVariantList>{{1}, {2}}));
}

TEST_F(ServerPath, ALockWaitEndsInAClearError)
{
    createItems();
    exec(QStringLiteral("INSERT INTO teste_item (id) VALUES (1)"));
    database->Commit();
    // Held until the shared connection commits. EXCLUSIVE mode conflicts with a second such lock
    // and with the row changes of an UPDATE, the two cases tried below.
    exec(QStringLiteral("LOCK TABLE teste_item IN EXCLUSIVE MODE"));

    core::Owned<TDatabase> other(new TDatabase());
    other->Params.SetText(loginParams());
    TQuery* nowait = query(QStringLiteral("LOCK TABLE teste_item IN EXCLUSIVE MODE NOWAIT"), other.get());
    const core::EDatabaseError busy = errorOf([&] { nowait->ExecSQL(); });
    EXPECT_EQ(busy.oracleCode(), 54) << busy.message().toStdString();
    // Closed so that the next statement logs in again, with NORIX_STATEMENT_TIMEOUT already set.
    other->Close();

    // A statement that waits gives up after the installation's time-out.
    qputenv("NORIX_STATEMENT_TIMEOUT", "1");
    TQuery* update = query(QStringLiteral("UPDATE teste_item SET nome = 'outro' WHERE id = 1"), other.get());
    QElapsedTimer waited;
    waited.start();
    const core::EDatabaseError timeout = errorOf([&] { update->ExecSQL(); });
    qunsetenv("NORIX_STATEMENT_TIMEOUT");
    EXPECT_EQ(timeout.oracleCode(), 1013) << timeout.message().toStdString();
    // elapsed() counts milliseconds. At least 900 must pass, which shows that the UPDATE really
    // waited for the lock and was not refused at once as with NOWAIT.
    EXPECT_GE(waited.elapsed(), 900);

    // Once the lock is gone, the same connection goes on.
    database->Commit();
    // The same query object runs again on the connection that timed out, so the time-out must not
    // have left its transaction unusable.
    update->ExecSQL();
    other->Commit();
    EXPECT_EQ(committed(QStringLiteral("SELECT nome FROM %1").arg(table("teste_item"))), (QList<QVariantList>{{"outro"}}));
}

TEST_F(ServerPath, ResultsAreFetchedInBlocksAndStatementsReused)
{
    // More rows than one block holds, read by two queries of the same text at once.
    const QString sql = QStringLiteral("SELECT g id, CAST('linha ' || g AS VARCHAR(20)) nome, g * 0.5 metade "
                                       "FROM generate_series(1, 5000) g ORDER BY g");
    // Both queries have the same text and are open together, so reusing statements must not make
    // them share a cursor.
    TQuery* a = query(sql);
    TQuery* b = query(sql);
    a->Open();
    b->Open();
    int n = 0;
    for (; !a->Eof(); a->Next()) {
        ++n;
        ASSERT_EQ(a->FieldByName(QStringLiteral("ID"))->AsInteger(), n);
        // With a already at row 100, b must still stand on its first row.
        if (n == 100) {
            EXPECT_EQ(b->FieldByName(QStringLiteral("NOME"))->AsString(), QStringLiteral("linha 1"));
        }
    }
    EXPECT_EQ(n, 5000);
    // At the end of the data the cursor stays on the last row, so its fields can still be read:
    // number 5000, and 5000 * 0.5 = 2500.
    EXPECT_EQ(a->FieldByName(QStringLiteral("NOME"))->AsString(), QStringLiteral("linha 5000"));
    EXPECT_EQ(a->FieldByName(QStringLiteral("METADE"))->AsFloat(), 2500.0);
    // Closed half read and opened again: the statement is taken from the connection's cache.
    b->Close();
    // Although b was closed part way, the reopened query must deliver the full result up to row
    // 5000.
    b->Open();
    b->Last();
    EXPECT_EQ(b->FieldByName(QStringLiteral("ID"))->AsInteger(), 5000);
}

TEST_F(ServerPath, AListHalfReadReadsOnAfterASaveCommitsOrRollsBack)
{
    // A list shows its first rows; a save commits, another is undone; the list scrolls on to its end.
    createItems();
    exec(QStringLiteral("INSERT INTO teste_item (id, nome) SELECT g, 'item ' || g FROM generate_series(1, 20000) g"));
    database->Commit();
    TQuery* lista = query(QStringLiteral("SELECT id, nome FROM teste_item ORDER BY id"));
    lista->Open();
    // Open stands on row 1, so 30 steps lead to row 31, the value n starts from below.
    for (int i = 0; i < 30; ++i)
        lista->Next();
    exec(QStringLiteral("UPDATE teste_item SET nome = 'gravado' WHERE id = 1"));
    // A PostgreSQL cursor normally closes with its transaction, so this commit and the rollback
    // below would cut the list off unless the rows not yet fetched are kept reachable.
    database->Commit();
    exec(QStringLiteral("UPDATE teste_item SET nome = 'desfeito' WHERE id = 2"));
    database->Rollback();
    int n = 31;
    // Each id must be exactly one higher than the last, so a row lost or repeated around the
    // commit or rollback stops the test. After id 20000 the counter stands at 20001.
    for (; !lista->Eof(); lista->Next())
        ASSERT_EQ(lista->FieldByName(QStringLiteral("ID"))->AsInteger(), n++);
    EXPECT_EQ(n, 20001);
    EXPECT_EQ(lista->FieldByName(QStringLiteral("NOME"))->AsString(), QStringLiteral("item 20000"));
    EXPECT_EQ(committed(QStringLiteral("SELECT nome FROM %1 WHERE id <= 2 ORDER BY id").arg(table("teste_item"))),
              (QList<QVariantList>{{"gravado"}, {"item 2"}}));
}

TEST_F(ServerPath, StoredProcedureCallsWithInputAndOutputParameters)
{
    exec(QStringLiteral("CREATE FUNCTION dobro(p_valor NUMERIC) RETURNS NUMERIC AS 'SELECT p_valor * 2' LANGUAGE SQL"));
    exec(QStringLiteral("CREATE PROCEDURE descricao_situacao(INOUT situacao VARCHAR, INOUT cor_label VARCHAR) AS $$ "
                        "BEGIN situacao := 'Situação ' || situacao; cor_label := 'clRed'; END $$ LANGUAGE plpgsql"));
    database->Commit();

    TStoredProc fn(&owner);
    fn.DatabaseName = QStringLiteral("Data_Base");
    fn.StoredProcName = user + QStringLiteral(".dobro");
    fn.Prepare();
    // The test declares no parameters: Prepare reads them from the server. A function gets one for
    // its result besides its argument, hence 2 for dobro.
    ASSERT_EQ(fn.Params().Count(), 2);
    fn.ParamByName(QStringLiteral("P_VALOR"))->SetAsFloat(21.5);
    fn.ExecProc();
    EXPECT_EQ(fn.ParamByName(QStringLiteral("Result"))->AsFloat(), 43.0);

    TStoredProc sp(&owner);
    sp.DatabaseName = QStringLiteral("Data_Base");
    sp.StoredProcName = user + QStringLiteral(".descricao_situacao");
    sp.Prepare();
    ASSERT_EQ(sp.Params().Count(), 2);
    // INOUT parameters carry a value both ways, so the procedure has these two and no separate
    // Result.
    EXPECT_EQ(sp.ParamByName(QStringLiteral("SITUACAO"))->ParamType, ptInputOutput);
    sp.ParamByName(QStringLiteral("SITUACAO"))->SetAsString(QStringLiteral("E"));
    // The procedure overwrites this value, so "clRed" afterwards can only have come back from the
    // server.
    sp.ParamByName(QStringLiteral("COR_LABEL"))->SetAsString(QString());
    sp.ExecProc();
    EXPECT_EQ(sp.ParamByName(QStringLiteral("SITUACAO"))->AsString(), QStringLiteral("Situação E"));
    EXPECT_EQ(sp.ParamByName(QStringLiteral("COR_LABEL"))->AsString(), QStringLiteral("clRed"));

    TStoredProc missing(&owner);
    missing.DatabaseName = QStringLiteral("Data_Base");
    missing.StoredProcName = user + QStringLiteral(".nao_existe");
    // The missing procedure is reported by Prepare already, before any parameter is set or the
    // call is made.
    EXPECT_EQ(errorOf([&] { missing.Prepare(); }).oracleCode(), 6550);
}

TEST_F(ServerPath, TheHostsOwnConnectionIsLentAndStaysTheHosts)
{
    createItems();
    // What the host lends through DBSync: its open ODBC handle.
    const std::unique_ptr<Connection> host = login();
    // The raw ODBC handle still belongs to host, which is declared before lent and therefore also
    // outlives it if the test ends early.
    void* handle = odbc::nativeHandle(*host);
    ASSERT_NE(handle, nullptr);
    core::Owned<TDatabase> lent(new TDatabase());
    lent->SetHandle(std::shared_ptr<Connection>(lentConnection(LentHandle::OdbcConnection, handle)));
    exec(QStringLiteral("INSERT INTO teste_item (id) VALUES (7)"), lent.get());
    lent->Commit();
    // The attachment is destroyed before host is used again: the read below works only if that
    // left the borrowed handle connected.
    lent.reset();
    // The host's session outlives the attachment, its work committed.
    EXPECT_EQ(support::rowsOf(*host, QStringLiteral("SELECT id FROM teste_item")), (QList<QVariantList>{{7}}));
}

} // namespace
