// Oracle's dictionary views over the engine's own catalogue, read by the statements the system's
// windows send: the payables field-name check and the receivables instruction query.
#include "tests/support/Database.h"

using server::OracleError;
using support::DatabaseTest;

namespace {

class DictionaryTest : public DatabaseTest {
protected:
    void SetUp() override
    {
        // A record with one column of each kind the dictionary describes.
        exec("CREATE TABLE NORIX_FIN.T_DICIONARIO_REGISTRO (ID_T_DICIONARIO_REGISTRO NUMBER(10) NOT NULL, "
             "MODALIDADE_PAGAMENTO VARCHAR2(3), VALOR NUMBER(15,2), DATA_PAGAMENTO DATE, CODIGO_BARRA CHAR(44), "
             "QUANTIDADE INTEGER, PERCENTUAL NUMBER, OBSERVACAO CLOB, "
             "CONSTRAINT PK_T_DICIONARIO_REGISTRO PRIMARY KEY (ID_T_DICIONARIO_REGISTRO))");
    }
};

// The check before a layout row is posted: the field must be a column of the modality record,
// named exactly (a lower-case or empty name is no column).
TEST_F(DictionaryTest, PayablesFieldNameCheckFindsTheModalityColumns)
{
    const QString check = QStringLiteral(
        "SELECT COLUMN_NAME FROM ALL_TAB_COLUMNS /*PRG# 3467*/ WHERE OWNER = 'NORIX_FIN' "
        "AND TABLE_NAME = 'TITULO_PAGAR_MODALIDADE' AND COLUMN_NAME = '%1'");
    struct Case {
        const char* campo;
        bool exists;
    };
    const Case cases[] = {
        {"VALOR", true}, {"MODALIDADE_PAGAMENTO", true}, {"ID_TITULO_PAGAR_MODALIDADE", true},
        {"valor", false}, {"", false}, {"NAO_EXISTE", false}, {"DESCRICAO", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.campo);
        EXPECT_EQ(rows(check.arg(QString::fromUtf8(c.campo))).size(), c.exists ? 1 : 0);
    }
    // The search dialog's list: every column of the record, in order.
    EXPECT_EQ(rows("SELECT COLUMN_NAME FROM ALL_TAB_COLUMNS WHERE OWNER = 'NORIX_FIN' "
                   "AND TABLE_NAME = 'TITULO_PAGAR_MODALIDADE' AND COLUMN_ID <= 3 ORDER BY COLUMN_ID"),
              (QList<QVariantList>{{"ID_TITULO_PAGAR_MODALIDADE"}, {"SEQUENCIAL_TITULO_PAGAR"}, {"VALOR"}}));
}

// Each column as Oracle's dictionary describes it.
TEST_F(DictionaryTest, AllTabColumnsDescribesEachColumnAsOracleDoes)
{
    exec("CREATE VIEW NORIX_FIN.V_MODALIDADE AS SELECT MODALIDADE_PAGAMENTO MODALIDADE, VALOR, VALOR * 2 DOBRO "
         "FROM NORIX_FIN.T_DICIONARIO_REGISTRO");
    exec("CREATE GLOBAL TEMPORARY TABLE NORIX.T_DICIONARIO_SESSAO (CHAVE VARCHAR2(20)) ON COMMIT PRESERVE ROWS");
    const auto described = rows(
        "SELECT TABLE_NAME, COLUMN_NAME, DATA_TYPE, DATA_LENGTH, DATA_PRECISION, DATA_SCALE, NULLABLE, COLUMN_ID, "
        "CHAR_LENGTH FROM SYS.ALL_TAB_COLUMNS WHERE TABLE_NAME IN ('T_DICIONARIO_REGISTRO', 'V_MODALIDADE', "
        "'T_DICIONARIO_SESSAO') ORDER BY TABLE_NAME, COLUMN_ID");
    const QVariant null;
    const QList<QVariantList> expected{
        {"T_DICIONARIO_REGISTRO", "ID_T_DICIONARIO_REGISTRO", "NUMBER", 22, 10, 0, "N", 1, 0},
        {"T_DICIONARIO_REGISTRO", "MODALIDADE_PAGAMENTO", "VARCHAR2", 3, null, null, "Y", 2, 3},
        {"T_DICIONARIO_REGISTRO", "VALOR", "NUMBER", 22, 15, 2, "Y", 3, 0},
        {"T_DICIONARIO_REGISTRO", "DATA_PAGAMENTO", "DATE", 7, null, null, "Y", 4, 0},
        {"T_DICIONARIO_REGISTRO", "CODIGO_BARRA", "CHAR", 44, null, null, "Y", 5, 44},
        {"T_DICIONARIO_REGISTRO", "QUANTIDADE", "NUMBER", 22, null, 0, "Y", 6, 0},
        {"T_DICIONARIO_REGISTRO", "PERCENTUAL", "NUMBER", 22, null, null, "Y", 7, 0},
        {"T_DICIONARIO_REGISTRO", "OBSERVACAO", "CLOB", 4000, null, null, "Y", 8, 0},
        {"T_DICIONARIO_SESSAO", "CHAVE", "VARCHAR2", 20, null, null, "Y", 1, 20},
        {"V_MODALIDADE", "MODALIDADE", "VARCHAR2", 3, null, null, "Y", 1, 3},
        {"V_MODALIDADE", "VALOR", "NUMBER", 22, 15, 2, "Y", 2, 0},
        {"V_MODALIDADE", "DOBRO", "NUMBER", 22, null, null, "Y", 3, 0},
    };
    ASSERT_EQ(described.size(), expected.size());
    for (qsizetype r = 0; r < expected.size(); ++r)
        for (qsizetype k = 0; k < expected[r].size(); ++k)
            EXPECT_EQ(described[r][k].toString(), expected[r][k].toString())
                << described[r][1].toString().toStdString() << " column " << k;
    // Owners are the system's schemas; the engine's own bookkeeping is not among them.
    EXPECT_EQ(value("SELECT COUNT(*) FROM ALL_TAB_COLUMNS WHERE OWNER = 'SYS' OR COLUMN_NAME = 'PASSWORD'").toInt(), 0);
    EXPECT_EQ(value("SELECT COUNT(*) FROM ALL_TAB_COLUMNS WHERE OWNER = 'NORIX_MAT' AND TABLE_NAME = 'NOTA_DEVOLUCAO' "
                    "AND COLUMN_NAME = 'ID_NOTA_DEVOLUCAO'").toInt(),
              1);
    // A table dropped is gone from the view at once.
    exec("DROP VIEW NORIX_FIN.V_MODALIDADE");
    EXPECT_EQ(value("SELECT COUNT(*) FROM ALL_TAB_COLUMNS WHERE TABLE_NAME = 'V_MODALIDADE'").toInt(), 0);
}

// The instructions of a receivable title, with the user who created each (an outer join to
// ALL_USERS: an instruction by a login the database does not list keeps its row).
TEST_F(DictionaryTest, ReceivablesInstructionQueryOuterJoinsAllUsers)
{
    exec("INSERT INTO NORIX_FIN.INSTRUCAO_COBRANCA (CODIGO_INSTRUCAO_COBRANCA, DESCRICAO) VALUES (2, 'Baixa')");
    exec("INSERT INTO NORIX_FIN.INSTRUCAO_COBRANCA (CODIGO_INSTRUCAO_COBRANCA, DESCRICAO) VALUES (6, 'Prorrogação')");
    for (int titulo : {500, 501})
        exec("INSERT INTO NORIX_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, CODIGO_EMPRESA) VALUES (:1, 1)", {titulo});
    exec("INSERT INTO NORIX_FIN.INSTRUCAO_TITULO (SEQUENCIAL_INSTRUCAO_RECEBER, SEQUENCIAL_TITULO_RECEBER, "
         "CODIGO_INSTRUCAO_COBRANCA, DATA, USUARIO_CRIACAO) VALUES (11, 500, 6, SYSDATE - 1, USER)");
    exec("INSERT INTO NORIX_FIN.INSTRUCAO_TITULO (SEQUENCIAL_INSTRUCAO_RECEBER, SEQUENCIAL_TITULO_RECEBER, "
         "CODIGO_INSTRUCAO_COBRANCA, DATA, USUARIO_CRIACAO) VALUES (12, 500, 2, SYSDATE, 'FULANO')");
    exec("INSERT INTO NORIX_FIN.INSTRUCAO_TITULO (SEQUENCIAL_INSTRUCAO_RECEBER, SEQUENCIAL_TITULO_RECEBER, "
         "CODIGO_INSTRUCAO_COBRANCA, DATA, USUARIO_CRIACAO) VALUES (13, 501, 2, SYSDATE, USER)");
    const auto instrucoes = rows(
        R"(SELECT IT.SEQUENCIAL_INSTRUCAO_RECEBER, IC.DESCRICAO, AU.USERNAME, AU.USER_ID
  FROM NORIX_FIN.INSTRUCAO_TITULO IT, NORIX_FIN.INSTRUCAO_COBRANCA IC, ALL_USERS AU
 WHERE IT.CODIGO_INSTRUCAO_COBRANCA = IC.CODIGO_INSTRUCAO_COBRANCA
   AND AU.USERNAME (+) = IT.USUARIO_CRIACAO
   AND IT.SEQUENCIAL_TITULO_RECEBER = :sequencial
 ORDER BY IT.DATA, IT.SEQUENCIAL_INSTRUCAO_RECEBER)",
        {500});
    const int uid = value("SELECT UID FROM DUAL").toInt();
    EXPECT_EQ(instrucoes, (QList<QVariantList>{{11, "Prorrogação", "NORIX_DEMO", uid}, {12, "Baixa", QVariant(), QVariant()}}));
    // Users only: the installation's role is not one.
    EXPECT_EQ(rows("SELECT USERNAME FROM SYS.ALL_USERS ORDER BY USERNAME"), (QList<QVariantList>{{"NORIX_DEMO"}}));
    EXPECT_EQ(value("SELECT COUNT(*) FROM ALL_TAB_COLUMNS WHERE TABLE_NAME = 'ALL_USERS'").toInt(), 0);
}

} // namespace
