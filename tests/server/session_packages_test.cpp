// The frame's server stand-ins, called from SQL and from blocks as the windows call them, and the
// rules every stand-in follows (errors, defaults, per-session state).
#include "server/Routines.h"
#include "server/packages/norix_fis/pkg_inconsistencia_contabil.h"
#include "tests/support/Database.h"

using server::BindDirection;
using server::OracleError;
using server::OracleType;
using support::DatabaseTest;

namespace {

// Adds one routine of its own to those the engine brings, so that errors and default arguments can
// be tested without depending on the business rules of a real package.
class SessionPackagesTest : public DatabaseTest {
protected:
    // Runs once, before the first test of the suite, and not for each test: the routine goes into
    // the registry that Routines::instance() gives, not into one test's database.
    static void SetUpTestSuite()
    {
        // A stand-in of the kind later packages add: it raises like RAISE_APPLICATION_ERROR.
        server::Routines::instance().add(
            {"NORIX.TESTE_PKG.CONFERE",
             {{"P_VALOR", BindDirection::In, OracleType::Number},
              {"P_LIMITE", BindDirection::In, OracleType::Number, true, 10}},
             OracleType::Number,
             [](server::RoutineCall& call) {
                 // The limit itself is still accepted. With the default of 10, the argument 10
                 // would give 20 and 11 raises the error with the text "Valor 11 acima do
                 // limite!".
                 if (call.arg(0).toDouble() > call.arg(1).toDouble())
                     server::raiseApplicationError(-20010, QStringLiteral("Valor %1 acima do limite!").arg(call.arg(0).toInt()));
                 // Doubling the argument makes the result differ from what was passed, so a test
                 // sees that the routine really ran: 4 gives 8.
                 return QVariant(call.arg(0).toDouble() * 2);
             }});
    }

