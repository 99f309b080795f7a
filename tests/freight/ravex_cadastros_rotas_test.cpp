// The Ravex registers and route planner driven from the monitoring window as a user (the picker
// answered, the buttons clicked) against the local peer: the bodies each register call carries,
// the ids stored once and not after a refusal, and the routes imported as loads with their orders,
// read back through the test's own session after the window's work.
// Company 1 (layout X). Orders 81 (customer 10, unknown at Ravex, at delivery place 2 in MG; items
// 811 and 813 of product P1 and 812 of P2) and 82 (customer 11, known; item 821 of P1). Vehicles
// 9 (wheels 05) and 10 (wheels 03) of fleet type 7 (45.5 m³, 14,000 kg), owner 3.
#include "freight/monitoring/Cadastros.h"
#include "freight/monitoring/CadastrosRavex.h"
#include "freight/monitoring/MonitoramentoViagens.h"
#include "freight/monitoring/U_IntegracaoMonitoramentoViagens.h"
#include "freight/monitoring/U_SelecaoRoteirizacao.h"
#include "platform/data/TDatabase.h"
#include "tests/freight/JanelaMonitoramentoTest.h"
#include "tests/freight/RecursosRavex.h"
#include "tests/support/Database.h"
#include "tests/support/Gui.h"
#include "tests/support/net/MonitoramentoPeer.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

// Seeds one small company and the Ravex resource table, drives the window against the peer, and
// then compares the requests the peer recorded, the rows left in the database and the text of the
// log. Each test changes the seeded rows it needs before it opens the window. A picker answer is
// queued before the click that opens the picker, and the request helpers are read after it. The
// RVX and CID numbers expected come from the peer and grow with the calls, so a call added or
// moved shifts the numbers after it.
const char* const RecursosCadastro[][2] = {
    {"enviarGrupoReferencia", "gruposReferencia"},
    {"obterEstado", "estados/:sigla/:pais"},
    {"obterCidade", "cidades/:estadoId/:nome"},
    {"enviarPontoReferencia", "pontosReferencia"},
    {"enviarProdutos", "produtos"},
    {"enviarPedido", "pedidos"},
    {"enviarItensPedido", "pedidos/:id_pedido/itens"},
    {"enviarTipoVeiculo", "tiposVeiculo"},
    {"localizarTransportadora", "transportadoras/"},
    {"enviarVeiculo", "veiculos"},
    {"obterRotas", "rotas?"},
    {"obterItensRota", "rotas/:id_rota/itens"},
    {"cancelarRota", "rotas/:roteiro_integracao_ravex/cancelar"},
    {"cancelarPedido", "rotas/:roteiro_integracao_ravex/pedidos/cancelar"},
    {"alterarPontoReferencia", "pontosReferencia/"},
    {"alterarVeiculo", "veiculos/"},
};

