// The payable titles list over 20,000 and 200,000 titles: the time from a search to the first page
// of the grid (the rows it reads for the search, at most 30; every column read as the grid reads
// them, the derived ones computed by the server functions; the current title left on the first,
// so its detail is not scrolled), for
// the opening's criteria, every title, a quick search, one company's titles awaiting the bank and
// one key. Baselines in the same run: the same statement through the engine's own cursor (no data
// layer), and SQLite reading the first 30 open titles' stored columns straight from its table.
// Then the cost apportionment of a title generated from its incoming invoice's 500 rows and checked
// against its value by the detail window, with the same block and sum through the cursor beside it.
// Last, 120 instalments of a title with 10 cost rows generated through the instalment dialog, beside
// the same inserts through the cursor. And a layout-B payment receipt of 500 payees (one settled
// title each) prepared as its preview shows it, beside one grouped statement through the cursor
// giving the same payees' names and paid totals, written in figures and words: a floor, not the
// same work (no report laid out, no pages, one copy), so its ratio only bounds the report's cost.
#include "bench/DemoRoad.h"
#include "core/extenso/Extenso.h"
#include "payables/U_GerarParcelasContasPagar.h"
#include "payables/U_Titulo_Pagar_DataPagamento.h"
#include "core/FormatFloat.h"
#include "payables/U_Titulo_Pagar.h"
#include "payables/U_Titulo_Pagar_Detalhe.h"
#include "platform/data/TDatabase.h"
#include "server/Session.h"
#include "server/Engine.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <map>
#include <memory>
#include <sqlite3.h>

