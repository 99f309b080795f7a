// The monitoring window driven as a user (and as the fiscal document manager drives it) against
// the local peer that plays Trafegus and Pathfind: what each call carries, what the load, the
// vehicle and the driver keep, and the log rows, read back through the test's own session.
// The load 700 of company 1: orders 81 (loaded first: the destination) and 82 (at a delivery
// place), NF-e 5001 of order 81 and 5002 of 82, an authorised CT-e 77 carrying 5001's invoice.
#include "edoc/U_eDoc.h"
#include "freight/monitoring/Trafegus.h"
#include "freight/monitoring/U_IntegracaoMonitoramentoViagens.h"
#include "globals/U_NORIX.h"
#include "core/Exceptions.h"
#include "platform/data/TDatabase.h"
#include "tests/freight/EntregaAoMonitoramento.h"
#include "tests/freight/JanelaMonitoramentoTest.h"
#include "tests/freight/RecursosRavex.h"
#include "tests/support/Database.h"
#include "tests/support/Gui.h"
#include "tests/support/net/MonitoramentoPeer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

// Plays the user of the monitoring window against a local HTTP peer and judges every run by what
// it leaves behind: the requests the peer recorded, the window's log and the rows in the database.
// SetUp seeds one load that is complete enough to be sent to Trafegus; a test that needs another
// service, a missing assistant or other answers changes those rows or the peer first and then
// opens the window or builds a context. Data flows from the seeded rows through the send into
// request bodies, and the ids in the peer's answers flow back into the same rows. The peer's
// request list grows during a test, so later checks look at the last request or clear the list.
class MonitoramentoJanela : public JanelaMonitoramentoTest {
protected:
    void SetUp() override
    {
        // The base fixture has to run first, because the lines below already use its peer_ and
        // exec.
        JanelaMonitoramentoTest::SetUp();
        // This value is expected back in the X-App-Trafegus header of each Trafegus request, so it
        // must be set before anything is sent.
        qputenv("NORIX_TRAFEGUS_APP", "123");
        // A request path is built from three parts: the API's URL, the resource's path and the
        // record's key. With "trafegus/" and "veiculo/" the plate ABC1D23 gives
        // /trafegus/veiculo/ABC1D23, so the slashes at the ends matter.
        const QString base = peer_.url().toString();
        exec("INSERT INTO NORIX_MAT.INTEGRACAO_API (ID_INTEGRACAO_API, NOME, URL, USUARIO, SENHA, DOMINIO) "
             "VALUES (7, 'Trafegus', :U, 'usr', 'pwd', NULL)", {base + "trafegus/"});
        exec("INSERT INTO NORIX_MAT.INTEGRACAO_API (ID_INTEGRACAO_API, NOME, URL, USUARIO, SENHA, DOMINIO) "
             "VALUES (8, 'Pathfind', :U, 'usr', 'pwd', 'OP1')", {base + "pathfind/"});
        // Each entry holds the API id, the resource name and the path, which is kept in the
        // STORED_PROCEDURE column. A look-up path ends in a slash because the key is appended to
        // it, while an insert path has none. The parts written with a colon are replaced:
        // viagem/:id_viagem/status becomes viagem/105/status for trip 105, and liberacao/:idRoute
        // becomes liberacao/R1.
        const char* recursos[][3] = {
            {"7", "Authenticate", ""}, {"7", "BuscarVeiculo", "veiculo/"}, {"7", "EnviarVeiculo", "veiculo"},
            {"7", "BuscarMotorista", "motorista/"}, {"7", "EnviarMotorista", "motorista"},
            {"7", "BuscarAjudante", "ajudante/"}, {"7", "EnviarAjudante", "ajudante"},
            {"7", "BuscarTransportador", "transportador/"}, {"7", "EnviarTransportador", "transportador"},
            {"7", "InserirViagem", "viagem"}, {"7", "AtualizarViagem", "viagem/:id_viagem/status"},
            {"7", "cancelarViagem", "viagem/:id_viagem/status"},
            {"8", "Authenticate", "login"}, {"8", "confirmarCarregamento", "carregamento"},
            {"8", "consultarliberacaoViagem", "liberacao/:idRoute"}, {"8", "liberarViagem", "liberacao/:idRoute"},
            {"8", "consultaliberacaoViagem", "liberacao/:idRoute"}, {"8", "reverterliberacaoViagem", "reverter/:idRoute"},
        };
        // The id is raised before use, so the 18 resources take 71 to 88. Tests that add resources
        // start at 101 or 201 to stay clear of them.
        int id = 70;
        for (const auto& r : recursos)
            exec("INSERT INTO NORIX_MAT.INTEGRACAO_RECURSO (ID_INTEGRACAO_RECURSO, ID_INTEGRACAO_API, NOME_RECURSO, "
                 "STORED_PROCEDURE) VALUES (:I, :A, :N, :P)",
                 {++id, r[0], r[1], r[2]});
        // The municipality code 3509502 is what the trip's origin must carry, and the state SP is
        // the one the invoices' destination states are held against when the trip type is chosen.
        exec("INSERT INTO NORIX_FIS.EMPRESA (CODIGO_EMPRESA, NOME_FANTASIA, CGC, UF, ENDERECO, NUMERO, BAIRRO, CEP, CIDADE, "
             "CODIGO_MUNICIPIO) VALUES (1, 'Frigorífico', '12345678000195', 'SP', 'Rua A', '10', 'Centro', '13000000', "
             "'Campinas', '3509502')");
        // LAYOUT_INTEGRACAO picks the service: 'T' is Trafegus here, and tests switch it to 'P'
        // for Pathfind or 'X' for Ravex. The ids 7 and 8 point at the two API rows above, and 55
        // must come out as viag_pgpg_codigo.
        exec("INSERT INTO NORIX_VEN.PARAMETROS (CODIGO_EMPRESA, UTILIZA_MONITORAMENTO_VIAGEM, LAYOUT_INTEGRACAO, "
             "ID_API_CARGA_TRAFEGUS, ID_API_CARGA_PATHFIND, CODIGO_PGR_PADRAO) VALUES (1, 1, 'T', 7, 8, 55)");
        exec("INSERT INTO NORIX_FRO.EQUIPAMENTO (CODIGO_EQUIPAMENTO, NUMERO_PLACA, UF_PLACA, TIPO_RODADO, ATIVO_INATIVO) "
             "VALUES (9, 'ABC1D23', 'SP', '03', 'A')");
        exec("INSERT INTO NORIX_VEN.ENTIDADE (ID_ENTIDADE, NOME, CPF_CNPJ) VALUES (501, 'João Motorista', '11122233344')");
        exec("INSERT INTO NORIX_VEN.ENTIDADE (ID_ENTIDADE, NOME, CPF_CNPJ) VALUES (502, 'Zé Ajudante', '55566677788')");
        // The load names its driver by CODIGO_FUNCIONARIO 31, and the employee leads through
        // ID_ENTIDADE 501 to the name and CPF. The entity id, not the employee's, is the key
        // written in the log rows for driver and assistant.
        exec("INSERT INTO NORIX_RH.FUNCIONARIO (ID_FUNCIONARIO, CODIGO_FUNCIONARIO, NOME, ID_ENTIDADE) "
             "VALUES (1, 31, 'João Motorista', 501)");
        exec("INSERT INTO NORIX_RH.FUNCIONARIO (ID_FUNCIONARIO, CODIGO_FUNCIONARIO, NOME, ID_ENTIDADE) "
             "VALUES (2, 32, 'Zé Ajudante', 502)");
        exec("INSERT INTO NORIX_VEN.TRANSPORTADORA (SEQUENCIAL_TRANSPORTADORA, RAZAO_SOCIAL, CGC, ID_ENTIDADE) "
             "VALUES (4, 'Transportes Rápidos', '99888777000166', 600)");
        // The load ties the rows above together: vehicle 9, driver 31, assistant 32 and
        // transporter 4. Its own plate is written with a space, 'ABC 1D23', whereas the caption
        // and the requests are expected to show ABC1D23.
        exec("INSERT INTO NORIX_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO, CODIGO_EMPRESA, CODIGO_VEICULO, CODIGO_MOTORISTA, "
             "CODIGO_ENTREGADOR, PLACA_VEICULO, SEQUENCIAL_TRANSPORTADORA, POLYLINE_ROTEIRIZADOR) "
             "VALUES (700, 1, 9, 31, 32, 'ABC 1D23', 4, 'poly123')");
        exec("INSERT INTO NORIX_FIN.CIDADE (CODIGO_CIDADE, NOME, UF, CODIGO_IBGE) VALUES (1, 'Sumaré', 'SP', 3552403)");
        exec("INSERT INTO NORIX_FIN.CIDADE (CODIGO_CIDADE, NOME, UF, CODIGO_IBGE) VALUES (2, 'Curitiba', 'PR', 4106902)");
        // The address is 48 characters long so that it cannot fit whole: 48 plus a comma plus the
        // four digits of 1234 makes 53, three more than the limit of 50. The accents in the trade
        // name are there to show that they are removed on the way out.
        exec("INSERT INTO NORIX_FIN.CLIENTE (CODIGO_CLIENTE, RAZAO_SOCIAL, NOME_FANTAZIA, CGC, UF, ENDERECO, NUMERO, BAIRRO, "
             "CEP, CIDADE, CODIGO_CIDADE, LATITUDE, LONGITUDE) VALUES (10, 'Açougue', 'AÇOUGUE SÃO JOÃO', '11.222.333/0001-81', "
             "'SP', :E, '1234', 'Centro', '13170-000', 'Sumaré', 1, '-22.8219001', '-47.2669')",
             {QString(48, u'R')});
        // This is the boundary case of the same limit: 45 characters, a comma and four digits make
        // exactly 50, so nothing may be cut.
        exec("INSERT INTO NORIX_VEN.LOCAL_ENTREGA (SEQUENCIAL_LOCAL_ENTREGA, CODIGO_CLIENTE, ENDERECO, NUMERO, BAIRRO, CEP, "
             "CIDADE, UF, CODIGO_CIDADE) VALUES (2, 11, :E, '1234', 'Batel', '80420-000', 'Curitiba', 'PR', 2)",
             {QString(45, u'L')});
        // Customer 11 has no address of its own, so the address sent for order 82 can only have
        // come from delivery place 2.
        exec("INSERT INTO NORIX_FIN.CLIENTE (CODIGO_CLIENTE, RAZAO_SOCIAL, NOME_FANTAZIA, CGC, UF) "
             "VALUES (11, 'Mercado', 'MERCADO', '22333444000190', 'PR')");
        // Both orders share route R1 but have different points, which lets the Pathfind test check
        // that points are gathered under one route instead of being sent one by one.
        exec("INSERT INTO NORIX_VEN.PEDIDO (SEQUENCIAL_PEDIDO, CODIGO_EMPRESA, SEQUENCIAL_ROMANEIO, CODIGO_CLIENTE, "
             "ORDEM_CARREGAMENTO, ROTA_MONITORAMENTO_ID, ROTA_MONITORAMENTO_POI) VALUES (81, 1, 700, 10, 1, 'R1', 'P1')");
        exec("INSERT INTO NORIX_VEN.PEDIDO (SEQUENCIAL_PEDIDO, CODIGO_EMPRESA, SEQUENCIAL_ROMANEIO, CODIGO_CLIENTE, "
             "ORDEM_CARREGAMENTO, SEQUENCIAL_LOCAL_ENTREGA, ROTA_MONITORAMENTO_ID, ROTA_MONITORAMENTO_POI) "
             "VALUES (82, 1, 700, 11, 2, 2, 'R1', 'P2')");
        const char* notas[][4] = {{"5001", "81", "10", "SP"}, {"5002", "82", "11", "PR"}};
        for (const auto& n : notas) {
            // The outgoing note's id is the NF-e id less 4000, so 5001 gives 1001, the number the
            // CT-e link below refers to. Two notes of 1000.25 make the load's value 2000.50.
            exec("INSERT INTO NORIX_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, ID_NOTA_FISCAL, SEQUENCIAL_PEDIDO, "
                 "SEQUENCIAL_ROMANEIO, CODIGO_CLIENTE, VALOR_TOTAL, SITUACAO) VALUES (:S, 1, :N, :P, 700, :C, 1000.25, 'I')",
                 {QString::number(QString(n[0]).toInt() - 4000), n[0], n[1], n[2]});
            // The document number is the NF-e id plus 10000, so 5001 becomes 15001. Keeping the
            // two apart shows which of them is sent as the invoice number.
            exec("INSERT INTO NORIX_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, CODIGO_EMPRESA, SITUACAO, NUMERO_DOCUMENTO, SERIE, "
                 "VALOR_TOTAL, UF_DEST) VALUES (:N, 1, 'A', :D, '1', 1000.25, :U)",
                 {n[0], QString::number(QString(n[0]).toInt() + 10000), n[3]});
        }
        // Only note 1001 is linked to a CT-e. Order 81 therefore has a transport document to send
        // and order 82 has none.
        exec("INSERT INTO NORIX_FIS.CTE_VIAGEM_PEDIDO (ID_CTE_VIAGEM_PEDIDO, SEQUENCIAL_NOTA_SAIDA) VALUES (1, 1001)");
        exec("INSERT INTO NORIX_FIS.CTE (ID_CTE, SITUACAO, NUMERO_DOCUMENTO, VALOR_PRESTACAO_SERVICO_TOTAL, "
             "ID_CTE_VIAGEM_PEDIDO) VALUES (31, 'A', 77, 150.5, 1)");
    }
    void TearDown() override
    {
        // The environment belongs to the whole process, so a value left set would reach whatever
        // tests run after this one.
        qunsetenv("NORIX_TRAFEGUS_APP");
        JanelaMonitoramentoTest::TearDown();
    }