// Bodies compared as compact text (keys in name order), so that a failure shows them.
QString json(const char* texto)
{
    // Parsing and printing again removes the line breaks and key order of the raw literals. A
    // literal with a syntax error parses to a null document and prints as empty text, so a
    // mistyped expectation fails instead of matching a missing body.
    return QString::fromUtf8(QJsonDocument::fromJson(texto).toJson(QJsonDocument::Compact));
}
QString json(const QJsonObject& o)
{
    // An empty object prints as {}, which is what a request that was never made gives through
    // corpo; the failure then shows {} beside the expected body.
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

// Shared state of the tests: the rows SetUp inserts and the request list of peer_. The helpers
// read that list as it stands, so a test that wants only the calls of a later step clears it first
// with clearRequests.
class RavexCadastrosRotas : public JanelaMonitoramentoTest {
protected:
    // Runs before each test. Order matters: the base class prepares the peer and the session used
    // here, the API row comes before its resources, and the resources before the UPDATE of the
    // routes pointer, which would otherwise change no row.
    void SetUp() override
    {
        JanelaMonitoramentoTest::SetUp();
        // The address of the API is the peer's own with "ravex/" added, which is why the recorded
        // paths all begin with /ravex/. Its id 5 is the one the resources and the company's
        // ID_API_RAVEX refer to.
        exec("INSERT INTO NORIX_MAT.INTEGRACAO_API (ID_INTEGRACAO_API, NOME, URL, USUARIO, SENHA) "
             "VALUES (5, 'Ravex', :U, 'usr', 'pwd')",
             {peer_.url().toString() + "ravex/"});
        // Raised before each use, so the first resource gets 61 and both lists share one run of
        // ids without a clash.
        int id = 60;
        const auto recurso = [&](const char* nome, const char* caminho) {
            exec("INSERT INTO NORIX_MAT.INTEGRACAO_RECURSO (ID_INTEGRACAO_RECURSO, ID_INTEGRACAO_API, NOME_RECURSO, "
                 "STORED_PROCEDURE) VALUES (:I, 5, :N, :P)",
                 {++id, nome, caminho});
        };
        // The shared resources go in first, then the ones for registers and routes. The code finds
        // a resource by its name, so a name missing from both lists leaves its call without a
        // path.
        for (const auto& r : freight_test::RecursosRavex)
            recurso(r[0], r[1]);
        for (const auto& r : RecursosCadastro)
            recurso(r[0], r[1]);
        // The pointer is kept as day/month/year text. It is the start of the period the routes are
        // asked for, and the route tests compare it with this exact text to tell whether the
        // period moved on.
        exec("UPDATE NORIX_MAT.INTEGRACAO_RECURSO SET PONTEIRO_INTEGRACAO = '18/12/2026 06:00:00' WHERE NOME_RECURSO = 'obterRotas'");
        exec("INSERT INTO NORIX_FIS.EMPRESA (CODIGO_EMPRESA) VALUES (1)");
        exec("INSERT INTO NORIX_FIS.EMPRESA (CODIGO_EMPRESA) VALUES (2)");
        // Values that come back in the expectations: UN1 is the unidadeId of an order's body, and
        // '9' is the freight mode found on the imported loads.
        exec("INSERT INTO NORIX_VEN.PARAMETROS (CODIGO_EMPRESA, UTILIZA_MONITORAMENTO_VIAGEM, LAYOUT_INTEGRACAO, ID_API_RAVEX, "
             "ID_EMPRESA_RAVEX, FRETE_PADRAO) VALUES (1, 1, 'X', 5, 'UN1', '9')");
        exec("INSERT INTO NORIX_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO, CODIGO_EMPRESA) VALUES (700, 1)");
        exec("INSERT INTO NORIX_VEN.ENTIDADE (ID_ENTIDADE, NOME, EMAIL) VALUES (501, 'Açougue', 'compras@acougue.com.br')");
        exec("INSERT INTO NORIX_FIN.TIPO_CLIENTE (SEQUENCIAL_TIPO_CLIENTE, DESCRICAO) VALUES (4, 'Varejo')");
        // The customer's address is in Campinas, SP, while the delivery place below is in
        // Uberlândia, MG. The two differ in each address field, so a body built from the wrong one
        // is noticed.
        exec("INSERT INTO NORIX_FIN.CLIENTE (CODIGO_CLIENTE, RAZAO_SOCIAL, CGC, INSCRICAO_ESTADUAL, TELEFONE, ID_ENTIDADE, UF, "
             "CIDADE, ENDERECO, NUMERO, BAIRRO, CEP, LATITUDE, LONGITUDE, SEQUENCIAL_TIPO_CLIENTE) VALUES (10, 'Açougue', "
             "'11.222.333/0001-81', '123456', '(19) 3232-1000', 501, 'SP', 'Campinas', 'Rua A', '10', 'Centro', '13000-000', "
             "'-22.9', '-47.0', 4)");
        // No BAIRRO is given here, and the body of the point is expected to carry a single space
        // for it, not the customer's 'Centro'.
        exec("INSERT INTO NORIX_VEN.LOCAL_ENTREGA (SEQUENCIAL_LOCAL_ENTREGA, CODIGO_CLIENTE, ENDERECO, NUMERO, CEP, CIDADE, UF, "
             "LATITUDE, LONGITUDE) VALUES (2, 10, 'Av. Rondon', '77', '38400-100', 'Uberlândia', 'MG', '-18.9', '-48.2')");
        // Customer 11 already has its point, state and city ids, so an order of his needs none of
        // those calls. He shares type 4 with customer 10.
        exec("INSERT INTO NORIX_FIN.CLIENTE (CODIGO_CLIENTE, RAZAO_SOCIAL, UF, CIDADE, SEQUENCIAL_TIPO_CLIENTE, ID_INTEGRACAO_RAVEX, "
             "ID_UF_RAVEX, ID_CIDADE_RAVEX) VALUES (11, 'Mercado', 'PR', 'Curitiba', 4, 'PR11', 'UF-PR', 'CID11')");
        // The type starts without an id, so the first send has to register it; tests that want it
        // known set 'G4' themselves.
        exec("UPDATE NORIX_FIN.TIPO_CLIENTE SET ID_INTEGRACAO_RAVEX = NULL");
        exec("INSERT INTO NORIX_VEN.PEDIDO (SEQUENCIAL_PEDIDO, CODIGO_EMPRESA, CODIGO_CLIENTE, SEQUENCIAL_LOCAL_ENTREGA, "
             "DATA_EMISSAO, DATA_ENTREGA, OBSERVACAO) VALUES (81, 1, 10, 2, DATE '2026-12-18', DATE '2026-12-20', 'Portão 2')");
        exec("INSERT INTO NORIX_VEN.PEDIDO (SEQUENCIAL_PEDIDO, CODIGO_EMPRESA, CODIGO_CLIENTE) VALUES (82, 1, 11)");
        exec("INSERT INTO NORIX_VEN.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_PRODUTO, DESCRICAO, UNIDADE_MEDIDA_INDEA, PESO_BRUTO, "
             "PESO_LIQUIDO) VALUES (1, 'P1', 'Picanha', 'KG', 2.5, 2)");
        exec("INSERT INTO NORIX_VEN.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_PRODUTO, DESCRICAO, UNIDADE_MEDIDA_INDEA, PESO_BRUTO, "
             "PESO_LIQUIDO) VALUES (2, 'P2', 'Alcatra', 'CX', 10, 9.5)");
        // Columns: item, order, product, quantity, unit price. Order 81 adds up to 10 × 3.5 + 4 ×
        // 12.25 + 6 × 3.5 = 35 + 49 + 21 = 105, and its quantities to 10 + 4 + 6 = 20; both totals
        // are checked in the body of the order.
        const double itens[][5] = {{811, 81, 1, 10, 3.5}, {812, 81, 2, 4, 12.25}, {813, 81, 1, 6, 3.5}, {821, 82, 1, 2, 3.5}};
        for (const auto& i : itens)
            exec("INSERT INTO NORIX_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO, SEQUENCIAL_PRODUTO, QUANTIDADE, "
                 "VALOR_UNITARIO) VALUES (:I, :P, :R, :Q, :V)",
                 {i[0], i[1], i[2], i[3], i[4]});
        exec("INSERT INTO NORIX_FRO.TIPO_FROTA (CODIGO_TIPO, DESCRICAO, CAPACIDADE_M3, CAPACIDADE_KG) VALUES (7, 'Truck', 45.5, 14000)");
        exec("INSERT INTO NORIX_FRO.PROPRIETARIO (CODIGO_PROPRIETARIO, DESCRICAO, CNPJ_CPF) VALUES (3, 'Transp', '99888777000166')");
        // Both vehicles share type 7 and owner 3 but differ in tare, 7000 against 7500.5, so the
        // body of the type shows which of them its tare was taken from.
        exec("INSERT INTO NORIX_FRO.EQUIPAMENTO (CODIGO_EQUIPAMENTO, NUMERO_PLACA, NUMERO_PATRIMONIO, TIPO_RODADO, TARA_KG, "
             "CODIGO_PROPRIETARIO, CODIGO_TIPO, ATIVO_INATIVO) VALUES (9, 'ABC1D23', 'F-09', '05', 7000, 3, 7, 'A')");
        exec("INSERT INTO NORIX_FRO.EQUIPAMENTO (CODIGO_EQUIPAMENTO, NUMERO_PLACA, NUMERO_PATRIMONIO, TIPO_RODADO, TARA_KG, "
             "CODIGO_PROPRIETARIO, CODIGO_TIPO, ATIVO_INATIVO) VALUES (10, 'XYZ9K87', 'F-10', '03', 7500.5, 3, 7, 'A')");
    }
    // First column of the first row. With no row it gives an invalid QVariant rather than failing,
    // so a query that finds nothing differs from one that finds 0.
    QVariant valor(const QString& sql) { return linhas(sql).value(0).value(0); }
    // Method and decoded path of each recorded request in the order received. Token requests are
    // left out, since a login may come before any call; an empty list therefore means no register
    // or route call, not that the peer was never reached. The query text is not part of the path.
    QStringList chamadas()
    {
        QStringList r;
        for (const support::PeerRequest& p : peer_.http().requests())
            if (!p.path.endsWith("/token"))
                r << QString::fromUtf8(p.method + " " + QByteArray::fromPercentEncoding(p.path));
        return r;
    }
    // Body of the request number vez, counted from 0, among those with this method and path. The
    // path is compared as recorded, still percent-encoded, unlike the list of chamadas.
    QJsonObject corpo(const QByteArray& metodo, const QByteArray& caminho, int vez = 0)
    {
        // vez is counted down only when method and path both match, because && stops at the first
        // false; moving it forward in the condition would count unrelated requests.
        for (const support::PeerRequest& p : peer_.http().requests())
            if (p.method == metodo && p.path == caminho && vez-- == 0)
                return QJsonDocument::fromJson(p.body).object();
        return {};
    }
    // The picker answered as a user: the orders ticked, the vehicle chosen by its plate.
    void escolhe(const QList<int>& pedidos, const QString& placa = QString())
    {
        // The handler runs later, when the picker opens, so it captures the arguments by copy; a
        // reference would outlive the temporary lists the tests pass.
        user.onModal("TF_SelecaoRoteirizacao", [=](ui::TForm& f) {
            auto& s = static_cast<TF_SelecaoRoteirizacao&>(f);
            // Each line begins with the order number followed by a space, and that number decides
            // the tick. Orders not in the list are unticked, so an empty list clears ticks the
            // picker came up with.
            for (int i = 0; i < s.clbPedidos->Count(); ++i)
                s.clbPedidos->SetChecked(i, pedidos.contains(s.clbPedidos->Items()->Strings(i).section(u' ', 0, 0).toInt()));
            // An empty plate leaves the vehicle as the picker offers it. The test for empty is
            // needed because startsWith is true for an empty text, and each vehicle in turn would
            // be picked.
            for (int i = 0; i < s.cbVeiculo->Items()->Count(); ++i)
                if (!placa.isEmpty() && s.cbVeiculo->Items()->Strings(i).startsWith(placa))
                    s.cbVeiculo->PickFromList(i);
            gui::click(*s.btnConfirma);
            return ui::mrNone;
        });
    }
};

// Order 81 needs every register: type, state and city (on its delivery place), customer, its two
// products (P1 once for two items), the order and its three items; order 82 only itself and its item.
TEST_F(RavexCadastrosRotas, EnviaPedidosRegistraOQueFaltaComSeusCorpos)
{
    // The sequence of calls is itself checked: each register must return its id before the body
    // that refers to it can be built. For example, the point needs the group's RVX102 and the
    // city's CID-103, and the items need the order's RVX107 in their path.
    TF_IntegracaoMonitoramentoViagens& j = abre();
    ASSERT_TRUE(j.btnEnviaPedidos->Visible());
    // Queued before the click, because the picker is modal and must find its answer waiting when
    // it opens.
    escolhe({81, 82});
    gui::click(*j.btnEnviaPedidos);
    user.verify();

    // Ten calls belong to order 81 and two to order 82. Customer 11 has his ids from SetUp and
    // product P1 got its own while order 81 was sent, so order 82 goes straight to its order and
    // item.
    EXPECT_EQ(chamadas(), (QStringList{"POST /ravex/gruposReferencia", "GET /ravex/estados/MG/Brasil",
                                       "GET /ravex/cidades/UF-MG/Uberlândia", "POST /ravex/pontosReferencia",
                                       "POST /ravex/produtos", "POST /ravex/produtos", "POST /ravex/pedidos",
                                       "POST /ravex/pedidos/RVX107/itens", "POST /ravex/pedidos/RVX107/itens",
                                       "POST /ravex/pedidos/RVX107/itens", "POST /ravex/pedidos",
                                       "POST /ravex/pedidos/RVX111/itens"}))
        << log().toStdString();
    EXPECT_EQ(json(corpo("POST", "/ravex/gruposReferencia")), json(R"({"nome":"Varejo"})"));
    // The phone and the postal code lose their punctuation, '(19) 3232-1000' becoming 1932321000
    // and '38400-100' becoming 38400100, while the CNPJ keeps its own. The address, postal code
    // and coordinates are those of the delivery place; name, documents and contact those of the
    // customer.
    EXPECT_EQ(json(corpo("POST", "/ravex/pontosReferencia")),
              json(R"({"codigo":"10","tipoPessoa":"F","cnPjCpf":"11.222.333/0001-81","numeroIdentificacao":"123456",
                       "nome":"Açougue","telefone":"1932321000","email":"compras@acougue.com.br",
                       "contato":"compras@acougue.com.br","endereco":"Av. Rondon, 77","complemento":"","bairro":" ",
                       "cep":"38400100","latitude":"-18.9","longitude":"-48.2","grupoReferenciaId":"RVX102",
                       "cidadeId":"CID-103"})"));
    EXPECT_EQ(json(corpo("POST", "/ravex/produtos")),
              json(R"({"codigo":"P1","descricao":"Picanha","unidade":"KG","pesoLiquido":"2","pesoBruto":"2.5"})"));
    // 20.00 is the sum of the quantities 10 + 4 + 6, written with two decimals; the net weight
    // below has the same value.
    EXPECT_EQ(corpo("POST", "/ravex/pedidos").value("pesoBruto"), "20.00");
    QJsonObject pedido = corpo("POST", "/ravex/pedidos");
    // Only the beginning of the delivery date is checked, which accepts any day from the 20th to
    // the 29th. Both dates are then removed so that the rest of the body can be compared as a
    // whole.
    EXPECT_TRUE(pedido.value("estimativaEntrega").toString().startsWith("2026-12-2")) << pedido.value("estimativaEntrega").toString().toStdString();
    pedido.remove("estimativaEntrega");
    pedido.remove("dataPedido");
    EXPECT_EQ(json(pedido), json(R"({"numero":"81","pesoBruto":"20.00","pesoLiquido":"20.00","valorPedido":"105",
                               "observacoes":"Portão 2","unidadeId":"UN1","pontoReferenciaId":"RVX104"})"));
    // The argument 1 selects the second item sent, 812: quantity 4 at 12.25, with the id that
    // product P2 had just received.
    EXPECT_EQ(json(corpo("POST", "/ravex/pedidos/RVX107/itens", 1)),
              json(R"({"quantidade":"4","valorUnitario":"12.25","produtoId":"RVX106"})"));

    // Each id once, on its own row: the state and city on the delivery place, not the customer.
    EXPECT_EQ(linhas("SELECT ID_UF_RAVEX, ID_CIDADE_RAVEX FROM NORIX_VEN.LOCAL_ENTREGA WHERE SEQUENCIAL_LOCAL_ENTREGA = 2"),
              (QList<QVariantList>{{"UF-MG", "CID-103"}}));
    // NVL turns the missing state id into '-', so the row proves that the customer's own column
    // stayed empty while the point id was written.
    EXPECT_EQ(linhas("SELECT ID_INTEGRACAO_RAVEX, NVL(ID_UF_RAVEX, '-') FROM NORIX_FIN.CLIENTE WHERE CODIGO_CLIENTE = 10"),
              (QList<QVariantList>{{"RVX104", "-"}}));
    EXPECT_EQ(valor("SELECT ID_INTEGRACAO_RAVEX FROM NORIX_FIN.TIPO_CLIENTE"), "RVX102");
    EXPECT_EQ(linhas("SELECT SEQUENCIAL_PRODUTO, ID_INTEGRACAO_RAVEX FROM NORIX_VEN.PRODUTO ORDER BY 1"),
              (QList<QVariantList>{{1, "RVX105"}, {2, "RVX106"}}));
    EXPECT_EQ(linhas("SELECT SEQUENCIAL_PEDIDO, ID_INTEGRACAO_RAVEX FROM NORIX_VEN.PEDIDO ORDER BY 1"),
              (QList<QVariantList>{{81, "RVX107"}, {82, "RVX111"}}));
    // The items follow their number: 811, 812 and 813 received 108 to 110, order 82 then took 111,
    // and its item 112.
    EXPECT_EQ(linhas("SELECT SEQUENCIAL_ITEM_PEDIDO, ID_INTEGRACAO_RAVEX FROM NORIX_VEN.ITEM_PEDIDO ORDER BY 1"),
              (QList<QVariantList>{{811, "RVX108"}, {812, "RVX109"}, {813, "RVX110"}, {821, "RVX112"}}));
    EXPECT_EQ(linhas("SELECT SEQUENCIAL_PEDIDO, SITUACAO_PEDIDO, SITUACAO_INTEGRACAO, NOME_ARQUIVO "
                     "FROM NORIX_VEN.PEDIDO_INTEGRACAO ORDER BY 1"),
              (QList<QVariantList>{{81, "F", "E", "API"}, {82, "F", "E", "API"}}));
    EXPECT_TRUE(log().contains("Pedido 81 integrado com sucesso...")) << log().toStdString();
    // One concluded row for each of the twelve calls listed above, lookups included. The rows of
    // the token renewal are left out because they belong to the login.
    EXPECT_EQ(valor("SELECT COUNT(*) FROM NORIX_MAT.INTEGRACAO_LOG WHERE SITUACAO = 'Integração Concluida' "
                    "AND IDENTIFICADOR NOT LIKE 'Atualização Token%'"), 12);

    // A second send: the picker comes back with both orders still ticked, and Ravex holds everything: no call.
    peer_.http().clearRequests();
    // This handler changes no tick, unlike escolhe, so the two ticks it finds are the ones the
    // window gave the picker.
    user.onModal("TF_SelecaoRoteirizacao", [](ui::TForm& f) {
        auto& s = static_cast<TF_SelecaoRoteirizacao&>(f);
        EXPECT_EQ(s.clbPedidos->Count(), 2);
        EXPECT_TRUE(s.clbPedidos->Checked(0) && s.clbPedidos->Checked(1));
        gui::click(*s.btnConfirma);
        return ui::mrNone;
    });
    gui::click(*j.btnEnviaPedidos);
    EXPECT_EQ(chamadas(), QStringList());
}

// A refused product stops the order: nothing after it is sent, no id is written for it, and the
// next send starts from that product.
TEST_F(RavexCadastrosRotas, ProdutoRecusadoNaoGravaIdEParaOPedido)
{
    // No WHERE: everything that comes before the products is given an id, for both customers, so
    // that the product is the first call the send has to make.
    exec("UPDATE NORIX_FIN.CLIENTE SET ID_INTEGRACAO_RAVEX = 'PR10', ID_UF_RAVEX = 'UF-SP', ID_CIDADE_RAVEX = 'C1'");
    exec("UPDATE NORIX_VEN.LOCAL_ENTREGA SET ID_UF_RAVEX = 'UF-MG', ID_CIDADE_RAVEX = 'C2'");
    exec("UPDATE NORIX_FIN.TIPO_CLIENTE SET ID_INTEGRACAO_RAVEX = 'G4'");
    // The service refuses with status 200 and "success":"false" in the body. A check of the status
    // alone would take this for a success and store an id.
    peer_.http().answer("/ravex/produtos", support::PeerAnswer::text(R"({"success":"false","message":"unidade inválida"})", 200,
                                                                    "application/json"));
    TF_IntegracaoMonitoramentoViagens& j = abre();
    escolhe({81});
    gui::click(*j.btnEnviaPedidos);
    // Order 81 has two products, yet one request is expected: the first refusal ends the send
    // before P2, the order and its items.
    EXPECT_EQ(chamadas(), (QStringList{"POST /ravex/produtos"}));
    EXPECT_TRUE(log().contains("Atenção! Falha no Envio do Produto - {\"success\":\"false\",\"message\":\"unidade inválida\"}"))
        << log().toStdString();
    EXPECT_EQ(valor("SELECT COUNT(*) FROM NORIX_VEN.PRODUTO WHERE ID_INTEGRACAO_RAVEX IS NOT NULL"), 0);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM NORIX_VEN.PEDIDO WHERE ID_INTEGRACAO_RAVEX IS NOT NULL"), 0);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM NORIX_VEN.PEDIDO_INTEGRACAO"), 0);
    // The refusal still leaves its row in the log, with the pending state and not the concluded
    // one; it is the sole row apart from the token ones.
    EXPECT_EQ(linhas("SELECT IDENTIFICADOR, SITUACAO FROM NORIX_MAT.INTEGRACAO_LOG WHERE IDENTIFICADOR NOT LIKE 'Atualização Token%'"),
              (QList<QVariantList>{{"Envio de Produto Pendente INCLUSÃO", "Integração Pendente (Falha)"}}));
}

