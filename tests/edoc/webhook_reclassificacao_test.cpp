// The reclassification webhook against a local https peer (the test identity, its authority
// trusted through NORIX_INTEGRACAO_CA): the document that reaches the wire, what the caller gets
// back for each kind of answer, and the log rows the connector's own login writes.
#include "edoc/integration/Conexao.h"
#include "edoc/integration/Reclassificacao.h"
#include "platform/data/TDatabase.h"
#include "server/Users.h"
#include "tests/support/Database.h"
#include "tests/support/net/HttpPeer.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// Fixture for one load. SetUp stores load 77 with one order, one item of product 301 and four
// lots, then an API row whose address is the local peer. A test sets the peer's answer, calls
// posta() and compares the returned text, the request the peer saw and the rows from log().
class Webhook : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Set ahead of freshDatabase() and the connector's logins, so the database is made while
        // the password is already in the environment.
        qputenv("NORIX_ROLE_PASSWORD", "PAPEL42XYZ");
        session_ = support::freshDatabase();
        server::replaceUsers(*session_, true);
        database_ = support::attachDataBase(*session_);
        database_->Params.SetText(QStringLiteral("SERVER NAME=WEBHOOK\nUSER NAME=NORIX_DEMO\n"));
        qputenv("NORIX_INTEGRACAO_CA", QFile::encodeName(support::testCaFile()));
        // The inserts go from parent to child: item type 1, material 30 of that type, products of
        // that material, then the order and what hangs from it.
        exec("INSERT INTO NORIX_FIS.TIPO_ITEM_EFD (ID_TIPO_ITEM_EFD, CODIGO, DESCRICAO) VALUES (1, '04', 'Produto Acabado')");
        exec("INSERT INTO NORIX_MAT.MATERIAL (CODIGO_MATERIAL, NOME, ID_TIPO_ITEM_EFD) VALUES (30, 'Corte bovino', 1)");
        for (auto [seq, codigo] : std::initializer_list<std::pair<int, const char*>>{{301, "P-301"}, {302, "P-302"}, {303, "P-303"}})
            exec("INSERT INTO NORIX_VEN.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_PRODUTO, CODIGO_MATERIAL) VALUES (:1, :2, 30)",
                 {seq, codigo});
        exec("INSERT INTO NORIX_VEN.CONTA_CORRENTE_PRODUTO (SEQUENCIAL_CONTA_CORRENTE, SEQUENCIAL_PRODUTO) VALUES (5, 301)");
        // SEQUENCIAL_ROMANEIO 77 is the default id of posta(). It comes back in the expected
        // document as id_integracao 77 and as ROM77, and the date returns as 2026-12-18 14:30:05,
        // seconds included.
        exec("INSERT INTO NORIX_VEN.PEDIDO (SEQUENCIAL_PEDIDO, CODIGO_EMPRESA, SEQUENCIAL_ROMANEIO, DATA_EMISSAO) "
             "VALUES (10, 1, 77, TO_DATE('18/12/2026 14:30:05', 'DD/MM/YYYY HH24:MI:SS'))");
        // The item's product 301 is the destination: P-301 stands as codigo_produto_destino in
        // both expected entries.
        exec("INSERT INTO NORIX_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO, SEQUENCIAL_PRODUTO, "
             "SEQ_CONTA_CORRENTE_ENTRADA) VALUES (100, 10, 301, 5)");
        // Two boxes of 302 and one of 303 in warehouse 3; one of 301 itself, which moves nothing.
        struct Lote { int id, produto; double peso; };
        // Lots 1 and 2 share a product and become one entry with quantity 2 and peso 20.5 + 19.25
        // = 39.75; lot 3 becomes an entry with quantity 1 and peso 7.
        for (const Lote& l : {Lote{1, 302, 20.5}, Lote{2, 302, 19.25}, Lote{3, 303, 7}, Lote{4, 301, 3}})
            exec("INSERT INTO NORIX_VEN.ITEM_PEDIDO_LOTE (ID_ITEM_PEDIDO_LOTE, SEQUENCIAL_ITEM_PEDIDO, "
                 "SEQUENCIAL_PRODUTO_LOTE, PESO, CODIGO_ALMOXARIFADO) VALUES (:1, 100, :2, :3, 3)",
                 {l.id, l.produto, l.peso});
        // api() stores the address under id 4, the id that the resource row below refers to.
        api("QuorvaneWebhooks", peer_.url("/hooks/").toString());
        exec("INSERT INTO NORIX_MAT.INTEGRACAO_RECURSO (ID_INTEGRACAO_RECURSO, ID_INTEGRACAO_API, NOME_RECURSO, "
             "STORED_PROCEDURE) VALUES (40, 4, 'Reclassificacao', 'reclassificacao')");
    }
    void TearDown() override
    {
        // Environment variables belong to the whole process, so what SetUp set would otherwise
        // reach tests of other fixtures.
        qunsetenv("NORIX_INTEGRACAO_CA");
        qunsetenv("NORIX_ROLE_PASSWORD");
    }
    // Commits after every statement, because the connector works through a login of its own and
    // uncommitted rows of this session would be invisible to it.
    void exec(const QString& sql, const QVariantList& binds = {})
    {
        session_->execute(sql, binds);
        session_->commit();
    }
    // Replaces the API row but keeps id 4, so the resource row still finds it. A null QVariant
    // stores an API without an address. The user name is stored with blanks around it on purpose;
    // see the Authorization check below.
    void api(const QString& nome, const QVariant& url)
    {
        exec("DELETE FROM NORIX_MAT.INTEGRACAO_API");
        exec("INSERT INTO NORIX_MAT.INTEGRACAO_API (ID_INTEGRACAO_API, NOME, URL, USUARIO, SENHA) "
             "VALUES (4, :1, :2, ' erp ', 'segredo-webhook')",
             {nome, url});
    }
    // Rows come in id order, the order of writing. Tests read the columns by position: 0 the id, 1
    // SITUACAO, 2 RESOLVE_INTEGRACAO, 3 ID_RESOLVE_INTEGRACAO, 4 JSON_RETORNO.
    QList<QVariantList> log()
    {
        return support::rowsOf(*session_, "SELECT ID_INTEGRACAO_LOG, SITUACAO, RESOLVE_INTEGRACAO, ID_RESOLVE_INTEGRACAO, "
                                          "JSON_RETORNO, MENSAGEM_RETORNO FROM NORIX_MAT.INTEGRACAO_LOG ORDER BY 1");
    }
    // Uses a new TReclassificacao for each call, so one call can affect the next through the
    // database but not through members of the object.
    QString posta(const QString& id = QStringLiteral("77"))
    {
        TReclassificacao r;
        return r.Post_Reclassificacao(id, "D", "FAT", "N");
    }

    // Members are destroyed in reverse order: the peer first, then database_, and last the session
    // that database_ was attached to.
    std::unique_ptr<server::Session> session_;
    core::Owned<db::TDatabase> database_;
    support::HttpPeer peer_{support::testTlsIdentity()};
};