    // Gives the first row only. When the query finds nothing the result is an empty list, so a
    // comparison fails in the normal way instead of reading past the end.
    QVariantList linha(const QString& sql) { return support::rowsOf(*session_, sql).value(0); }
    // Keeps just the first column of each row, which is why the queries on the log join several
    // columns with ' | '. The order of the result is only fixed if the query has an ORDER BY.
    QStringList coluna(const QString& sql)
    {
        QStringList r;
        for (const QVariantList& row : support::rowsOf(*session_, sql))
            r << row.value(0).toString();
        return r;
    }
    // Lists method and path in the order the peer received them, so comparing the whole list also
    // proves that no extra call was made.
    QStringList chamadas()
    {
        QStringList r;
        for (const support::PeerRequest& p : peer_.http().requests())
            r << QString::fromUtf8(p.method + " " + p.path);
        return r;
    }
    // Returns the first request that matches both method and path exactly; a later one to the same
    // address has to be read through lastRequest. If none matches, or the body is not a JSON
    // object, the result is an empty object.
    QJsonObject corpo(const QByteArray& metodo, const QByteArray& caminho)
    {
        for (const support::PeerRequest& p : peer_.http().requests())
            if (p.method == metodo && p.path == caminho)
                return QJsonDocument::fromJson(p.body).object();
        return {};
    }
};