// The vehicle send: its type once ("peso" the kilograms, "cubagem" the cubic metres, the type's
// greatest tare), the carrier found by its CNPJ, the vehicle with its axles (2 for wheels 05, 3
// for 03); a vehicle already registered is not sent again.
TEST_F(RavexCadastrosRotas, EnviaCargaRegistraTipoTransportadoraEVeiculo)
{
    // Three sends in a row on the same window: vehicle 9, vehicle 10, and vehicle 9 again. The
    // first finds nothing registered, the second finds the type, the third finds the vehicle too.
    TF_IntegracaoMonitoramentoViagens& j = abre();
    escolhe({}, "ABC1D23");
    gui::click(*j.btnEnviaCarga);
    escolhe({}, "XYZ9K87");
    gui::click(*j.btnEnviaCarga);
    escolhe({}, "ABC1D23");
    gui::click(*j.btnEnviaCarga);
    user.verify();

    // The carrier is looked up in each of the three sends, even when the owner already has its id.
    // The third send ends after that lookup, because the vehicle holds an id by then.
    EXPECT_EQ(chamadas(), (QStringList{"POST /ravex/tiposVeiculo", "GET /ravex/transportadoras/99888777000166",
                                       "POST /ravex/veiculos", "GET /ravex/transportadoras/99888777000166",
                                       "POST /ravex/veiculos", "GET /ravex/transportadoras/99888777000166"}))
        << log().toStdString();
    // The tare is 7500.5, that of vehicle 10, although vehicle 9 is the one being sent: the
    // greatest of the type's vehicles is used.
    EXPECT_EQ(json(corpo("POST", "/ravex/tiposVeiculo")),
              json(R"({"nome":"Transp","peso":"14000","cubagem":"45.5","tara":"7500.5","descricao":"","ehCavalo":false})"));
    // The load limits come from the type, 14000 and 45.5, but the tare, 7000, from the vehicle
    // itself. The two ids are the answers to the two calls before it.
    EXPECT_EQ(json(corpo("POST", "/ravex/veiculos")),
              json(R"({"transportadoraId":"TR-99888777000166","tipoVeiculoId":"RVX102","frota":"F-09","placa":"ABC1D23",
                       "peso":"14000","cubagem":"45.5","tara":"7000","eixos":"2","spot":false,"estrangeiro":false})"));
    EXPECT_EQ(corpo("POST", "/ravex/veiculos", 1).value("eixos"), "3");
    EXPECT_EQ(corpo("POST", "/ravex/veiculos", 1).value("tara"), "7500.5");
    EXPECT_EQ(linhas("SELECT CODIGO_EQUIPAMENTO, ID_INTEGRACAO_RAVEX FROM NORIX_FRO.EQUIPAMENTO ORDER BY 1"),
              (QList<QVariantList>{{9, "RVX103"}, {10, "RVX104"}}));
    EXPECT_EQ(valor("SELECT ID_INTEGRACAO_RAVEX FROM NORIX_FRO.TIPO_FROTA"), "RVX102");
    EXPECT_EQ(valor("SELECT ID_INTEGRACAO_RAVEX FROM NORIX_FRO.PROPRIETARIO"), "TR-99888777000166");
    EXPECT_TRUE(log().contains("Veículo já está integrado com Ravex")) << log().toStdString();
}

