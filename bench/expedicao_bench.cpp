// The expedition layout file of one invoice of 10,000 rows and 20 fields, per kind, from its data
// query to the file on disk (the database formatting numbers, dates and padded texts), against
// the plain way: the same rows read and every value's text written with its separator.
//   QT_QPA_PLATFORM=offscreen <build dir>/bench/bench_expedicao
#include "edoc/expedicao/ArquivoExpedicao.h"
#include "framework/Componentes.h"
#include "platform/data/TDatabase.h"
#include "server/Session.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int kLinhas = 10000;

// session is declared before database because members are destroyed in reverse order: database
// holds the raw pointer taken from session.get(), so it has to go first.
struct Base {
    std::unique_ptr<server::Session> session = server::Session::openMemory();
    core::Owned<db::TDatabase> database{new db::TDatabase()};
    QTemporaryDir dir;
    // campos and mascaras run in parallel: the same index in both is the same column of the
    // layout, so they are filled together.
    QList<edoc::expedicao::Campo> campos;
    QStringList mascaras;

    Base()
    {
        database->SetDatabaseName(QStringLiteral("Data_Base"));
        database->SetHandle(session.get());
        auto& s = *session;
        s.execute("INSERT INTO NORIX_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, SITUACAO, CODIGO_EMPRESA, NUMERO_DOCUMENTO, SERIE, "
                  "DATA_EMISSAO, CHAVE_ACESSO) VALUES (1, 'A', 1, 501, '1', TO_DATE('09/03/2026 14:05:30', "
                  "'DD/MM/YYYY HH24:MI:SS'), '41260312345678000195550010000005011000010019')");
        s.execute("INSERT INTO NORIX_FIN.CLIENTE (CODIGO_CLIENTE, RAZAO_SOCIAL, CGC) VALUES (50, 'Cliente', '12345678000195')");
        s.execute("INSERT INTO NORIX_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO, CODIGO_EMPRESA, PLACA_VEICULO) VALUES (300, 1, 'ABC1D23')");
        s.execute("INSERT INTO NORIX_VEN.PEDIDO (SEQUENCIAL_PEDIDO, NUMERO_PEDIDO, CODIGO_EMPRESA, PEDIDO_CLIENTE) "
                  "VALUES (77, 'PV-77', 1, 'OC 1250')");
        // This row ties the ones above together: invoice 1, order 77, customer 50 and load 300.
        // The items below carry the same order 77, so changing a key here means changing it in
        // every insert that repeats it.
        s.execute("INSERT INTO NORIX_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, ID_NOTA_FISCAL, NOTA_SAIDA, "
                  "SEQUENCIAL_PEDIDO, CODIGO_CLIENTE, SEQUENCIAL_ROMANEIO) VALUES (1, 1, 1, 501, 77, 50, 300)");
        auto produto = s.prepare("INSERT INTO NORIX_VEN.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_PRODUTO, DESCRICAO) VALUES (:1, :2, :3)");
        auto item = s.prepare("INSERT INTO NORIX_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO, SEQUENCIAL_PRODUTO, "
                              "QUANTIDADE, QUANTIDADE_PESO, VALOR_UNITARIO) VALUES (:1, 77, :2, :3, :4, :5)");
        for (int i = 1; i <= kLinhas; ++i) {
            // Two hundred products; quantities, weights and prices vary as a real expedition's do.
            if (i <= 200) {
                produto->bind("1", i);
                produto->bind("2", QStringLiteral("P-%1").arg(i));
                produto->bind("3", QStringLiteral("Produto número %1 da linha").arg(i));
                produto->execute();
            }
            item->bind("1", i);
            // Cycles through products 1 to 200: item 200 takes product 200 and item 201 takes
            // product 1 again, 50 items for each. Product i is inserted just before item i, so the
            // product an item names is already there.
            item->bind("2", (i - 1) % 200 + 1);
            item->bind("3", i % 50 + 1);
            // Dividing by 10.0 keeps the decimal: item 1 weighs 1.1, and the values run from 1.0
            // to 100.6. The price below works alike, from 2.00 to 5.88.
            item->bind("4", (i % 997) / 10.0 + 1);
            item->bind("5", (i % 389) / 100.0 + 2);
            item->execute();
        }
        s.commit();
        // The order matters: titles are set further down by zero-based position, so an entry
        // inserted before ZEROS, at index 18, would shift them. QUANTIDADE is there twice on
        // purpose of the layout, under two different masks.
        const QList<QPair<const char*, const char*>> lista = {
            {"NUMERO_NOTA", "000000000"}, {"SERIE", "XXX"}, {"DATA_EMISSAO", "ddmmyyyy"}, {"HORA_EMISSAO", "hh24mi"},
            {"CHAVE_ACESSO", "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX"}, {"NUMERO_PEDIDO", "XXXXXXXXXX"},
            {"PEDIDO_CLIENTE", "XXXXXXXXXX"}, {"CNPJ_CLIENTE", "99999999999999"}, {"CODIGO_PRODUTO", "XXXXXXXX"},
            {"DESCRICAO_PRODUTO", "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXX"}, {"QUANTIDADE", "99999"}, {"PESO_LIQUIDO", "99999,999"},
            {"VALOR_UNITARIO", "9999,99"}, {"VALOR_TOTAL_ITEM", "9999999,99"}, {"SEQUENCIAL_ROMANEIO", "0000000000"},
            {"PLACA_VEICULO", "XXXXXXX"}, {"TEXTO_FIXO_1", "BR"}, {"TEXTO_FIXO_2", "FIM"}, {"ZEROS", "0000"},
            {"QUANTIDADE", "000000"}};
        int n = 0;
        for (const auto& [campo, mascara] : lista) {
            // n is raised before use, so titles count from 1 while indexes count from 0: campos[2]
            // is "Campo 3" until it is renamed below.
            campos.append({QString::fromLatin1(campo), QStringLiteral("Campo %1").arg(++n), QString::fromUtf8(mascara)});
            mascaras << QString::fromUtf8(mascara);
        }
        // The titles the rules read.
        campos[2].titulo = QStringLiteral("Data Emissão");
        campos[3].titulo = QStringLiteral("Hora Emissão");
        campos[16].titulo = QStringLiteral("Texto Fixo 1");
        campos[17].titulo = QStringLiteral("Texto Fixo 2");
        campos[18].titulo = QStringLiteral("Zeros");
    }