// The send of a load Trafegus knows nothing of: each record inserted, the trip inserted and put
// into effect, the codes and states stored, one log row per call.
TEST_F(MonitoramentoJanela, EnviaCadastraTudoInsereEEfetivaAViagem)
{
    TF_IntegracaoMonitoramentoViagens& j = abre();
    EXPECT_EQ(j.Caption(), "Integração Monioramento de Viagem - Trafegus");
    EXPECT_EQ(j.dbPlaca->Caption(), "ABC1D23");
    EXPECT_FALSE(j.btnEnviaCarga->Visible());
    gui::click(*j.btn_Envia);

    // The peer knows none of the records, so each look-up is followed by an insert. It numbers
    // what it creates from 101: vehicle 101, driver 102, assistant 103, transporter 104 and then
    // the trip, which is why the last call goes to 105.
    EXPECT_EQ(chamadas(), (QStringList{"GET /trafegus/veiculo/ABC1D23", "POST /trafegus/veiculo",
                                       "GET /trafegus/motorista/11122233344", "POST /trafegus/motorista",
                                       "GET /trafegus/ajudante/55566677788", "POST /trafegus/ajudante",
                                       "GET /trafegus/transportador/99888777000166", "POST /trafegus/transportador",
                                       "POST /trafegus/viagem", "PUT /trafegus/viagem/105/status"}))
        << log().toStdString();
    // Trafegus has no login call in the list above; the user and password travel with each request
    // instead, next to the application header.
    for (const support::PeerRequest& p : peer_.http().requests()) {
        EXPECT_EQ(p.header("Authorization"), "Basic " + QByteArray("usr:pwd").toBase64());
        EXPECT_EQ(p.header("X-App-Trafegus"), "123");
    }
    EXPECT_EQ(corpo("POST", "/trafegus/veiculo"),
              QJsonDocument::fromJson(R"({"veiculo":[{"placa":"ABC1D23","tipo_veiculo":"2"}]})").object());
    EXPECT_EQ(corpo("POST", "/trafegus/ajudante"),
              QJsonDocument::fromJson(R"({"ajudante":[{"cpf_ajudante":"55566677788","nome":"Zé Ajudante"}]})").object());
    // The body is compared byte by byte, including its leading space. The service's numbers are
    // not those of the load's column: sending status 1 leaves STATUS_MONITORAMENTO at 2, and the
    // cancel, which sends 2, leaves it at 3.
    EXPECT_EQ(peer_.http().lastRequest().body, R"( {"status_viagem": {"id_novo_status": 1}})");

    const QJsonObject v = corpo("POST", "/trafegus/viagem").value("viagem").toArray().first().toObject();
    EXPECT_EQ(v.value("viag_codigo_externo"), "700");
    EXPECT_EQ(v.value("viag_ttra_codigo"), "2");   // NF-e 5002 leaves the state
    EXPECT_EQ(v.value("viag_pgpg_codigo"), "55");
    // The sum of both NF-e, 1000.25 + 1000.25, goes out as text with two decimals. The CT-e's
    // value further down is expected as 150.5, without a padded zero.
    EXPECT_EQ(v.value("viag_valor_carga"), "2000.50");
    EXPECT_EQ(v.value("coordenadas"), "poly123");
    EXPECT_EQ(v.value("motoristas").toArray(), (QJsonArray{QJsonObject{{"cpf_moto", "11122233344"}}}));
    EXPECT_EQ(v.value("origem").toObject().value("cida_descricao_ibge"), "3509502");
    const QJsonArray locais = v.value("locais").toArray();
    ASSERT_EQ(locais.size(), 2);
    // The customer's 48-character address is cut so that address, comma and number fit in 50.
    EXPECT_EQ(locais[0].toObject().value("logradouro"), QString(45, u'R') + ",1234");
    EXPECT_EQ(locais[0].toObject().value("vloc_descricao"), "ACOUGUE SAO JOAO");
    EXPECT_EQ(locais[0].toObject().value("cida_descricao_ibge"), "3552403");
    // The invoices are nested inside the CT-e that carries them, and they are identified by
    // document number 15001, not by id 5001.
    EXPECT_EQ(locais[0].toObject().value("conhecimentos").toArray(),
              QJsonDocument::fromJson(R"([{"vlco_numero":"77","vlco_valor":"150.5","notas_fiscais":)"
                                      R"([{"vnfi_numero":"15001","vnfi_pedido":"81","vnfi_valor":"1000.25"}]}])")
                  .array());
    EXPECT_EQ(locais[1].toObject().value("logradouro"), QString(45, u'L') + ",1234");
    // An order without a CT-e must leave the key out altogether; an empty array would fail here.
    EXPECT_FALSE(locais[1].toObject().contains("conhecimentos"));
    EXPECT_EQ(locais[1].toObject().value("sigla_estado"), "PR");
    const QJsonObject destino = v.value("destino").toObject();
    // The destination is order 81's address again, but here it keeps all 48 characters because the
    // number is not joined to it. The cut applies only to the entries in locais.
    EXPECT_EQ(destino.value("logradouro"), QString(48, u'R'));
    EXPECT_EQ(destino.value("conhecimentos").toArray().size(), 1);

    EXPECT_EQ(linha("SELECT STATUS_MONITORAMENTO, ID_VIAGEM_TRAFEGUS FROM NORIX_VEN.ROMANEIO WHERE SEQUENCIAL_ROMANEIO = 700"),
              (QVariantList{"2", "105"}));
    EXPECT_EQ(linha("SELECT ID_INTEGRACAO_TRAFEGUS FROM NORIX_FRO.EQUIPAMENTO WHERE CODIGO_EQUIPAMENTO = 9").value(0), "101");
    // The assistant's code is kept in the same column as the driver's, each on its own employee
    // row.
    EXPECT_EQ(coluna("SELECT ID_MOTORISTA_TRAFEGUS FROM NORIX_RH.FUNCIONARIO ORDER BY ID_FUNCIONARIO"),
              (QStringList{"102", "103"}));
    // Ten calls leave seven rows, since the look-ups of vehicle, driver and transporter that found
    // nothing write none. CHAVE depends on the record: the load for the vehicle and the trip, the
    // entity for driver and assistant, and the CNPJ for the transporter.
    EXPECT_EQ(coluna("SELECT IDENTIFICADOR || ' | ' || SITUACAO || ' | ' || CHAVE || ' | ' || MENSAGEM_RETORNO "
                     "FROM NORIX_MAT.INTEGRACAO_LOG ORDER BY ID_INTEGRACAO_LOG"),
              (QStringList{"EnviarVeiculo Placa: ABC1D23 INCLUSÃO | Integração Concluida | 700 | Sucesso",
                           "EnviarMotorista Romaneio: 700 INCLUSÃO | Integração Concluida | 501 | Sucesso",
                           // The assistant's look-up is logged whatever it finds, before its insert.
                           "BuscarAjudante Romaneio:700 CONSULTA | Integração Concluida | 502 | Sucesso",
                           "EnviarAjudante Romaneio: 700 INCLUSÃO | Integração Concluida | 502 | Sucesso",
                           "EnviarTransportador Romaneio: 700 INCLUSÃO | Integração Concluida | 99888777000166 | Sucesso",
                           "InserirViagem Romaneio: 700 INCLUSÃO | Integração Concluida | 700 | Sucesso",
                           "Efetivando viagem INCLUSÃO | Integração Concluida | 700 | Sucesso"}));
    EXPECT_TRUE(j.vViagemFaturada());
    // The button stays enabled after a send, so the refusal of the second click comes from the
    // handler's own check and not from a disabled control.
    EXPECT_TRUE(j.btn_Envia->Enabled());

    // Sent: a second send is refused before any call; the cancel asks first and moves the trip to 3.
    const int antes = peer_.http().requestCount();
    gui::click(*j.btn_Envia);
    EXPECT_TRUE(log().contains("Atenção Viagem Enviada!"));
    EXPECT_EQ(peer_.http().requestCount(), antes);
    // The answer must be registered before the click, because the question comes up while the
    // click is still being handled.
    user.expectMessage("Atenção! Confirma o cancelamento?!").answer(ui::mrYes);
    gui::click(*j.btnCancela);
    EXPECT_EQ(peer_.http().lastRequest().path, "/trafegus/viagem/105/status");
    EXPECT_EQ(peer_.http().lastRequest().body, R"( {"status_viagem": {"id_novo_status": 2}})");
    EXPECT_EQ(linha("SELECT STATUS_MONITORAMENTO FROM NORIX_VEN.ROMANEIO WHERE SEQUENCIAL_ROMANEIO = 700").value(0), "3");
}