// The changes of a customer and a vehicle Ravex holds, which no button makes: each goes by PUT to
// the record's own id with the fields it was registered with (the point without its city, the
// vehicle as a spot one), keeps the id the service answers and writes an alteration row; a
// record Ravex does not hold is refused without a request, and a refusal of the service is shown
// and logged pending against the load.
TEST_F(RavexCadastrosRotas, AlteracoesDePontoEVeiculoVaoAoIdDoRegistro)
{
    exec("UPDATE NORIX_FIN.CLIENTE SET ID_INTEGRACAO_RAVEX = 'PR10' WHERE CODIGO_CLIENTE = 10");
    exec("UPDATE NORIX_FIN.TIPO_CLIENTE SET ID_INTEGRACAO_RAVEX = 'G4'");
    exec("UPDATE NORIX_FRO.TIPO_FROTA SET ID_INTEGRACAO_RAVEX = 'TV7'");
    exec("UPDATE NORIX_FRO.EQUIPAMENTO SET ID_INTEGRACAO_RAVEX = 'VE9' WHERE CODIGO_EQUIPAMENTO = 9");
    // The functions are called directly on a context without the window, since there is no button
    // to click. The log lines arrive in linhasContexto with their colours; the reference keeps
    // following it as later calls add lines.
    freight::TMonitoramentoViagens& m = contexto(QStringLiteral("Altera"));
    const auto& linhasLog = linhasContexto;
    freight::CadastroRavex c;
    // The record c carries data from one call to the next: the key is set, the Abre function loads
    // the rows for it, and the change is sent from what was loaded. Changing the key without
    // opening again would leave the previous record in place.
    c.vSequencialPedido = 81;
    ASSERT_TRUE(freight::AbrePedidoRavex(m, c));
    EXPECT_TRUE(freight::alterarPontoReferencia(m, c, m.vIdApi, QStringLiteral("alterarPontoReferencia")));
    c.vCodigoEquipamento = 9;
    ASSERT_TRUE(freight::AbreVeiculoRavex(m, c));
    EXPECT_TRUE(freight::alterarVeiculoRavex(m, c, m.vIdApi, QStringLiteral("alterarVeiculo")));
    EXPECT_EQ(chamadas(), (QStringList{"PUT /ravex/pontosReferencia/PR10", "PUT /ravex/veiculos/VE9"}));
    EXPECT_EQ(json(corpo("PUT", "/ravex/pontosReferencia/PR10")),
              json(R"({"codigo":"10","tipoPessoa":"F","cnPjCpf":"11.222.333/0001-81","numeroIdentificacao":"123456",
                       "nome":"Açougue","telefone":"1932321000","email":"compras@acougue.com.br",
                       "contato":"compras@acougue.com.br","endereco":"Av. Rondon, 77","complemento":"","bairro":" ",
                       "cep":"38400100","latitude":"-18.9","longitude":"-48.2","grupoReferenciaId":"G4"})"));
    // Carrier, plate and axles of the first registration are absent here, and spot is true where
    // the registration sends false.
    EXPECT_EQ(json(corpo("PUT", "/ravex/veiculos/VE9")),
              json(R"({"tipoVeiculoId":"TV7","frota":"F-09","peso":"14000","cubagem":"45.5","tara":"7000","spot":true})"));
    EXPECT_TRUE(linhasLog.contains(qMakePair(QStringLiteral("Ponto de Referência alterado com sucesso..."), freight::CorLog::Verde)));
    // The two rows use their columns differently: the point keeps its Ravex id, PR10, as the key,
    // while the vehicle has its own code 9 as the key and its Ravex id in the identifier.
    EXPECT_EQ(linhas("SELECT L.IDENTIFICADOR, L.CHAVE, L.SITUACAO FROM NORIX_MAT.INTEGRACAO_LOG L "
                     "JOIN NORIX_MAT.INTEGRACAO_RECURSO R ON R.ID_INTEGRACAO_RECURSO = L.ID_INTEGRACAO_RECURSO "
                     "WHERE R.NOME_RECURSO LIKE 'alterar%' ORDER BY L.ID_INTEGRACAO_LOG"),
              (QList<QVariantList>{{"Update de Ponto de Referência Concluído ALTERAÇÃO", "PR10", "Integração Concluida"},
                                   {"VE9 ALTERAÇÃO", "9", "Integração Concluida"}}));
    EXPECT_EQ(valor("SELECT ID_INTEGRACAO_RAVEX FROM NORIX_FIN.CLIENTE WHERE CODIGO_CLIENTE = 10"), "PR10");
    EXPECT_EQ(valor("SELECT ID_INTEGRACAO_RAVEX FROM NORIX_FRO.EQUIPAMENTO WHERE CODIGO_EQUIPAMENTO = 9"), "VE9");

    // Vehicle 10 is not at Ravex: refused, nothing sent.
    peer_.http().clearRequests();
    // The opening succeeds because vehicle 10 exists in the database; it is the change that
    // refuses, as the row has no Ravex id to put in the path.
    c.vCodigoEquipamento = 10;
    ASSERT_TRUE(freight::AbreVeiculoRavex(m, c));
    EXPECT_FALSE(freight::alterarVeiculoRavex(m, c, m.vIdApi, QStringLiteral("alterarVeiculo")));
    EXPECT_EQ(chamadas(), QStringList());
    EXPECT_EQ(linhasLog.last().second, freight::CorLog::Vermelho);

    // The service refuses the point: nothing stored, the red line and the pending row name the load.
    peer_.http().answer("/ravex/pontosReferencia/PR10",
                        support::PeerAnswer::text(R"({"success":"false","message":"cnpj duplicado"})", 200, "application/json"));
    // c still holds order 81, opened at the start; opening vehicle 10 did not disturb it, so the
    // point is sent again without another opening.
    EXPECT_FALSE(freight::alterarPontoReferencia(m, c, m.vIdApi, QStringLiteral("alterarPontoReferencia")));
    EXPECT_EQ(linhasLog.last(), qMakePair(QStringLiteral("Atenção! Falha na Alteração do Ponto de Referência - "
                                                         R"({"success":"false","message":"cnpj duplicado"})"),
                                          freight::CorLog::Vermelho));
    // The condition on SITUACAO leaves out the concluded row of the first change. 700 is the
    // number of the load seeded in SetUp.
    EXPECT_EQ(linhas("SELECT L.IDENTIFICADOR, L.SITUACAO FROM NORIX_MAT.INTEGRACAO_LOG L "
                     "JOIN NORIX_MAT.INTEGRACAO_RECURSO R ON R.ID_INTEGRACAO_RECURSO = L.ID_INTEGRACAO_RECURSO "
                     "WHERE R.NOME_RECURSO = 'alterarPontoReferencia' AND L.SITUACAO <> 'Integração Concluida'"),
              (QList<QVariantList>{{"700 ALTERAÇÃO", "Integração Pendente (Falha)"}}));
}

} // namespace

