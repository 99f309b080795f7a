// Database links: tables, sequences and stand-ins named `@LINK` reach a second database file,
// unknown links raise ORA-02019, and one transaction spans both databases.
#include "server/Session.h"
#include "tests/support/Database.h"

#include <QFileInfo>
#include <QTemporaryDir>

using server::OracleError;
using support::DatabaseTest;
using support::LinkedDatabase;
using support::rowsOf;

namespace {

// The base fixture's session is the local side and master_ the side reached as @MASTER. Both hold
// item 1, in order 10 here and in order 20 there, so the order number a statement returns shows
// which file answered.
class DatabaseLinkTest : public DatabaseTest {
protected:
    void SetUp() override
    {
        master_ = std::make_unique<LinkedDatabase>(session());
        // The same order number on both sides, with different clients, tells the sides apart.
        exec("INSERT INTO norix_ven.item_pedido (sequencial_item_pedido, sequencial_pedido) VALUES (1, 10)");
        // Committed so that a rollback inside a test undoes only what that test wrote.
        session().commit();
        master_->exec("INSERT INTO norix_ven.item_pedido (sequencial_item_pedido, sequencial_pedido) VALUES (1, 20)");
    }
    // Asks the linked database through its own session and not through the link, so the SQL names
    // no @MASTER. A write made through the link has to be committed before it is read this way.
    QVariant remote(const QString& sql) { return master_->session().selectValue(sql); }