// Records Trafegus knows are only looked up; a trip it refuses leaves the load as it was, is
// logged pending and is not put into effect.
TEST_F(MonitoramentoJanela, ViagemRecusadaNaoGravaNadaNoRomaneio)
{
    peer_.conhece("veiculo", "ABC1D23", "V1");
    peer_.conhece("motorista", "11122233344", "M1");
    peer_.conhece("ajudante", "55566677788", "A1");
    peer_.conhece("transportador", "99888777000166", "T1");
    // The refusal comes with HTTP 200 and an error list in the body, so the status code alone is
    // not enough to treat a trip as accepted.
    peer_.http().answer("/trafegus/viagem", support::PeerAnswer::text(
                                                R"({"error":["PGR inexistente"]})", 200, "application/json"));
    TF_IntegracaoMonitoramentoViagens& j = abre();
    gui::click(*j.btn_Envia);
    EXPECT_EQ(chamadas(), (QStringList{"GET /trafegus/veiculo/ABC1D23", "GET /trafegus/motorista/11122233344",
                                       "GET /trafegus/ajudante/55566677788", "GET /trafegus/transportador/99888777000166",
                                       "POST /trafegus/viagem"}));
    EXPECT_TRUE(log().contains(R"(["PGR inexistente"])")) << log().toStdString();
    EXPECT_FALSE(j.vViagemFaturada());
    // NVL turns the empty columns into '-', so the check shows that the row was found and its
    // fields are empty.
    EXPECT_EQ(linha("SELECT NVL(STATUS_MONITORAMENTO, '-'), NVL(ID_VIAGEM_TRAFEGUS, '-') FROM NORIX_VEN.ROMANEIO"),
              (QVariantList{"-", "-"}));
    // The vehicle's code from the look-up stays stored even though the trip was refused
    // afterwards: only the load is left untouched.
    EXPECT_EQ(linha("SELECT ID_INTEGRACAO_TRAFEGUS FROM NORIX_FRO.EQUIPAMENTO").value(0), "V1");
    EXPECT_EQ(coluna("SELECT SITUACAO || ' | ' || MENSAGEM_RETORNO FROM NORIX_MAT.INTEGRACAO_LOG "
                     "WHERE IDENTIFICADOR LIKE 'InserirViagem%'"),
              QStringList{"Integração Pendente (Falha) | Falha"});
}