namespace {

constexpr int Pagina = 30;

// One database per size, filled once: titles of two companies over two years, a third settled,
// with approvals, electronic payments, modalities, payments and incoming invoices on some.
struct Base {
    std::unique_ptr<server::Session> session;
    core::Owned<db::TDatabase> database;
};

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
    s.execute("INSERT INTO NORIX_FIN.ESPECIE_TITULO_USUARIO (ID_ESPECIE_TITULO, USUARIO) VALUES (1, 'NORIX_DEMO')");
    s.execute("INSERT INTO NORIX_RH.FUNCIONARIO (ID_FUNCIONARIO, USERNAME, VISUALIZAR_TITULO_PAGAR) VALUES (1, 'NORIX_DEMO', 1)");
    for (int f = 1; f <= 500; ++f)
        s.execute("INSERT INTO NORIX_MAT.FORNECEDOR (CODIGO_FORNECEDOR, RAZAO_SOCIAL, NOME_FANTASIA, CGC, SITUACAO) "
                  "VALUES (:1, :2, :3, :4, 'A')",
                  {f, QStringLiteral("Fornecedor %1 Ltda").arg(f), QStringLiteral("F%1").arg(f),
                   QStringLiteral("%1").arg(10000000000000LL + f)});
    s.execute("INSERT INTO NORIX_VEN.ORDEM_VENDA (ID_ORDEM_VENDA, DESCRICAO, NUMERO_REFERENCIA_FRIGORIFICO, "
              "NUMERO_REFERENCIA_CLIENTE) VALUES (1, 'Exportação', 'FRG-1', 'CLI-1')");
    s.execute("INSERT INTO NORIX_VEN.INVOICE (ID_INVOICE, ID_ORDEM_VENDA) VALUES (1, 1)");
    auto titulo = s.prepare(QStringLiteral(
        "INSERT INTO NORIX_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPRESA, CODIGO_EMPRESA_LOCAL, "
        "CODIGO_FORNECEDOR, SEQUENCIAL_ESPECIE_TITULO, NUMERO_TITULO, ORIGEM, CODIGO_INDICE, DATA_EMISSAO, "
        "DATA_VENCIMENTO_ORIGINAL, DATA_VENCIMENTO, DATA_BAIXA, VALOR, VALOR_PAGO, MULTA, MORA_DIARIA, ABATIMENTO, "
        "DESPESAS, VALOR_JUROS, SITUACAO_APROVACAO, USUARIO_CRIACAO, SEQUENCIAL_NOTA_ENTRADA) "
        "VALUES (:K, :E, :E, :F, 1, :N, :O, :I, TRUNC(SYSDATE) - :D - 20, TRUNC(SYSDATE) - :D, TRUNC(SYSDATE) - :D, "
        "DECODE(:B, 1, TRUNC(SYSDATE) - :D, NULL), :V, DECODE(:B, 1, :V, 0), :V / 50, 0.5, 0, 0, 0, :S, 'NORIX_DEMO', :NE)"));
    auto aprovacao = s.prepare(QStringLiteral(
        "INSERT INTO NORIX_FIN.TITULO_PAGAR_APROVACAO (ID_TITULO_PAGAR_APROVACAO, SEQUENCIAL_TITULO_PAGAR, TIPO, USUARIO, "
        "DATA) VALUES (:K, :K, 'A', 'GERENTE', SYSDATE)"));
    auto eletronico = s.prepare(QStringLiteral(
        "INSERT INTO NORIX_FIN.ITEM_PAGAMENTO_ELETRONICO (ID_ITEM_PAGAMENTO_ELETRONICO, SEQUENCIAL_TITULO_PAGAR) VALUES (:K, :K)"));
    auto modalidade = s.prepare(QStringLiteral(
        "INSERT INTO NORIX_FIN.TITULO_PAGAR_MODALIDADE (ID_TITULO_PAGAR_MODALIDADE, SEQUENCIAL_TITULO_PAGAR, VALOR, "
        "DESCRICAO_MODALIDADE) VALUES (:K, :K, 10, 'TED')"));
    auto pagamento = s.prepare(QStringLiteral(
        "INSERT INTO NORIX_FIN.PAGAMENTO_TITULO (ID_PAGAMENTO_TITULO, SEQUENCIAL_TITULO_PAGAR, CODIGO_INDICE, "
        "DATA_PAGAMENTO, VALOR_BRUTO, VALOR_LIQUIDO) VALUES (:K, :K, 1, SYSDATE - 1, 10, 10)"));
    auto nota = s.prepare(QStringLiteral(
        "INSERT INTO NORIX_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, NOTA_ENTRADA, VALOR_TOTAL) "
        "VALUES (:K, 1, :K, 100)"));
    auto invoice = s.prepare(QStringLiteral(
        "INSERT INTO NORIX_MAT.NOTA_ENTRADA_INVOICE (SEQUENCIAL_NOTA_ENTRADA, ID_INVOICE) VALUES (:K, 1)"));
    const auto roda = [](std::unique_ptr<server::Cursor>& c, std::initializer_list<std::pair<const char*, QVariant>> b) {
        for (const auto& [nome, valor] : b)
            c->bind(QLatin1String(nome), valor);
        c->execute();
    };
    for (int k = 1; k <= titulos; ++k) {
        const int dias = (k * 7919) % 730 - 365;   // due from a year ago to a year ahead
        const bool baixado = dias > 0 && k % 3 == 0;
        const bool temNota = k % 20 == 0;
        if (temNota) {
            roda(nota, {{"K", k}});
            if (k % 100 == 0)
                roda(invoice, {{"K", k}});
        }
        roda(titulo, {{"K", k}, {"E", 1 + k % 2}, {"F", 1 + k % 500}, {"N", QStringLiteral("NF-%1").arg(k)},
                      {"O", temNota ? QStringLiteral("M") : QStringLiteral("D")}, {"I", k % 50 == 0 ? 2 : 1},
                      {"D", dias}, {"B", baixado ? 1 : 0}, {"V", 100.0 + k % 1000},
                      {"S", k % 10 == 0 ? QStringLiteral("A") : QStringLiteral("N")},
                      {"NE", temNota ? QVariant(k) : QVariant()}});
        if (k % 10 == 0)
            roda(aprovacao, {{"K", k}});
        if (k % 100 == 0)
            roda(eletronico, {{"K", k}});
        if (k % 20 == 1)
            roda(modalidade, {{"K", k}});
        if (baixado)
            roda(pagamento, {{"K", k}});
    }
    s.commit();
}

// The windows find their database by the name "Data_Base": one base at a time, kept while the
// benchmarks of its size run (each benchmark goes through the sizes in ascending order).
std::unique_ptr<Base> atual;
int titulosAtual = 0;

