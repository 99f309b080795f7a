// The invoices of a load: the list (TF_Nota_Faturada::Ativa_Query and the grid's first page of 30
// rows) of a load of 200 invoices among 5,000 and 50,000 invoices of loads of 200, against the
// same statements (the list's first 30 rows and the load's total) read straight from the engine's
// session; and the documents without fiscal validity of a load of 200 invoices printed to one PDF
// file, against 200 single-invoice prints of the same documents.
#include "bench/DemoRoad.h"
#include "invoices/load/U_nota_faturada.h"
#include "platform/data/TDatabase.h"
#include "platform/report/Report.h"
#include "platform/ui/Dispatch.h"
#include "server/Session.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

class Contexto : public TContextoRomaneio {
public:
    QVariant SequencialRomaneio() const override { return 1; }
    QVariant CodigoEmpresa() const override { return 2; }
    double Marchant() const override { return 0; }
    QString Distribuir() const override { return {}; }
    QVariant EmpresaSelecionada() const override { return 2; }
    bool BloqueiaAdicao() const override { return false; }
};

struct Base {
    std::unique_ptr<server::Session> session;
    core::Owned<db::TDatabase> database;
    core::Owned<TF_Nota_Faturada> lista;
    Contexto contexto;
    int notas = 0;
};

std::unique_ptr<Base> atual;
constexpr int porCarga = 200;   // invoices of a load

Base& base(int notas)
{
    if (atual && atual->notas == notas)
        return *atual;
    if (atual)
        atual->lista.reset();
    atual = std::make_unique<Base>();
    atual->notas = notas;
    atual->session = server::Session::openMemory();
    server::Session& s = *atual->session;
    for (const char* sql : {
             "INSERT INTO NORIX.CONFIG_NORIX (CODIGO_PAIS_EMPRESA, CONTROLA_FORMULARIO) VALUES (1058, 0)",
             "INSERT INTO NORIX_FIS.PAIS (ID_PAIS, CODIGO_PAIS) VALUES (1, 55)",
             "INSERT INTO NORIX_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, RAMO_ATIVIDADE, UF, ID_PAIS, ENDERECO, CIDADE) "
             "VALUES (2, 'Frigorífico', 'FRIG', 'PR', 1, 'Rua A', 'Cascavel')",
             "INSERT INTO NORIX_VEN.PARAMETROS (CODIGO_EMPRESA, UTILIZA_NFE, IDENTIFICACAO_AMBIENTE_NFE, SERIE) "
             "VALUES (2, 1, 1, '1')",
             "INSERT INTO NORIX_RH.FUNCIONARIO (ID_FUNCIONARIO, USERNAME, ALTERAR_NOTA_SAIDA) VALUES (1, USER, 1)",
             "INSERT INTO NORIX_VEN.CATEGORIA_PEDIDO (SEQUENCIAL_CATEGORIA_PEDIDO, DESCRICAO, OPERACAO, "
             "GERA_DOC_SEM_VALIDADE_FISCAL) VALUES (10, 'Venda', 'V', 1)",
             "INSERT INTO NORIX_FIN.CLIENTE (CODIGO_CLIENTE, RAZAO_SOCIAL, UF) VALUES (100, 'Açougue', 'PR')",
             "INSERT INTO NORIX_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO, CODIGO_EMPRESA) VALUES (1, 2)",
             "INSERT INTO NORIX_VEN.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_PRODUTO, DESCRICAO, CODIGO_UNIDADE_MEDIDA) "
             "VALUES (1, '1', 'Carne', 'KG')",
         })
        s.execute(QString::fromUtf8(sql));
    auto nota = s.prepare(QStringLiteral(
        "INSERT INTO NORIX_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, NOTA_SAIDA, ESPECIE, SERIE, SITUACAO, "
        "DATA_EMISSAO, CODIGO_CLIENTE, SEQUENCIAL_CATEGORIA_PEDIDO, SEQUENCIAL_ROMANEIO, VALOR_TOTAL, TOTAL_PRODUTOS, ORIGEM) "
        "VALUES (:K, 2, :K, 'NF', '1', 'G', TRUNC(SYSDATE), 100, 10, :R, 30, 30, 'F')"));
    auto romaneio = s.prepare(QStringLiteral("INSERT INTO NORIX_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO, CODIGO_EMPRESA) VALUES (:R, 2)"));
    auto item = s.prepare(QStringLiteral(
        "INSERT INTO NORIX_VEN.ITEM_SAIDA_PRODUTO (SEQUENCIAL_ITEM_SAIDA_PRODUTO, ID_ITEM_SAIDA_PRODUTO, SEQUENCIAL_NOTA_SAIDA, "
        "SEQUENCIAL_PRODUTO, QUANTIDADE, PESO, VALOR_UNITARIO) VALUES (:I, :I, :K, 1, 1, 10, 1)"));
    for (int k = 1; k <= notas; ++k) {
        // Load 1 holds the first 200; the others fill loads of 200 of their own.
        const int r = (k - 1) / porCarga + 1;
        if (r > 1 && (k - 1) % porCarga == 0) {
            romaneio->bind(QStringLiteral("R"), r);
            romaneio->execute();
        }
        nota->bind(QStringLiteral("K"), k);
        nota->bind(QStringLiteral("R"), r);
        nota->execute();
        for (int i = 0; i < 3; ++i) {
            item->bind(QStringLiteral("I"), k * 10 + i);
            item->bind(QStringLiteral("K"), k);
            item->execute();
        }
    }
    s.execute(QStringLiteral("BEGIN NORIX.PKG_NORIX.SET_EMPRESA(2); END;"));
    s.commit();
    atual->database.reset(new db::TDatabase());
    atual->database->SetDatabaseName(QStringLiteral("Data_Base"));
    atual->database->SetHandle(atual->session.get());
    atual->lista.reset(core::Create<TF_Nota_Faturada>(nullptr));
    F_Nota_Faturada = atual->lista.get();
    atual->lista->SetContexto(&atual->contexto);
    return *atual;
}

