// The stand-alone outgoing invoice list ("Nota Fiscal de Saída Manual") as a user opens and searches
// it, offscreen, on the demo database file (company 1) and on the same file with 100,000 more
// invoices outside the list's criteria (half of company 2 in the list's period, half of company 1
// over the five years before it): the window created and shown to its first page, the click on
// "Localiza" (the issued and cancelled invoices ticked before it) to its first page (the rows the
// grid asks for, up to 30, each with every column), and the grid painting the rows the search
// shows. Processor time of the whole process; the list's cost must not grow with the rows it does
// not show (goal: at most 1.2x from the smaller database to the larger).
//
// Baselines in the same run: the statements each step sent, recorded on its way and replayed
// straight on the engine's cursor (each row it read, read again, every column taken off the
// cursor; a list the window read to its end, to its end; its writes rolled back), and the list's
// own statement alone to its first page (goal: the step within 1.5x). The step stops once its
// first page is in the list, which took every column of those rows off the engine as it read
// them; the painting that follows is what the user sees, measured apart against a plain Qt table
// of the same size painting the same texts in the same colours.
#include "bench/DemoRoad.h"
#include "bench/Fixture.h"
#include "invoices/standalone/U_Nota_Avulsa.h"
#include "server/Session.h"

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QStandardItemModel>
#include <QTableView>
#include <benchmark/benchmark.h>
#include <limits>
#include <memory>