// A look-up refused with 404 reaches the button as the user's text, shown and logged.
TEST_F(MonitoramentoJanela, FalhaDeBuscaMostraETextoDoStatus)
{
    peer_.http().answer("/trafegus/veiculo/ABC1D23", support::PeerAnswer::text("nada aqui", 404));
    TF_IntegracaoMonitoramentoViagens& j = abre();
    gui::click(*j.btn_Envia);
    // The run stops at the first failing look-up; neither the vehicle's insert nor the driver's
    // look-up follows.
    EXPECT_EQ(chamadas(), QStringList{"GET /trafegus/veiculo/ABC1D23"});
    EXPECT_TRUE(log().contains("Atenção! Falha na Busca de Veículo - nada aqui")) << log().toStdString();
    // The window shows the peer's own text, while the row stores a general communication message.
    // Its state ends in (Cliente), unlike the (Falha) written when a trip is refused.
    EXPECT_EQ(coluna("SELECT IDENTIFICADOR || ' | ' || JSON_RETORNO || ' | ' || SITUACAO FROM NORIX_MAT.INTEGRACAO_LOG"),
              QStringList{"BuscarVeiculo Placa: ABC1D23 INCLUSÃO | Falha de Comunicação, verifique a URL no Cadastro de "
                          "API | Integração Pendente (Cliente)"});
    EXPECT_EQ(linha("SELECT NVL(STATUS_MONITORAMENTO, '-') FROM NORIX_VEN.ROMANEIO").value(0), "-");
}

