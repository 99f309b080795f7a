// norix-sql end to end: the built client on a database file.
#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct ToolRun {
    int exitCode = -1;
    QString out;
    QString err;
};

ToolRun norixSql(const QStringList& args, const QByteArray& input = {},
                 const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QCoreApplication::applicationDirPath() + QStringLiteral("/../tools/norix-sql"), args);
    EXPECT_TRUE(process.waitForStarted()) << process.errorString().toStdString();
    process.write(input);
    process.closeWriteChannel();
    EXPECT_TRUE(process.waitForFinished(20000));
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

TEST(NorixSql, RunsStatementsAndBlocksOnAFileAndStopsAtTheFirstError)
{
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("teste.db"));

    ToolRun created = norixSql({"--db", db, "CREATE TABLE NORIX.T (ID NUMBER(5), NOME VARCHAR2(20), DIA DATE);"
                                        "INSERT INTO NORIX.T (ID, NOME, DIA) VALUES (1, 'um', TO_DATE('05/03/2024', 'DD/MM/YYYY'));"
                                        "insert into norix.t (id) values (2)"});
    EXPECT_EQ(created.exitCode, 0) << created.err.toStdString();
    EXPECT_EQ(created.out, QString());

    ToolRun block = norixSql({"--db", db}, "BEGIN\n"
                                       "  INSERT INTO NORIX.T (ID, NOME) VALUES (3, 'a;b');\n"
                                       "END;\n"
                                       "/\n"
                                       "SELECT ID, NOME, NOME || '!' \"Rótulo\", DIA FROM NORIX.T ORDER BY ID;\n");
    EXPECT_EQ(block.exitCode, 0) << block.err.toStdString();
    EXPECT_EQ(block.out, QStringLiteral("ID\tNOME\tRótulo\tDIA\n"
                                        "1\tum\tum!\t05/03/2024\n"
                                        "2\t\t!\t\n"
                                        "3\ta;b\ta;b!\t\n"));

    ToolRun failed = norixSql({"--db", db, "DELETE NORIX.T; SELECT * FROM NORIX.NAO_EXISTE; DELETE NORIX.T"});
    EXPECT_EQ(failed.exitCode, 1);
    EXPECT_TRUE(failed.err.startsWith(QLatin1String("ORA-00942: table or view does not exist"))) << failed.err.toStdString();

    // The failed run committed nothing.
    ToolRun counted = norixSql({"--db", db, "SELECT COUNT(*) N FROM NORIX.T"});
    EXPECT_EQ(counted.out, QStringLiteral("N\n3\n"));
}

TEST(NorixSql, RoleOpensOnlyWithTheInstallationsPassword)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("NORIX_ROLE_PASSWORD", "Segredo42XYZ");
    ToolRun right = norixSql({"SET ROLE NORIX_USER IDENTIFIED BY Segredo42XYZ"}, {}, environment);
    EXPECT_EQ(right.exitCode, 0) << right.err.toStdString();
    for (const char* statement : {"SET ROLE NORIX_USER IDENTIFIED BY segredo42xyz", "SET ROLE NORIX_USER"}) {
        ToolRun wrong = norixSql({statement}, {}, environment);
        EXPECT_EQ(wrong.exitCode, 1);
        EXPECT_EQ(wrong.err, QStringLiteral("ORA-01979: missing or invalid password for role 'NORIX_USER'\n"));
    }
    // A database created without the setting has a role that no password opens.
    environment.remove("NORIX_ROLE_PASSWORD");
    EXPECT_EQ(norixSql({"SET ROLE NORIX_USER IDENTIFIED BY Segredo42XYZ"}, {}, environment).exitCode, 1);
}

} // namespace
