// The Ravex trip of a load against a local https peer playing the service: what each call carries,
// under which delivery, which ids come back to which rows, and the log rows, read back through the
// test's own session. The load: orders 81 (loaded first) and 82, NF-e 1001 of order 81 with two
// items, NF-e 1002 and 1003 of order 82, 1003 carried by two CT-es and 1002 by none.
#include "freight/monitoring/MonitoramentoViagens.h"
#include "freight/monitoring/ViagemRavex.h"
#include "core/TDateTime.h"
#include "tests/freight/RecursosRavex.h"
#include "tests/support/Database.h"
#include "tests/support/net/HttpPeer.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QSet>
#include <QTemporaryDir>
#include <atomic>
#include <gtest/gtest.h>

namespace {

using freight::CorLog;
using freight::TMonitoramentoViagens;

// Runs the real send and cancel of one seeded load against a local peer and compares three traces:
// the requests the peer recorded, the ids and log rows in the database, and the lines given to the
// monitor's sink. SetUp points the API row at the peer, so a run finds it through the stored
// parameters. The peer numbers its answers from one counter, so an id such as ID4 also tells when
// its call was answered. Requests and lines pile up over the runs of a test until it clears them,
// and failures are switched on between runs.
class ViagemRavexTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        session_ = support::freshDatabase();
        database_ = support::attachDataBase(*session_);
        // The test CA certificates go one after another into a single PEM file whose path the
        // environment variable carries. Closing the file writes out the buffered text before the
        // first https call can need it.
        QFile ca(dir_.filePath("ca.pem"));
        ca.open(QIODevice::WriteOnly);
        for (const QSslCertificate& c : support::testCaCertificates())
            ca.write(c.toPem());
        ca.close();
        qputenv("NORIX_INTEGRACAO_CA", QFile::encodeName(ca.fileName()));
        // The base address ends in "/r/", which is why the handler and the expected call lists
        // carry that prefix. The stored token "tok" is the one looked for later in the
        // Authorization header.
        exec("INSERT INTO NORIX_MAT.INTEGRACAO_API (ID_INTEGRACAO_API, NOME, URL, USUARIO, SENHA, TOKEN) "
             "VALUES (5, 'Ravex', :URL, 'usuario', 'senha', 'tok')",
             {peer_.url("/r/").toString()});
        // The counter is raised before use, so the resources get ids 61, 62 and so on in the order
        // of RecursosRavex. The log queries below select by 64, 65, 67 and 68, so a resource
        // inserted ahead of those in the table shifts the ids they rely on.
        int id = 60;
        for (const auto& r : freight_test::RecursosRavex)
            exec("INSERT INTO NORIX_MAT.INTEGRACAO_RECURSO (ID_INTEGRACAO_RECURSO, ID_INTEGRACAO_API, NOME_RECURSO, STORED_PROCEDURE) "
                 "VALUES (:I, 5, :N, :P)",
                 {++id, r[0], r[1]});
        exec("INSERT INTO NORIX_FIS.EMPRESA (CODIGO_EMPRESA) VALUES (1)");
        // ID_API_RAVEX must equal the id of the API row above. The two other ids come back in the
        // trip's body as unidadeId and embarcadorId.
        exec("INSERT INTO NORIX_VEN.PARAMETROS (CODIGO_EMPRESA, LAYOUT_INTEGRACAO, ID_API_RAVEX, ID_EMPRESA_RAVEX, ID_EMBARCADOR_RAVEX) "
             "VALUES (1, 'X', 5, 'UN1', 'EMB1')");
        exec("INSERT INTO NORIX_FRO.PROPRIETARIO (CODIGO_PROPRIETARIO, DESCRICAO, ID_INTEGRACAO_RAVEX) VALUES (3, 'Transp', 'TR3')");
        // The load names only the vehicle, so the carrier id TR3 expected in the trip's body is
        // reached through the vehicle's owner, 3.
        exec("INSERT INTO NORIX_FRO.EQUIPAMENTO (CODIGO_EQUIPAMENTO, NUMERO_PLACA, CODIGO_PROPRIETARIO, ID_INTEGRACAO_RAVEX) "
             "VALUES (9, 'ABC1234', 3, 'VE9')");
        exec("INSERT INTO NORIX_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO, CODIGO_EMPRESA, CODIGO_VEICULO, KM_FINAL) VALUES (700, 1, 9, 320)");
        exec("INSERT INTO NORIX_FIN.TIPO_CLIENTE (SEQUENCIAL_TIPO_CLIENTE, DESCRICAO) VALUES (4, 'Varejo')");
        exec("INSERT INTO NORIX_FIN.CLIENTE (CODIGO_CLIENTE, RAZAO_SOCIAL, UF, BAIRRO, CIDADE, LATITUDE, LONGITUDE, "
             "SEQUENCIAL_TIPO_CLIENTE, ID_INTEGRACAO_RAVEX) VALUES (10, 'Cliente', 'SP', 'Centro', 'Campinas', '-22.9', '-47.0', 4, 'PR10')");
        // City and coordinates differ from the customer's, so a delivery's body shows which of the
        // two was used. Only order 82 refers to this place.
        exec("INSERT INTO NORIX_VEN.LOCAL_ENTREGA (SEQUENCIAL_LOCAL_ENTREGA, CODIGO_CLIENTE, BAIRRO, CIDADE, UF, LATITUDE, LONGITUDE) "
             "VALUES (2, 10, 'Distrito', 'Sumaré', 'SP', '-22.8', '-47.2')");
        exec("INSERT INTO NORIX_VEN.PEDIDO (SEQUENCIAL_PEDIDO, CODIGO_EMPRESA, SEQUENCIAL_ROMANEIO, CODIGO_CLIENTE, ORDEM_CARREGAMENTO) "
             "VALUES (81, 1, 700, 10, 1)");
        // Deliveries run in the reverse of the loading order: this order is loaded second, so it
        // goes out first, with sequence 1.
        exec("INSERT INTO NORIX_VEN.PEDIDO (SEQUENCIAL_PEDIDO, CODIGO_EMPRESA, SEQUENCIAL_ROMANEIO, CODIGO_CLIENTE, ORDEM_CARREGAMENTO, "
             "SEQUENCIAL_LOCAL_ENTREGA) VALUES (82, 1, 700, 10, 2, 2)");
        const int notas[][2] = {{1001, 81}, {1002, 82}, {1003, 82}};
        for (const auto& [nf, pedido] : notas) {
            // The other keys derive from the NF-e id: 1003 gives outgoing note 903, to which the
            // CT-e rows below refer, and document number 6003. With three equal notes the trip
            // must add up to 3 x 100.5 = 301.5 in weight and 3 x 1234.5 = 3703.5 in value, and
            // order 82, with two of them, to 201.
            exec("INSERT INTO NORIX_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, ID_NOTA_FISCAL, SEQUENCIAL_PEDIDO, "
                 "SEQUENCIAL_ROMANEIO, PESO_BRUTO, PESO_LIQUIDO, VALOR_TOTAL, QUANTIDADE_VOLUMES) VALUES (:S, 1, :N, :P, 700, 100.5, 90, 1234.5, 10)",
                 {nf - 100, nf, pedido});
            exec("INSERT INTO NORIX_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, SITUACAO, NUMERO_DOCUMENTO, SERIE, PESO_BRUTO, PESO_LIQUIDO, "
                 "VALOR_TOTAL, QUANTIDADE_VOLUME) VALUES (:N, 'A', :D, '1', 100.5, 90, 1234.5, 10)",
                 {nf, nf + 5000});
        }
        // The weight of 2.5 matters for items sold by the box; an item in KG takes its quantity as
        // its weight.
        exec("INSERT INTO NORIX_VEN.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_PRODUTO, PESO_BRUTO, ID_INTEGRACAO_RAVEX) VALUES (1, 'P1', 2.5, 'RP1')");
        const char* itens[][4] = {{"1", "1001", "KG", "12"}, {"2", "1001", "CX", "4"}, {"3", "1002", "KG", "1"}, {"4", "1003", "KG", "1"}};
        for (const auto& i : itens)
            exec("INSERT INTO NORIX_NFE.ITEM_NOTA (ID_ITEM_NOTA, ID_NOTA_FISCAL, NUMERO_ITEM, CODIGO_PRODUTO, DESCRICAO, UNIDADE, "
                 "QUANTIDADE, VALOR_UNITARIO, QUANTIDADE_VOLUMES) VALUES (:I, :N, 1, 'P1', 'Produto', :U, :Q, 3.75, 2)",
                 {i[0], i[1], i[2], i[3]});
        // Two CT-es carry NF-e 1003's invoice; one of them cancelled carries 1001's.
        exec("INSERT INTO NORIX_FIS.CTE_VIAGEM_PEDIDO (ID_CTE_VIAGEM_PEDIDO, SEQUENCIAL_NOTA_SAIDA) VALUES (1, 903)");
        exec("INSERT INTO NORIX_FIS.CTE_VIAGEM_PEDIDO (ID_CTE_VIAGEM_PEDIDO, SEQUENCIAL_NOTA_SAIDA) VALUES (2, 903)");
        exec("INSERT INTO NORIX_FIS.CTE_VIAGEM_PEDIDO (ID_CTE_VIAGEM_PEDIDO, SEQUENCIAL_NOTA_SAIDA) VALUES (3, 901)");
        exec("INSERT INTO NORIX_FIS.CTE (ID_CTE, SITUACAO, NUMERO_DOCUMENTO, DATA_EMISSAO, VALOR_TOTAL_CARGA, ID_CTE_VIAGEM_PEDIDO) "
             "VALUES (31, 'A', 77, DATE '2026-12-18', 250.75, 1)");
        // Number and value differ from those of CT-e 31, so the body of NF-e 1003 shows which of
        // its two CT-es was taken. The test expects 31's, and one single call for the note.
        exec("INSERT INTO NORIX_FIS.CTE (ID_CTE, SITUACAO, NUMERO_DOCUMENTO, DATA_EMISSAO, VALOR_TOTAL_CARGA, ID_CTE_VIAGEM_PEDIDO) "
             "VALUES (32, 'A', 78, DATE '2026-12-18', 99, 2)");
        exec("INSERT INTO NORIX_FIS.CTE (ID_CTE, SITUACAO, NUMERO_DOCUMENTO, VALOR_TOTAL_CARGA, ID_CTE_VIAGEM_PEDIDO) "
             "VALUES (33, 'C', 79, 10, 3)");