Base& base(int titulos)
{
    if (atual && titulosAtual == titulos)
        return *atual;
    atual.reset();
    atual = std::make_unique<Base>();
    titulosAtual = titulos;
    atual->session = server::Session::openMemory();
    preenche(*atual->session, titulos);
    atual->session->execute("BEGIN NORIX.PKG_NORIX.SET_EMPRESA(1); END;");
    atual->database.reset(new db::TDatabase());
    atual->database->SetDatabaseName(QStringLiteral("Data_Base"));
    atual->database->SetHandle(atual->session.get());
    return *atual;
}

enum Criterio { Abertura, Todos, PesquisaRapida, EmpresaPagFor, Chave };
const char* const NomeCriterio[] = {"opening", "every title", "quick search", "company+PagFor", "one key"};

// The list as the user leaves it before searching.
void prepara(TF_Titulo_Pagar& l, Criterio c, int titulos)
{
    l.v_origem = QStringLiteral("T");   // a shown list
    l.Word_Search->SetText(QString());
    l.CheckBox1->SetChecked(c != Todos);
    // A key is searched among every title: the status boxes apply to it too.
    l.CheckBox2->SetChecked(c == Todos || c == Chave);
    l.CheckBox3->SetChecked(c == Todos || c == Chave);
    l.CheckBox4->SetChecked(c == EmpresaPagFor);
    l.Combo_Empresa->SetKeyValue(c == EmpresaPagFor ? 1 : 0);
    if (c == PesquisaRapida) {
        l.ComboBox1->SetItemIndex(4);   // Favorecido
        l.ComboBox1Change(l.ComboBox1);
        l.ComboBox2->SetItemIndex(0);   // Contendo
        l.RadioIdentico->SetChecked(true);
        l.Word_Search->SetText(QStringLiteral("dor 7"));
    } else if (c == Chave) {
        l.ComboBox1->SetItemIndex(1);
        l.ComboBox1Change(l.ComboBox1);
        l.Word_Search->SetText(QString::number(titulos / 2));
    } else {
        l.ComboBox1->SetItemIndex(0);
        l.ComboBox1Change(l.ComboBox1);
    }
}

// The page is what the grid read for the search: the rows it shows and the few below them that it
// reads ahead, at most 30. Rows past those are read as the user scrolls, by another run of the
// statement once the window has let go of the database.
int paginaDaGrade(const db::TDataSet& q)
{
    return std::min(Pagina, q.LoadedRowCount());
}

void BM_ListaPrimeiraPagina(benchmark::State& state)
{
    const int titulos = int(state.range(0));
    const auto criterio = Criterio(state.range(1));
    base(titulos);
    core::Owned<TF_Titulo_Pagar> lista(core::Create<TF_Titulo_Pagar>(nullptr));
    prepara(*lista, criterio, titulos);
    int linhas = 0;
    for (auto _ : state) {
        lista->B_Pesquisa->Click();
        linhas = bench::readFirstPage(paginaDaGrade(*lista->Q_TituloPagar), *lista->Q_TituloPagar);
    }
    state.SetLabel(QStringLiteral("%1, %2 rows; goal < 300 ms").arg(QLatin1String(NomeCriterio[criterio])).arg(linhas)
                       .toStdString());
}
void PorTamanho(benchmark::internal::Benchmark* b)
{
    for (int titulos : {20000, 200000})
        for (int c = Abertura; c <= Chave; ++c)
            b->Args({titulos, c});
    b->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_ListaPrimeiraPagina)->Apply(PorTamanho);

// Baseline: the same statement, as the window last sent it, through the engine's cursor.
void BM_CursorPrimeiraPagina(benchmark::State& state)
{
    const int titulos = int(state.range(0));
    const auto criterio = Criterio(state.range(1));
    Base& b = base(titulos);
    core::Owned<TF_Titulo_Pagar> lista(core::Create<TF_Titulo_Pagar>(nullptr));
    prepara(*lista, criterio, titulos);
    lista->B_Pesquisa->Click();
    db::TQuery& q = *lista->Q_TituloPagar;
    const QString texto = q.Text();
    const int pagina = paginaDaGrade(q);
    for (auto _ : state) {
        bench::readFirstPageOnCursor(*b.session, texto, q, pagina);
    }
    state.SetLabel(QStringLiteral("%1, %2 rows").arg(QLatin1String(NomeCriterio[criterio])).arg(pagina).toStdString());
}
BENCHMARK(BM_CursorPrimeiraPagina)->Apply(PorTamanho);

