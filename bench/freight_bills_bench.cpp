// Road freight bills: the list (TF_Fretes_CTRC::FiltrarTipo and the first page its grid reads)
// over 50,000 bills of one company in a year, every join of the list included (the company's 300
// employees among them), against the same statement with the same binds read straight from the
// engine's session, every column of the same rows; and 500 bills printed to a file through the
// print button (entry invoice, state and form), against a floor: the same 500 bills read by one
// plain query and six of their texts written on the form's grid.
#include "bench/DemoRoad.h"
#include "freight/U_Fretes_CTRC.h"
#include "platform/data/TDatabase.h"
#include "platform/ui/db/DBGrids.h"
#include "server/Session.h"

#include <QApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

constexpr int Fretes = 50000;
constexpr int Funcionarios = 300;
constexpr int Impressos = 500;

struct Base {
    std::unique_ptr<server::Session> session;
    core::Owned<db::TDatabase> database;
    core::Owned<TF_Fretes_CTRC> lista;
    QTemporaryDir pasta;
};

std::unique_ptr<Base> atual;

Base& base()
{
    if (atual)
        return *atual;
    atual = std::make_unique<Base>();
    atual->session = server::Session::openMemory();
    server::Session& s = *atual->session;
    for (const char* sql : {
             "INSERT INTO NORIX.CONFIG_NORIX (CODIGO_PAIS_EMPRESA) VALUES (1058)",
             "INSERT INTO NORIX_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, UF, CIDADE) VALUES (2, 'Frigorífico', 'PR', 'Maringá')",
             "INSERT INTO NORIX_MAT.FORNECEDOR (CODIGO_FORNECEDOR, RAZAO_SOCIAL) VALUES (500, 'Transportes')",
             "INSERT INTO NORIX_VEN.PARAMETROS (CODIGO_EMPRESA, FORNECEDOR_FRETE, FORNECEDOR_TITULO_FRETE) VALUES (2, 500, 500)",
             "INSERT INTO NORIX_FIN.CIDADE (CODIGO_CIDADE, NOME, UF) VALUES (1, 'MARINGÁ', 'PR')",
             "INSERT INTO NORIX_FIN.CIDADE (CODIGO_CIDADE, NOME, UF) VALUES (2, 'SÃO PAULO', 'SP')",
             "INSERT INTO NORIX_VEN.ENTIDADE (ID_ENTIDADE, NOME, CPF_CNPJ, ENDERECO, NUMERO, CODIGO_CIDADE) "
             "VALUES (1, 'Frigorífico Exemplo S.A.', '22.333.444/0001-55', 'Rodovia PR 317', 'S/N', 1)",
             "INSERT INTO NORIX_VEN.ENTIDADE (ID_ENTIDADE, NOME, CPF_CNPJ, ENDERECO, NUMERO, CODIGO_CIDADE) "
             "VALUES (2, 'Distribuidora Paulista', '33.444.555/0001-66', 'Avenida do Estado', '4500', 2)",
             "INSERT INTO NORIX_PEC.NATUREZA_CARGA (ID_NATUREZA_CARGA, DESCRICAO, SITUACAO) VALUES (1, 'CARNE', 'A')",
             "INSERT INTO NORIX_VEN.TRANSPORTADORA (SEQUENCIAL_TRANSPORTADORA, RAZAO_SOCIAL) VALUES (1, 'Transportes')",
         })
        s.execute(QString::fromUtf8(sql));
    auto frete = s.prepare(QStringLiteral(
        "INSERT INTO NORIX_PEC.FRETE_CTRC (ID_FRETE_CTRC, CODIGO_EMPRESA, NUMERO_CTRC, SERIE, DATA_EMISSAO, SITUACAO, QUEMPAGA, "
        "ID_ENTIDADE_REMETENTE, ID_ENTIDADE_DESTINATARIO, ID_CIDADE_COLETA, ID_CIDADE_ENTREGA, ID_NATUREZA_CARGA, TRANSPORTADORA, "
        "PESO_FRETE, VALOR_SUBTOTAL, BASE_CALCULO, ALIQUOTA, VALOR_ICMS, VALOR_TOTAL, CODIGO_NATUREZA_OPERACAO, OBSERVACAO, "
        "PLACA, MARCA_VEICULO) "
        "VALUES (:K, 2, :K, 'U', TRUNC(SYSDATE) - MOD(:K, 365), 'P', 0, 1, 2, 1, 2, 1, 1, 12345, 987.6, 987.6, 12, 118.51, "
        "987.6, 6352, 'CARGA RESFRIADA', 'ABC1D23', 'VOLVO')"));
    for (int k = 1; k <= Fretes; ++k) {
        frete->bind(QStringLiteral("K"), k);
        frete->execute();
    }
    auto funcionario = s.prepare(QStringLiteral(
        "INSERT INTO NORIX_RH.FUNCIONARIO (ID_FUNCIONARIO, CODIGO_FUNCIONARIO, NOME) VALUES (:K, :K, 'MOTORISTA ' || :K)"));
    for (int k = 1; k <= Funcionarios; ++k) {
        funcionario->bind(QStringLiteral("K"), k);
        funcionario->execute();
    }
    s.execute(QStringLiteral("BEGIN NORIX.PKG_NORIX.SET_EMPRESA(2); END;"));
    s.commit();
    atual->database.reset(new db::TDatabase());
    atual->database->SetDatabaseName(QStringLiteral("Data_Base"));
    atual->database->SetHandle(atual->session.get());
    atual->lista.reset(core::Create<TF_Fretes_CTRC>(nullptr));
    TF_Fretes_CTRC& l = *atual->lista;
    l.Show();
    l.AdrockDateTimeEdit1->SetDate(core::TDateTime(core::Date().value - 365));
    l.RDprint1->ArquivoSaida = atual->pasta.filePath(QStringLiteral("ctrc.prn"));
    return *atual;
}