// Pathfind: one object per route with its points; the release requested (202 only), resolved when
// done, reverted by the cancel; a release answered 200 is a failure.
TEST_F(MonitoramentoJanela, PathfindConfirmaLiberaConsultaEReverte)
{
    // The layout is changed before the window opens, and the caption below confirms that the
    // window took it up.
    exec("UPDATE NORIX_VEN.PARAMETROS SET LAYOUT_INTEGRACAO = 'P'");
    // A third order on route R1 makes the expected points P1, P2, P3, in loading order.
    exec("INSERT INTO NORIX_VEN.PEDIDO (SEQUENCIAL_PEDIDO, CODIGO_EMPRESA, SEQUENCIAL_ROMANEIO, CODIGO_CLIENTE, "
         "ORDEM_CARREGAMENTO, ROTA_MONITORAMENTO_ID, ROTA_MONITORAMENTO_POI) VALUES (83, 1, 700, 10, 3, 'R1', 'P3')");
    TF_IntegracaoMonitoramentoViagens& j = abre();
    EXPECT_EQ(j.Caption(), "Integração Monioramento de Viagem - PathFind");
    gui::click(*j.btn_Envia);
    EXPECT_EQ(chamadas(), (QStringList{"POST /pathfind/login", "POST /pathfind/carregamento", "POST /pathfind/liberacao/R1"}))
        << log().toStdString();
    EXPECT_EQ(QJsonDocument::fromJson(peer_.http().requests()[1].body).array(),
              QJsonDocument::fromJson(R"([{"idRoute":"R1","pois":["P1","P2","P3"]}])").array());
    // Request 2 is the release; its token has the prefix expected from the login that was made
    // first.
    EXPECT_TRUE(peer_.http().requests()[2].header("Authorization").startsWith("Bearer pf-"));
    // Reads the column again on each call, so one lambda can follow the load through its states: 2
    // when the release is requested, 3 when it is confirmed and 0 after the cancel. Under
    // Trafegus, 3 stands for a cancelled trip, so the number means nothing without the layout.
    const auto estado = [&] { return linha("SELECT STATUS_MONITORAMENTO FROM NORIX_VEN.ROMANEIO").value(0).toString(); };
    EXPECT_EQ(estado(), "2");
    gui::click(*j.btnCorrige);
    EXPECT_EQ(peer_.http().lastRequest().method + " " + peer_.http().lastRequest().path, "GET /pathfind/liberacao/R1");
    EXPECT_EQ(estado(), "3");
    user.expectMessage("Atenção! Confirma o cancelamento?!").answer(ui::mrYes);
    gui::click(*j.btnCancela);
    EXPECT_EQ(estado(), "0");
    EXPECT_TRUE(log().contains("Liberação de Viagem Cancelada")) << log().toStdString();

    // Replaces the peer's answer for the release only. The load is back at 0, so it can be sent
    // again; the loading is confirmed, the release fails, and the state stops at 1.
    peer_.http().answer("/pathfind/liberacao/R1", support::PeerAnswer::text(R"({"status":"X"})", 200, "application/json"));
    gui::click(*j.btn_Envia);
    EXPECT_EQ(estado(), "1");
    EXPECT_TRUE(log().contains(R"(Atenção! Falha na Liberação da Viagem - {"status":"X"})")) << log().toStdString();
}

// The manager's hand-off: the window is created unshown for each load of key list 14 still to be
// sent, its lines go to the manager's log, and the outcome closes in green.
TEST_F(MonitoramentoJanela, GerenciadorEntregaORomaneioAoMonitoramento)
{
    const QString logGerenciador = freight_test::LogDaEntregaAoMonitoramento(user);
    EXPECT_TRUE(logGerenciador.contains("Iniciando Integração")) << logGerenciador.toStdString();
    EXPECT_TRUE(logGerenciador.contains("Viagem Efetivada com sucesso!")) << logGerenciador.toStdString();
    // The log is trimmed so that trailing line breaks do not matter; the closing message must be
    // the last thing written.
    EXPECT_TRUE(logGerenciador.trimmed().endsWith("Envio da Integração Concluída!")) << logGerenciador.toStdString();
    EXPECT_EQ(linha("SELECT STATUS_MONITORAMENTO FROM NORIX_VEN.ROMANEIO").value(0), "2");
}