// The adjacent literals join into one line without breaks. The test compares the whole text, so
// key order, the blank in the address ids and the number format (39.75, but 7 without decimals)
// all count.
const char* const Documento =
    R"({"documento":"Reclassificacao","operacao":"delete","id_integracao":77,"dados":{"codigo_empresa":1,)"
    R"("data":"2026-12-18 14:30:05","documento":"ROM77","itens":[)"
    R"({"codigo_produto_origem":"P-302","codigo_almoxarifado_origem":3,"id_endereco_origem":" ",)"
    R"("codigo_produto_destino":"P-301","codigo_almoxarifado_destino":3,"id_endereco_destino":" ","quantidade":2,"peso":39.75},)"
    R"({"codigo_produto_origem":"P-303","codigo_almoxarifado_origem":3,"id_endereco_origem":" ",)"
    R"("codigo_produto_destino":"P-301","codigo_almoxarifado_destino":3,"id_endereco_destino":" ","quantidade":1,"peso":7}]}})";

TEST_F(Webhook, TheLoadsDocumentReachesTheWireAsSent)
{
    peer_.answer("/hooks/reclassificacao", support::PeerAnswer::text(R"({"status":"OK","message":"recebido"})", 200));
    EXPECT_EQ(posta(), "OK");
    // Fatal on purpose: without a request, lastRequest() below would have nothing to return.
    ASSERT_EQ(peer_.requestCount(), 1);
    const support::PeerRequest r = peer_.lastRequest();
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(QString::fromUtf8(r.body), QString::fromUtf8(Documento));
    // The stored user is ' erp ' and the header is built from erp, so the blanks must be trimmed
    // before encoding.
    EXPECT_EQ(r.header("Authorization"), "Basic " + QByteArray("erp:segredo-webhook").toBase64());
    EXPECT_EQ(r.header("User-Agent"), "Mozilla/3.0 (compatible; Indy Library)");
    const auto l = log();
    ASSERT_EQ(l.size(), 1);
    EXPECT_EQ(l[0].at(1).toString(), "Integração Concluida");
}

