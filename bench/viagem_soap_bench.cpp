// A layout-R trip of 100 deliveries, 400 invoices and 8,000 items (goal: under 1 s): built from the
// database into its message objects, its request copy written and its envelope serialised as the
// port sends it (the transport keeps the envelope and answers at once). Floor in the same run: the
// same rows read by three plain statements and their columns written straight with the XML writer,
// twice (envelope and copy): a third of the bytes, without the message objects, the namespaces and
// the fields the rows do not hold, so its ratio bounds the cost rather than measuring it.
#include "bench/Fixture.h"
#include "bindings/Bindings.h"
#include "bindings/ravex/Ports.h"
#include "freight/monitoring/U_IntegracaoMonitoramento.h"
#include "framework/Componentes.h"
#include "platform/data/TDatabase.h"
#include "platform/data/TQuery.h"
#include "server/Session.h"

#include <QXmlStreamWriter>
#include <benchmark/benchmark.h>

namespace {

constexpr int Entregas = 100, NotasPorEntrega = 4, ItensPorNota = 20;

// Seeds an in-memory session with company 1, trip 700 and one product shared by all items.
// Customer, order and loading position take the same number e, and an invoice's sequence equals
// its NOTA_SAIDA; the row matching in the floor benchmark relies on both.
std::unique_ptr<server::Session> base()
{
    auto s = server::Session::openMemory(QStringLiteral("NORIX_DEMO"));
    s->execute("INSERT INTO NORIX_FIS.EMPRESA (CODIGO_EMPRESA, CGC) VALUES (1, '12345678000195')");
    s->execute("INSERT INTO NORIX_VEN.PARAMETROS (CODIGO_EMPRESA, UTILIZA_MONITORAMENTO_VIAGEM, LAYOUT_INTEGRACAO) "
               "VALUES (1, 1, 'R')");
    s->execute("INSERT INTO NORIX_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO, CODIGO_EMPRESA, PLACA_VEICULO) VALUES (700, 1, 'ABC1D23')");
    s->execute("INSERT INTO NORIX_MAT.UNIDADE_MEDIDA (CODIGO_UNIDADE_MEDIDA, DESCRICAO) VALUES ('KG', 'Quilograma')");
    s->execute("INSERT INTO NORIX_VEN.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_PRODUTO, DESCRICAO, CODIGO_UNIDADE_MEDIDA) "
               "VALUES (1, 'P1', 'Alcatra', 'KG')");
    int item = 0;
    for (int e = 1; e <= Entregas; ++e) {
        s->execute("INSERT INTO NORIX_FIN.CLIENTE (CODIGO_CLIENTE, RAZAO_SOCIAL, CGC, ENDERECO, NUMERO, BAIRRO, CIDADE) "
                   "VALUES (:1, 'Cliente', '11222333000181', 'Rua A', '10', 'Centro', 'Campinas')",
                   {e});
        s->execute("INSERT INTO NORIX_VEN.PEDIDO (SEQUENCIAL_PEDIDO, CODIGO_EMPRESA, SEQUENCIAL_ROMANEIO, CODIGO_CLIENTE, "
                   "ORDEM_CARREGAMENTO, DATA_ENTREGA) VALUES (:1, 1, 700, :1, :1, TRUNC(SYSDATE) + 1)",
                   {e});
        for (int n = 1; n <= NotasPorEntrega; ++n) {
            // Delivery 1 gets invoices 11 to 14, delivery 2 gets 21 to 24 and delivery 100 gets
            // 1001 to 1004. From 11 invoices per delivery on, the numbers would collide: e = 1, n
            // = 11 and e = 2, n = 1 both give 21.
            const int nf = e * 10 + n;
            s->execute("INSERT INTO NORIX_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, NOTA_SAIDA, SERIE, SEQUENCIAL_PEDIDO, "
                       "SEQUENCIAL_ROMANEIO, PESO_BRUTO, PESO_LIQUIDO, VALOR_TOTAL, SITUACAO) "
                       "VALUES (:1, 1, :1, '1', :2, 700, 10.5, 9.25, 100.25, 'I')",
                       {nf, e});
            // The item counter runs on across invoices and deliveries, so the sequences go from 1
            // to 8,000 (100 x 4 x 20) without a gap.
            for (int i = 0; i < ItensPorNota; ++i)
                s->execute("INSERT INTO NORIX_VEN.ITEM_SAIDA_PRODUTO (SEQUENCIAL_ITEM_SAIDA_PRODUTO, SEQUENCIAL_NOTA_SAIDA, "
                           "SEQUENCIAL_PRODUTO, QUANTIDADE, PESO, VALOR_UNITARIO) VALUES (:1, :2, 1, 3, 1.5, 12.75)",
                           {++item, nf});
        }
    }
    s->commit();
    return s;
}

// Keeps the envelope, answers the trip's id.
class SemRede : public soap::Transport {
public:
    // Ignores the address and the action and returns a fixed reply shaped as an ImportarViagem
    // response, so the port has something to parse. Each call overwrites bytes, which therefore
    // holds the latest envelope's size only.
    QByteArray post(const QUrl&, const QString&, const QByteArray& envelope) override
    {
        bytes = envelope.size();
        return "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
               "<ImportarViagemResponse xmlns=\"http://sivirafull.invalid/sivirafull/Service.asmx\"><ImportarViagemResult>"
               "<Id>5001</Id><Mensagem>ok</Mensagem></ImportarViagemResult></ImportarViagemResponse></soap:Body>"
               "</soap:Envelope>";
    }
    qsizetype bytes = 0;
};

struct Cenario {
    Cenario() : sessao(base()), database(new db::TDatabase())
    {
        bindings::RegisterAll();
        database->SetDatabaseName(QStringLiteral("Data_Base"));
        database->SetHandle(sessao.get());
    }
    // Declared before database, so it is built first and destroyed last: database is given its raw
    // pointer through SetHandle and must not outlive it.
    std::unique_ptr<server::Session> sessao;
    core::Owned<db::TDatabase> database;
};

bench::Fixture<Cenario> atual;

Cenario& cenario()
{
    return atual.get();
}

// Each iteration covers the whole path: loading the trip, writing the request copy, then the port
// call that serialises the envelope into SemRede. Nothing is paused, so the time is the sum of the
// three.
void BM_ViagemSOAP(benchmark::State& state)
{
    // Fetched ahead of the loop, so set-up done by the fixture at this call stays out of the timed
    // iterations.
    cenario();
    SemRede transporte;
    bindings::ravex::SiviraFullWebServiceSoap porta(transporte, QUrl(QStringLiteral("https://127.0.0.1:1/sivirafull/Service.asmx")));
    qsizetype copia = 0;
    for (auto _ : state) {
        // A new object for each iteration, so that deliveries from the previous load cannot add up
        // in it; 700 is the trip seeded by base.
        U_IntegracaoMonitoramento::ravex::Viagem viagem;
        U_IntegracaoMonitoramento::CarregaDadosViagem(viagem, 700);
        copia = U_IntegracaoMonitoramento::GeraXMLMonitoramento(viagem, QStringLiteral("u"), QStringLiteral("https://x/"),
                                                               false, U_IntegracaoMonitoramento::TServico::ImportarViagem)
                    .size();
        benchmark::DoNotOptimize(porta.ImportarViagem(QStringLiteral("u"), QStringLiteral("s"), &viagem));
    }
    // Both counters show the last iteration's size, not a sum over the iterations.
    state.counters["envelope_bytes"] = double(transporte.bytes);
    state.counters["copy_chars"] = double(copia);
}
BENCHMARK(BM_ViagemSOAP)->Unit(benchmark::kMillisecond);

// The floor: the same rows read plainly (deliveries, invoices, items in one statement each) and
// their columns written straight as elements, once for the envelope and once for the copy.
void BM_LeituraEEscritaDiretas(benchmark::State& state)
{
    cenario();
    qsizetype bytes = 0;
    for (auto _ : state) {
        QByteArray saida;
        // The queries are created and opened inside this loop, so the second pass repeats the
        // reading as well as the writing.
        for (int vez = 0; vez < 2; ++vez) {
            QXmlStreamWriter w(&saida);
            w.writeStartElement(QStringLiteral("Viagem"));
            // ORDER BY 2 is the loading position, which in the seeded rows rises together with
            // SEQUENCIAL_PEDIDO. The invoices are sorted by that order number, so both cursors can
            // move forward side by side.
            core::Owned<db::TQuery> entregas_(CriaQuery(nullptr, QStringLiteral("entregas"), QStringLiteral("SELECT P.SEQUENCIAL_PEDIDO, P.ORDEM_CARREGAMENTO, C.CGC, C.RAZAO_SOCIAL, "
                                                  "C.ENDERECO, C.BAIRRO, C.CIDADE FROM NORIX_VEN.PEDIDO P JOIN NORIX_FIN.CLIENTE C "
                                                  "ON C.CODIGO_CLIENTE = P.CODIGO_CLIENTE ORDER BY 2")));
            db::TQuery& entregas = *entregas_;
            entregas.Open();
            core::Owned<db::TQuery> notas_(CriaQuery(nullptr, QStringLiteral("notas"), QStringLiteral("SELECT SEQUENCIAL_PEDIDO, NOTA_SAIDA, SERIE, PESO_BRUTO, PESO_LIQUIDO, VALOR_TOTAL "
                                               "FROM NORIX_MAT.NOTA_SAIDA ORDER BY SEQUENCIAL_PEDIDO, NOTA_SAIDA")));
            db::TQuery& notas = *notas_;
            notas.Open();
            core::Owned<db::TQuery> itens_(CriaQuery(nullptr, QStringLiteral("itens"), QStringLiteral("SELECT I.SEQUENCIAL_NOTA_SAIDA, P.CODIGO_PRODUTO, P.DESCRICAO, I.QUANTIDADE, I.PESO, "
                                               "I.VALOR_UNITARIO FROM NORIX_VEN.ITEM_SAIDA_PRODUTO I JOIN NORIX_VEN.PRODUTO P "
                                               "ON P.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO "
                                               "ORDER BY I.SEQUENCIAL_NOTA_SAIDA, I.SEQUENCIAL_ITEM_SAIDA_PRODUTO")));
            db::TQuery& itens = *itens_;
            itens.Open();
            w.writeStartElement(QStringLiteral("Entregas"));
            // A merge of three sorted cursors: the invoice cursor advances while its order matches
            // the delivery, and the item cursor while its key matches the invoice. No cursor is
            // rewound within a pass, so changing one ORDER BY alone could leave rows unmatched.
            for (; !entregas.Eof(); entregas.Next()) {
                w.writeStartElement(QStringLiteral("Entrega"));
                // Starts at 1 because column 0 is the matching key and is not written; the invoice
                // and item loops do the same.
                for (int c = 1; c < entregas.FieldCount(); ++c)
                    w.writeTextElement(entregas.Fields(c)->FieldName(), entregas.Fields(c)->AsString());
                w.writeStartElement(QStringLiteral("NotasFiscais"));
                const double pedido = entregas.Fields(0)->AsFloat();
                for (; !notas.Eof() && notas.Fields(0)->AsFloat() == pedido; notas.Next()) {
                    w.writeStartElement(QStringLiteral("NotaFiscal"));
                    // Every invoice column goes through AsFloat, the series too, which works
                    // because base stores it as '1'. Fifteen significant digits keep 9.25 as
                    // "9.25".
                    for (int c = 1; c < notas.FieldCount(); ++c)
                        w.writeTextElement(notas.Fields(c)->FieldName(), QString::number(notas.Fields(c)->AsFloat(), 'g', 15));
                    w.writeStartElement(QStringLiteral("Itens"));
                    // This is NOTA_SAIDA, compared with the items' SEQUENCIAL_NOTA_SAIDA: two
                    // different columns that hold the same nf in the seeded rows. Invoice 11 takes
                    // items 1 to 20, and the cursor then rests on the first item of invoice 12.
                    const double nota = notas.Fields(1)->AsFloat();
                    for (; !itens.Eof() && itens.Fields(0)->AsFloat() == nota; itens.Next()) {
                        w.writeStartElement(QStringLiteral("Item"));
                        for (int c = 1; c < itens.FieldCount(); ++c)
                            w.writeTextElement(itens.Fields(c)->FieldName(), itens.Fields(c)->AsString());
                        w.writeEndElement();
                    }
                    w.writeEndElement();
                    w.writeEndElement();
                }
                w.writeEndElement();
                w.writeEndElement();
            }
            w.writeEndElement();
            w.writeEndElement();
        }
        bytes = saida.size();
    }
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_LeituraEEscritaDiretas)->Unit(benchmark::kMillisecond);

} // namespace
