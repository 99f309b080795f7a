// The receivable titles list over 200,000 titles: the time from a search to the first page of the
// grid (30 rows, every column read, the derived ones computed by the server functions), plain (the
// opening's criteria) and sorted by the database (value descending, then key). Baselines in the same
// run: the same statement through the engine's own cursor (no data layer), and the sort done the
// plain way, over the whole rows with their derived columns computed for every title.
#include "platform/data/TDatabase.h"
#include "receivables/U_Titulo_Receber_Novo.h"
#include "server/Session.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

constexpr int Pagina = 30;

struct Base {
    std::unique_ptr<server::Session> session;
    core::Owned<db::TDatabase> database;
};

// Titles of two companies due from a year ago to a year ahead, a third of those past settled, one in
// fifty in dollars, with customers, species and revenue accounts.
void preenche(server::Session& s, int titulos)
{
    s.execute("INSERT INTO NORIX_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, CODIGO_INDICE) VALUES (1, 'Comercial', 1)");
    s.execute("INSERT INTO NORIX_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, CODIGO_INDICE) VALUES (2, 'Frigorífico', 1)");
    s.execute("INSERT INTO NORIX.CONFIG_NORIX (ATIVA_LOG_AUDITORIA, MOEDA_NACIONAL, MOEDA_ESTRANGEIRA1) VALUES (1, 1, 2)");
    s.execute("INSERT INTO NORIX_FIN.INDICE (CODIGO_INDICE, DESCRICAO, CIFRA, MASCARA) VALUES (1, 'Real', 'R$', ',0.00')");
    s.execute("INSERT INTO NORIX_FIN.INDICE (CODIGO_INDICE, DESCRICAO, CIFRA, MASCARA) VALUES (2, 'Dólar', 'US$', ',0.00')");
    s.execute("INSERT INTO NORIX_FIN.COTACAO_INDICE (CODIGO_INDICE, DATA, VALOR) VALUES (1, SYSDATE - 800, 1)");
    s.execute("INSERT INTO NORIX_FIN.COTACAO_INDICE (CODIGO_INDICE, DATA, VALOR) VALUES (2, SYSDATE - 800, 5.4)");
    s.execute("INSERT INTO NORIX_FIN.ESPECIE_TITULO (SEQUENCIAL_ESPECIE_TITULO, CODIGO_ESPECIE, DESCRICAO) VALUES (1, 'DUP', 'Duplicata')");
    s.execute("INSERT INTO NORIX_FIN.ESPECIE_COBRANCA (ID_ESPECIE_COBRANCA, DESCRICAO, TIPO) VALUES (1, 'Carteira', 'CA')");
    s.execute("INSERT INTO NORIX_GER.GRUPO_EMPENHO (CODIGO_GRUPO_EMPENHO, DESCRICAO, TIPO) VALUES (1, 'Receitas', 'R')");
    s.execute("INSERT INTO NORIX_GER.EMPENHO (CODIGO_EMPENHO, DESCRICAO, CODIGO_GRUPO_EMPENHO, ATIVO, TIPO_EMPENHO_FINANCEIRO) "
              "VALUES ('4.1.01', 'Vendas', 1, 1, 1)");
    s.execute("INSERT INTO NORIX_RH.FUNCIONARIO (ID_FUNCIONARIO, USERNAME, VISUALIZAR_TITULO_RECEBER) VALUES (1, 'NORIX_DEMO', 1)");
    for (int c = 1; c <= 500; ++c)
        s.execute("INSERT INTO NORIX_FIN.CLIENTE (CODIGO_CLIENTE, RAZAO_SOCIAL, NOME_FANTAZIA, CGC) VALUES (:1, :2, :3, :4)",
                  {c, QStringLiteral("Cliente %1 Ltda").arg(c), QStringLiteral("C%1").arg(c),
                   QStringLiteral("%1").arg(10000000000000LL + c)});
    auto titulo = s.prepare(QStringLiteral(
        "INSERT INTO NORIX_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, CODIGO_EMPRESA, CODIGO_EMPRESA_LOCAL, "
        "CODIGO_CLIENTE, SEQUENCIAL_ESPECIE_TITULO, CODIGO_EMPENHO, ID_ESPECIE_COBRANCA, NUMERO_TITULO, ORIGEM, MANUAL, "
        "CODIGO_INDICE, DATA_EMISSAO, DATA_VENCIMENTO_ORIGINAL, DATA_VENCIMENTO, DATA_BAIXA, VALOR, VALOR_RECEBIDO, MULTA, "
        "MORA_DIARIA, SITUACAO_APROVACAO, USUARIO_CRIACAO) "
        "VALUES (:K, :E, :E, :C, 1, '4.1.01', 1, :N, 'F', 0, :I, TRUNC(SYSDATE) - :D - 20, TRUNC(SYSDATE) - :D, "
        "TRUNC(SYSDATE) - :D, DECODE(:B, 1, TRUNC(SYSDATE) - :D, NULL), :V, DECODE(:B, 1, :V, 0), 2, 0.5, 'A', 'NORIX_DEMO')"));
    for (int k = 1; k <= titulos; ++k) {
        const int dias = (k * 7919) % 730 - 365;
        const bool baixado = dias > 0 && k % 3 == 0;
        for (const auto& [nome, valor] : std::initializer_list<std::pair<const char*, QVariant>>{
                 {"K", k}, {"E", 1 + k % 2}, {"C", 1 + k % 500}, {"N", QStringLiteral("NF-%1/1").arg(k)},
                 {"I", k % 50 == 0 ? 2 : 1}, {"D", dias}, {"B", baixado ? 1 : 0}, {"V", 100.0 + k % 1000}})
            titulo->bind(QLatin1String(nome), valor);
        titulo->execute();
    }
    s.commit();
}