        // The service: every call succeeds and answers a new id, unless the test says otherwise; a
        // trip's delivery is found by its reference point once one was sent to it.
        peer_.setHandler([this](const support::PeerRequest& r) {
            // While no failure is switched on, the text searched for is a control byte that the
            // request paths do not hold, so nothing matches. Otherwise a path is refused when it
            // contains falhaPath_ anywhere. The refusal returns before the counter is raised, so a
            // refused call uses up no id and later ids stay predictable.
            if (r.path.contains(falhaEm_.load() ? falhaPath_ : QByteArray("\x01")))
                return support::PeerAnswer::text("{\"success\":\"false\",\"message\":\"recusado\"}", statusFalha_.load(),
                                                 "application/json");
            // The trip is reported as unknown even after it was sent. A repeated send must
            // therefore rely on the id stored with the load to avoid a second trip.
            if (r.path.startsWith("/r/viagens/identificador/"))
                return support::PeerAnswer::text("{\"success\":\"false\"}", 200, "application/json");
            // Guards entregas_, which the look-up below reads and the delivery call fills.
            QMutexLocker trava(&mutex_);
            const QString caminho = QString::fromUtf8(r.path);
            // Splitting "/r/viagens/ID1/entregas/pontoReferencia/PR10" at the slashes gives an
            // empty part, "r", "viagens" and then "ID1" as part 3, with "PR10" last, so the key is
            // "ID1/PR10". A look-up answers "achada" rather than a numbered id and leaves the
            // counter alone.
            if (r.method == "GET" && caminho.contains("/entregas/pontoReferencia/"))
                return support::PeerAnswer::text(entregas_.contains(caminho.section('/', 3, 3) + '/' + caminho.section('/', -1))
                                                     ? "{\"success\":\"true\",\"data\":\"achada\"}"
                                                     : "{\"success\":\"false\"}",
                                                 200, "application/json");
            // Remembers the delivery under the same key that the look-up builds, then goes on to
            // the common answer below, which gives it its id. As the trip is part of the key, a
            // trip sent after a cancel starts with no deliveries.
            if (r.method == "POST" && caminho.endsWith("/entregas"))
                entregas_.insert(caminho.section('/', 3, 3) + '/'
                                 + QJsonDocument::fromJson(r.body).object().value("pontoReferenciaId").toString());
            return support::PeerAnswer::text("{\"success\":\"true\",\"data\":\"ID" + QByteArray::number(++proximo_) + "\"}",
                                             200, "application/json");
        });
    }
    // The variable belongs to the whole process and names a file in this test's temporary folder,
    // so it must not outlast the test.
    void TearDown() override { qunsetenv("NORIX_INTEGRACAO_CA"); }

    // Commits after each statement, so a later rollback cannot take seeded rows back and other
    // sessions can read them.
    void exec(const QString& sql, const QVariantList& binds = {})
    {
        session_->execute(sql, binds);
        session_->commit();
    }
    // First column of the first row. A query without rows gives an invalid QVariant, which reads
    // as null or 0 just as a NULL does.
    QVariant valor(const QString& sql) { return support::rowsOf(*session_, sql).value(0).value(0); }
    // A NULL turns into an empty string here, which is why the queries that expect gaps select
    // NVL(..., '-').
    QStringList coluna(const QString& sql)
    {
        QStringList r;
        for (const QVariantList& row : support::rowsOf(*session_, sql))
            r << row.value(0).toString();
        return r;
    }

    // Each call builds a new monitor, as a separate run would, so only the database carries state
    // from one send to the next. The sink is set first so that lines from the preparation are kept
    // too, and the parameters are loaded before the authentication because that takes vIdApi from
    // them. Returns the result of the send or the cancel.
    bool envia(bool cancela = false)
    {
        TMonitoramentoViagens m;
        m.vCodigoEmpresa = 1;
        m.vSequencialRomaneio = 700;
        m.sink = [this](const QString& t, CorLog c) { linhas_ << qMakePair(t, c); };
        m.CarregaParametros();
        m.IniciaOperacao(cancela ? "Cancela" : "Envia");
        EXPECT_TRUE(m.Autenticacao(m.vIdApi, "Authenticate"));
        return cancela ? freight::CancelaViagemRavex(m) : freight::EnviaViagemRavex(m);
    }
    // Method and path of the requests since the last clearRequests(), in the peer's order.
    // Comparing the whole list also catches extra, missing or misplaced calls.
    QStringList caminhos()
    {
        QStringList r;
        for (const support::PeerRequest& p : peer_.requests())
            r << QString::fromUtf8(p.method + " " + p.path);
        return r;
    }
    // Gives the first request with exactly this path, or an empty object if there is none. Paths
    // that repeat, such as those of deliveries, notes and items, have to be read by their position
    // in requests() instead.
    QJsonObject corpoDe(const QString& caminho)
    {
        for (const support::PeerRequest& p : peer_.requests())
            if (QString::fromUtf8(p.path) == caminho)
                return QJsonDocument::fromJson(p.body).object();
        return {};
    }
    // Text and colour must both match exactly, but the line may stand anywhere in the list.
    bool viu(const QString& linha, CorLog cor)
    {
        return linhas_.contains(qMakePair(linha, cor));
    }

    // Declared first and so destroyed last: the folder with the CA file outlives the session and
    // the peer.
    QTemporaryDir dir_;
    std::unique_ptr<server::Session> session_;
    // Attached to session_ and declared after it, so it is released while the session still
    // exists.
    core::Owned<db::TDatabase> database_;
    support::HttpPeer peer_{support::testTlsIdentity()};
    // Last id handed out; the first numbered answer is ID1.
    std::atomic<int> proximo_{0};
    std::atomic<bool> falhaEm_{false};
    // The HTTP status of a refusal. With 200 the service answers and says no in the body; 503
    // stands for a service that gives no usable answer.
    std::atomic<int> statusFalha_{200};
    QByteArray falhaPath_;
    QMutex mutex_;
    QSet<QString> entregas_;   // "trip/reference point" of the deliveries sent
    QList<QPair<QString, CorLog>> linhas_;
};

