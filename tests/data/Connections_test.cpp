/*
 * Tests how database objects get a session, share it and let go of it. A TDatabase either takes an
 * existing session through SetHandle or connects by itself on first use, and datasets reach it by
 * object or by alias. The first group works on the fixture's shared session and covers aliases, a
 * second connection, transactions and stored procedures. The second group opens database files
 * with two sessions, as two stations would, because the locks it is about arise only between
 * connections to the same file.
 */
#include "DataFixture.h"

#include <QTemporaryDir>
#include <sqlite3.h>

#include "core/Exceptions.h"
#include "platform/data/TStoredProc.h"
#include "server/Routines.h"

using namespace db;

namespace {

class Connections : public datatest::DataTest {};

TEST_F(Connections, AliasIsFoundInAnyCaseAndUnknownOnesFail)
{
    EXPECT_EQ(TDatabase::FindDatabase(QStringLiteral("DATA_BASE")), database.get());
    EXPECT_EQ(TDatabase::FindDatabase(QStringLiteral("data_base")), database.get());
    EXPECT_EQ(TDatabase::FindDatabase(QStringLiteral("Outra")), nullptr);
    EXPECT_EQ(database->Params.Values(QStringLiteral("server name")), QStringLiteral("TESTE"));

    TQuery* q = query(QStringLiteral("SELECT 1 FROM DUAL"));
    // Setting an unknown alias does not fail; the name is looked up at Open, and the message
    // begins with the dataset's name.
    q->SetDatabaseName(QStringLiteral("EdocNFSe"));
    try {
        q->Open();
        FAIL();
    } catch (const core::EDatabaseError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Q_Teste: Unknown database: EdocNFSe"));
    }
}

TEST_F(Connections, SecondConnectionRunsItsPrologueAndSeesCommittedRowsOnly)
{
    int hostPrologues = 0;
    core::Owned<TDatabase> host(new TDatabase());
    host->AfterConnect = [&](TDatabase&) { ++hostPrologues; };
    host->SetHandle(&session());
    EXPECT_TRUE(host->Connected());
    EXPECT_EQ(hostPrologues, 0);   // an attached host session was prepared by the host

    core::Owned<TDatabase> second(new TDatabase());
    second->SetName(QStringLiteral("SafeTrace"));
    second->Params = database->Params;
    QStringList prologue;
    // The prologue runs a query on the database that is just connecting, so the session must
    // already be usable when AfterConnect is called.
    second->AfterConnect = [&](TDatabase& d) {
        TQuery q;
        q.SetDatabase(&d);
        q.SQL.SetText(QStringLiteral("SELECT USER FROM DUAL"));
        q.Open();
        prologue << q.Fields(0)->AsString();
    };
    // Not committed yet, so the second connection must count 0 rows until the commit below.
    addItem(1, QStringLiteral("pendente"), 1);

    TQuery* other = query(QStringLiteral("SELECT COUNT(*) N FROM NORIX.TESTE_ITEM"));
    other->SetDatabase(second.get());
    other->Open();   // connects by itself on first use
    // One entry shows that the prologue ran once, on the connection that opening the query brought
    // about.
    EXPECT_EQ(prologue, QStringList{QStringLiteral("NORIX_DEMO")});
    EXPECT_EQ(other->Fields(0)->AsInteger(), 0);
    other->Close();

    database->Commit();
    other->Open();
    EXPECT_EQ(other->Fields(0)->AsInteger(), 1);
    other->Close();

    // Its own transaction: a rollback there leaves the shared connection's work alone.
    TQuery* write = query(QStringLiteral("INSERT INTO NORIX.TESTE_ITEM (ID) VALUES (2)"));
    write->SetDatabase(second.get());
    second->StartTransaction();
    write->ExecSQL();
    second->Rollback();
    // Row 1 was committed before, and row 2 was undone by the second connection's rollback.
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM NORIX.TESTE_ITEM")).toInt(), 1);

    second->Close();
    EXPECT_FALSE(second->Connected());
    // Closing a connection also closes the datasets open on it.
    EXPECT_FALSE(other->Active());
}

TEST_F(Connections, UnknownServerNameRefusesToConnect)
{
    core::Owned<TFDConnection> fd(new TFDConnection());
    fd->Params.SetText(QStringLiteral("Database=NAO_EXISTE\nUser_Name=X\nPassword=segredo"));
    try {
        fd->Open();
        FAIL();
    } catch (const core::EDatabaseError& e) {
        // 12154 is Oracle's error for a connect name that cannot be resolved. The password is part
        // of the parameters, so the check after this one keeps it out of the text a user may see.
        EXPECT_EQ(e.oracleCode(), 12154);
        EXPECT_FALSE(e.message().contains(QStringLiteral("segredo")));
    }
    EXPECT_FALSE(fd->Connected());
    // A failed Open does not spoil the object: with new parameters it connects, and the server
    // name is found in lower case.
    fd->Params.SetText(QStringLiteral("Database=teste\nUser_Name=NORIX_DEMO"));
    fd->Open();
    EXPECT_TRUE(fd->Connected());
}

TEST_F(Connections, TransactionsOfTheSharedConnection)
{
    database->StartTransaction();
    EXPECT_TRUE(database->InTransaction());
    // Transactions do not nest. The refused second start leaves the first one open, so the
    // rollback below still undoes the insert.
    EXPECT_THROW(database->StartTransaction(), core::EDatabaseError);
    addItem(1, QStringLiteral("x"), 1);
    database->Rollback();
    EXPECT_FALSE(database->InTransaction());
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM NORIX.TESTE_ITEM")).toInt(), 0);

    // An open result being read survives a rollback of the same connection.
    for (int i = 1; i <= 5; ++i)
        addItem(i, QStringLiteral("n%1").arg(i), i);
    // Commits the five rows first, so that the rollback below undoes just the update and not the
    // rows being read.
    database->Commit();
    TQuery* q = query(QStringLiteral("SELECT ID FROM NORIX.TESTE_ITEM ORDER BY ID"));
    q->Open();
    database->StartTransaction();
    exec(QStringLiteral("UPDATE NORIX.TESTE_ITEM SET NOME = 'x' WHERE ID = 1"));
    database->Rollback();
    int n = 0;
    for (; !q->Eof(); q->Next())
        ++n;
    EXPECT_EQ(n, 5);
}

// The registry is a single instance shared by the process, so the routines are added once:
// std::exchange returns the old flag and sets it in the same step, and later calls return early.
void registerTestRoutines()
{
    static bool done = false;
    if (std::exchange(done, true))
        return;
    using namespace server;
    Routine descricao;
    descricao.qualifiedName = QStringLiteral("NORIX_TESTE.DESCRICAO_SITUACAO");
    // The position in this list is the index used by arg(): 0 for SITUACAO, 1 for COR_LABEL, 2 for
    // DATA_BASE.
    descricao.parameters = {{QStringLiteral("SITUACAO"), BindDirection::InOut, OracleType::Varchar2},
                            {QStringLiteral("COR_LABEL"), BindDirection::Out, OracleType::Varchar2},
                            {QStringLiteral("DATA_BASE"), BindDirection::In, OracleType::Date}};
    descricao.body = [](RoutineCall& c) {
        // SITUACAO is read and then overwritten in the same argument, as an in-out parameter
        // needs. The date is printed as its day number, so a time of day that slipped through
        // would show in the text.
        c.arg(0) = QStringLiteral("Situação %1 em %2").arg(c.arg(0).toString()).arg(c.arg(2).toDouble());
        c.arg(1) = QStringLiteral("clRed");
        return QVariant();
    };
    Routines::instance().add(descricao);
    Routine dobro;
    dobro.qualifiedName = QStringLiteral("NORIX_TESTE.DOBRO");
    dobro.parameters = {{QStringLiteral("P_VALOR"), BindDirection::In, OracleType::Number}};
    // Having a return type makes this a function; its value reaches the caller as the parameter
    // named Result.
    dobro.returns = OracleType::Number;
    dobro.body = [](RoutineCall& c) { return QVariant(c.arg(0).toDouble() * 2); };
    Routines::instance().add(dobro);
}

TEST_F(Connections, StoredProcWithInputAndOutputParameters)
{
    registerTestRoutines();
    TStoredProc sp(&owner);
    sp.DatabaseName = QStringLiteral("Data_Base");
    sp.StoredProcName = QStringLiteral("norix_teste.descricao_situacao");
    // Prepare fills the parameter list from the routine's declaration, so it has to come before
    // ParamByName. The routine is found although its name is given in lower case.
    sp.Prepare();
    ASSERT_EQ(sp.Params().Count(), 3);
    EXPECT_EQ(sp.ParamByName(QStringLiteral("situacao"))->ParamType, ptInputOutput);
    EXPECT_EQ(sp.ParamByName(QStringLiteral("COR_LABEL"))->ParamType, ptOutput);
    sp.ParamByName(QStringLiteral("SITUACAO"))->SetAsString(QStringLiteral("E"));
    // SetAsDate drops the time of day: 45000.75 arrives as 45000, as the text below shows.
    sp.ParamByName(QStringLiteral("DATA_BASE"))->SetAsDate(core::TDateTime(45000.75));
    sp.ExecProc();
    EXPECT_EQ(sp.ParamByName(QStringLiteral("SITUACAO"))->AsString(), QStringLiteral("Situação E em 45000"));
    EXPECT_EQ(sp.ParamByName(QStringLiteral("COR_LABEL"))->AsString(), QStringLiteral("clRed"));

    TStoredProc fn(&owner);
    fn.DatabaseName = QStringLiteral("DATA_BASE");
    fn.StoredProcName = QStringLiteral("NORIX_TESTE.DOBRO");
    fn.Prepare();
    fn.ParamByName(QStringLiteral("P_VALOR"))->SetAsFloat(21);
    fn.ExecProc();
    EXPECT_EQ(fn.ParamByName(QStringLiteral("Result"))->AsFloat(), 42.0);

    TStoredProc missing(&owner);
    missing.DatabaseName = QStringLiteral("Data_Base");
    missing.StoredProcName = QStringLiteral("NORIX_TESTE.NAO_EXISTE");
    try {
        // An unknown routine is reported already by Prepare, with Oracle's 6550, and not first at
        // execution.
        missing.Prepare();
        FAIL();
    } catch (const core::EDatabaseError& e) {
        EXPECT_EQ(e.oracleCode(), 6550);
    }
}

// Two workstations on one database file: a one-row result left open here (a parameters row) does
// not refuse this workstation's next write once the other one has committed.
TEST(ConnectionsOnAFile, AnOpenOneRowResultDoesNotStopTheNextWriteAfterAnotherCommit)
{
    // Declared first so that it is destroyed last: the sessions close their file before the
    // directory is removed.
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("banco.db"));
    auto estacao = server::Session::openFile(arquivo);
    estacao->execute(QStringLiteral("CREATE TABLE NORIX.TESTE_ITEM (ID NUMBER NOT NULL PRIMARY KEY, NOME VARCHAR2(30))"));
    estacao->execute(QStringLiteral("INSERT INTO NORIX.TESTE_ITEM (ID, NOME) VALUES (1, 'lido')"));
    estacao->commit();
    core::Owned<TDatabase> banco(new TDatabase());
    banco->SetHandle(estacao.get());
    TQuery parametro;
    parametro.SetDatabase(banco.get());
    parametro.SQL.SetText(QStringLiteral("SELECT NOME FROM NORIX.TESTE_ITEM WHERE ID = 1"));
    // Left open on purpose. With SQLite's write-ahead log, a read begun before another
    // connection's commit cannot turn into a write, so the insert further down would be refused if
    // this result still held its read.
    parametro.Open();

