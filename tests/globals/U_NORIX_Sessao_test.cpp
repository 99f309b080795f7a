// U_NORIX: session and configuration, generic lookups, the audit log and second-connection
// transactions, against the embedded database.
#include "tests/globals/U_NORIX_fixture.h"

#include "platform/data/TParams.h"
#include "platform/data/TUpdateSQL.h"

#include <QBuffer>
#include <gmock/gmock.h>

using namespace U_NORIX;
using unorixtest::mensagemDe;

namespace {

// Every test starts on the fresh database that the fixture's SetUp attaches, so ids and sequence
// numbers can be written as literals. exec and rows use the very session behind "Data_Base", which
// is why the U_NORIX routines see rows inserted here without a commit. A session from openSibling
// sees only what was committed, and the tests on locks and on the audit log depend on that.
class Sessao : public unorixtest::NorixTest {};

TEST_F(Sessao, SessionCompanyAndDatabase)
{
    EXPECT_EQ(UsuarioBanco(), "NORIX_DEMO");
    EXPECT_EQ(CodigoUsuarioBanco(), session().userId());

    // A session that has not chosen a company answers an invalid QVariant, not 0. SET_EMPRESA must
    // run on this same session for the next reading to give 3.
    EXPECT_FALSE(EmpresaAtual().isValid());
    exec("begin NORIX.PKG_NORIX.SET_EMPRESA(3); end;");
    EXPECT_EQ(EmpresaAtual(), QVariant(3));

    exec("INSERT INTO NORIX_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, RAMO_ATIVIDADE) "
         "VALUES (3, 'Frigorífico Sul Ltda', 'FRIG')");
    // The name is stored in mixed case and comes back in upper case, accented letter included. A
    // code without a row gives empty text instead of an exception.
    EXPECT_EQ(NomeEmpresa(3), "FRIGORÍFICO SUL LTDA");
    EXPECT_EQ(NomeEmpresa(4), "");
    EXPECT_EQ(RamoAtividadeEmpresa(3), "FRIG");
    EXPECT_EQ(RamoAtividadeEmpresa(4), "");
    EXPECT_EQ(NomeBancoDados(), "NORIX");

    // Moving the server's clock two days ahead tells its time apart from the workstation's. The
    // tolerance is in days: 1/86400 is one second, so readings may differ by up to five seconds.
    session().setClockOffsetDays(2);
    EXPECT_NEAR(DataHoraServidor().value, session().now(), 1.0 / 86400 * 5);
    EXPECT_NEAR(DataHoraServidor().value, core::Now().value + 2, 1.0 / 86400 * 5);

    // Prepared once for a window's searches, each reading still asks the server.
    LeiturasDaSessao leituras;
    EXPECT_EQ(leituras.Usuario(), "NORIX_DEMO");
    EXPECT_NEAR(leituras.DataHora().value, core::Now().value + 2, 1.0 / 86400 * 5);
    // The clock goes from two days ahead to three behind while leituras lives on. A reading kept
    // from the first call would be five days off, far beyond the five seconds allowed.
    session().setClockOffsetDays(-3);
    EXPECT_NEAR(leituras.DataHora().value, core::Now().value - 3, 1.0 / 86400 * 5);
    EXPECT_EQ(leituras.Usuario(), "NORIX_DEMO");
}

TEST_F(Sessao, AllCompaniesAndInactiveCategoryZeroNeedNoQuery)
{
    // With "Data_Base" gone any query raises, so an answer here proves that none was made. Zero
    // and negative codes both stand for all companies.
    desconecta();
    EXPECT_EQ(NomeEmpresa(0), "<Todas>");
    EXPECT_EQ(NomeEmpresa(-1), "<Todas>");
    EXPECT_TRUE(CategoriaPedidoAtiva(0));
    // Any other code queries, and without a connection that fails.
    EXPECT_THROW(NomeEmpresa(1), core::Exception);
}

TEST_F(Sessao, CompanyLogoIsNoneUnlessAPictureIsStored)
{
    // Width and height differ so that swapped dimensions would show, and PNG loses nothing, so the
    // pixel read back can be compared exactly.
    QImage logo(4, 3, QImage::Format_RGB32);
    logo.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    logo.save(&buffer, "PNG");

    exec("begin NORIX.PKG_NORIX.SET_EMPRESA(1); end;");
    EXPECT_FALSE(LogotipoEmpresa().has_value());   // no row
    exec("INSERT INTO NORIX_FIS.EMPRESA (CODIGO_EMPRESA, LOGOTIPO) VALUES (1, NULL)");
    EXPECT_FALSE(LogotipoEmpresa().has_value());   // null column
    // Bytes that do not decode as an image count as no logo, just like a missing row or a null
    // column.
    exec("UPDATE NORIX_FIS.EMPRESA SET LOGOTIPO = :1", {QByteArray("no picture")});
    EXPECT_FALSE(LogotipoEmpresa().has_value());
    exec("UPDATE NORIX_FIS.EMPRESA SET LOGOTIPO = :1", {png});
    const std::optional<QImage> lido = LogotipoEmpresa();
    ASSERT_TRUE(lido.has_value());
    EXPECT_EQ(lido->size(), QSize(4, 3));
    EXPECT_EQ(lido->pixelColor(0, 0), QColor(Qt::red));

    desconecta();
    EXPECT_FALSE(LogotipoEmpresa().has_value());   // never raises
}

TEST_F(Sessao, ConfigurationColumns)
{
    EXPECT_FALSE(LeConfiguracao("ativa_log_auditoria").isValid());   // no row
    exec("INSERT INTO NORIX.CONFIG_NORIX (ATIVA_LOG_AUDITORIA, CALCULO_FATURAMENTO) VALUES (0, 'METODO_A')");
    EXPECT_EQ(LeConfiguracao("ativa_log_auditoria").toDouble(), 0.0);
    EXPECT_TRUE(LeConfiguracao("ativa_log_auditoria").isValid());
    EXPECT_EQ(LeConfiguracao("Calculo_Faturamento"), QVariant("METODO_A"));
    // The row exists but this column was left null, which reads the same as having no row at all.
    EXPECT_FALSE(LeConfiguracao("codigo_pais_empresa").isValid());
    // A well-formed name that is no column fails with the database's error, while text that is not
    // a name at all is refused with a message of the routine's own.
    EXPECT_THROW(LeConfiguracao("coluna_que_nao_existe"), core::EDatabaseError);
    EXPECT_THAT(mensagemDe([] { LeConfiguracao("1 FROM DUAL UNION SELECT PASSWORD"); }).toStdString(),
                testing::HasSubstr("não permitido"));
}

TEST_F(Sessao, NextValueOfASequence)
{
    // Outer spaces and letter case do not matter: both spellings advance the same sequence, giving
    // 1 and then 2.
    EXPECT_EQ(ProximaSequencia(" NORIX.SQ_NOTIFICACAO "), 1.0);
    EXPECT_EQ(ProximaSequencia("norix.sq_notificacao"), 2.0);
    // The name is shown trimmed in the message, although it was passed with spaces around it.
    EXPECT_EQ(mensagemDe([] { ProximaSequencia(" NORIX.SQ_NADA "); }), "Sequence NORIX.SQ_NADA não existe!");
    EXPECT_EQ(mensagemDe([] { ProximaSequencia("DUAL; DROP"); }), "Sequence DUAL; DROP não existe!");
    // Another failure is told with the database's own error.
    auto outra = session().openSibling();
    outra->execute("INSERT INTO NORIX.NOTIFICACAO (ID_NOTIFICACAO) VALUES (1)");   // holds the write lock
    EXPECT_EQ(mensagemDe([] { ProximaSequencia("NORIX.SQ_NOTIFICACAO"); }),
              "Sequence NORIX.SQ_NOTIFICACAO não existe!\rORA-00054: resource busy and acquire with NOWAIT specified "
              "or timeout expired: the database in memory is in use by another session (waited 50 ms)");
    // The rollback frees the lock. The refused call used up no number, so the value after 2 is 3.
    outra->rollback();
    EXPECT_EQ(ProximaSequencia("NORIX.SQ_NOTIFICACAO"), 3.0);
}

TEST_F(Sessao, ErrorMessagesTranslatedByTheServer)
{
    // Code 1400 is the one in ORA-01400, stored without its leading zero. Its text is only spaces,
    // and a blank translation must give back the original message rather than an empty one.
    exec("INSERT INTO NORIX.MENSAGEM_ERRO (CODIGO_ERRO, MENSAGEM) VALUES (1400, '   ')");
    struct Caso { QString mensagem; QString esperado; };
    const std::vector<Caso> casos = {
        {"ORA-00001: unique constraint (NORIX.PK_X) violated", "Registro já cadastrado."},
        {"ORA-01400: cannot insert NULL", "ORA-01400: cannot insert NULL"},   // the package answers blanks
        {"Falha sem código", "Falha sem código"},                             // the package answers null
    };
    for (const Caso& c : casos)
        EXPECT_EQ(TraduzMensagemErro(c.mensagem), c.esperado) << c.mensagem.toStdString();
}

TEST_F(Sessao, ValueOfAColumnByKey)
{
    exec("INSERT INTO NORIX_VEN.ENTIDADE (ID_ENTIDADE, NOME, ATIVA) VALUES (7, 'ACME', 1)");
    exec("INSERT INTO NORIX_VEN.ENTIDADE (ID_ENTIDADE, NOME, ATIVA) VALUES (8, 'Beta', 0)");
    exec("INSERT INTO NORIX_RH.FUNCIONARIO (ID_FUNCIONARIO, NOME, ID_ENTIDADE) VALUES (1, 'Ana', 7)");
    // A key column of text shows how the key reaches the server: as the workstation writes it.
    exec("CREATE TABLE NORIX.TESTE_CHAVE (CHAVE VARCHAR2(30), VALOR NUMBER)");
    // A date at midnight is written without its time, one at 10:30 with it, and 1.5 with a decimal
    // comma. Each spelling has its own VALOR, so the number found tells which text the key became.
    exec("INSERT INTO NORIX.TESTE_CHAVE VALUES ('15/03/2024', 1)");
    exec("INSERT INTO NORIX.TESTE_CHAVE VALUES ('15/03/2024 10:30:00', 2)");
    exec("INSERT INTO NORIX.TESTE_CHAVE VALUES ('1,5', 3)");

    struct Caso { QString tabela, coluna, chave, condicao; QVariant valor; QVariant esperado; };
    // An invalid esperado means that no value may be found. The cases also cover what callers may
    // pass besides plain names: an aggregate, a table alias, a column alias and two tables joined
    // through the condition. With ATIVA = 0 only Beta is left, so max(e.nome) gives "Beta".
    const std::vector<Caso> casos = {
        {"norix_ven.entidade", "nome", "id_entidade", "", 7, "ACME"},
        {"norix_ven.entidade", "nome", "id_entidade", "", 9.0, QVariant()},
        {"norix_ven.entidade", "nome", "id_entidade", "", QVariant(), QVariant()},   // null key: no row
        {"norix_ven.entidade", "nome", "id_entidade", "ativa = 1", 8, QVariant()},
        {"norix_ven.entidade", "nome", "id_entidade", "ativa = 0", 8, "Beta"},
        {"norix_ven.entidade", "COUNT(1)", "ativa", "", 1, 1},
        {"norix_ven.entidade e", "max(e.nome) maior", "e.ativa", "", 0, "Beta"},
        {"norix_ven.entidade e, norix_rh.funcionario f", "f.nome", "e.id_entidade",
         "f.id_entidade = e.id_entidade", 7, "Ana"},
        {"NORIX.TESTE_CHAVE", "VALOR", "CHAVE", "", QVariant::fromValue(dia(2024, 3, 15)), 1.0},
        {"NORIX.TESTE_CHAVE", "VALOR", "CHAVE", "",
         QVariant::fromValue(core::TDateTime::fromDate(2024, 3, 15, 10, 30)), 2.0},
        {"NORIX.TESTE_CHAVE", "VALOR", "CHAVE", "", 1.5, 3.0},
    };
    for (const Caso& c : casos) {
        const QVariant lido = BuscaValorCampo(c.tabela, c.coluna, c.chave, c.condicao, c.valor);
        // Validity is compared on its own because an invalid QVariant also turns into empty text.
        // The values are then compared as text, so an int 1 and a double 1.0 both read "1".
        EXPECT_EQ(lido.isValid(), c.esperado.isValid()) << c.tabela.toStdString() << " " << c.valor.toString().toStdString();
        if (c.esperado.isValid()) {
            EXPECT_EQ(lido.toString(), c.esperado.toString()) << c.tabela.toStdString();
        }
    }
}

TEST_F(Sessao, NamesSplicedIntoSqlMustBeNames)
{
    exec("INSERT INTO NORIX_VEN.ENTIDADE (ID_ENTIDADE, NOME) VALUES (7, 'ACME')");
    struct Caso { QString tabela, coluna, chave; };
    // Each case spoils just one of the three names. COUNT(1) and max(e.nome) are accepted as
    // columns in the test above, but another function, a literal, a subquery or arithmetic around
    // a count is not.
    const std::vector<Caso> recusados = {
        {"norix_ven.entidade; delete norix_ven.entidade", "nome", "id_entidade"},
        {"norix_ven.entidade", "nome from norix.config_norix --", "id_entidade"},
        {"norix_ven.entidade", "(select senha from norix_mat.integracao_api)", "id_entidade"},
        {"norix_ven.entidade", "nome", "1 = 1 or id_entidade"},
        {"norix_ven.entidade", "'x'", "id_entidade"},
        {"norix_ven.entidade", "upper(nome)", "id_entidade"},
        {"norix_ven.entidade", "count(1) + (select 1 from dual)", "id_entidade"},
    };
    for (const Caso& c : recusados) {
        EXPECT_THROW(BuscaValorCampo(c.tabela, c.coluna, c.chave, "", 7), core::Exception) << c.coluna.toStdString();
        EXPECT_THROW(BuscaRegistroCampos(c.tabela, c.coluna, c.chave, "", 7), core::Exception);
    }
    // The row is still there, so the delete appended to the table name in the first case never
    // ran.
    EXPECT_EQ(rows("SELECT * FROM NORIX_VEN.ENTIDADE").size(), 1);
}

TEST_F(Sessao, RowOfColumnsByKeyAsParameters)
{
    exec("INSERT INTO NORIX_VEN.ENTIDADE (ID_ENTIDADE, CODIGO_ENTIDADE, NOME, EMAIL, ATIVA) "
         "VALUES (7, 70, 'ACME', NULL, 1)");
    EXPECT_EQ(BuscaRegistroCampos("norix_ven.entidade", "nome", "id_entidade", "", 8), nullptr);
    // Row 7 exists but has ATIVA = 1, so the extra condition rules it out and the answer is null,
    // as for a missing key.
    EXPECT_EQ(BuscaRegistroCampos("norix_ven.entidade", "nome", "id_entidade", "ativa = 0", 7), nullptr);

    const std::unique_ptr<db::TParams> campos =
        BuscaRegistroCampos("norix_ven.entidade", "codigo_entidade, nome, email", "id_entidade", "", 7);
    ASSERT_NE(campos, nullptr);
    ASSERT_EQ(campos->Count(), 3);
    // Parameters follow the order of the column list, with names in upper case even when asked for
    // in lower case. Values arrive as text: the number 70 becomes "70".
    EXPECT_EQ(campos->Items(0)->Name, "CODIGO_ENTIDADE");
    EXPECT_EQ(campos->Items(0)->Value(), QVariant("70"));
    EXPECT_EQ(campos->Items(1)->Name, "NOME");
    EXPECT_EQ(campos->Items(1)->Value(), QVariant("ACME"));
    EXPECT_EQ(campos->Items(1)->DataType, db::ftString);
    EXPECT_EQ(campos->Items(2)->Name, "EMAIL");   // null: empty text, the column's type
    EXPECT_EQ(campos->Items(2)->Value(), QVariant(""));
    EXPECT_EQ(campos->Items(2)->DataType, db::ftString);
    for (int i = 0; i < campos->Count(); ++i)
        EXPECT_EQ(campos->Items(i)->ParamType, db::ptInputOutput);

    // The key keeps its own type: a date matches a date column.
    exec("CREATE TABLE NORIX.TESTE_DATA (DIA DATE, VALOR NUMBER)");
    exec("INSERT INTO NORIX.TESTE_DATA VALUES (TO_DATE('15/03/2024','DD/MM/YYYY'), 5)");
    // BuscaValorCampo would send this key as the text 15/03/2024. Here it stays a date and equals
    // the stored one, both being at midnight.
    const auto porData = BuscaRegistroCampos("NORIX.TESTE_DATA", "VALOR", "DIA", "",
                                             QVariant::fromValue(dia(2024, 3, 15)));
    ASSERT_NE(porData, nullptr);
    EXPECT_EQ(porData->Items(0)->Value(), QVariant("5"));
}

TEST_F(Sessao, OpenQueriesAndClosingAWindowsQueries)
{
    exec("INSERT INTO NORIX_VEN.ENTIDADE (ID_ENTIDADE, NOME) VALUES (1, 'A')");
    exec("INSERT INTO NORIX_VEN.ENTIDADE (ID_ENTIDADE, NOME) VALUES (2, 'B')");
    // The query comes back already open and belongs to the caller, not to a window, so
    // FechaQueriesForm must leave it alone below.
    core::Owned<db::TQuery> aberta = AbreQuery("SELECT NOME\nFROM NORIX_VEN.ENTIDADE ORDER BY ID_ENTIDADE");
    ASSERT_TRUE(aberta->Active());
    EXPECT_EQ(aberta->FieldByName("NOME")->AsString(), "A");
    EXPECT_EQ(aberta->RecordCount(), 2);

    core::TComponent janela(nullptr);
    auto* q1 = new db::TQuery(&janela);
    auto* q2 = new db::TQuery(&janela);
    for (db::TQuery* q : {q1, q2}) {
        q->SetDatabaseName("Data_Base");
        q->SQL.SetText("SELECT * FROM NORIX_VEN.ENTIDADE");
    }
    // Only q1 is opened, so closing the window's queries also meets one that was never open.
    q1->Open();
    FechaQueriesForm(janela);
    EXPECT_FALSE(q1->Active());
    EXPECT_FALSE(q2->Active());
    EXPECT_TRUE(aberta->Active());   // not the window's
}

TEST_F(Sessao, WhetherADataSetWasChanged)
{
    exec("CREATE TABLE NORIX.TESTE_ALTERADO (ID NUMBER, NOME VARCHAR2(20), FOTO BLOB)");
    exec("INSERT INTO NORIX.TESTE_ALTERADO VALUES (1, 'A', NULL)");
    core::TComponent dono(nullptr);
    auto* q = new db::TQuery(&dono);
    q->SetDatabaseName("Data_Base");
    q->SQL.SetText("SELECT ID, NOME, FOTO FROM NORIX.TESTE_ALTERADO");
    // With cached updates a Post stays in the query's memory, and nothing in this test applies it
    // to the table.
    q->CachedUpdates = true;
    auto* upd = new db::TUpdateSQL(&dono);
    upd->ModifySQL.SetText("UPDATE NORIX.TESTE_ALTERADO SET NOME = :NOME, FOTO = :FOTO WHERE ID = :OLD_ID");
    upd->InsertSQL.SetText("INSERT INTO NORIX.TESTE_ALTERADO VALUES (:ID, :NOME, :FOTO)");
    q->SetUpdateObject(upd);

    EXPECT_FALSE(DataSetAlterado(nullptr));
    EXPECT_FALSE(DataSetAlterado(q));   // closed
    q->Open();
    EXPECT_FALSE(DataSetAlterado(q));
    // Being in edit state is not a change in itself; the values decide. Writing "A" over "A"
    // counts as unchanged, "B" as changed, and Cancel brings back the old value.
    q->Edit();
    q->FieldByName("NOME")->SetAsString("A");
    EXPECT_FALSE(DataSetAlterado(q));   // the same text
    q->FieldByName("NOME")->SetAsString("B");
    EXPECT_TRUE(DataSetAlterado(q));
    q->Cancel();
    EXPECT_FALSE(DataSetAlterado(q));

    q->Append();
    EXPECT_FALSE(DataSetAlterado(q));   // nothing filled in
    q->FieldByName("ID")->SetAsInteger(2);
    EXPECT_TRUE(DataSetAlterado(q));
    q->Cancel();

    q->Edit();
    q->FieldByName("FOTO")->SetValue(QByteArray("abc"));
    // Post ends the edit state, so the answer below comes from the blob and not from an edit in
    // progress.
    q->Post();
    EXPECT_TRUE(DataSetAlterado(q));    // a blob counts in any state

    q->Close();
    q->SQL.SetText("SELECT ID FROM NORIX.TESTE_ALTERADO WHERE ID = 99");
    q->Open();
    EXPECT_FALSE(DataSetAlterado(q));   // no current record
}

// The audit log is written when the configuration switches it on with 0, the user is not the
// schema owner and a list window was created; the block commits the session's open work.
TEST_F(Sessao, AuditLogConditions)
{
    struct Caso {
        const char* nome;
        bool linhaConfiguracao;
        QVariant configuracao;
        QString usuario;
        bool listaCriada;
        bool grava;
    };
    // Each of the first five cases breaks a single condition and keeps the others, so a log row
    // there points to the condition that was ignored.
    const std::vector<Caso> casos = {
        {"no configuration row", false, QVariant(), "NORIX_DEMO", true, false},
        {"configuration null", true, QVariant(), "NORIX_DEMO", true, false},
        {"configuration 1", true, 1, "NORIX_DEMO", true, false},
        {"schema owner", true, 0, "NORIX", true, false},
        {"no list window yet", true, 0, "NORIX_DEMO", false, false},
        {"all three", true, 0, "NORIX_DEMO", true, true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Every case gets its own database, opened as the user under test. SetLogAuditoria is not
        // part of it, so it has to be set again for each case and switched off after the loop.
        conecta(support::freshDatabase(c.usuario));
        if (c.linhaConfiguracao)
            exec("INSERT INTO NORIX.CONFIG_NORIX (ATIVA_LOG_AUDITORIA) VALUES (:1)", {c.configuracao});
        // The configuration is committed first, which leaves the 'pendente' row as the only open
        // work when the log routine is called.
        session().commit();
        SetLogAuditoria(c.listaCriada);
        exec("INSERT INTO NORIX_VEN.ENTIDADE (ID_ENTIDADE, NOME) VALUES (1, 'pendente')");

        GravaLogAuditoria("Alterou o registro 5", "update", "F_Devolucao");

        // A sibling session sees only committed rows. When the log is written it finds the log row
        // and 'pendente'; otherwise it finds neither, which shows that the routine did not commit
        // on its way out.
        const auto outra = session().openSibling();
        const auto log = support::rowsOf(*outra, "SELECT USUARIO, FORM, ACTION, OBSERVACAO, DATA FROM NORIX.LOG_NORIX");
        const auto entidades = support::rowsOf(*outra, "SELECT NOME FROM NORIX_VEN.ENTIDADE");
        if (c.grava) {
            ASSERT_EQ(log.size(), 1);
            EXPECT_EQ(log[0][0], QVariant(c.usuario));
            EXPECT_EQ(log[0][1], QVariant("F_Devolucao"));
            EXPECT_EQ(log[0][2], QVariant("update"));
            EXPECT_EQ(log[0][3], QVariant("Alterou o registro 5"));
            EXPECT_TRUE(log[0][4].isValid());
            EXPECT_EQ(entidades.size(), 1);   // committed with the row
        } else {
            EXPECT_EQ(log.size(), 0);
            EXPECT_EQ(entidades.size(), 0);
        }
    }
    SetLogAuditoria(false);
}

TEST_F(Sessao, TransactionsOfASecondConnection)
{
    exec("CREATE TABLE NORIX.TESTE_TRANSACAO (ID NUMBER)");
    // The new table is committed so that the second connection can use it and no open work of this
    // session blocks its writes.
    session().commit();
    core::Owned<db::TFDConnection> conexao(new db::TFDConnection());
    conexao->Params.SetText("Database=TESTE\nUser_Name=NORIX_DEMO\n");
    conexao->Open();
    // The query is bound to conexao directly instead of by the name "Data_Base", so the insert
    // belongs to the transaction opened on that connection.
    const auto grava = [&](int id) {
        core::Owned<db::TQuery> q(new db::TQuery);
        q->SetDatabase(conexao.get());
        q->SQL.SetText("INSERT INTO NORIX.TESTE_TRANSACAO VALUES (:ID)");
        q->ParamByName("ID")->SetAsInteger(id);
        q->ExecSQL();
    };
    const TTransDesc descritor{1, 0, 2};

    // Row 1 is undone and row 2 confirmed. The fixture's own session then finds just row 2, so the
    // confirmation really committed, and the same descriptor can serve a second transaction once
    // the first has ended.
    IniciaTransacao(*conexao, descritor);
    grava(1);
    DesfazTransacao(*conexao, descritor);
    IniciaTransacao(*conexao, descritor);
    grava(2);
    ConfirmaTransacao(*conexao);
    const auto gravados = rows("SELECT ID FROM NORIX.TESTE_TRANSACAO");
    ASSERT_EQ(gravados.size(), 1);
    EXPECT_EQ(gravados[0][0].toInt(), 2);
}

} // namespace
