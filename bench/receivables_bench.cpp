// The receivable titles list, shown offscreen with its grid, over a company's 2,000 open titles due
// this year, alone and with 100,000 more titles outside the list's criteria (five years of settled
// titles): the time from a search to the first page of 30 rows (every column read, the derived
// ones computed by the server functions), for the opening's search, the same sorted by the
// database (value descending, then key) and a quick search of a customer. The list's cost must
// not grow with the rows it does not show (goal: at most 1.2x from the smaller database to the
// larger). Baseline in the same run: the statement the window sent, through the engine's own
// cursor (no data layer, no grid), reading the same first page (goal: the list within 1.5x).
#include "bench/DemoRoad.h"
#include "bench/Fixture.h"
#include "platform/data/TDatabase.h"
#include "receivables/U_Titulo_Receber_Novo.h"
#include "server/Session.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <functional>
#include <memory>

namespace {

constexpr int Pagina = 30;
constexpr int Abertos = 2000;

struct Base {
    std::unique_ptr<server::Session> session;
    core::Owned<db::TDatabase> database;
};

void cadastros(server::Session& s)
{
    s.execute("INSERT INTO NORIX_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, CODIGO_INDICE) VALUES (1, 'Comercial', 1)");
    s.execute("INSERT INTO NORIX_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, CODIGO_INDICE) VALUES (2, 'Frigorífico', 1)");
    s.execute("INSERT INTO NORIX.CONFIG_NORIX (ATIVA_LOG_AUDITORIA, MOEDA_NACIONAL, MOEDA_ESTRANGEIRA1) VALUES (1, 1, 2)");
    s.execute("INSERT INTO NORIX_FIN.INDICE (CODIGO_INDICE, DESCRICAO, CIFRA, MASCARA) VALUES (1, 'Real', 'R$', ',0.00')");
    s.execute("INSERT INTO NORIX_FIN.INDICE (CODIGO_INDICE, DESCRICAO, CIFRA, MASCARA) VALUES (2, 'Dólar', 'US$', ',0.00')");
    s.execute("INSERT INTO NORIX_FIN.COTACAO_INDICE (CODIGO_INDICE, DATA, VALOR) VALUES (1, SYSDATE - 2000, 1)");
    s.execute("INSERT INTO NORIX_FIN.COTACAO_INDICE (CODIGO_INDICE, DATA, VALOR) VALUES (2, SYSDATE - 2000, 5.4)");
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
}

// Titles of the two companies, of 500 customers, one in fifty in dollars; `dias` gives each one's
// due date as days from today and whether it was settled that day.
void titulos(server::Session& s, int primeiro, int quantos, const std::function<std::pair<int, bool>(int)>& dias)
{
    auto titulo = s.prepare(QStringLiteral(
        "INSERT INTO NORIX_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, CODIGO_EMPRESA, CODIGO_EMPRESA_LOCAL, "
        "CODIGO_CLIENTE, SEQUENCIAL_ESPECIE_TITULO, CODIGO_EMPENHO, ID_ESPECIE_COBRANCA, NUMERO_TITULO, ORIGEM, MANUAL, "
        "CODIGO_INDICE, DATA_EMISSAO, DATA_VENCIMENTO_ORIGINAL, DATA_VENCIMENTO, DATA_BAIXA, VALOR, VALOR_RECEBIDO, MULTA, "
        "MORA_DIARIA, SITUACAO_APROVACAO, USUARIO_CRIACAO) "
        "VALUES (:K, :E, :E, :C, 1, '4.1.01', 1, :N, 'F', 0, :I, TRUNC(SYSDATE) + :D - 20, TRUNC(SYSDATE) + :D, "
        "TRUNC(SYSDATE) + :D, DECODE(:B, 1, TRUNC(SYSDATE) + :D, NULL), :V, DECODE(:B, 1, :V, 0), 2, 0.5, 'A', 'NORIX_DEMO')"));
    for (int k = primeiro; k < primeiro + quantos; ++k) {
        const auto [d, baixado] = dias(k);
        for (const auto& [nome, valor] : std::initializer_list<std::pair<const char*, QVariant>>{
                 {"K", k}, {"E", 1 + k % 2}, {"C", 1 + k % 500}, {"N", QStringLiteral("NF-%1/1").arg(k)},
                 {"I", k % 50 == 0 ? 2 : 1}, {"D", d}, {"B", baixado ? 1 : 0}, {"V", 100.0 + k % 1000}})
            titulo->bind(QLatin1String(nome), valor);
        titulo->execute();
    }
}

std::unique_ptr<Base> criaBase(int fora)
{
    auto b = std::make_unique<Base>();
    b->session = server::Session::openMemory();
    server::Session& s = *b->session;
    cadastros(s);
    // The open titles the list shows: due from today to a year ahead.
    titulos(s, 1, Abertos, [](int k) { return std::pair{(k * 7919) % 365, false}; });
    // Five years of titles settled on their due dates.
    titulos(s, 1000000, fora, [fora](int k) { return std::pair{-1825 + (k - 1000000) * 1825 / std::max(fora, 1), true}; });
    s.commit();
    s.execute("BEGIN NORIX.PKG_NORIX.SET_EMPRESA(1); END;");
    b->database.reset(new db::TDatabase());
    b->database->SetDatabaseName(QStringLiteral("Data_Base"));
    b->database->SetHandle(b->session.get());
    return b;
}

bench::Fixture<Base> atual;

Base& base(int fora)
{
    return atual.get([&] { return criaBase(fora); }, fora);
}

enum Caso { Abertura, Ordenada, Pesquisa };
const char* const NomesCasos[] = {"opening search", "sorted by value", "quick search of a customer"};

// The list as the user leaves it before pressing "Pesquisa".
void prepara(TF_Titulo_Receber_Novo& l, int caso)
{
    l.ComboBox1->SetItemIndex(caso == Pesquisa ? 15 : 0);   // "Código Cliente" or "Numero Titulo"
    l.ComboBox1Change(l.ComboBox1);
    if (caso == Pesquisa) {
        l.ComboBox2->SetItemIndex(l.ComboBox2->Items()->IndexOf(QStringLiteral("=")));
        l.Word_Search->SetText(QStringLiteral("17"));
    }
    l.Ordenacao.clear();
    if (caso == Ordenada)
        l.Ordenacao = {{QStringLiteral("VALOR"), true}, {QStringLiteral("CHAVE"), false}};
}

core::Owned<TF_Titulo_Receber_Novo> lista(int caso)
{
    core::Owned<TF_Titulo_Receber_Novo> l(core::Create<TF_Titulo_Receber_Novo>(nullptr));
    l->Show();
    QCoreApplication::processEvents();
    prepara(*l, caso);
    return l;
}

void BM_ListaPrimeiraPagina(benchmark::State& state)
{
    base(int(state.range(0)));
    const int caso = int(state.range(1));
    core::Owned<TF_Titulo_Receber_Novo> l = lista(caso);
    int linhas = 0;
    for (auto _ : state) {
        l->B_Pesquisa->Click();
        linhas = bench::readFirstPage(Pagina, *l->Q_Titulo_Receber);
    }
    state.counters["rows_read"] = l->Q_Titulo_Receber->LoadedRowCount();
    state.SetLabel(QStringLiteral("%1, %2 rows").arg(QLatin1String(NomesCasos[caso])).arg(linhas).toStdString());
}

// Baseline: the same statement, as the window last sent it, through the engine's cursor.
void BM_CursorPrimeiraPagina(benchmark::State& state)
{
    Base& b = base(int(state.range(0)));
    const int caso = int(state.range(1));
    core::Owned<TF_Titulo_Receber_Novo> l = lista(caso);
    l->B_Pesquisa->Click();
    db::TQuery& q = *l->Q_Titulo_Receber;
    const QString texto = q.Text();
    int linhas = 0;
    for (auto _ : state)
        linhas = bench::readFirstPageOnCursor(*b.session, texto, q, Pagina);
    state.SetLabel(QStringLiteral("%1, %2 rows").arg(QLatin1String(NomesCasos[caso])).arg(linhas).toStdString());
}

// Each database's list and then its baseline, the smaller database first.
void registra()
{
    for (int fora : {0, 100000})
        for (int caso : {Abertura, Ordenada, Pesquisa}) {
            benchmark::RegisterBenchmark("BM_ListaPrimeiraPagina", BM_ListaPrimeiraPagina)
                ->Args({fora, caso})->ArgNames({"outside", "case"})->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark("BM_CursorPrimeiraPagina", BM_CursorPrimeiraPagina)
                ->Args({fora, caso})->ArgNames({"outside", "case"})->Unit(benchmark::kMillisecond);
        }
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    registra();
    return bench::run(argc, argv);
}