namespace {

constexpr int Pagina = 30;

// Issued invoices of the demo's customer and category: company 2's in the last 30 days, company
// 1's from five years ago to the day before the list's period.
void maisNotas(server::Session& s, int quantos)
{
    auto nota = s.prepare(QStringLiteral(
        "INSERT INTO NORIX_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, NOTA_SAIDA, ESPECIE, SERIE, SITUACAO, "
        "ORIGEM, DATA_EMISSAO, DATA_SAIDA, TOTAL_PRODUTOS, VALOR_TOTAL, CODIGO_INDICE, SEQUENCIAL_CATEGORIA_PEDIDO, "
        "CODIGO_CLIENTE, UF, TIPO_FRETE, FINALIDADE_EMISSAO, NOTA_MANUAL) "
        "VALUES (:K, :E, :N, 'NFE', '1', 'I', 'M', TRUNC(SYSDATE) - :D, TRUNC(SYSDATE) - :D, 780, 780, 1, 50, 100, 'PR', "
        "'C', '1', 0)"));
    for (int k = 0; k < quantos; ++k) {
        const bool outraEmpresa = k % 2 == 0;
        nota->bind(QStringLiteral("K"), 1000000 + k);
        nota->bind(QStringLiteral("E"), outraEmpresa ? 2 : 1);
        nota->bind(QStringLiteral("N"), 100000 + k);
        nota->bind(QStringLiteral("D"), outraEmpresa ? k % 30 : 31 + (1825 * k / quantos));
        nota->execute();
    }
}

bench::Fixture<bench::RecordedDemo> atual;

bench::RecordedDemo& base(int mais)
{
    return atual.get(
        [&] {
            return std::make_unique<bench::RecordedDemo>([mais](server::Session& s) {
                maisNotas(s, mais);
                s.execute(QStringLiteral("BEGIN NORIX.PKG_NORIX.SET_EMPRESA(1); END;"));
                s.commit();
            });
        },
        mais);
}

// The list asks nothing on its way; any question is the benchmark's error.
class Usuario final : public ui::TUserInteraction {
public:
    QString erro;
    ui::TInteractionAnswer Ask(const ui::TInteraction& r) override
    {
        erro = r.text;
        ui::TInteractionAnswer a;
        a.result = ui::mrOk;
        return a;
    }
    void RunModal(ui::TForm& f) override
    {
        erro = QStringLiteral("a window opened: ") + f.Name();
        f.SetModalResult(ui::mrCancel);
    }
};

enum Passo { Abertura, Pesquisa, Pintura, Passos };
const char* const NomesPassos[] = {"opening", "search", "painting"};

// What the last walk of each size sent, step by step, for the baselines.
std::vector<bench::RecordedStatement> gravados[2][Passos];
int indice(int mais) { return mais == 0 ? 0 : 1; }

core::Owned<TF_Nota_Avulsa> abre()
{
    core::Owned<TF_Nota_Avulsa> l(core::Create<TF_Nota_Avulsa>(nullptr));
    l->Show();
    QCoreApplication::processEvents();
    return l;
}

// The situations the search adds to the opening's: the user's ticks, before the click.
void marca(TF_Nota_Avulsa& l)
{
    l.CkbEmitidas->SetChecked(true);
    l.CkbCanceladas->SetChecked(true);
}

// The search as far as its first page; what it left to paint waits for the next events.
void pesquisa(TF_Nota_Avulsa& l)
{
    marca(l);
    l.B_Localiza->Click();
}

// The rows of the first page in the list (read now if the step left them unread).
int primeiraPagina(db::TDataSet& q)
{
    if (q.LoadedRowCount() < Pagina)
        q.FetchMore(Pagina - q.LoadedRowCount());
    return std::min(Pagina, q.LoadedRowCount());
}

// The list searched and shown, the search's painting done.
core::Owned<TF_Nota_Avulsa> pesquisada()
{
    core::Owned<TF_Nota_Avulsa> l = abre();
    pesquisa(*l);
    primeiraPagina(*l->Q_Nota_Saida);
    QCoreApplication::processEvents();
    return l;
}

void BM_ListaNotas(benchmark::State& state)
{
    const int mais = int(state.range(0));
    const int passo = int(state.range(1));
    bench::RecordedDemo& b = base(mais);
    Usuario usuario;
    bench::ScopedInteraction interacao(&usuario);
    int linhas = 0;
    bool atoFim = false;
    for (auto _ : state) {
        core::Owned<TF_Nota_Avulsa> l;
        if (passo == Pesquisa) {
            state.PauseTiming();
            l = abre();
            marca(*l);
            state.ResumeTiming();
        }
        b.statements.clear();
        b.connection->recording = &b.statements;
        if (passo == Abertura)
            l = abre();
        else
            l->B_Localiza->Click();
        linhas = primeiraPagina(*l->Q_Nota_Saida);
        b.connection->recording = nullptr;
        atoFim = l->Q_Nota_Saida->AllFetched();
        state.PauseTiming();
        QCoreApplication::processEvents();
        l.reset();
        state.ResumeTiming();
        if (!usuario.erro.isEmpty()) {
            state.SkipWithError(usuario.erro.toStdString().c_str());
            break;
        }
    }
    // A list the window read to its end (its page asked for more rows than there were): the
    // baselines step to the end too.
    for (bench::RecordedStatement& s : b.statements)
        if (atoFim && s.sql.contains(QLatin1String("FROM NORIX_MAT.NOTA_SAIDA NOTA_SAIDA")))
            s.rows = std::numeric_limits<int>::max();
    gravados[indice(mais)][passo] = b.statements;
    state.counters["statements"] = double(b.statements.size());
    state.SetLabel(QStringLiteral("%1, %2 rows").arg(QLatin1String(NomesPassos[passo])).arg(linhas).toStdString());
}

// Baseline: the statements of the step's last walk, straight on the engine's cursor.
void BM_ComandosDaLista(benchmark::State& state)
{
    const int mais = int(state.range(0));
    const int passo = int(state.range(1));
    bench::RecordedDemo& b = base(mais);
    const auto& comandos = gravados[indice(mais)][passo];
    if (comandos.empty()) {
        state.SkipWithError("run BM_ListaNotas first: it records the statements");
        return;
    }
    int linhas = 0;
    for (auto _ : state) {
        linhas = bench::replay(*b.session, comandos);
        state.PauseTiming();
        b.session->rollback();
        state.ResumeTiming();
    }
    state.counters["statements"] = double(comandos.size());
    state.SetLabel(QStringLiteral("%1, %2 rows").arg(QLatin1String(NomesPassos[passo])).arg(linhas).toStdString());
}

// Baseline: the list's statement alone, as the step last sent it, to its first page.
void BM_ComandoDaLista(benchmark::State& state)
{
    const int mais = int(state.range(0));
    const int passo = int(state.range(1));
    bench::RecordedDemo& b = base(mais);
    std::vector<bench::RecordedStatement> lista;
    for (const bench::RecordedStatement& s : gravados[indice(mais)][passo])
        if (s.sql.contains(QLatin1String("FROM NORIX_MAT.NOTA_SAIDA NOTA_SAIDA")))
            lista = {s};
    if (lista.empty()) {
        state.SkipWithError("run BM_ListaNotas first: it records the list's statement");
        return;
    }
    // The situations the step ticked, as its statement reads them.
    core::Owned<TF_Nota_Avulsa> l(abre());
    if (passo == Pesquisa)
        pesquisa(*l);
    int linhas = 0;
    for (auto _ : state)
        linhas = bench::replay(*b.session, lista);
    state.SetLabel(QStringLiteral("%1, %2 rows").arg(QLatin1String(NomesPassos[passo])).arg(linhas).toStdString());
}

// The grid painting the rows the search shows (its titles, marks and scroll bars too), into an
// image of its size.
void BM_PinturaDaLista(benchmark::State& state)
{
    base(int(state.range(0)));
    Usuario usuario;
    bench::ScopedInteraction interacao(&usuario);
    core::Owned<TF_Nota_Avulsa> l = pesquisada();
    QWidget* grade = l->DBGrid1->Widget();
    QImage imagem(grade->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state)
        grade->render(&imagem);
    if (!usuario.erro.isEmpty())
        state.SkipWithError(usuario.erro.toStdString().c_str());
    state.SetLabel(QStringLiteral("painting, %1 rows loaded").arg(l->Q_Nota_Saida->LoadedRowCount()).toStdString());
}

// The colour the list gives a row's situation: its check box's.
QColor corDaSituacao(const TF_Nota_Avulsa& l, const QString& situacao)
{
    const std::pair<const char*, ui::TCheckBox*> caixas[] = {
        {"P", l.CkbAbertas}, {"D", l.CkbDivergentes}, {"G", l.CkbEmEmissao}, {"I", l.CkbEmitidas}, {"R", l.CkbDenegadas}};
    ui::TCheckBox* caixa = l.CkbCanceladas;
    for (auto [letra, c] : caixas)
        if (situacao == QLatin1String(letra))
            caixa = c;
    return ui::ColorToQColor(caixa->Font()->Color());
}

// Baseline: a plain Qt table of the grid's size, columns and row height, painting the texts the
// grid shows, in the colours and alignments it shows them.
void BM_PinturaSimples(benchmark::State& state)
{
    base(int(state.range(0)));
    Usuario usuario;
    bench::ScopedInteraction interacao(&usuario);
    core::Owned<TF_Nota_Avulsa> l = pesquisada();
    ui::TDBGrid& grade = *l->DBGrid1;
    db::TDataSet& q = *l->Q_Nota_Saida;
    const int colunas = grade.Columns()->Count();
    QStandardItemModel modelo(q.LoadedRowCount(), colunas);
    for (int c = 0; c < colunas; ++c)
        modelo.setHorizontalHeaderItem(c, new QStandardItem(grade.Columns()->Items(c)->Title()->Caption()));
    for (int r = 0; r < q.LoadedRowCount(); ++r)
        for (int c = 0; c < colunas; ++c) {
            const db::TField* f = grade.Columns()->Items(c)->Field();
            auto* item = new QStandardItem(q.RowDisplayText(r, f));
            const ui::TAlignment a = grade.Columns()->Items(c)->Alignment();
            item->setTextAlignment((a == ui::taRightJustify ? Qt::AlignRight : a == ui::taCenter ? Qt::AlignHCenter : Qt::AlignLeft)
                                   | Qt::AlignVCenter);
            item->setForeground(corDaSituacao(*l, q.RowDisplayText(r, q.FieldByName(QStringLiteral("SITUACAO_NOTA")))));
            modelo.setItem(r, c, item);
        }
    const QTableView& vista = *qobject_cast<QTableView*>(grade.Widget());
    QTableView tabela;
    tabela.setModel(&modelo);
    tabela.setWordWrap(false);
    tabela.setFont(vista.font());
    tabela.verticalHeader()->setDefaultSectionSize(vista.verticalHeader()->defaultSectionSize());
    tabela.verticalHeader()->setFixedWidth(vista.verticalHeader()->width());
    tabela.horizontalHeader()->setFixedHeight(vista.horizontalHeader()->height());
    for (int c = 0; c < colunas; ++c)
        tabela.setColumnWidth(c, vista.columnWidth(c));
    tabela.resize(grade.Widget()->size());
    tabela.show();
    QCoreApplication::processEvents();
    QImage imagem(tabela.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state)
        tabela.render(&imagem);
    state.SetLabel(QStringLiteral("painting, %1 rows loaded").arg(q.LoadedRowCount()).toStdString());
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Each size's steps and then their statements, so the replays find the walk's database.
    for (int mais : {0, 100000})
        for (int passo : {Abertura, Pesquisa}) {
            benchmark::RegisterBenchmark("BM_ListaNotas", BM_ListaNotas)
                ->Args({mais, passo})->ArgNames({"outside", "step"})->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
            benchmark::RegisterBenchmark("BM_ComandosDaLista", BM_ComandosDaLista)
                ->Args({mais, passo})->ArgNames({"outside", "step"})->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
            benchmark::RegisterBenchmark("BM_ComandoDaLista", BM_ComandoDaLista)
                ->Args({mais, passo})->ArgNames({"outside", "step"})->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
        }
    for (int mais : {0, 100000}) {
        benchmark::RegisterBenchmark("BM_PinturaDaLista", BM_PinturaDaLista)
            ->Args({mais, Pintura})->ArgNames({"outside", "step"})->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
        benchmark::RegisterBenchmark("BM_PinturaSimples", BM_PinturaSimples)
            ->Args({mais, Pintura})->ArgNames({"outside", "step"})->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
    }
    const int fim = bench::run(argc, argv);
    for (auto& tamanho : gravados)
        for (auto& passo : tamanho)
            passo.clear();
    return fim;
}