// Baseline: SQLite reading the stored columns of the first 30 open titles due from today.
void BM_SQLitePrimeiraPagina(benchmark::State& state)
{
    Base& b = base(int(state.range(0)));
    const QByteArray texto = b.session->engine()
                                 .statement(QStringLiteral("SELECT * FROM NORIX_FIN.TITULO_PAGAR WHERE DATA_BAIXA IS NULL "
                                                           "AND DATA_VENCIMENTO >= TRUNC(SYSDATE)"))
                                 .translation->sqlite.last()
                                 .toUtf8();
    for (auto _ : state) {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(b.session->handle(), texto.constData(), int(texto.size()), &stmt, nullptr);
        for (int linha = 0; linha < Pagina && sqlite3_step(stmt) == SQLITE_ROW; ++linha)
            for (int c = 0; c < sqlite3_column_count(stmt); ++c)
                benchmark::DoNotOptimize(sqlite3_column_value(stmt, c));
        sqlite3_finalize(stmt);
    }
}
BENCHMARK(BM_SQLitePrimeiraPagina)->Arg(20000)->Arg(200000)->Unit(benchmark::kMillisecond);

// The cost apportionment of a title of an incoming invoice whose own apportionment has 500 rows:
// the detail window generates the title's rows from the invoice (the server block in the title's
// transaction, then the rows read back into the page) and checks that they add up to its value.
constexpr int LinhasCusto = 500;

int preparaCusto(server::Session& s, int titulos)
{
    const int titulo = titulos + 1, nota = 990001;
    if (s.selectValue(QStringLiteral("SELECT COUNT(*) FROM NORIX_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = :1"),
                      {titulo}).toInt() > 0)
        return titulo;
    s.execute("UPDATE NORIX.CONFIG_NORIX SET DATA_SISTEMA_CUSTO_NE = TRUNC(SYSDATE) - 900");
    s.execute("UPDATE NORIX_FIN.ESPECIE_TITULO SET OBRIGATORIO_RATEIO_CUSTO_PAGAR = 1");
    s.execute("INSERT INTO NORIX_GER.GRUPO_EMPENHO (CODIGO_GRUPO_EMPENHO, DESCRICAO, TIPO) VALUES (1, 'Despesas', 'D')");
    s.execute("INSERT INTO NORIX_GER.OBJETO_CUSTO (CODIGO_OBJETO_CUSTO, DESCRICAO, ATIVO) VALUES (1, 'Compras', 1)");
    s.execute("INSERT INTO NORIX_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, NOTA_ENTRADA, VALOR_TOTAL, ORIGEM) "
              "VALUES (:1, 1, :1, 100000, 'M')", {nota});
    auto empenho = s.prepare(QStringLiteral(
        "INSERT INTO NORIX_GER.EMPENHO (CODIGO_EMPENHO, DESCRICAO, CODIGO_GRUPO_EMPENHO, ATIVO, TIPO_EMPENHO_FINANCEIRO) "
        "VALUES (:E, :D, 1, 1, 1)"));
    auto custo = s.prepare(QStringLiteral(
        "INSERT INTO NORIX_MAT.NOTA_ENTRADA_CUSTO (ID_NOTA_ENTRADA_CUSTO, SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPENHO, "
        "CODIGO_OBJETO_CUSTO, VALOR) VALUES (:K, :N, :E, 1, :V)"));
    for (int k = 1; k <= LinhasCusto; ++k) {
        const QString codigo = QStringLiteral("3.%1").arg(k, 4, 10, QLatin1Char('0'));
        empenho->bind(QStringLiteral("E"), codigo);
        empenho->bind(QStringLiteral("D"), QStringLiteral("Despesa %1").arg(k));
        empenho->execute();
        custo->bind(QStringLiteral("K"), k);
        custo->bind(QStringLiteral("N"), nota);
        custo->bind(QStringLiteral("E"), codigo);
        custo->bind(QStringLiteral("V"), 100000.0 / 3 / LinhasCusto * (1 + k % 5));
        custo->execute();
    }
    s.execute("INSERT INTO NORIX_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPRESA, CODIGO_EMPRESA_LOCAL, "
              "CODIGO_FORNECEDOR, SEQUENCIAL_ESPECIE_TITULO, NUMERO_TITULO, ORIGEM, CODIGO_INDICE, DATA_EMISSAO, "
              "DATA_VENCIMENTO_ORIGINAL, DATA_VENCIMENTO, VALOR, VALOR_PAGO, SITUACAO_APROVACAO, USUARIO_CRIACAO, "
              "SEQUENCIAL_NOTA_ENTRADA) VALUES (:1, 1, 1, 1, 1, 'RATEIO-500', 'M', 1, TRUNC(SYSDATE), TRUNC(SYSDATE) + 30, "
              "TRUNC(SYSDATE) + 30, 12345.67, 0, 'N', 'NORIX_DEMO', :2)",
              {titulo, nota});
    s.commit();
    return titulo;
}