// The list reopened on the load (its statement and the load's total) and its first page of 30
// rows read as the grid shows it, every column, the current invoice left where it is.
void BM_ListaRomaneio(benchmark::State& state)
{
    TF_Nota_Faturada& l = *base(int(state.range(0))).lista;
    int linhas = 0;
    for (auto _ : state)
        ui::Dispatch([&] {   // as the handler that reopens it
            l.Ativa_Query(1);
            linhas = bench::readFirstPage(30, *l.Q_Nota_Fiscal);
        });
    state.SetLabel(QStringLiteral("%1 rows").arg(linhas).toStdString());
}
BENCHMARK(BM_ListaRomaneio)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);

// The plain way: the list's statement on the session, every column of its first 30 rows, and the
// load's total.
void BM_ListaRomaneioDireto(benchmark::State& state)
{
    Base& b = base(int(state.range(0)));
    const QString sql = b.lista->Q_Nota_Fiscal->SQL.Text();
    const QString total = b.lista->Q_Total->SQL.Text();
    for (auto _ : state) {
        auto c = b.session->prepare(sql);
        c->bind(QStringLiteral("romaneio"), 1);
        c->execute();
        for (int linhas = 0; linhas < 30 && c->next(); ++linhas)
            for (int i = 0; i < c->columnCount(); ++i)
                benchmark::DoNotOptimize(c->value(i));
        auto t = b.session->prepare(total);
        t->bind(QStringLiteral("romaneio"), 1);
        t->execute();
        if (t->next())
            benchmark::DoNotOptimize(t->value(0));
    }
}
BENCHMARK(BM_ListaRomaneioDireto)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);

void ChaveZero(server::Session& s, int de, int ate)
{
    s.execute(QStringLiteral("DELETE FROM NORIX.CLAUSULA_IN WHERE CHAVE = 0"));
    for (int k = de; k <= ate; ++k)
        s.execute(QStringLiteral("INSERT INTO NORIX.CLAUSULA_IN (CHAVE, NUMERO) VALUES (0, :1)"), {k});
}

// The load's 200 documents to one PDF file.
void BM_DocumentosDaCarga(benchmark::State& state)
{
    Base& b = base(200);
    QTemporaryDir pasta;
    ChaveZero(*b.session, 1, 200);
    for (auto _ : state)
        b.lista->ppReport_Doc->PrintToPdf(pasta.filePath(QStringLiteral("carga.pdf")));
    state.SetLabel("per invoice: time / 200");
}
BENCHMARK(BM_DocumentosDaCarga)->Iterations(2)->Unit(benchmark::kMillisecond);

// The same 200 documents printed one at a time.
void BM_DocumentosUmAUm(benchmark::State& state)
{
    Base& b = base(200);
    QTemporaryDir pasta;
    for (auto _ : state)
        for (int k = 1; k <= 200; ++k) {
            ChaveZero(*b.session, k, k);
            b.lista->ppReport_Doc->PrintToPdf(pasta.filePath(QStringLiteral("nota.pdf")));
        }
}
BENCHMARK(BM_DocumentosUmAUm)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (atual)
        atual->lista.reset();
    atual.reset();
    return 0;
}