    // The three getters go through NVL with 0, so a getter that answers NULL reads like one that
    // answers 0. The result is the first row, in the order insert, update, delete.
    QVariantList rights()
    {
        return rows("SELECT NVL(norix.pkg_norix.get_NO_INSERT,0) NO_INSERT, NVL(norix.pkg_norix.get_NO_UPDATE,0) "
                    "NO_UPDATE, NVL(norix.pkg_norix.get_NO_DELETE,0) NO_DELETE from DUAL").value(0);
    }
};

TEST_F(SessionPackagesTest, CurrentCompanyBelongsToTheSession)
{
    // Opened before the company is set, so that the last query of this part shows whether setting
    // it in one session reaches another that already exists.
    auto other = session().openSibling();
    EXPECT_TRUE(value("select NORIX.PKG_NORIX.Get_Empresa EMPRESA from dual").isNull());
    exec("BEGIN NORIX.PKG_NORIX.SET_EMPRESA(:empresa); END;", {7});
    EXPECT_EQ(value("select NORIX.PKG_NORIX.Get_Empresa EMPRESA from dual").toInt(), 7);
    EXPECT_TRUE(other->selectValue("select NORIX.PKG_NORIX.Get_Empresa EMPRESA from dual").isNull());

    auto block = session().prepare("BEGIN :EMPRESA := NORIX.PKG_NORIX.GET_EMPRESA; END;");
    // The parameter has no value going in, so its type must be told; the block's assignment fills
    // it and outValue reads it after the execution.
    block->bind("EMPRESA", QVariant(), BindDirection::Out, OracleType::Number);
    block->execute();
    EXPECT_EQ(block->outValue("EMPRESA").toInt(), 7);
}

TEST_F(SessionPackagesTest, RightsComeFromTheUsersRow)
{
    // Without a row for the user the three flags are 0, which is the state the inserted row must
    // change. USER in that insert is the session's own user name.
    EXPECT_EQ(rights(), (QVariantList{0, 0, 0}));
    exec("INSERT INTO NORIX.USUARIO_PERMISSAO (USUARIO, NO_INSERT, NO_UPDATE, NO_DELETE) VALUES (USER, 1, 0, 1)");
    EXPECT_EQ(rights(), (QVariantList{1, 0, 1}));
    auto other = session().openSibling("OUTRO");
    // The row belongs to one user name, so a session opened under another name still reads 0.
    EXPECT_EQ(support::rowsOf(*other, "SELECT NVL(norix.pkg_norix.get_NO_INSERT,0) FROM DUAL").value(0),
              (QVariantList{0}));
}

TEST_F(SessionPackagesTest, CompaniesAreFilteredByTheUsersPermissions)
{
    exec("INSERT INTO NORIX_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (1, 'Matriz')");
    exec("INSERT INTO NORIX_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (2, 'Filial')");
    const char* allowed = "SELECT CODIGO_EMPRESA FROM NORIX_FIS.EMPRESA "
                          "WHERE NORIX.PERMISSAO_EMPRESA(EMPRESA.CODIGO_EMPRESA)=1 ORDER BY 1";
    // A user with no row in USUARIO_EMPRESA sees both companies. The first row turns this round:
    // from then on the listed companies are the ones allowed, so adding 2 takes company 1 away.
    EXPECT_EQ(rows(allowed), (QList<QVariantList>{{1}, {2}}));
    exec("INSERT INTO NORIX.USUARIO_EMPRESA (USUARIO, CODIGO_EMPRESA) VALUES ('NORIX_DEMO', 2)");
    EXPECT_EQ(rows(allowed), (QList<QVariantList>{{2}}));
}

TEST_F(SessionPackagesTest, NlsParametersAreSetForTheSession)
{
    // Both settings are first moved away from what the procedure sets; without that the checks
    // after it could hold even if the procedure did nothing.
    session().nls().decimalSeparator = u'.';
    session().nls().dateFormat = "YYYY-MM-DD";
    exec("BEGIN NORIX.SET_NLS_PARAMETERS; END;");
    EXPECT_EQ(session().nls().decimalSeparator, u',');
    EXPECT_EQ(session().nls().dateFormat, "DD/MM/RRRR");
    // The reset separator must also reach the conversion of numbers to text, not just the settings
    // object.
    EXPECT_EQ(value("SELECT TO_CHAR(1.5) FROM DUAL").toString(), "1,5");
}

TEST_F(SessionPackagesTest, ErrorTextsAreMadeFriendly)
{
    exec("INSERT INTO NORIX.MENSAGEM_ERRO (RESTRICAO, MENSAGEM) VALUES ('NORIX_FIS.PK_EMPRESA', 'Empresa já cadastrada.')");
    struct Case {
        QString raw;
        QVariant mensagemErro;
        QVariant mensagemPkg;
    };
    // An application error loses its ORA prefix and the ORA-06512 lines around it, whether they
    // stand after it or before it. A broken unique key gives the text stored for its name, or a
    // general one if none is stored. For other texts the two functions part: mensagem_erro keeps
    // the cleaned message, MENSAGEM_PKG gives NULL.
    const Case cases[] = {
        {"ORA-20001: Nota já cancelada!\nORA-06512: at \"NORIX_MAT.PKG_NOTA\", line 12", "Nota já cancelada!",
         "Nota já cancelada!"},
        {"ORA-06512: at line 3\nORA-20005: Sem saldo", "Sem saldo", "Sem saldo"},
        {"ORA-00001: unique constraint (NORIX_FIS.PK_EMPRESA) violated", "Empresa já cadastrada.",
         "Empresa já cadastrada."},
        {"ORA-00001: unique constraint (NORIX.PK_OUTRA) violated", "Registro já cadastrado.", "Registro já cadastrado."},
        {"EDatabaseError: ORA-01722: invalid number", "invalid number", QVariant()},
        {"Access violation at address 0", "Access violation at address 0", QVariant()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.raw.toStdString());
        EXPECT_EQ(value("select norix.pkg_erro.mensagem_erro(:1) mensagem from dual", {c.raw}), c.mensagemErro);
        EXPECT_EQ(value("select norix.pkg_erro.MENSAGEM_PKG(:mensagem) mensagem from dual", {c.raw}), c.mensagemPkg);
    }
}

TEST_F(SessionPackagesTest, AccountingInconsistenciesAreRecordedAndReset)
{
    // Noting an inconsistency only keeps it with the session; the table receives it when
    // grava_inconsistencia is called. The block's odd spacing is part of the statement as it is
    // called.
    server::packages::anotarInconsistenciaContabil(session(), {1, 45000.0, 99, "NFE", "123", "Conta não informada"});
    exec("BEGIN  NORIX_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;END;");
    EXPECT_EQ(rows("select i.CODIGO_EMPRESA, i.DATA, i.CHAVE, i.ESPECIE, i.DOCUMENTO, substr(i.descricao_erro, 1, 250) "
                   "descricao from norix_fis.inconsistencia_contabilizacao i"),
              (QList<QVariantList>{{1, 45000.0, 99, "NFE", "123", "Conta não informada"}}));
    server::packages::anotarInconsistenciaContabil(session(), {1, 45000.0, 100, "NFE", "124", "Outra"});
    // Both halves are needed for the final zero. The procedure drops the noted entry for document
    // 124, which the next call would otherwise write, and the DELETE removes the row for 123 that
    // is already in the table.
    exec("BEGIN  NORIX_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;  DELETE NORIX_FIS.INCONSISTENCIA_CONTABILIZACAO;END;");
    exec("BEGIN  NORIX_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;END;");
    EXPECT_EQ(value("select count(*) from norix_fis.inconsistencia_contabilizacao").toInt(), 0);
}

TEST_F(SessionPackagesTest, EquipmentDescriptionIsItsTextAndPlateOrNull)
{
    exec("INSERT INTO NORIX_FRO.EQUIPAMENTO (CODIGO_EQUIPAMENTO, DESCRICAO, NUMERO_PLACA) VALUES (7, 'TRUCK', 'ABC1D23')");
    exec("INSERT INTO NORIX_FRO.EQUIPAMENTO (CODIGO_EQUIPAMENTO, NUMERO_PLACA) VALUES (8, 'XYZ9K87')");
    // Equipment 8 has no description, so its plate stands alone without a leading blank. An
    // unknown code and a NULL code both give NULL instead of an error. The NULL row is expected
    // last, as Oracle sorts ascending, where SQLite by itself would put it first.
    EXPECT_EQ(rows("SELECT C, NORIX_FRO.DESCRICAO_EQUIPAMENTO(C) FROM (SELECT 7 C FROM DUAL UNION ALL SELECT 8 FROM DUAL "
                   "UNION ALL SELECT 9 FROM DUAL UNION ALL SELECT NULL FROM DUAL) ORDER BY C"),
              (QList<QVariantList>{{7, "TRUCK ABC1D23"}, {8, "XYZ9K87"}, {9, QVariant()}, {QVariant(), QVariant()}}));
}

TEST_F(SessionPackagesTest, StandInErrorsComeOutUnchangedAndUndoTheirStatement)
{
    EXPECT_EQ(value("SELECT NORIX.TESTE_PKG.CONFERE(4) FROM DUAL").toInt(), 8);   // default limit 10
    EXPECT_EQ(value("SELECT NORIX.TESTE_PKG.CONFERE(40, 50) FROM DUAL").toInt(), 80);
    // Work done before the failures, which must outlast them: in the end this is the one row left
    // in the log and the reason the transaction is still open.
    exec("INSERT INTO NORIX.LOG_NORIX (USUARIO, OBSERVACAO) VALUES ('A', 'fica')");
    // The error rises in three places: in a query, in an insert whose first row was acceptable and
    // whose second, 12, is not, and in a block that had already inserted a row. Neither 'B' nor
    // 'C' may remain.
    for (const char* sql : {"SELECT NORIX.TESTE_PKG.CONFERE(11) FROM DUAL",
                            "INSERT INTO NORIX.LOG_NORIX (USUARIO, OBSERVACAO) SELECT 'B', NORIX.TESTE_PKG.CONFERE(ID) "
                            "FROM (SELECT 1 ID FROM DUAL UNION ALL SELECT 12 FROM DUAL)",
                            "BEGIN INSERT INTO NORIX.LOG_NORIX (USUARIO) VALUES ('C'); "
                            ":R := NORIX.TESTE_PKG.CONFERE(13); END;"}) {
        SCOPED_TRACE(sql);
        try {
            auto cursor = session().prepare(sql);
            // Only the block has a parameter, :R; the loop does nothing for the other two texts.
            for (const QString& name : cursor->parameterNames())
                cursor->bind(name, QVariant(), BindDirection::Out);
            cursor->execute();
            // The rows are read through, so an error that appears while a row is being computed is
            // caught here too and not just one from execute.
            while (cursor->next()) {}
            ADD_FAILURE() << "no error";
        } catch (const OracleError& e) {
            // The code is read as a positive number although it was raised as -20010.
            EXPECT_EQ(e.code(), 20010);
            // The refused values are 11, 12 and 13, so the texts share their beginning up to the
            // first digit and one check serves the three.
            EXPECT_TRUE(e.text().startsWith(QLatin1String("ORA-20010: Valor 1"))) << e.text().toStdString();
            EXPECT_TRUE(e.text().contains(QLatin1String(" acima do limite!"))) << e.text().toStdString();
        }
    }
    EXPECT_EQ(rows("SELECT USUARIO, OBSERVACAO FROM NORIX.LOG_NORIX"), (QList<QVariantList>{{"A", "fica"}}));
    EXPECT_TRUE(session().inTransaction());
}

TEST_F(SessionPackagesTest, RoleNeedsTheInstallationsPassword)
{
    // With the variable set, the statements below could meet a configured password and the
    // expected refusal would no longer be certain.
    if (!qEnvironmentVariableIsEmpty("NORIX_ROLE_PASSWORD"))
        GTEST_SKIP() << "the role password of this run is set from outside";
    // Without the installation's setting no password opens the role.
    for (const char* statement : {"SET ROLE NORIX_USER IDENTIFIED BY ABC123", "SET ROLE NORIX_USER"}) {
        try {
            exec(statement);
            ADD_FAILURE() << statement;
        } catch (const OracleError& e) {
            // A missing password and a given one are refused with the same text, which names the
            // role but not what was wrong with the password.
            EXPECT_EQ(e.text().toStdString(), "ORA-01979: missing or invalid password for role 'NORIX_USER'");
        }
    }
}

} // namespace