// The bodies are read by position in the call list checked first: 3 is order 82's delivery, 6 is
// NF-e 1002, 8 is NF-e 1003, and 11 and 12 are the items of NF-e 1001. A change in the order of
// calls therefore moves these indexes as well.
TEST_F(ViagemRavexTest, ALoadGoesAsTripDeliveriesNfeAndItemsEachUnderItsOwnDelivery)
{
    // A stored token of an authentication logged now: no login request.
    exec("UPDATE NORIX_MAT.INTEGRACAO_RECURSO SET PONTEIRO_INTEGRACAO = :P WHERE NOME_RECURSO = 'Authenticate'",
         {core::FormatDateTime("dd/mm/yyyy hh:nn:ss", core::Now())});
    ASSERT_TRUE(envia());
    // Each delivery is looked up before it goes: order 82's point is new to the trip, order 81 has
    // the same customer's point, found once 82's delivery went; both are sent, having no id.
    EXPECT_EQ(caminhos(), (QStringList{
                              "GET /r/viagens/identificador/700",
                              "POST /r/viagens",                                  // ID1
                              "GET /r/viagens/ID1/entregas/pontoReferencia/PR10", // order 82: not found
                              "POST /r/viagens/ID1/entregas",                     // order 82, delivered first: ID2
                              "GET /r/viagens/ID1/entregas/pontoReferencia/PR10", // order 81: found
                              "POST /r/viagens/ID1/entregas",                     // order 81: ID3
                              "POST /r/viagens/ID1/entregas/ID2/notas",           // NF-e 1002: ID4
                              "POST /r/viagens/ID1/entregas/ID2/notas/ID4/itens", // item 3: ID5
                              "POST /r/viagens/ID1/entregas/ID2/notas",           // NF-e 1003, once: ID6
                              "POST /r/viagens/ID1/entregas/ID2/notas/ID6/itens", // item 4: ID7
                              "POST /r/viagens/ID1/entregas/ID3/notas",           // NF-e 1001: ID8
                              "POST /r/viagens/ID1/entregas/ID3/notas/ID8/itens", // item 1: ID9
                              "POST /r/viagens/ID1/entregas/ID3/notas/ID8/itens", // item 2: ID10
                          }));
    for (const support::PeerRequest& p : peer_.requests())
        EXPECT_EQ(p.header("Authorization"), "Bearer tok");

    const QJsonObject viagem = corpoDe("/r/viagens");
    EXPECT_EQ(viagem["identificador"].toString(), "700");
    EXPECT_EQ(viagem["pesoBrutoTotal"].toString(), "301.5");
    EXPECT_EQ(viagem["valor"].toString(), "3703.5");
    EXPECT_EQ(viagem["kmEstimado"].toString(), "320");
    EXPECT_EQ(viagem["embarcadorId"].toString(), "EMB1");
    EXPECT_EQ(viagem["unidadeId"].toString(), "UN1");
    EXPECT_EQ(viagem["transportadoraId"].toString(), "TR3");
    EXPECT_EQ(viagem["veiculoId"].toString(), "VE9");
    EXPECT_EQ(viagem["possuiOrdemEspecial"], QJsonValue(false));
    EXPECT_TRUE(viagem["estimativaInicio"].toString().endsWith("Z"));

    // Position 3 is used because both deliveries go to the same path, where a search by path would
    // only find the first.
    const QJsonObject entrega = QJsonDocument::fromJson(peer_.requests()[3].body).object();
    EXPECT_EQ(entrega["sequencia"].toString(), "1");
    EXPECT_EQ(entrega["cidade"].toString(), "Sumaré/SP");   // the delivery place before the customer
    EXPECT_EQ(entrega["latitude"].toString(), "-22.8");
    EXPECT_EQ(entrega["tipoCliente"].toString(), "Varejo");
    EXPECT_EQ(entrega["pontoReferenciaId"].toString(), "PR10");
    EXPECT_EQ(entrega["pesoBruto"].toString(), "201");
    EXPECT_EQ(entrega["dataEstimadaInicioEntrega"], QJsonValue(QJsonValue::Null));

    const QJsonObject comCte = QJsonDocument::fromJson(peer_.requests()[8].body).object();
    EXPECT_EQ(comCte["numero"].toString(), "6003");
    EXPECT_EQ(comCte["numeroCte"].toString(), "77");
    EXPECT_EQ(comCte["valorCte"].toString(), "250.75");
    // Despite the field's name, this carries the id the service gave to the delivery, not the
    // order number 82.
    EXPECT_EQ(comCte["numeroPedido"].toString(), "ID2");
    EXPECT_EQ(comCte["pesoBruto"].toString(), "100.5");
    EXPECT_TRUE(comCte["dataEmissaoCte"].toString().endsWith(".000Z"));
    const QJsonObject semCte = QJsonDocument::fromJson(peer_.requests()[6].body).object();
    // A note without a CT-e must leave the three fields out altogether; contains() would also be
    // true for a field sent as null.
    EXPECT_FALSE(semCte.contains("numeroCte"));
    EXPECT_FALSE(semCte.contains("dataEmissaoCte"));
    EXPECT_FALSE(semCte.contains("valorCte"));

    const QJsonObject caixa = QJsonDocument::fromJson(peer_.requests()[12].body).object();
    EXPECT_EQ(caixa["sequencia"].toString(), "2");
    EXPECT_EQ(caixa["pesoBruto"].toString(), "10");   // 4 boxes of 2.5
    EXPECT_EQ(caixa["pesoLiquido"].toString(), "10");
    EXPECT_EQ(caixa["valorUnitario"].toString(), "3.75");
    EXPECT_EQ(caixa["produtoId"].toString(), "RP1");
    // The KG item weighs its quantity, 12, where the product's weight would have made it 30.
    EXPECT_EQ(QJsonDocument::fromJson(peer_.requests()[11].body).object()["pesoBruto"].toString(), "12");

    EXPECT_EQ(valor("SELECT ID_VIAGEM_MONITORAMENTO FROM NORIX_VEN.ROMANEIO").toString(), "ID1");
    // The rows come by order number, 81 before 82, while the ids follow the sending order, so ID3
    // stands before ID2.
    EXPECT_EQ(coluna("SELECT ID_ENTREGA_MONITORAMENTO FROM NORIX_VEN.PEDIDO ORDER BY SEQUENCIAL_PEDIDO"), (QStringList{"ID3", "ID2"}));
    EXPECT_EQ(coluna("SELECT ID_INTEGRACAO_MONITORAMENTO FROM NORIX_NFE.NOTA_FISCAL ORDER BY ID_NOTA_FISCAL"),
              (QStringList{"ID8", "ID4", "ID6"}));
    EXPECT_EQ(coluna("SELECT ID_INTEGRACAO_MONITORAMENTO FROM NORIX_NFE.ITEM_NOTA ORDER BY ID_ITEM_NOTA"),
              (QStringList{"ID9", "ID10", "ID5", "ID7"}));
    EXPECT_EQ(coluna("SELECT IDENTIFICADOR FROM NORIX_MAT.INTEGRACAO_LOG WHERE ID_INTEGRACAO_RECURSO = 65 ORDER BY ID_INTEGRACAO_LOG"),
              (QStringList(3, "Confirmação de Envio de Nota Fiscal Concluído INCLUSÃO")));
    EXPECT_EQ(coluna("SELECT CHAVE FROM NORIX_MAT.INTEGRACAO_LOG WHERE ID_INTEGRACAO_RECURSO = 64 ORDER BY ID_INTEGRACAO_LOG"),
              (QStringList{"82", "81"}));
    // The delivery found is a consultation row keyed to the load; the one not found writes none.
    EXPECT_EQ(coluna("SELECT IDENTIFICADOR || '|' || CHAVE FROM NORIX_MAT.INTEGRACAO_LOG WHERE ID_INTEGRACAO_RECURSO = 68"),
              QStringList{"Localiza Entrega CONSULTA|700"});
    // One row for the trip, two for deliveries, three for notes, four for items and one for the
    // delivery that was found make 11. The look-ups that found nothing and the reuse of the stored
    // token add none.
    EXPECT_EQ(valor("SELECT COUNT(*) FROM NORIX_MAT.INTEGRACAO_LOG").toInt(), 11);
    EXPECT_TRUE(viu("Viagem Faturada não encontrada", CorLog::Destaque));
    const QList<QPair<QString, CorLog>> entregaDe82{{"Localizando Entrega: 82", CorLog::Preto},
                                                    {"Entrega não encontrada", CorLog::Destaque},
                                                    {"Enviando Entrega", CorLog::Preto},
                                                    {"Entrega do pedido: 82", CorLog::Preto}};
    // The four lines must follow each other without a gap, so the slice is compared as a whole;
    // the assertion on the index keeps a missing first line from giving a misleading slice.
    const qsizetype inicio82 = linhas_.indexOf(entregaDe82.first());
    ASSERT_GE(inicio82, 0);
    EXPECT_EQ(linhas_.mid(inicio82, 4), entregaDe82);
    EXPECT_TRUE(viu("Entrega encontrada", CorLog::Verde));
    EXPECT_TRUE(viu("Notas Fiscal Concluída", CorLog::Verde));

    // Sent again: nothing more than the look-ups goes out.
    peer_.clearRequests();
    // The lines of the first send must go, or "Entrega não encontrada" from that run would break
    // the check below that it does not appear.
    linhas_.clear();
    ASSERT_TRUE(envia());
    EXPECT_EQ(caminhos(), (QStringList{"GET /r/viagens/identificador/700", "GET /r/viagens/ID1/entregas/pontoReferencia/PR10",
                                       "GET /r/viagens/ID1/entregas/pontoReferencia/PR10"}));
    EXPECT_TRUE(viu("Viagem já está integrado com Ravex", CorLog::Destaque));
    EXPECT_FALSE(viu("Entrega não encontrada", CorLog::Destaque));
    EXPECT_TRUE(viu("Entrega do pedido: 82 já está integrado com Ravex", CorLog::Destaque));
    EXPECT_TRUE(viu("Nota Fiscal Documento: 6003 Série: 1 já está integrado com Ravex", CorLog::Destaque));
    EXPECT_TRUE(viu("Item Nota Fiscal: 2 já está integrado com Ravex", CorLog::Destaque));
}

