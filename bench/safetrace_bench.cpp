// A traceability load of 2,000 boxes from 500 carcasses (one order; 50 boning tables of 10
// carcasses, both sides of each boned, 40 boxes a table): the order gathered through the
// sender's queries into its data object and written as its XML document (goal: under 1 s).
// Floor in the same run: the same boxes and entries read by two plain statements straight from the
// engine and written with the same XML writer, without the data object: a quarter of the
// document's characters (the fields the sender adds are left out), so its ratio bounds the cost.
#include "bench/Fixture.h"
#include "freight/monitoring/U_IntegracaoSafeTrace.h"
#include "platform/data/TDatabase.h"
#include "server/Session.h"

#include <QXmlStreamWriter>
#include <benchmark/benchmark.h>

namespace {

// Gives 50 * 10 = 500 carcasses, 50 * 40 = 2000 boxes and, with two sides per carcass, 1000
// entries. The keys below need CarcacasPorTabela to stay under 100.
constexpr int Tabelas = 50, CarcacasPorTabela = 10, CaixasPorTabela = 40;

// Fills a new memory database with one complete chain: order, item and boxes on one side, and
// farm, purchase, slaughter lot, carcass and boning on the other. The two meet at the boning
// table, so a box is tied to its table's ten carcasses and not to a single one.
std::unique_ptr<server::Session> carga()
{
    auto s = server::Session::openMemory(QStringLiteral("NORIX_DEMO"));
    // The statements are decoded as UTF-8 because several hold accented text.
    const auto x = [&](const char* sql, const QVariantList& b = {}) { s->execute(QString::fromUtf8(sql), b); };
    x("INSERT INTO NORIX_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, UF, CIDADE, CGC, SIF) VALUES (1, 'Frigorífico', 'MT', 'Cuiabá', '12345678000190', '123')");
    x("INSERT INTO NORIX_VEN.PARAMETROS (CODIGO_EMPRESA, INTEGRA_SAFE_TRACE, DESTINATARIO_SAFE_TRACE) VALUES (1, 1, 'q@f.com.br')");
    x("INSERT INTO NORIX_FIN.CLIENTE (CODIGO_CLIENTE, CGC, ATIVO_SAFE_TRACE) VALUES (1, '98765432000110', 1)");
    x("INSERT INTO NORIX_VEN.PEDIDO (SEQUENCIAL_PEDIDO, CODIGO_EMPRESA, SEQUENCIAL_ROMANEIO, CODIGO_CLIENTE) VALUES (1, 1, 1, 1)");
    x("INSERT INTO NORIX_VEN.PRODUTO (SEQUENCIAL_PRODUTO, DESCRICAO, CODIGO_BARRA) VALUES (1, 'Contrafilé', '7891234567895')");
    x("INSERT INTO NORIX_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO, SEQUENCIAL_PRODUTO) VALUES (1, 1, 1)");
    x("INSERT INTO NORIX_FIN.CIDADE (CODIGO_CIDADE, NOME, UF) VALUES (1, 'Cuiabá', 'MT')");
    // The postal code is the join key between the property and its city, so it must be spelled
    // exactly as in the PROPRIEDADE_RURAL row below.
    x("INSERT INTO NORIX_FIN.CEP (CEP, CODIGO_CIDADE) VALUES ('78000-000', 1)");
    x("INSERT INTO NORIX_VEN.ENTIDADE (ID_ENTIDADE, NOME, CPF_CNPJ) VALUES (1, 'Pecuarista', '12345678909')");
    x("INSERT INTO NORIX_PEC.PROPRIEDADE_RURAL (ID_PROPRIEDADE_RURAL, DESCRICAO, CEP, ID_ENTIDADE) VALUES (1, 'Fazenda', '78000-000', 1)");
    x("INSERT INTO NORIX_PEC.ORDEM_COMPRA_GADO (ID_ORDEM_COMPRA_GADO, CODIGO_EMPRESA, ID_PROPRIEDADE_RURAL) VALUES (1, 1, 1)");
    // The dates keep the real order of events: slaughter three days ago, boning two days ago,
    // boxes produced yesterday.
    x("INSERT INTO NORIX_PEC.LOTE_ABATE (ID_LOTE_ABATE, ID_ORDEM_COMPRA_GADO, DATA, SEQUENCIA) VALUES (1, 1, SYSDATE - 3, 1)");
    x("INSERT INTO NORIX_PCP.FAMILIA (ID_FAMILIA, DESCRICAO) VALUES (1, 'Traseiro')");
    // Runs on across the tables, from 1 to 2000, so box keys do not repeat.
    int caixa = 0;
    for (int t = 1; t <= Tabelas; ++t) {
        x("INSERT INTO NORIX_PCP.TABELA_PCP (ID_TABELA_PCP, ID_FAMILIA) VALUES (:1, 1)", {t});
        // The placeholder :1 appears twice but is bound once, giving the production order the same
        // number as its table. The inserts below reuse placeholders in the same way.
        x("INSERT INTO NORIX_PCP.ORDEM_PRODUCAO (ID_ORDEM_PRODUCAO, ID_TABELA_PCP) VALUES (:1, :1)", {t});
        for (int c = 1; c <= CarcacasPorTabela; ++c) {
            // Table 3, carcass 7 gives 307. It serves as the key of both the weighing and the
            // slaughter record, and as the slaughter sequence.
            const int ra = t * 100 + c;
            x("INSERT INTO NORIX_PEC.CARCACA_PESAGEM (ID_CARCACA_PESAGEM, PESO1, PESO2) VALUES (:1, 130.5, 128.25)", {ra});
            x("INSERT INTO NORIX_PEC.REGISTRO_ABATE (ID_REGISTRO_ABATE, CODIGO_EMPRESA, ID_LOTE_ABATE, ID_CARCACA_PESAGEM, "
              "SEQUENCIA_ABATE, SEXO, NUMERO_DENTES) VALUES (:1, 1, 1, :1, :1, 'M', 2)", {ra});
            for (int lado = 1; lado <= 2; ++lado) {
                // Adds the side as a last digit: carcass 307 gives 3071 and 3072. One number is
                // the key of the entry lot, the quarter and the boning weighing, so joining them
                // yields exactly one row per side.
                const int q = ra * 10 + lado;
                x("INSERT INTO NORIX_PCP.LOTE_ENTRADA (ID_LOTE_ENTRADA, CODIGO_SIF) VALUES (:1, '123')", {q});
                x("INSERT INTO NORIX_PCP.QUARTEIO (ID_QUARTEIO, ID_LOTE_ENTRADA, ID_REGISTRO_ABATE, BANDA) VALUES (:1, :1, :2, :3)",
                  {q, ra, lado});
                x("INSERT INTO NORIX_PEC.PESAGEM_DESOSSA (ID_PESAGEM_DESOSSA, ID_ORDEM_PRODUCAO, ID_LOTE_ENTRADA, "
                  "ID_REGISTRO_ABATE, DATA_MOVIMENTO) VALUES (:1, :2, :1, :3, SYSDATE - 2)", {q, t, ra});
            }
        }
        for (int k = 0; k < CaixasPorTabela; ++k) {
            ++caixa;
            // Every box hangs on item 1, the single item of the single order.
            x("INSERT INTO NORIX_VEN.ITEM_PEDIDO_LOTE (ID_ITEM_PEDIDO_LOTE, SEQUENCIAL_ITEM_PEDIDO, PESO) VALUES (:1, 1, 18.25)", {caixa});
            // Boxes share LOTE_ENTRADA with the carcass sides. The offset keeps their keys apart:
            // sides reach at most 50102, while boxes run from 9000001 to 9002000.
            x("INSERT INTO NORIX_PCP.LOTE_ENTRADA (ID_LOTE_ENTRADA, NUMERO_CAIXA, CODIGO_SIF, ID_ITEM_PEDIDO_LOTE, ID_TABELA_PCP, "
              "DATA_PRODUCAO, DATA_ABATE) VALUES (:1, :2, '123', :3, :4, SYSDATE - 1, SYSDATE - 3)",
              {9000000 + caixa, QStringLiteral("CX%1").arg(caixa), caixa, t});
        }
    }
    s->commit();
    return s;
}

// Keeps the loaded session and the database object over it alive for both benchmarks. The session
// is declared first, so it is filled before the constructor body hands it over and is destroyed
// after the database that was given its raw pointer.
struct Base {
    std::unique_ptr<server::Session> sessao = carga();
    core::Owned<db::TDatabase> dataBase{new db::TDatabase};
    Base()
    {
        dataBase->SetDatabaseName(QStringLiteral("Data_Base"));
        dataBase->SetHandle(sessao.get());
    }
};

bench::Fixture<Base> atual;

Base& base()
{
    return atual.get();
}

void BM_ColetaEGeraXML(benchmark::State& state)
{
    // Called for its effect: the sender below is passed neither session nor database, so nothing
    // else here would set them up. Doing it before the loop keeps the load out of the time.
    base();
    qint64 bytes = 0;
    for (auto _ : state) {
        // Gathered anew on each pass, so the queries and the building of the data object are
        // measured together with the writing.
        auto dados = U_IntegracaoSafeTrace::CarregaDadosSafeTrace(1, 1);
        // A reference into dados, valid only while dados lives; index 0 is the one order loaded.
        const auto& pedido = *dados->pedidos().at(0);
        // Expects 2000 boxes and 1000 entries. A join that lost or doubled rows would otherwise
        // show up only as a different time.
        if (pedido.caixas().size() != Tabelas * CaixasPorTabela || pedido.entradas().size() != Tabelas * CarcacasPorTabela * 2)
            state.SkipWithError("wrong count");
        bytes = U_IntegracaoSafeTrace::GeraXMLSafeTrace(pedido).size();
    }
    state.counters["xml_chars"] = double(bytes);
}
BENCHMARK(BM_ColetaEGeraXML)->Unit(benchmark::kMillisecond);

// The floor: the same boxes and entries read straight from the engine and written as elements.
void BM_LinhaDeBase(benchmark::State& state)
{
    // Queries go straight to the session, past TDatabase. Reaching it here also builds the load
    // before timing starts.
    auto& s = *base().sessao;
    qint64 bytes = 0;
    for (auto _ : state) {
        // Declared before the writer, which writes into it through a pointer.
        QString xml;
        QXmlStreamWriter w(&xml);
        w.writeStartElement(QStringLiteral("pedido"));
        // Writes one element per row and names its children by position, c0, c1 and so on. Each
        // value passes through a string, with no typed field in between.
        const auto escreve = [&](const QString& sql, const QString& elemento) {
            auto c = s.prepare(sql);
            c->execute();
            while (c->next()) {
                w.writeStartElement(elemento);
                for (int i = 0; i < c->columnCount(); ++i)
                    w.writeTextElement(QStringLiteral("c%1").arg(i), c->value(i).toString());
                w.writeEndElement();
            }
        };
        // Yields 2000 rows of seven columns. The inner join on ID_ITEM_PEDIDO_LOTE drops the
        // carcass sides, which sit in the same table without that value.
        escreve(QStringLiteral("SELECT LE.NUMERO_CAIXA, IPL.PESO, LE.DATA_PRODUCAO, LE.DATA_ABATE, LE.CODIGO_SIF, PR.DESCRICAO, PR.CODIGO_BARRA "
                               "FROM NORIX_PCP.LOTE_ENTRADA LE JOIN NORIX_VEN.ITEM_PEDIDO_LOTE IPL ON IPL.ID_ITEM_PEDIDO_LOTE = LE.ID_ITEM_PEDIDO_LOTE "
                               "JOIN NORIX_VEN.ITEM_PEDIDO IP ON IP.SEQUENCIAL_ITEM_PEDIDO = IPL.SEQUENCIAL_ITEM_PEDIDO "
                               "JOIN NORIX_VEN.PRODUTO PR ON PR.SEQUENCIAL_PRODUTO = IP.SEQUENCIAL_PRODUTO WHERE IP.SEQUENCIAL_PEDIDO = 1"),
                QStringLiteral("caixa"));
        // Yields one row per boned side, 1000 in all, with twelve columns, c0 to c11. It has no
        // condition on the order and fits only because the load holds a single one. A second
        // production order on a table would need its own weighings to add rows.
        escreve(QStringLiteral("SELECT TP.ID_TABELA_PCP, LA.DATA, RA.SEQUENCIA_ABATE, RA.SEXO, Q.BANDA, CP.PESO1, PD.DATA_MOVIMENTO, "
                               "PD.ID_PESAGEM_DESOSSA, F.DESCRICAO, E.RAZAO_SOCIAL, PRR.DESCRICAO, CD.NOME "
                               "FROM NORIX_PCP.TABELA_PCP TP JOIN NORIX_PCP.FAMILIA F ON F.ID_FAMILIA = TP.ID_FAMILIA "
                               "JOIN NORIX_PCP.ORDEM_PRODUCAO OP ON OP.ID_TABELA_PCP = TP.ID_TABELA_PCP "
                               "JOIN NORIX_PEC.PESAGEM_DESOSSA PD ON PD.ID_ORDEM_PRODUCAO = OP.ID_ORDEM_PRODUCAO "
                               "JOIN NORIX_PCP.QUARTEIO Q ON Q.ID_LOTE_ENTRADA = PD.ID_LOTE_ENTRADA "
                               "JOIN NORIX_PEC.REGISTRO_ABATE RA ON RA.ID_REGISTRO_ABATE = Q.ID_REGISTRO_ABATE "
                               "JOIN NORIX_PEC.CARCACA_PESAGEM CP ON CP.ID_CARCACA_PESAGEM = RA.ID_CARCACA_PESAGEM "
                               "JOIN NORIX_PEC.LOTE_ABATE LA ON LA.ID_LOTE_ABATE = RA.ID_LOTE_ABATE "
                               "JOIN NORIX_PEC.ORDEM_COMPRA_GADO OC ON OC.ID_ORDEM_COMPRA_GADO = LA.ID_ORDEM_COMPRA_GADO "
                               "JOIN NORIX_PEC.PROPRIEDADE_RURAL PRR ON PRR.ID_PROPRIEDADE_RURAL = OC.ID_PROPRIEDADE_RURAL "
                               "JOIN NORIX_FIN.CEP CE ON CE.CEP = PRR.CEP JOIN NORIX_FIN.CIDADE CD ON CD.CODIGO_CIDADE = CE.CODIGO_CIDADE "
                               "JOIN NORIX_FIS.EMPRESA E ON E.CODIGO_EMPRESA = RA.CODIGO_EMPRESA"),
                QStringLiteral("entrada"));
        w.writeEndElement();
        // The size of a QString counts UTF-16 units, so this is a number of characters, not of
        // encoded bytes.
        bytes = xml.size();
    }
    state.counters["xml_chars"] = double(bytes);
}
BENCHMARK(BM_LinhaDeBase)->Unit(benchmark::kMillisecond);

} // namespace