// Without a delivery assistant no assistant is looked up; a trip whose NF-e stay in the state goes
// as type "1"; an effect answered 200 instead of 201 is a failure: the state stays 1 and the row
// says pending. Resolve then puts the trip into effect.
TEST_F(MonitoramentoJanela, EfetivacaoSoCom201EResolveEfetiva)
{
    exec("UPDATE NORIX_VEN.ROMANEIO SET CODIGO_ENTREGADOR = NULL");
    // Both NF-e now go to SP, the company's own state, which turns the trip type from "2" into
    // "1".
    exec("UPDATE NORIX_NFE.NOTA_FISCAL SET UF_DEST = 'SP'");
    peer_.conhece("veiculo", "ABC1D23", "V1");
    peer_.conhece("motorista", "11122233344", "M1");
    peer_.conhece("transportador", "99888777000166", "T1");
    // Vehicle, driver and transporter are already known, so the trip is the first record the peer
    // creates and gets 101. That is how its status address can be prepared in advance.
    peer_.http().answer("/trafegus/viagem/101/status", support::PeerAnswer::text("{}", 200, "application/json"));
    TF_IntegracaoMonitoramentoViagens& j = abre();
    gui::click(*j.btn_Envia);
    EXPECT_EQ(chamadas(), (QStringList{"GET /trafegus/veiculo/ABC1D23", "GET /trafegus/motorista/11122233344",
                                       "GET /trafegus/transportador/99888777000166", "POST /trafegus/viagem",
                                       "PUT /trafegus/viagem/101/status"}))
        << log().toStdString();
    EXPECT_EQ(corpo("POST", "/trafegus/viagem").value("viagem").toArray().first().toObject().value("viag_ttra_codigo"), "1");
    const auto estado = [&] { return linha("SELECT STATUS_MONITORAMENTO FROM NORIX_VEN.ROMANEIO").value(0).toString(); };
    EXPECT_EQ(estado(), "1");
    EXPECT_EQ(coluna("SELECT SITUACAO || ' | ' || MENSAGEM_RETORNO FROM NORIX_MAT.INTEGRACAO_LOG "
                     "WHERE IDENTIFICADOR LIKE 'Efetivando%'"),
              QStringList{"Integração Pendente (Falha) | Falha"});
    // Only the answer changes; the load still holds trip 101 at state 1, and Resolve takes it from
    // there to 2.
    peer_.http().answer("/trafegus/viagem/101/status", support::PeerAnswer::text("{}", 201, "application/json"));
    gui::click(*j.btnCorrige);
    EXPECT_EQ(estado(), "2");
    EXPECT_TRUE(log().contains("Viagem Efetivada com sucesso!")) << log().toStdString();
}

// The changes of the load's vehicle, driver and assistant Trafegus holds, which no button makes:
// each a PUT on its key (plate, the driver's Trafegus code, the assistant's CPF) with the record's
// fields as they are inserted, the code Trafegus answers stored and an alteration row written; a
// record without its key is refused without a request, and one Trafegus does not know ends the run
// after its red line.
TEST_F(MonitoramentoJanela, AtualizacoesDeVeiculoMotoristaEAjudante)
{
    int id = 100;
    // The path is derived from the name: mid(9) drops the nine letters of "Atualizar", so
    // AtualizarVeiculo gives "veiculo/". The ids run from 101 to 103.
    for (const char* r : {"AtualizarVeiculo", "AtualizarMotorista", "AtualizarAjudante"})
        exec("INSERT INTO NORIX_MAT.INTEGRACAO_RECURSO (ID_INTEGRACAO_RECURSO, ID_INTEGRACAO_API, NOME_RECURSO, "
             "STORED_PROCEDURE) VALUES (:I, 7, :N, :P)",
             {++id, r, QString::fromLatin1(r).mid(9).toLower() + u'/'});
    peer_.conhece("veiculo", "ABC1D23", "V1");
    peer_.conhece("motorista", "11122233344", "M1");
    peer_.conhece("ajudante", "55566677788", "A1");
    // The driver's PUT is addressed by the Trafegus code and not by the CPF, so the code must
    // already be on the employee.
    exec("UPDATE NORIX_RH.FUNCIONARIO SET ID_MOTORISTA_TRAFEGUS = 'M1' WHERE ID_ENTIDADE = 501");
    freight::TMonitoramentoViagens& m = contexto(QStringLiteral("Atualiza"));
    // This is a reference, so lines logged by the later calls show up in it too.
    const auto& linhasLog = linhasContexto;
    EXPECT_TRUE(freight::AtualizarVeiculo(m, m.vIdApi, QStringLiteral("AtualizarVeiculo")));
    EXPECT_TRUE(freight::AtualizarMotorista(m, m.vIdApi, QStringLiteral("AtualizarMotorista")));
    EXPECT_TRUE(freight::AtualizarAjudante(m, m.vIdApi, QStringLiteral("AtualizarAjudante")));
    EXPECT_EQ(chamadas(), (QStringList{"PUT /trafegus/veiculo/ABC1D23", "PUT /trafegus/motorista/M1",
                                       "PUT /trafegus/ajudante/55566677788"}));
    EXPECT_EQ(corpo("PUT", "/trafegus/veiculo/ABC1D23"),
              QJsonDocument::fromJson(R"({"veiculo":[{"placa":"ABC1D23","tipo_veiculo":"2"}]})").object());
    EXPECT_EQ(corpo("PUT", "/trafegus/motorista/M1"),
              QJsonDocument::fromJson(R"({"motorista":[{"cpf_motorista":"11122233344","nome":"João Motorista"}]})").object());
    EXPECT_EQ(corpo("PUT", "/trafegus/ajudante/55566677788"),
              QJsonDocument::fromJson(R"({"ajudante":[{"cpf_ajudante":"55566677788","nome":"Zé Ajudante"}]})").object());
    for (const support::PeerRequest& p : peer_.http().requests())
        EXPECT_EQ(p.header("X-App-Trafegus"), "123");
    for (const char* inicio : {"Atualizando veículo", "Atualizando motorista", "Atualizando judante"})
        EXPECT_TRUE(linhasLog.contains(qMakePair(QString::fromUtf8(inicio), freight::CorLog::Preto))) << inicio;
    EXPECT_EQ(linha("SELECT ID_INTEGRACAO_TRAFEGUS FROM NORIX_FRO.EQUIPAMENTO WHERE CODIGO_EQUIPAMENTO = 9").value(0), "V1");
    // The assistant had no code before; A1 comes from the peer's answer to the PUT. The driver's
    // M1 is the same as before.
    EXPECT_EQ(coluna("SELECT ID_MOTORISTA_TRAFEGUS FROM NORIX_RH.FUNCIONARIO ORDER BY ID_FUNCIONARIO"),
              (QStringList{"M1", "A1"}));
    EXPECT_EQ(coluna("SELECT IDENTIFICADOR || ' | ' || SITUACAO || ' | ' || CHAVE || ' | ' || MENSAGEM_RETORNO "
                     "FROM NORIX_MAT.INTEGRACAO_LOG ORDER BY ID_INTEGRACAO_LOG"),
              (QStringList{"AtualizarVeiculo Placa: ABC1D23 ALTERAÇÃO | Integração Concluida | 700 | Sucesso",
                           "AtualizarMotorista Romaneio: 700 ALTERAÇÃO | Integração Concluida | 501 | Sucesso",
                           "AtualizarAjudante Romaneio: 700 ALTERAÇÃO | Integração Concluida | 502 | Sucesso"}));

    // A driver Trafegus has not coded: refused before any call.
    peer_.http().clearRequests();
    // With the code gone there is nothing to address the PUT to. The request list was cleared just
    // before, so a count of 0 proves that the call stopped before sending.
    exec("UPDATE NORIX_RH.FUNCIONARIO SET ID_MOTORISTA_TRAFEGUS = NULL WHERE ID_ENTIDADE = 501");
    EXPECT_THROW(freight::AtualizarMotorista(m, m.vIdApi, QStringLiteral("AtualizarMotorista")), core::EAbort);
    EXPECT_EQ(peer_.http().requestCount(), 0);
    // An assistant Trafegus does not know: its answer in red, nothing stored.
    exec("UPDATE NORIX_VEN.ENTIDADE SET CPF_CNPJ = '99999999999' WHERE ID_ENTIDADE = 502");
    // The CPF was changed to one the peer does not hold, so this time the request is made and its
    // error ends the run with EAbort, after the red line has been logged.
    EXPECT_THROW(freight::AtualizarAjudante(m, m.vIdApi, QStringLiteral("AtualizarAjudante")), core::EAbort);
    EXPECT_EQ(linhasLog.last(), qMakePair(QStringLiteral(R"(Atenção! Falha na Atualização do Ajudante - {"error":"registro desconhecido"})"),
                                          freight::CorLog::Vermelho));
    EXPECT_EQ(m.vRecurso, "AtualizarAjudante");
    // A1 is left over from the successful update above, which shows that a failed one does not
    // clear or replace the stored code.
    EXPECT_EQ(coluna("SELECT ID_MOTORISTA_TRAFEGUS FROM NORIX_RH.FUNCIONARIO WHERE ID_ENTIDADE = 502"), QStringList{"A1"});
}