// The page is what the grid read for the list: the rows it shows and the few below them that it
// reads ahead, at most 30.
constexpr int Pagina = 30;
int paginaDaGrade(const db::TDataSet& q)
{
    return std::min(Pagina, q.LoadedRowCount());
}

// The list of the company's year reopened and its first page read, as the grid shows it: the
// record left on the first row (a walk down the page would refresh the window's buttons at every
// row) and no count of the list's rows (it would read all 50,000 and free them at the next search).
void BM_ListaFretes(benchmark::State& state)
{
    TF_Fretes_CTRC& l = *base().lista;
    int linhas = 0;
    for (auto _ : state) {
        l.FiltrarTipo();
        linhas = bench::readFirstPage(paginaDaGrade(*l.Q_Fretes), *l.Q_Fretes);
    }
    state.counters["rows"] = linhas;
}
BENCHMARK(BM_ListaFretes)->Iterations(3)->Unit(benchmark::kMillisecond);

// Baseline: the statement the list last sent, with its binds, through the engine's cursor: every
// column of the same rows.
void BM_ListaFretesDireto(benchmark::State& state)
{
    Base& b = base();
    TF_Fretes_CTRC& l = *b.lista;
    l.FiltrarTipo();
    db::TQuery& q = *l.Q_Fretes;
    const QString texto = q.Text();
    const int pagina = paginaDaGrade(q);
    for (auto _ : state) {
        bench::readFirstPageOnCursor(*b.session, texto, q, pagina);
    }
    state.counters["rows"] = pagina;
}
BENCHMARK(BM_ListaFretesDireto)->Iterations(3)->Unit(benchmark::kMillisecond);

// 500 selected bills through the print button: the entry invoice of each made by the server, the
// state written, the form laid out and written to the file. Set back between runs, untimed.
void BM_Imprime500(benchmark::State& state)
{
    TF_Fretes_CTRC& l = *base().lista;
    server::Session& s = *atual->session;
    for (auto _ : state) {
        state.PauseTiming();
        s.execute(QStringLiteral("UPDATE NORIX_PEC.FRETE_CTRC SET SITUACAO = 'P', SEQUENCIAL_NOTA_ENTRADA = NULL "
                                 "WHERE ID_FRETE_CTRC <= :1"), {Impressos});
        s.execute(QStringLiteral("DELETE FROM NORIX_MAT.NOTA_ENTRADA"));
        s.commit();
        l.FiltrarTipo();
        l.DBGrid1->SelectedRows().Clear();
        for (int k = 1; k <= Impressos; ++k) {
            l.Q_Fretes->Locate(QStringLiteral("ID_FRETE_CTRC"), k);
            l.DBGrid1->SelectedRows().SetCurrentRowSelected(true);
        }
        state.ResumeTiming();
        l.B_Print->Click();
        benchmark::DoNotOptimize(l.RDprint1->PaginaAtual());
    }
    state.counters["pages"] = double(l.RDprint1->PaginaAtual());
}
BENCHMARK(BM_Imprime500)->Iterations(1)->Unit(benchmark::kMillisecond);

// Floor, not the same work: the 500 bills read by one query and six of their texts written on the
// form; no entry invoice is made, no state written, no other field laid out.
void BM_Imprime500Direto(benchmark::State& state)
{
    Base& b = base();
    rpt::TRDprint rd(nullptr);
    rd.TamanhoQteColunas = 100;
    rd.TamanhoQteLinhas = 48;
    rd.ArquivoSaida = b.pasta.filePath(QStringLiteral("direto.prn"));
    for (auto _ : state) {
        auto c = b.session->prepare(QStringLiteral(
            "SELECT F.NUMERO_CTRC, R.NOME, D.NOME, F.PESO_FRETE, F.VALOR_TOTAL, F.OBSERVACAO FROM NORIX_PEC.FRETE_CTRC F "
            "JOIN NORIX_VEN.ENTIDADE R ON R.ID_ENTIDADE = F.ID_ENTIDADE_REMETENTE "
            "JOIN NORIX_VEN.ENTIDADE D ON D.ID_ENTIDADE = F.ID_ENTIDADE_DESTINATARIO WHERE F.ID_FRETE_CTRC <= 500 ORDER BY 1"));
        c->execute();
        rd.Abrir();
        bool primeiro = true;
        while (c->next()) {
            if (!primeiro)
                rd.Novapagina();
            primeiro = false;
            rd.Imp(3, 77, c->value(0).toString());
            rd.Imp(9, 13, c->value(1).toString());
            rd.Imp(14, 13, c->value(2).toString());
            rd.Imp(35, 5, c->value(3).toString());
            rd.Imp(35, 44, c->value(4).toString());
            rd.ImpF(40, 59, c->value(5).toString(), rpt::S20cpp);
        }
        rd.Fechar();
    }
}
BENCHMARK(BM_Imprime500Direto)->Iterations(1)->Unit(benchmark::kMillisecond);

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