// The cases run against the same database and the same load, so the log grows from case to case
// and later calls settle rows that earlier ones left pending.
TEST_F(Webhook, EachAnswerIsJudgedAndLogged)
{
    struct Caso {
        const char* nome;
        support::PeerAnswer resposta;
        QString resultado;
        QStringList situacoes;   // the rows this call wrote
        QString retornoUltimo;   // the last row's answer
    };
    const QString erro403 = R"({"errorCode":"404","status":"Erro","message":"403 : Permissão negada"})";
    // A 200 is not enough for success. With status Erro the call writes a finished row and then a
    // pending one, and the caller gets the bare message; without a status field it writes one
    // pending row. The 403 is put down to the client and the 503 to the server.
    const std::vector<Caso> casos{
        {"erro com mensagem", support::PeerAnswer::text(R"({"status":"Erro","mensagem":"x"})", 200), "x",
         {"Integração Concluida", "Integração Pendente (Cliente)"},
         R"({"errorCode":"404","status":"Erro","message":"x"})"},
        {"sem status", support::PeerAnswer::text(R"({"resultado":"aceito","message":"m"})", 200),
         "Atenção Json fora do padrão esperado pelo Quorvane ERP! Campos esperados: status e message, por favor verifique!",
         {"Integração Pendente (Cliente)"}, R"({"resultado":"aceito","message":"m"})"},
        {"403 vazio", support::PeerAnswer::text("", 403), erro403, {"Integração Pendente (Cliente)"}, ""},
        {"500 com corpo", support::PeerAnswer::text("falhou", 503), "falhou", {"Integração Pendente (Servidor)"}, ""},
        {"aceito", support::PeerAnswer::text(R"({"status":"OK","message":"ok"})", 201), "OK", {"Integração Concluida"},
         R"({"status":"OK","message":"ok"})"},
    };
    // Number of log rows before the current case; the rows from this index on are the ones the
    // case wrote.
    int antes = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        peer_.answer("/hooks/reclassificacao", c.resposta);
        EXPECT_EQ(posta(), c.resultado);
        const auto l = log();
        // Fatal, because with a wrong count the index of the next case's first row would be off
        // and the later comparisons would mislead.
        ASSERT_EQ(l.size(), antes + c.situacoes.size());
        QStringList novas;
        for (int i = antes; i < l.size(); ++i)
            novas << l[i].at(1).toString();
        EXPECT_EQ(novas, c.situacoes);
        EXPECT_EQ(l.last().at(4).toString(), c.retornoUltimo);
        antes = int(l.size());
    }
    // Each call settled the rows still pending of the same key: none is left pending, and each
    // pending one points to a later row.
    for (const QVariantList& row : log()) {
        // Column 2 is 0 once nothing remains to be resolved; a row still waiting has 1, as in the
        // refused connection test.
        EXPECT_EQ(row.at(2).toInt(), 0) << row.at(0).toInt();
        if (!row.at(3).isNull())
            EXPECT_GT(row.at(3).toInt(), row.at(0).toInt());
    }
    // The five calls wrote six rows, two finished and four pending; the four pending ones are
    // those that received a resolving id.
    EXPECT_EQ(support::rowsOf(*session_, "SELECT COUNT(*) FROM NORIX_MAT.INTEGRACAO_LOG WHERE ID_RESOLVE_INTEGRACAO IS NOT NULL"),
              (QList<QVariantList>{{4}}));
}

// What prepara changes stays in place for the later cases, so their order matters. The last case
// still has the http address of the one before it, and its answer about the missing item shows
// that the items are looked up before the address is judged.
TEST_F(Webhook, NothingToSendOrNowhereToSendIt)
{
    struct Caso {
        const char* nome;
        std::function<void()> prepara;
        QString id;
        QString resultado;
    };
    const std::vector<Caso> casos{
        {"carga sem reclassificação", [] {}, "78", "OK"},
        {"recurso de outra API", [&] { api("QuorvaneWebhooks Homologação", peer_.url("/hooks/").toString()); }, "77", "OK"},
        {"API sem endereço", [&] { api("QuorvaneWebhooks", QVariant()); }, "77", "OK"},
        {"endereço sem TLS", [&] { api("QuorvaneWebhooks", "http://127.0.0.1:9/hooks"); }, "77",
         R"({"errorCode":"404","status":"Erro","message":"URL API não é https: as credenciais só são enviadas a um endereço verificado."})"},
        {"sem itens que mudem", [&] { exec("UPDATE NORIX_VEN.ITEM_PEDIDO_LOTE SET SEQUENCIAL_PRODUTO_LOTE = 301"); }, "77",
         "Não foi encontrado o item para a Reclassificacao informada: 77"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        c.prepara();
        EXPECT_EQ(posta(c.id), c.resultado);
    }
    // Checked once after the loop: none of the five cases may have reached the peer or written a
    // log row.
    EXPECT_EQ(peer_.requestCount(), 0);
    EXPECT_EQ(log(), QList<QVariantList>{});
}

TEST_F(Webhook, RefusedConnectionIsLoggedAsNotOnline)
{
    // Opens a peer to learn a free port and closes it at the end of the block, so the address is
    // well formed but nothing listens there.
    quint16 porta = 0;
    {
        support::HttpPeer fechado{support::testTlsIdentity()};
        porta = fechado.port();
    }
    api("QuorvaneWebhooks", QStringLiteral("https://127.0.0.1:%1/hooks/").arg(porta));
    const QString r = posta();
    // The wording of a connection error depends on the network layer, so the test asks just that
    // the text is neither empty nor OK.
    EXPECT_FALSE(r.isEmpty());
    EXPECT_NE(r, "OK");
    const auto l = log();
    ASSERT_EQ(l.size(), 1);
    EXPECT_EQ(l[0].at(1).toString(), "Conexão Recusada (Servidor não está online)");
    // 1 leaves the row open, to be settled by a later call for the same key.
    EXPECT_EQ(l[0].at(2).toInt(), 1);
    EXPECT_FALSE(l[0].at(4).toString().contains("segredo-webhook"));
}

} // namespace