std::unique_ptr<Base> atual;

Base& base()
{
    if (atual)
        return *atual;
    atual = std::make_unique<Base>();
    atual->session = server::Session::openMemory();
    preenche(*atual->session, 200000);
    atual->session->execute("BEGIN NORIX.PKG_NORIX.SET_EMPRESA(1); END;");
    atual->database.reset(new db::TDatabase());
    atual->database->SetDatabaseName(QStringLiteral("Data_Base"));
    atual->database->SetHandle(atual->session.get());
    return *atual;
}

// The list as the user leaves it: the opening's search, sorted or not.
void prepara(TF_Titulo_Receber_Novo& l, bool ordenada)
{
    l.ComboBox1->SetItemIndex(0);
    l.ComboBox1Change(l.ComboBox1);
    l.Ordenacao.clear();
    if (ordenada)
        l.Ordenacao = {{QStringLiteral("VALOR"), true}, {QStringLiteral("CHAVE"), false}};
}

int primeiraPagina(db::TDataSet& q)
{
    int linhas = 0;
    for (q.First(); !q.Eof() && linhas < Pagina; q.Next(), ++linhas)
        for (int f = 0; f < q.FieldCount(); ++f)
            benchmark::DoNotOptimize(q.Fields(f)->Value());
    return linhas;
}

// The first page of `texto` through the engine's cursor, bound with the window's parameters.
void paginaPeloCursor(server::Session& session, const QString& texto, db::TQuery& q)
{
    auto cursor = session.prepare(texto);
    for (int i = 0; i < q.ParamCount(); ++i)
        cursor->bind(q.Params().Items(i)->Name, q.Params().Items(i)->Value());
    cursor->execute();
    for (int linha = 0; linha < Pagina && cursor->next(); ++linha)
        for (int c = 0; c < cursor->columnCount(); ++c)
            benchmark::DoNotOptimize(cursor->value(c));
}

void BM_ListaPrimeiraPagina(benchmark::State& state)
{
    base();
    const bool ordenada = state.range(0) != 0;
    core::Owned<TF_Titulo_Receber_Novo> lista(core::Create<TF_Titulo_Receber_Novo>(nullptr));
    prepara(*lista, ordenada);
    int linhas = 0;
    for (auto _ : state) {
        lista->B_Pesquisa->Click();
        linhas = primeiraPagina(*lista->Q_Titulo_Receber);
    }
    state.SetLabel(QStringLiteral("%1, %2 rows; goal < 300 ms").arg(ordenada ? "sorted" : "plain").arg(linhas).toStdString());
}
BENCHMARK(BM_ListaPrimeiraPagina)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Baseline: the same statement, as the window last sent it, through the engine's cursor.
void BM_CursorPrimeiraPagina(benchmark::State& state)
{
    Base& b = base();
    core::Owned<TF_Titulo_Receber_Novo> lista(core::Create<TF_Titulo_Receber_Novo>(nullptr));
    prepara(*lista, state.range(0) != 0);
    lista->B_Pesquisa->Click();
    db::TQuery& q = *lista->Q_Titulo_Receber;
    const QString texto = q.Text();
    for (auto _ : state)
        paginaPeloCursor(*b.session, texto, q);
    state.SetLabel(state.range(0) != 0 ? "sorted" : "plain");
}
BENCHMARK(BM_CursorPrimeiraPagina)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Baseline: the unsorted list's statement wrapped in the same ORDER BY, so that every title's row,
// derived columns included, is computed before the sort.
void BM_OrdenacaoSimples(benchmark::State& state)
{
    Base& b = base();
    core::Owned<TF_Titulo_Receber_Novo> lista(core::Create<TF_Titulo_Receber_Novo>(nullptr));
    prepara(*lista, false);
    lista->B_Pesquisa->Click();
    db::TQuery& q = *lista->Q_Titulo_Receber;
    const QString texto = QStringLiteral("SELECT * FROM (\n%1\n) ORDER BY VALOR DESC, CHAVE").arg(q.Text());
    for (auto _ : state)
        paginaPeloCursor(*b.session, texto, q);
    state.SetLabel("sorted, every row computed");
}
BENCHMARK(BM_OrdenacaoSimples)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    atual.reset();
    return 0;
}