void BM_CustoGeradoEConferido(benchmark::State& state)
{
    Base& b = base(20000);
    const int titulo = preparaCusto(*b.session, 20000);
    core::Owned<TF_Titulo_Pagar> lista(core::Create<TF_Titulo_Pagar>(nullptr));
    prepara(*lista, Chave, 2 * titulo);
    lista->B_Pesquisa->Click();
    TF_Titulo_Pagar_Detalhe& detalhe = *lista->Detalhe;
    detalhe.AtivaOuDesativa = true;
    int linhas = 0;
    for (auto _ : state) {
        state.PauseTiming();
        b.session->execute("DELETE FROM NORIX_FIN.CUSTO_TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = :1", {titulo});
        b.session->commit();
        state.ResumeTiming();
        detalhe.GeraCustoTituloPagar();
        detalhe.Verifica_Rateio();   // raises when the rows do not add up
        linhas = detalhe.Q_Custo_Titulo_Pagar->RecordCount();
    }
    state.SetLabel(QStringLiteral("%1 rows; goal < 200 ms").arg(linhas).toStdString());
}
BENCHMARK(BM_CustoGeradoEConferido)->Unit(benchmark::kMillisecond);

// Baseline: the same block and sum through the engine's cursor, without the window.
void BM_CustoGeradoEConferidoCursor(benchmark::State& state)
{
    Base& b = base(20000);
    const int titulo = preparaCusto(*b.session, 20000);
    for (auto _ : state) {
        state.PauseTiming();
        b.session->execute("DELETE FROM NORIX_FIN.CUSTO_TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = :1", {titulo});
        b.session->commit();
        state.ResumeTiming();
        b.session->execute("BEGIN NORIX_MAT.PKG_NOTA_ENTRADA_CUSTO.GERA_CUSTO_TITULO_PAGAR(990001, :1, TRUNC(SYSDATE)); END;",
                           {titulo});
        b.session->commit();
        benchmark::DoNotOptimize(b.session->selectValue(
            "SELECT NVL(SUM(VALOR), 0) FROM NORIX_FIN.CUSTO_TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = :1", {titulo}));
    }
}
BENCHMARK(BM_CustoGeradoEConferidoCursor)->Unit(benchmark::kMillisecond);

// A title with 10 cost rows, the source of the instalments.
constexpr int Parcelas = 120;