// A Ravex company: no Resolve; the send stores the trip's, the deliveries' and the NF-e's ids, the
// cancel clears them.
TEST_F(MonitoramentoJanela, RavexEnviaECancelaPelaJanela)
{
    exec("INSERT INTO NORIX_MAT.INTEGRACAO_API (ID_INTEGRACAO_API, NOME, URL, USUARIO, SENHA) "
         "VALUES (9, 'Ravex', :U, 'usr', 'pwd')", {peer_.url().toString() + "ravex/"});
    int id = 200;
    for (const auto& r : freight_test::RecursosRavex)
        exec("INSERT INTO NORIX_MAT.INTEGRACAO_RECURSO (ID_INTEGRACAO_RECURSO, ID_INTEGRACAO_API, NOME_RECURSO, "
             "STORED_PROCEDURE) VALUES (:I, 9, :N, :P)",
             {++id, r[0], r[1]});
    // The layout alone is not enough: ID_API_RAVEX must also point at the API row inserted above,
    // since SetUp fills only the ids for Trafegus and Pathfind.
    exec("UPDATE NORIX_VEN.PARAMETROS SET LAYOUT_INTEGRACAO = 'X', ID_API_RAVEX = 9");
    TF_IntegracaoMonitoramentoViagens& j = abre();
    EXPECT_EQ(j.Caption(), "Integração Monioramento de Viagem - Ravex");
    EXPECT_FALSE(j.btnCorrige->Visible());
    gui::click(*j.btn_Envia);
    EXPECT_TRUE(log().contains("Notas Fiscal Concluída")) << log().toStdString();
    // Puts three counts in one text: loads, orders and NF-e that hold a Ravex id. "1/2/2" means
    // that the load, both orders and both invoices were marked, and "0/0/0" after the cancel that
    // none of them kept an id.
    const QString ids = "SELECT (SELECT COUNT(*) FROM NORIX_VEN.ROMANEIO WHERE ID_VIAGEM_MONITORAMENTO IS NOT NULL) || '/' || "
                        "(SELECT COUNT(*) FROM NORIX_VEN.PEDIDO WHERE ID_ENTREGA_MONITORAMENTO IS NOT NULL) || '/' || "
                        "(SELECT COUNT(*) FROM NORIX_NFE.NOTA_FISCAL WHERE ID_INTEGRACAO_MONITORAMENTO IS NOT NULL) FROM DUAL";
    EXPECT_EQ(linha(ids).value(0), "1/2/2");
    user.expectMessage("Atenção! Confirma o cancelamento?!").answer(ui::mrYes);
    gui::click(*j.btnCancela);
    EXPECT_EQ(peer_.http().lastRequest().path, "/ravex/viagens/RVX102/cancelar") << log().toStdString();
    EXPECT_EQ(linha(ids).value(0), "0/0/0");
}

} // namespace