// Four runs share one database and one peer. As refusals use up no ids, the records end up under
// the same numbers as in a send without failures, which lets each step name its paths beforehand.
TEST_F(ViagemRavexTest, ARefusalAtAnyStepKeepsWhatWasSentAndTheNextRunSendsOnlyTheRest)
{
    exec("UPDATE NORIX_MAT.INTEGRACAO_RECURSO SET PONTEIRO_INTEGRACAO = :P WHERE NOME_RECURSO = 'Authenticate'",
         {core::FormatDateTime("dd/mm/yyyy hh:nn:ss", core::Now())});
    // The trip refused with "success" "false": nothing stored, the send reports failure.
    falhaPath_ = "/r/viagens";
    falhaEm_ = true;
    EXPECT_FALSE(envia());
    EXPECT_TRUE(valor("SELECT ID_VIAGEM_MONITORAMENTO FROM NORIX_VEN.ROMANEIO").isNull());
    EXPECT_TRUE(viu("Atenção! Falha no Envio de Viagem Faturada - {\"success\":\"false\",\"message\":\"recusado\"}, verique no "
                    "console de integração",
                    CorLog::Vermelho));
    EXPECT_EQ(coluna("SELECT IDENTIFICADOR || '|' || SITUACAO FROM NORIX_MAT.INTEGRACAO_LOG"),
              QStringList{"Envio de Viagem Faturada Pendente INCLUSÃO|Integração Pendente (Falha)"});

    // The items of the second NF-e refused: the trip, deliveries and first NF-e with its item stay.
    falhaPath_ = "/notas/ID6/itens";
    peer_.clearRequests();
    EXPECT_FALSE(envia());
    EXPECT_EQ(coluna("SELECT NVL(ID_INTEGRACAO_MONITORAMENTO, '-') FROM NORIX_NFE.ITEM_NOTA ORDER BY ID_ITEM_NOTA"),
              (QStringList{"-", "-", "ID5", "-"}));
    EXPECT_EQ(coluna("SELECT NVL(ID_INTEGRACAO_MONITORAMENTO, '-') FROM NORIX_NFE.NOTA_FISCAL ORDER BY ID_NOTA_FISCAL"),
              (QStringList{"-", "ID4", "ID6"}));
    // A delivery look-up the service does not answer stops the send before any delivery goes.
    falhaPath_ = "/pontoReferencia/";
    statusFalha_ = 503;
    peer_.clearRequests();
    linhas_.clear();
    EXPECT_FALSE(envia());
    EXPECT_EQ(caminhos(), (QStringList{"GET /r/viagens/identificador/700", "GET /r/viagens/ID1/entregas/pontoReferencia/PR10"}));
    ASSERT_FALSE(linhas_.isEmpty());
    EXPECT_TRUE(linhas_.last().first.startsWith("Atenção! Falha no Localiza Entrega - ")) << linhas_.last().first.toStdString();
    EXPECT_EQ(linhas_.last().second, CorLog::Vermelho);
    // Switching the flag off is enough; the path and status left behind are read only while it is
    // on.
    falhaEm_ = false;
    peer_.clearRequests();
    ASSERT_TRUE(envia());
    // NF-e 1003 already has ID6, so only its item is sent under it, taking ID7. NF-e 1001 then
    // becomes ID8, with its two items after it.
    EXPECT_EQ(caminhos(), (QStringList{"GET /r/viagens/identificador/700", "GET /r/viagens/ID1/entregas/pontoReferencia/PR10",
                                       "GET /r/viagens/ID1/entregas/pontoReferencia/PR10", "POST /r/viagens/ID1/entregas/ID2/notas/ID6/itens",
                                       "POST /r/viagens/ID1/entregas/ID3/notas", "POST /r/viagens/ID1/entregas/ID3/notas/ID8/itens",
                                       "POST /r/viagens/ID1/entregas/ID3/notas/ID8/itens"}));
}