    std::unique_ptr<LinkedDatabase> master_;
};

TEST_F(DatabaseLinkTest, TablesSequencesAndRoutinesReachTheOtherDatabase)
{
    EXPECT_EQ(value("SELECT sequencial_pedido FROM norix_ven.item_pedido@MASTER").toInt(), 20);
    // The lower-case link name must reach the same database as MASTER. Item 1 joins to item 1 and
    // the local order comes first, hence 10/20.
    EXPECT_EQ(value("SELECT l.sequencial_pedido || '/' || r.sequencial_pedido FROM norix_ven.item_pedido l, "
                    "norix_ven.item_pedido@master r WHERE r.sequencial_item_pedido = l.sequencial_item_pedido")
                  .toString(),
              "10/20");

    // Each side's sequence gives its own numbers.
    const qlonglong local = value("SELECT norix_ven.sq_item_pedido_lote.NEXTVAL FROM dual").toLongLong();
    exec("INSERT INTO norix_ven.item_pedido_lote@MASTER (id_item_pedido_lote, sequencial_item_pedido, quantidade) "
         "VALUES (norix_ven.sq_item_pedido_lote.nextval@MASTER, 1, 4)");
    exec("INSERT INTO norix_ven.item_pedido_lote@MASTER (id_item_pedido_lote, sequencial_item_pedido, quantidade) "
         "VALUES (norix_ven.sq_item_pedido_lote.nextval@MASTER, 1, 3)");
    // The two inserts drew 1 and 2 from the linked sequence, and neither moved the local one,
    // which goes on to local + 1.
    EXPECT_EQ(value("SELECT norix_ven.sq_item_pedido_lote.CURRVAL@MASTER FROM dual").toLongLong(), 2);
    EXPECT_EQ(value("SELECT norix_ven.sq_item_pedido_lote.NEXTVAL FROM dual").toLongLong(), local + 1);

    // A procedure called through the link updates that side's item from that side's boxes.
    exec("BEGIN norix_ven.pkg_item_pedido_lote.atualiza_item_pedido@MASTER(1); "
         "norix.pkg_rpl.enable_replication_mode@MASTER; END;");
    exec("UPDATE norix_ven.item_pedido_lote@MASTER SET peso = 2 WHERE quantidade = 3");
    exec("DELETE norix_ven.item_pedido_lote@MASTER WHERE quantidade = 4");
    session().commit();
    // 7 is 4 + 3, added up when the procedure ran. The box of 4 is deleted afterwards, and that
    // does not change the item.
    EXPECT_EQ(remote("SELECT quantidade_expedido FROM norix_ven.item_pedido").toInt(), 7);
    EXPECT_EQ(remote("SELECT COUNT(*) || '/' || SUM(peso) FROM norix_ven.item_pedido_lote").toString(), "1/2");
    EXPECT_TRUE(value("SELECT quantidade_expedido FROM norix_ven.item_pedido").isNull());
    EXPECT_EQ(value("SELECT COUNT(*) FROM norix_ven.item_pedido_lote").toInt(), 0);
    // The package state of the other side is its own.
    EXPECT_TRUE(session().packageState("NORIX.PKG_RPL.REPLICATION_MODE@MASTER").toBool());
    EXPECT_FALSE(session().packageState("NORIX.PKG_RPL.REPLICATION_MODE").toBool());

    // A function through the link reads that side's tables.
    master_->exec("INSERT INTO norix_ven.produto (sequencial_produto, codigo_produto, codigo_material) VALUES (5, 5, 77)");
    // Only the linked side has a product of material 77 with a child, so the function gives 1
    // there and 0 here. Joined as text that is 10: two answers, not the number ten.
    master_->exec("INSERT INTO norix_ven.composicao (sequencial_produto, sequencial_produto_filho) VALUES (5, 6)");
    EXPECT_EQ(value("SELECT norix_mat.composicao_virtual@MASTER(77) || norix_mat.composicao_virtual(77) FROM dual")
                  .toString(),
              "10");

    // A sibling login reaches the same link.
    auto sibling = session().openSibling();
    // The sibling is not given the link by the test. It finds the one box left, since the delete
    // was committed above.
    EXPECT_EQ(sibling->selectValue("SELECT COUNT(*) FROM norix_ven.item_pedido_lote@MASTER").toInt(), 1);
}

TEST_F(DatabaseLinkTest, AnUnknownLinkRaisesOra02019)
{
    // The link name stands in turn on a table read, a sequence, a function, an update and a
    // procedure in a block, and each must end in the same error.
    for (const char* statement : {"SELECT 1 FROM norix_ven.pedido@OUTRO",
                                  "SELECT norix_ven.sq_item_pedido_lote.nextval@OUTRO FROM dual",
                                  "SELECT norix_mat.composicao_virtual@OUTRO(1) FROM dual",
                                  "UPDATE norix_ven.item_pedido@OUTRO SET expedido = 1",
                                  "BEGIN norix.pkg_rpl.enable_replication_mode@OUTRO; END;"}) {
        try {
            exec(QString::fromUtf8(statement));
            ADD_FAILURE() << statement;
        } catch (const OracleError& e) {
            EXPECT_EQ(e.code(), 2019) << statement;
            EXPECT_EQ(e.text(), "ORA-02019: connection description for remote database not found") << statement;
        }
    }
    // MASTER is unknown too in a database to which no link was attached.
    auto alone = support::freshDatabase();
    EXPECT_THROW(alone->selectValue("SELECT COUNT(*) FROM norix_ven.pedido@MASTER"), OracleError);
}

TEST_F(DatabaseLinkTest, OneTransactionSpansBothDatabases)
{
    // Gives the local and linked box counts as one text, read by the session that wrote them, so
    // rows not yet committed are counted.
    const auto counts = [&] {
        return value("SELECT (SELECT COUNT(*) FROM norix_ven.item_pedido_lote) || '/' || "
                     "(SELECT COUNT(*) FROM norix_ven.item_pedido_lote@MASTER) FROM dual").toString();
    };
    exec("INSERT INTO norix_ven.item_pedido_lote (id_item_pedido_lote, sequencial_item_pedido) VALUES (1, 1)");
    exec("INSERT INTO norix_ven.item_pedido_lote@MASTER (id_item_pedido_lote, sequencial_item_pedido) VALUES (1, 1)");
    EXPECT_EQ(counts(), "1/1");
    session().rollback();
    EXPECT_EQ(counts(), "0/0");

    // A block that fails after writing both sides leaves neither.
    EXPECT_THROW(exec("BEGIN\n"
                      "  INSERT INTO norix_ven.item_pedido_lote (id_item_pedido_lote, sequencial_item_pedido) VALUES (2, 1);\n"
                      "  INSERT INTO norix_ven.item_pedido_lote@MASTER (id_item_pedido_lote, sequencial_item_pedido)\n"
                      "  VALUES (2, 1);\n"
                      "  INSERT INTO norix_ven.item_pedido_lote@MASTER (id_item_pedido_lote) VALUES (3);\n"
                      "END;"),
                 OracleError);
    // The block's first two inserts give the same columns as those that succeeded above; the third
    // leaves out sequencial_item_pedido. No rollback is called here, so 0/0 shows that the failed
    // block undid its own rows on both sides.
    EXPECT_EQ(counts(), "0/0");

    // A commit reaches both files.
    exec("INSERT INTO norix_ven.item_pedido_lote (id_item_pedido_lote, sequencial_item_pedido) VALUES (4, 1)");
    exec("INSERT INTO norix_ven.item_pedido_lote@MASTER (id_item_pedido_lote, sequencial_item_pedido) VALUES (4, 1)");
    session().commit();
    EXPECT_EQ(remote("SELECT id_item_pedido_lote FROM norix_ven.item_pedido_lote").toInt(), 4);
    EXPECT_EQ(counts(), "1/1");
}

} // namespace