int preparaParcelas(server::Session& s, int titulos)
{
    const int titulo = titulos + 2;
    if (s.selectValue(QStringLiteral("SELECT COUNT(*) FROM NORIX_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = :1"),
                      {titulo}).toInt() > 0)
        return titulo;
    s.execute("INSERT INTO NORIX_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPRESA, CODIGO_EMPRESA_LOCAL, "
              "CODIGO_FORNECEDOR, SEQUENCIAL_ESPECIE_TITULO, NUMERO_TITULO, ORIGEM, CODIGO_INDICE, DATA_EMISSAO, "
              "DATA_VENCIMENTO_ORIGINAL, DATA_VENCIMENTO, VALOR, VALOR_PAGO, SITUACAO_APROVACAO, USUARIO_CRIACAO) "
              "VALUES (:1, 1, 1, 2, 1, 'PARC-1/120', 'D', 1, TRUNC(SYSDATE), TRUNC(SYSDATE) + 30, TRUNC(SYSDATE) + 30, "
              "1000, 0, 'N', 'NORIX_DEMO')",
              {titulo});
    // The instalments' keys and cost rows come after every title and row of the base.
    s.execute("DROP SEQUENCE NORIX_FIN.SQ_TITULO_PAGAR");
    s.execute("CREATE SEQUENCE NORIX_FIN.SQ_TITULO_PAGAR START WITH 900000 INCREMENT BY 1 NOCACHE");
    s.execute("DROP SEQUENCE NORIX_FIN.SQ_CUSTO_TITULO_PAGAR");
    s.execute("CREATE SEQUENCE NORIX_FIN.SQ_CUSTO_TITULO_PAGAR START WITH 900000 INCREMENT BY 1 NOCACHE");
    for (int k = 1; k <= 10; ++k)
        s.execute("INSERT INTO NORIX_FIN.CUSTO_TITULO_PAGAR (ID_CUSTO_TITULO_PAGAR, SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPENHO, "
                  "CODIGO_OBJETO_CUSTO, VALOR) VALUES (NORIX_FIN.SQ_CUSTO_TITULO_PAGAR.NEXTVAL, :1, :2, 1, 100)",
                  {titulo, QStringLiteral("3.%1").arg(k, 4, 10, QLatin1Char('0'))});
    s.commit();
    return titulo;
}

void apagaParcelas(server::Session& s, int titulo)
{
    s.execute("DELETE FROM NORIX_FIN.CUSTO_TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR IN (SELECT SEQUENCIAL_TITULO_PAGAR "
              "FROM NORIX_FIN.TITULO_PAGAR WHERE NUMERO_TITULO LIKE 'PARC-%' AND SEQUENCIAL_TITULO_PAGAR <> :1)", {titulo});
    s.execute("DELETE FROM NORIX_FIN.TITULO_PAGAR WHERE NUMERO_TITULO LIKE 'PARC-%' AND SEQUENCIAL_TITULO_PAGAR <> :1", {titulo});
    s.commit();
}

void BM_ParcelasGeradas(benchmark::State& state)
{
    Base& b = base(20000);
    const int titulo = preparaParcelas(*b.session, 20000);
    core::Owned<TF_Titulo_Pagar> lista(core::Create<TF_Titulo_Pagar>(nullptr));
    prepara(*lista, Chave, 2 * titulo);
    lista->B_Pesquisa->Click();
    TF_Titulo_Pagar_Detalhe& detalhe = *lista->Detalhe;
    detalhe.AtivaOuDesativa = true;
    TF_GerarParcelasContasPagar& dialogo = *F_GerarParcelasContasPagar;
    dialogo.cxDateEdit1->SetDate(core::Date());
    dialogo.AdrockRadioGroup1->SetItemIndex(2);
    dialogo.cxRadioGroup1->SetItemIndex(0);
    for (auto _ : state) {
        state.PauseTiming();
        apagaParcelas(*b.session, titulo);
        state.ResumeTiming();
        dialogo.Gera(Parcelas);
    }
    state.SetLabel(QStringLiteral("%1 instalments x 10 cost rows; goal < 2 s").arg(Parcelas).toStdString());
}
BENCHMARK(BM_ParcelasGeradas)->Unit(benchmark::kMillisecond);

// Baseline: the same rows written by plain statements through the engine's cursor in one
// transaction, without the dialog's checks.
void BM_ParcelasGeradasCursor(benchmark::State& state)
{
    Base& b = base(20000);
    const int titulo = preparaParcelas(*b.session, 20000);
    server::Session& s = *b.session;
    for (auto _ : state) {
        state.PauseTiming();
        apagaParcelas(s, titulo);
        state.ResumeTiming();
        for (int i = 1; i <= Parcelas; ++i) {
            const int novo = s.selectValue(QStringLiteral("SELECT NORIX_FIN.SQ_TITULO_PAGAR.NEXTVAL FROM DUAL")).toInt();
            s.execute("INSERT INTO NORIX_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPRESA, CODIGO_FORNECEDOR, "
                      "SEQUENCIAL_ESPECIE_TITULO, NUMERO_TITULO, ORIGEM, DATA_VENCIMENTO, DATA_VENCIMENTO_ORIGINAL, VALOR) "
                      "SELECT :1, CODIGO_EMPRESA, CODIGO_FORNECEDOR, SEQUENCIAL_ESPECIE_TITULO, :2, ORIGEM, "
                      "TRUNC(SYSDATE) + :3, TRUNC(SYSDATE) + :3, VALOR FROM NORIX_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = :4",
                      {novo, QStringLiteral("PARC-%1/120").arg(i + 1), 30 * i, titulo});
            s.execute("INSERT INTO NORIX_FIN.CUSTO_TITULO_PAGAR (ID_CUSTO_TITULO_PAGAR, SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPENHO, "
                      "CODIGO_OBJETO_CUSTO, VALOR) SELECT NORIX_FIN.SQ_CUSTO_TITULO_PAGAR.NEXTVAL, :1, CODIGO_EMPENHO, "
                      "CODIGO_OBJETO_CUSTO, VALOR FROM NORIX_FIN.CUSTO_TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = :2",
                      {novo, titulo});
        }
        s.commit();
    }
}
BENCHMARK(BM_ParcelasGeradasCursor)->Unit(benchmark::kMillisecond);