// What a send killed at any moment leaves, as another session reads it: every record with its id
// and its log row or neither, and at the latest once an NF-e's items are done, all sent until then.
TEST_F(ViagemRavexTest, AtEveryCallEachRecordIsCommittedWithItsLogRowOrNotAtAll)
{
    exec("UPDATE NORIX_MAT.INTEGRACAO_RECURSO SET PONTEIRO_INTEGRACAO = :P WHERE NOME_RECURSO = 'Authenticate'",
         {core::FormatDateTime("dd/mm/yyyy hh:nn:ss", core::Now())});
    // A second session sees only what was committed, which is what would remain if the send
    // stopped at that moment.
    const auto outra = session_->openSibling();
    const auto contagem = [&](const QString& sql) { return support::rowsOf(*outra, sql).value(0).value(0).toInt(); };
    const QString itensComId = "SELECT COUNT(*) FROM NORIX_NFE.ITEM_NOTA WHERE ID_INTEGRACAO_MONITORAMENTO IS NOT NULL";
    QList<int> itensAntesDeCadaNota;
    TMonitoramentoViagens m;
    m.vCodigoEmpresa = 1;
    m.vSequencialRomaneio = 700;
    // The sink runs in the middle of the send, so each chosen line serves as a point at which to
    // compare ids with log rows. Other lines are passed over. The monitor is built here instead of
    // through envia() because it needs this sink.
    m.sink = [&](const QString& t, CorLog) {
        const bool nota = t.startsWith("Nota Fiscal Documento: ");
        if (!nota && !t.startsWith("Item Nota Fiscal: ") && !t.startsWith("Entrega do pedido: "))
            return;
        EXPECT_EQ(contagem(itensComId),
                  contagem("SELECT COUNT(*) FROM NORIX_MAT.INTEGRACAO_LOG WHERE IDENTIFICADOR LIKE 'Envio Itens da Nota Fiscal%'"))
            << t.toStdString();
        EXPECT_EQ(contagem("SELECT COUNT(*) FROM NORIX_NFE.NOTA_FISCAL WHERE ID_INTEGRACAO_MONITORAMENTO IS NOT NULL"),
                  contagem("SELECT COUNT(*) FROM NORIX_MAT.INTEGRACAO_LOG WHERE IDENTIFICADOR LIKE 'Confirmação de Envio de Nota%'"))
            << t.toStdString();
        EXPECT_EQ(contagem("SELECT COUNT(*) FROM NORIX_VEN.PEDIDO WHERE ID_ENTREGA_MONITORAMENTO IS NOT NULL"),
                  contagem("SELECT COUNT(*) FROM NORIX_MAT.INTEGRACAO_LOG WHERE IDENTIFICADOR LIKE 'Confirmação de Envio de Entrega%'"))
            << t.toStdString();
        // Equal counts alone would also hold if everything were committed at the very end, as 0
        // equals 0. The item counts taken before each note show that the work is committed along
        // the way.
        if (nota)
            itensAntesDeCadaNota << contagem(itensComId);
    };
    m.CarregaParametros();
    m.IniciaOperacao("Envia");
    ASSERT_TRUE(m.Autenticacao(m.vIdApi, "Authenticate"));
    ASSERT_TRUE(freight::EnviaViagemRavex(m));
    // NF-e 1002 (one item), 1003 (one item), then 1001.
    EXPECT_EQ(itensAntesDeCadaNota, (QList<int>{0, 1, 2}));
    EXPECT_EQ(contagem(itensComId), 4);
    EXPECT_EQ(contagem("SELECT COUNT(*) FROM NORIX_MAT.INTEGRACAO_LOG WHERE IDENTIFICADOR LIKE 'Envio Itens da Nota Fiscal%'"), 4);
}