    auto outra = server::Session::openFile(arquivo);
    outra->execute(QStringLiteral("INSERT INTO NORIX.TESTE_ITEM (ID, NOME) VALUES (2, 'da outra')"));
    outra->commit();

    TQuery escrita;
    escrita.SetDatabase(banco.get());
    escrita.SQL.SetText(QStringLiteral("INSERT INTO NORIX.TESTE_ITEM (ID, NOME) VALUES (3, 'desta')"));
    EXPECT_NO_THROW(escrita.ExecSQL());
    estacao->commit();
    // The row was loaded before the other station's commit and stays readable after this station's
    // own write.
    EXPECT_EQ(parametro.Fields(0)->AsString(), QStringLiteral("lido"));
    EXPECT_EQ(support::rowsOf(*outra, QStringLiteral("SELECT ID FROM NORIX.TESTE_ITEM ORDER BY ID")),
              (QList<QVariantList>{{1}, {2}, {3}}));
}

// A result half read lets go of its file between the user's actions (the file in a rollback
// journal, where an open read holds off every writer): the other workstation commits meanwhile,
// and reading on gives each row once, from where the read stopped, whatever the other inserted or
// deleted before that place.
// A database file whose readers hold it against writers, as the stations' shared file does.
QString arquivoSemDiario(const QTemporaryDir& pasta)
{
    const QString arquivo = pasta.filePath(QStringLiteral("banco.db"));
    // The session creates the file and is gone at the end of this statement. That matters because
    // SQLite can leave write-ahead logging only when no other connection has the file open.
    server::Session::openFile(arquivo)->commit();
    sqlite3* db = nullptr;
    sqlite3_open(arquivo.toUtf8().constData(), &db);
    EXPECT_EQ(sqlite3_exec(db, "PRAGMA journal_mode = DELETE", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    return arquivo;
}

TEST(ConnectionsOnAFile, AResultHalfReadLetsGoOfTheFileAndReadsOnFromWhereItStopped)
{
    // Set before the first session opens and removed at the end, so that later tests in the same
    // process do not inherit it.
    qputenv("NORIX_BUSY_TIMEOUT_MS", "500");
    QTemporaryDir pasta;
    const QString arquivo = arquivoSemDiario(pasta);
    auto estacao = server::Session::openFile(arquivo);
    estacao->execute(QStringLiteral("CREATE TABLE NORIX.TESTE_ITEM (ID NUMBER NOT NULL PRIMARY KEY)"));
    for (int id = 1; id <= 500; ++id)
        estacao->execute(QStringLiteral("INSERT INTO NORIX.TESTE_ITEM (ID) VALUES (:1)"), {id});
    estacao->commit();
    core::Owned<TDatabase> banco(new TDatabase());
    banco->SetHandle(estacao.get());
    TQuery lista;
    lista.SetDatabase(banco.get());
    lista.SQL.SetText(QStringLiteral("SELECT ID FROM NORIX.TESTE_ITEM ORDER BY ID"));
    lista.Open();
    lista.FetchMore(100);
    // A fetch may load more rows than asked for, so the real count is kept for the expected list.
    // It must be below 500, or the result would be finished and there would be nothing to let go
    // of.
    const int lidos = lista.LoadedRowCount();
    ASSERT_LT(lidos, 500);
    TDatabase::ReleaseOpenReads();

    auto outra = server::Session::openFile(arquivo);
    // Changes on both sides of the stopping place: rows 1 to 10 already read and 0 sorting before
    // it, 300 possibly still to come and 600 at the end. If the half-read result still held the
    // file, the commit would fail here.
    EXPECT_NO_THROW({
        outra->execute(QStringLiteral("DELETE FROM NORIX.TESTE_ITEM WHERE ID <= 10 OR ID = 300"));
        outra->execute(QStringLiteral("INSERT INTO NORIX.TESTE_ITEM (ID) VALUES (0)"));
        outra->execute(QStringLiteral("INSERT INTO NORIX.TESTE_ITEM (ID) VALUES (600)"));
        outra->commit();
    });
    lista.FetchAll();
    QList<int> vistos;
    for (lista.First(); !lista.Eof(); lista.Next())
        vistos << lista.Fields(0)->AsInteger();
    // With 100 rows read, for example, the list is 1 to 100 as loaded, deleted ones included, then
    // 101 to 500 without 300, then 600. Row 0 is missing because it sorts before the place where
    // reading goes on. Had 300 been loaded already, it would stay.
    QList<int> esperados;
    for (int id = 1; id <= 500; ++id)
        if (id <= lidos || id != 300)
            esperados << id;
    esperados << 600;
    EXPECT_EQ(vistos, esperados);
    qunsetenv("NORIX_BUSY_TIMEOUT_MS");
}

// Rows alike in every column: reading on after a release starts after the one read last, not
// after the first of its likes.
TEST(ConnectionsOnAFile, AReleasedResultOfRowsAlikeReadsOnWithoutRepeatingThem)
{
    QTemporaryDir pasta;
    auto estacao = server::Session::openFile(arquivoSemDiario(pasta));
    estacao->execute(QStringLiteral("CREATE TABLE NORIX.TESTE_ITEM (NOME VARCHAR2(10))"));
    estacao->execute(QStringLiteral("INSERT INTO NORIX.TESTE_ITEM (NOME) VALUES ('A')"));
    for (int i = 0; i < 600; ++i)
        estacao->execute(QStringLiteral("INSERT INTO NORIX.TESTE_ITEM (NOME) VALUES ('B')"));
    estacao->execute(QStringLiteral("INSERT INTO NORIX.TESTE_ITEM (NOME) VALUES ('C')"));
    estacao->commit();
    core::Owned<TDatabase> banco(new TDatabase());
    banco->SetHandle(estacao.get());
    TQuery lista;
    lista.SetDatabase(banco.get());
    lista.SQL.SetText(QStringLiteral("SELECT NOME FROM NORIX.TESTE_ITEM ORDER BY NOME"));
    lista.Open();
    lista.FetchMore(100);
    // Below 600 loaded rows, the read stops among the B rows. After A and 99 B rows, for example,
    // 501 more B rows must follow: going on after the value B would lose them, and starting again
    // at B would repeat 99.
    ASSERT_LT(lista.LoadedRowCount(), 600);
    TDatabase::ReleaseOpenReads();
    lista.FetchAll();
    // Counts the rows for each name, so both a lost and a repeated row change a number.
    QMap<QString, int> vistos;
    for (lista.First(); !lista.Eof(); lista.Next())
        ++vistos[lista.Fields(0)->AsString()];
    EXPECT_EQ(vistos, (QMap<QString, int>{{QStringLiteral("A"), 1}, {QStringLiteral("B"), 600}, {QStringLiteral("C"), 1}}));
}

} // namespace