    // Returns the query already open on invoice 1, owned by the caller. Both benchmarks call it
    // inside their timed loop, so building and running the statement counts in each.
    std::unique_ptr<db::TQuery> dados()
    {
        QString campo;
        std::unique_ptr<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_Dados"), edoc::expedicao::sqlDados(campos, campo)));
        q->ParamByName(QStringLiteral("ID_NOTA_FISCAL"))->SetAsFloat(1);
        q->Open();
        return q;
    }
};

std::unique_ptr<Base> base;

// Builds the data on the first call and hands back the same object afterwards. The benchmarks call
// it before their loop, which keeps the 10,000 inserts out of the measured time, even when the
// library runs a function several times to settle its iteration count.
Base& dados()
{
    if (!base)
        base = std::make_unique<Base>();
    return *base;
}

void BM_ArquivoExpedicao(benchmark::State& state)
{
    // Indexed by the benchmark's argument, so its length must agree with the DenseRange(0, 5) at
    // registration: 0 is "F" and 5 is "J".
    static const char* const tipos[] = {"F", "P", "I", "T", "E", "J"};
    const QString tipo = QString::fromLatin1(tipos[state.range(0)]);
    state.SetLabel(tipo.toStdString());
    Base& b = dados();
    const QString arquivo = b.dir.filePath(QStringLiteral("expedicao.txt"));
    for (auto _ : state) {
        auto q = b.dados();
        QString campo;
        edoc::expedicao::Formatador f;   // one per file, as the manager's send makes
        // "E" and "J" have writers of their own; the other four kinds share gravarTexto, which is
        // told which one it is by tipo.
        if (tipo == u"E")
            edoc::expedicao::gravarCsv(*q, b.mascaras, arquivo, campo, f);
        else if (tipo == u"J")
            edoc::expedicao::gravarJson(*q, b.mascaras, arquivo, campo);
        else
            edoc::expedicao::gravarTexto(*q, tipo, b.mascaras, arquivo, campo, f);
    }
    state.counters["rows"] = kLinhas;
}

// The plain way: the same query, every value's text joined by ";", the same file writes.
void BM_ArquivoPlano(benchmark::State& state)
{
    Base& b = dados();
    const QString arquivo = b.dir.filePath(QStringLiteral("plano.txt"));
    for (auto _ : state) {
        auto q = b.dados();
        QFile f(arquivo);
        // WriteOnly alone truncates, so each iteration starts from an empty file. f closes as it
        // leaves scope, still within the timed iteration.
        f.open(QIODevice::WriteOnly);
        QString linha;
        for (q->First(); !q->Eof(); q->Next()) {
            linha.clear();
            for (int k = 0; k < q->FieldCount(); ++k) {
                // The separator goes before each value except the first, so 20 fields get 19 of
                // them and the line has none at its end.
                if (k)
                    linha += u';';
                linha += q->Fields(k)->AsString();
            }
            linha += QStringLiteral("\r\n");
            f.write(linha.toLatin1());
        }
    }
}

// Both ends are included, giving six runs, one for each kind and labelled with its letter.
BENCHMARK(BM_ArquivoExpedicao)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ArquivoPlano)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // Tears the data down while main is still running, instead of during static destruction, whose
    // order across source files is not fixed.
    base.reset();
    return 0;
}