// The load is sent, cancelled, sent again and then cancelled with a refusal. The first send uses
// ID1 to ID10 and the cancel's answer takes ID11, so the second trip is ID12 and its deliveries
// are looked up under a trip the peer holds none for.
TEST_F(ViagemRavexTest, TheCancelClearsEveryIdOfTheLoadSoALaterSendStartsAfresh)
{
    exec("UPDATE NORIX_MAT.INTEGRACAO_RECURSO SET PONTEIRO_INTEGRACAO = :P WHERE NOME_RECURSO = 'Authenticate'",
         {core::FormatDateTime("dd/mm/yyyy hh:nn:ss", core::Now())});
    ASSERT_TRUE(envia());
    peer_.clearRequests();
    ASSERT_TRUE(envia(true));
    // The cancel goes straight to the stored trip id, without a look-up before it.
    ASSERT_EQ(peer_.requestCount(), 1);
    EXPECT_EQ(peer_.lastRequest().method, "PUT");
    EXPECT_EQ(peer_.lastRequest().path, "/r/viagens/ID1/cancelar");
    EXPECT_EQ(peer_.lastRequest().body, "{\"motivoId\":20020}");
    EXPECT_TRUE(valor("SELECT ID_VIAGEM_MONITORAMENTO FROM NORIX_VEN.ROMANEIO").isNull());
    // COUNT of a column skips NULLs, so 0 means that no row kept an id.
    EXPECT_EQ(valor("SELECT COUNT(ID_ENTREGA_MONITORAMENTO) FROM NORIX_VEN.PEDIDO").toInt(), 0);
    EXPECT_EQ(valor("SELECT COUNT(ID_INTEGRACAO_MONITORAMENTO) FROM NORIX_NFE.NOTA_FISCAL").toInt(), 0);
    EXPECT_EQ(valor("SELECT COUNT(ID_INTEGRACAO_MONITORAMENTO) FROM NORIX_NFE.ITEM_NOTA").toInt(), 0);
    EXPECT_EQ(valor("SELECT IDENTIFICADOR FROM NORIX_MAT.INTEGRACAO_LOG WHERE ID_INTEGRACAO_RECURSO = 67").toString(),
              "Cancelamento Viagem Faturada Concluído ALTERAÇÃO");
    EXPECT_TRUE(viu("Viagem Faturada cancelada com sucesso", CorLog::Verde));

    // A refused cancel clears nothing.
    peer_.clearRequests();
    ASSERT_TRUE(envia());
    // The refusal comes with status 200, so the cancel has to read "success" in the body before it
    // clears anything. All four items must still have the ids of the second send.
    falhaPath_ = "/cancelar";
    falhaEm_ = true;
    EXPECT_FALSE(envia(true));
    EXPECT_FALSE(valor("SELECT ID_VIAGEM_MONITORAMENTO FROM NORIX_VEN.ROMANEIO").isNull());
    EXPECT_EQ(valor("SELECT COUNT(ID_INTEGRACAO_MONITORAMENTO) FROM NORIX_NFE.ITEM_NOTA").toInt(), 4);
}

} // namespace