namespace {

// Another program holding the linked file in write-ahead mode keeps it there: a transaction that
// writes both files is then refused and undone, as its commit could not be atomic; one that
// writes a single file commits. Once the file is free, the next login's link commits across.
TEST(DatabaseLinkFiles, ACommitAcrossAFileLeftInWriteAheadModeIsRefused)
{
    QTemporaryDir dir;
    const QString mainFile = dir.filePath("local.db"), masterFile = dir.filePath("master.db");
    auto other = server::Session::openFile(masterFile);
    other->execute("INSERT INTO norix_ven.item_pedido (sequencial_item_pedido, sequencial_pedido) VALUES (1, 20)");
    other->commit();
    auto local = server::Session::openFile(mainFile);
    local->attachLink("MASTER", masterFile);
    const auto counts = [&](server::Session& s) {
        return s.selectValue("SELECT (SELECT COUNT(*) FROM norix_ven.item_pedido_lote) || '/' || "
                             "(SELECT COUNT(*) FROM norix_ven.item_pedido_lote@MASTER) FROM dual").toString();
    };
    local->execute("INSERT INTO norix_ven.item_pedido_lote (id_item_pedido_lote, sequencial_item_pedido) VALUES (1, 1)");
    local->execute("INSERT INTO norix_ven.item_pedido_lote@MASTER (id_item_pedido_lote, sequencial_item_pedido) VALUES (1, 1)");
    try {
        // The refusal comes only here: both inserts have gone through, and the journal mode
        // matters once the two files have to commit together.
        local->commit();
        ADD_FAILURE() << "committed across a write-ahead file";
    } catch (const OracleError& e) {
        EXPECT_EQ(e.code(), 2055);
        // Only the start is compared, up to the reason. The path is made absolute because the
        // message names the file that way.
        EXPECT_TRUE(e.text().startsWith("ORA-02055: distributed update operation failed; rollback required ("
                                        + QFileInfo(masterFile).absoluteFilePath() + " is open in write-ahead mode"))
            << e.text().toStdString();
    }
    // No rollback is called: the refused commit must itself have ended the transaction and dropped
    // both inserts.
    EXPECT_FALSE(local->inTransaction());
    EXPECT_EQ(counts(*local), "0/0");
    local->execute("INSERT INTO norix_ven.item_pedido_lote@MASTER (id_item_pedido_lote, sequencial_item_pedido) VALUES (2, 1)");
    local->commit();
    // The other session sees box 2 alone, as box 1 was undone with the refused commit.
    EXPECT_EQ(other->selectValue("SELECT COUNT(*) FROM norix_ven.item_pedido_lote").toInt(), 1);

    // Both sessions must be gone before the files are opened again, or the linked one would still
    // be held in write-ahead mode.
    other.reset();
    local.reset();
    auto again = server::Session::openFile(mainFile);
    again->attachLink("MASTER", masterFile);
    again->execute("INSERT INTO norix_ven.item_pedido_lote (id_item_pedido_lote, sequencial_item_pedido) VALUES (3, 1)");
    // Deletes the box left by the single-file commit, so this transaction writes both files: box 3
    // here and none there gives 1/0.
    again->execute("DELETE norix_ven.item_pedido_lote@MASTER WHERE id_item_pedido_lote = 2");
    again->commit();
    EXPECT_EQ(counts(*again), "1/0");
}

} // namespace