namespace {

using Rota = support::MonitoramentoPeer::RotaPlanejada;

// Two routes, two loads: each with its vehicle, distance (12,500 m: 12.5 km), the freight mode
// chosen and its orders in their loading order (a null one takes the one before it; a cancelled
// order stays out); the period moves on. The same period again makes no second load, and the
// cancellation sends the first route's id.
TEST_F(RavexCadastrosRotas, ProcessaRetornoImportaUmRomaneioPorRotaECancela)
{
    // Situation 'C' is the cancelled one. The order is planned into route R1 below so that the
    // import has to leave it out.
    exec("INSERT INTO NORIX_VEN.PEDIDO (SEQUENCIAL_PEDIDO, CODIGO_EMPRESA, CODIGO_CLIENTE, SITUACAO) VALUES (84, 1, 10, 'C')");
    // The sequence is made anew so that the loads get known numbers, 900 and 901, which the log
    // text and the later window rely on.
    exec("DROP SEQUENCE NORIX_VEN.SQ_ROMANEIO");
    exec("CREATE SEQUENCE NORIX_VEN.SQ_ROMANEIO START WITH 900 INCREMENT BY 1 NOCACHE");
    // Each pair is an order and its loading order, with -1 for a null one. The plate is written
    // with a hyphen here and without one in the database, and must still find vehicle 9.
    peer_.planeja({"R1", "ABC-1D23", "12500", {{81, 2}, {84, -1}}});
    peer_.planeja({"R2", "XYZ9K87", "8000", {{82, -1}}});
    TF_IntegracaoMonitoramentoViagens& j = abre();
    escolhe({});
    gui::click(*j.btnProcessaRetorno);
    user.verify();

    EXPECT_EQ(chamadas(), (QStringList{"GET /ravex/rotas", "GET /ravex/rotas/R1/itens", "GET /ravex/rotas/R2/itens"}))
        << log().toStdString();
    // The period: the day from the pointer, in UTC.
    const QDateTime ponteiro(QDate(2026, 12, 18), QTime(6, 0));
    const auto iso = [](const QDateTime& d) { return d.toUTC().toString("yyyy-MM-ddTHH:mm:ss.zzzZ").toUtf8(); };
    // The full request list is used here, so index 0 is the login and index 1 the call for the
    // routes. The pointer is read as local time: the hours in the query depend on the machine's
    // time zone, and the expectation is converted the same way.
    EXPECT_EQ(peer_.http().requests().value(1).query, "pDataInicial=" + iso(ponteiro) + "&pDataFinal=" + iso(ponteiro.addDays(1)));
    // Distances come in metres: 12500 / 1000 = 12.5 and 8000 / 1000 = 8, written to both kilometre
    // columns. The condition leaves out the seeded load 700.
    EXPECT_EQ(linhas("SELECT SEQUENCIAL_ROMANEIO, ID_INTEGRACAO_RAVEX, CODIGO_VEICULO, KM_FINAL, KM_TOTAL_VIAGEM_ROTEIRIZACAO, "
                     "CODIGO_MODALIDADE_FRETE, TIPO_TRANSPORTE, LOCAL_EXPEDICAO, FRETE, LIBERADO, EXPEDIDO, VALOR_PEDAGIO "
                     "FROM NORIX_VEN.ROMANEIO WHERE SEQUENCIAL_ROMANEIO > 700 ORDER BY 1"),
              (QList<QVariantList>{{900, "R1", 9, 12.5, 12.5, "9", "PR", "L", "E", 1, 0, 0},
                                   {901, "R2", 10, 8, 8, "9", "PR", "L", "E", 1, 0, 0}}))
        << log().toStdString();
    EXPECT_EQ(linhas("SELECT R.SEQUENCIAL_ROMANEIO, T.NOME_ARQUIVO, T.SITUACAO FROM NORIX_VEN.ROMANEIO R "
                     "JOIN NORIX_VEN.RETORNO_ROTEIRIZADOR T ON T.ID_RETORNO_ROTEIRIZADOR = R.ID_RETORNO_ROTEIRIZADOR ORDER BY 1"),
              (QList<QVariantList>{{900, "Retorno Integração RAVEX", "F"}, {901, "Retorno Integração RAVEX", "F"}}));
    // The import row keeps the plate as the service wrote it, hyphen included. Order 82 came with
    // no loading order and is the first of its route, so it gets 1; the 2 of route R1 does not
    // carry over.
    EXPECT_EQ(linhas("SELECT P.SEQUENCIAL_PEDIDO, P.PLACA, P.ORDEM_CARREGAMENTO, PE.SEQUENCIAL_ROMANEIO, PE.ORDEM_CARREGAMENTO "
                     "FROM NORIX_VEN.RETORNO_ROTEIRIZADOR_PEDIDO P JOIN NORIX_VEN.PEDIDO PE ON PE.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO "
                     "ORDER BY 1"),
              (QList<QVariantList>{{81, "ABC-1D23", 2, 900, 2}, {82, "XYZ9K87", 1, 901, 1}}));
    EXPECT_EQ(valor("SELECT NVL(SEQUENCIAL_ROMANEIO, 0) FROM NORIX_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = 84"), 0);
    EXPECT_TRUE(log().contains("O Pedido 84 está cancelado e não será vinculado ao Romaneio 900")) << log().toStdString();
    EXPECT_NE(valor("SELECT PONTEIRO_INTEGRACAO FROM NORIX_MAT.INTEGRACAO_RECURSO WHERE NOME_RECURSO = 'obterRotas'"),
              "18/12/2026 06:00:00");
    EXPECT_EQ(valor("SELECT COUNT(*) FROM NORIX_MAT.INTEGRACAO_LOG L JOIN NORIX_MAT.INTEGRACAO_RECURSO R "
                    "ON R.ID_INTEGRACAO_RECURSO = L.ID_INTEGRACAO_RECURSO WHERE R.NOME_RECURSO = 'obterRotas' "
                    "AND L.IDENTIFICADOR = 'Roteirização id: R2 concluída... INCLUSÃO'"),
              1);

    // The same routes again: recognised by their ids, no second load.
    escolhe({});
    gui::click(*j.btnProcessaRetorno);
    // Three loads: the seeded 700 and the imported 900 and 901.
    EXPECT_EQ(valor("SELECT COUNT(*) FROM NORIX_VEN.ROMANEIO"), 3);
    EXPECT_TRUE(log().contains("Rota R1 já importada no romaneio 900")) << log().toStdString();

    // The cancellation of load 900's route, and of its orders.
    peer_.http().clearRequests();
    // The window is opened again for load 900, because the cancellation takes the route id from
    // the load it was opened with.
    TF_IntegracaoMonitoramentoViagens& k = abre(900);
    gui::click(*k.btnCancelaRota);
    // Two requests, the route first and then its orders, both with the route id in the path.
    EXPECT_EQ(chamadas(), (QStringList{"PUT /ravex/rotas/R1/cancelar", "PUT /ravex/rotas/R1/pedidos/cancelar"}));
    EXPECT_EQ(peer_.rotasCanceladas(), QStringList{"R1"});
    EXPECT_TRUE(log().contains("Roteirização Cancelada com sucesso...")) << log().toStdString();
}

// A plate of no active vehicle: its inconsistency stays, its route leaves no load, no import row
// and no linked order; the route before it is whole, and the period is asked again next time.
TEST_F(RavexCadastrosRotas, PlacaSemVeiculoNaoDeixaRomaneioPelaMetade)
{
    // The good route comes first on purpose: its load must survive the failure of the second, so
    // the undoing has to be limited to the route that failed.
    peer_.planeja({"R1", "ABC1D23", "1000", {{81, 1}}});
    peer_.planeja({"R2", "ZZZ0A00", "2000", {{82, 1}}});
    TF_IntegracaoMonitoramentoViagens& j = abre();
    escolhe({});
    gui::click(*j.btnProcessaRetorno);

    EXPECT_EQ(linhas("SELECT ID_INTEGRACAO_RAVEX FROM NORIX_VEN.ROMANEIO WHERE SEQUENCIAL_ROMANEIO <> 700"),
              (QList<QVariantList>{{"R1"}}));
    EXPECT_EQ(valor("SELECT COUNT(*) FROM NORIX_VEN.RETORNO_ROTEIRIZADOR"), 1);
    // The number of the load is read by the route id, as the sequence is not restarted in this
    // test. Order 82 must show 0, meaning no load.
    EXPECT_EQ(linhas("SELECT SEQUENCIAL_PEDIDO, NVL(SEQUENCIAL_ROMANEIO, 0) FROM NORIX_VEN.PEDIDO ORDER BY 1"),
              (QList<QVariantList>{{81, valor("SELECT SEQUENCIAL_ROMANEIO FROM NORIX_VEN.ROMANEIO WHERE ID_INTEGRACAO_RAVEX = 'R1'")},
                                   {82, 0}}));
    // The inconsistency must outlast the undoing of its route, since it is what tells the user
    // which plate to register.
    EXPECT_EQ(linhas("SELECT DESCRICAO_INCONSISTENCIA, PLACA, CODIGO_EMPRESA FROM NORIX_VEN.RETORNO_ROTEIRIZADOR_INCONSIS"),
              (QList<QVariantList>{{"Veículo não cadastrado.", "ZZZ0A00", 1}}));
    EXPECT_TRUE(log().contains("Atenção! Veículo não cadastrado, verifique no console de integração\n"
                               "Atenção! Falha na Atualização de Rotas"))
        << log().toStdString();
    // The pointer stays because one route failed. Asking for the same period again brings R1 back
    // too, and the recognition by route id keeps it from becoming a second load.
    EXPECT_EQ(valor("SELECT PONTEIRO_INTEGRACAO FROM NORIX_MAT.INTEGRACAO_RECURSO WHERE NOME_RECURSO = 'obterRotas'"),
              "18/12/2026 06:00:00");
    EXPECT_EQ(valor("SELECT COUNT(*) FROM NORIX_MAT.INTEGRACAO_LOG WHERE IDENTIFICADOR LIKE 'Atualização de Rotas Pendente%'"), 1);
}

} // namespace