// One settled title of each of the 500 suppliers in the key list of the receipts.
void preparaRecibo(server::Session& s)
{
    s.execute("DELETE FROM NORIX.CLAUSULA_IN WHERE CHAVE = 0");
    s.execute("INSERT INTO NORIX.CLAUSULA_IN (CHAVE, NUMERO) SELECT 0, MIN(T.SEQUENCIAL_TITULO_PAGAR) "
              "FROM NORIX_FIN.TITULO_PAGAR T WHERE EXISTS (SELECT 1 FROM NORIX_FIN.PAGAMENTO_TITULO P "
              "WHERE P.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR) GROUP BY T.CODIGO_FORNECEDOR");
    s.execute("UPDATE NORIX.CONFIG_NORIX SET IMPRIME_RECIBO_PAGAR = 'LAYOUT_B'");
    s.commit();
}

void BM_ReciboLayoutB(benchmark::State& state)
{
    Base& b = base(20000);
    preparaRecibo(*b.session);
    core::Owned<TF_Titulo_Pagar_DataPagamento> d(core::Create<TF_Titulo_Pagar_DataPagamento>(nullptr));
    int paginas = 0;
    for (auto _ : state) {
        for (db::TQuery* q : {d->Q_Empresa_Report, d->Q_Firma}) {
            q->Close();
            q->ParamByName(QStringLiteral("CODIGO_EMPRESA"))->SetValue(1);
            q->Open();
        }
        d->Q_Recibo->Close();
        d->Q_Recibo->Open();
        std::unique_ptr<rpt::TReport> r = d->Layout(QStringLiteral("LAYOUT_B"));
        paginas = int(r->Prepare().size());
    }
    state.SetLabel(QStringLiteral("%1 receipts of 500 payees, 2 copies each; goal < 2 s").arg(paginas).toStdString());
}
BENCHMARK(BM_ReciboLayoutB)->Unit(benchmark::kMillisecond);

// Floor: the payees' names and paid totals in one grouped statement, in figures and words; no
// report, page or copy is made.
void BM_ReciboLayoutBCursor(benchmark::State& state)
{
    Base& b = base(20000);
    preparaRecibo(*b.session);
    for (auto _ : state) {
        auto c = b.session->prepare(QStringLiteral(
            "SELECT F.RAZAO_SOCIAL, SUM(P.VALOR_LIQUIDO) FROM NORIX_FIN.TITULO_PAGAR T "
            "JOIN NORIX_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = T.CODIGO_FORNECEDOR "
            "JOIN NORIX_FIN.PAGAMENTO_TITULO P ON P.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR "
            "WHERE T.SEQUENCIAL_TITULO_PAGAR IN (SELECT NUMERO FROM NORIX.CLAUSULA_IN WHERE CHAVE = 0) "
            "GROUP BY F.RAZAO_SOCIAL ORDER BY 1"));
        c->execute();
        QStringList textos;
        while (c->next()) {
            const double v = c->value(1).toDouble();
            textos << c->value(0).toString() + core::FormatFloat(QStringLiteral("#,0.00"), v) + Extenso::valor(v);
        }
        benchmark::DoNotOptimize(textos);
    }
}
BENCHMARK(BM_ReciboLayoutBCursor)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    atual.reset();   // before the application goes
    return 0;
}
