// "Novo" on the road freight bill list as a user presses it, offscreen, on the demo database file
// (company 2) and on the same file with 100,000 more bills of the company (five years of them):
// the press to the editor shown with its proposed number and series, and "Cancela" back to the list
// read again. Each step's processor time is a counter (ms; goal 0.3 s each).
//
// Baseline in the same run: the statements the step sent, recorded on its way and replayed straight
// on the engine's cursor (each row it read, read again; its writes rolled back).
#include "bench/DemoRoad.h"
#include "bench/Fixture.h"
#include "framework/U_PesquisaGlobal.h"
#include "framework/U_PesquisaGlobal2.h"
#include "freight/U_Fretes_CTRC.h"
#include "freight/U_Fretes_CTRC_Detalhe.h"
#include "server/Session.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

// Five years of printed bills of company 2 between the demo's sender and recipient.
void maisFretes(server::Session& s, int quantos)
{
    auto frete = s.prepare(QStringLiteral(
        "INSERT INTO NORIX_PEC.FRETE_CTRC (ID_FRETE_CTRC, CODIGO_EMPRESA, NUMERO_CTRC, SERIE, DATA_EMISSAO, SITUACAO, QUEMPAGA, "
        "ID_ENTIDADE_REMETENTE, ID_ENTIDADE_DESTINATARIO, PESO_FRETE, VALOR_SUBTOTAL, VALOR_TOTAL, OBSERVACAO) "
        "VALUES (:K, 2, :N, 'U', TRUNC(SYSDATE) - 1 - :D, 'I', 0, 9611, 9612, 12345, 987.6, 987.6, 'CARGA RESFRIADA')"));
    for (int k = 0; k < quantos; ++k) {
        frete->bind(QStringLiteral("K"), 1000000 + k);
        frete->bind(QStringLiteral("N"), 100000 + k);
        frete->bind(QStringLiteral("D"), 1825 - 1825 * k / quantos);
        frete->execute();
    }
}

bench::Fixture<bench::RecordedDemo> atual;

std::unique_ptr<bench::RecordedDemo> criaBase(int mais)
{
    return std::make_unique<bench::RecordedDemo>([mais](server::Session& s) {
        maisFretes(s, mais);
        s.execute(QStringLiteral("BEGIN NORIX.PKG_NORIX.SET_EMPRESA(2); END;"));
        s.commit();
    });
}

bench::RecordedDemo& base(int mais)
{
    return atual.get([&] { return criaBase(mais); }, mais);
}

enum Passo { Novo, Cancela, Passos };
const char* const NomesPassos[] = {"novo_ms", "cancela_ms"};

// Cancels the editor as soon as it shows, noting the processor time of each step.
class Usuario final : public ui::TUserInteraction {
public:
    double passos[Passos] = {};
    QString erro;
    double desde = 0;

    ui::TInteractionAnswer Ask(const ui::TInteraction& r) override
    {
        ui::TInteractionAnswer a;
        a.result = ui::mrOk;
        if (r.text.startsWith(QStringLiteral("Dados alterados")))
            a.result = ui::mrNo;   // the new bill is not kept
        else
            erro = r.text;
        return a;
    }
    void RunModal(ui::TForm& f) override
    {
        auto* editor = dynamic_cast<TF_Fretes_CTRC_Detalhe*>(&f);
        if (!editor || editor->DBEditNumero->Text().isEmpty())
            erro = QStringLiteral("the editor shows no proposed number");
        const double agora = bench::processCpuMs();
        passos[Novo] += agora - desde;
        desde = agora;
        f.SetModalResult(ui::mrCancel);
    }
};

struct Pesquisas {
    Pesquisas()
    {
        ui::Application->CreateForm(F_PesquisaGlobal);
        ui::Application->CreateForm(F_PesquisaGlobal2);
    }
    ~Pesquisas()
    {
        core::FreeAndNil(F_PesquisaGlobal);
        core::FreeAndNil(F_PesquisaGlobal2);
    }
};

void BM_NovoFrete(benchmark::State& state)
{
    bench::RecordedDemo& b = base(int(state.range(0)));
    Pesquisas pesquisas;
    Usuario usuario;
    bench::ScopedInteraction interacao(&usuario);
    core::Owned<TF_Fretes_CTRC> lista(core::Create<TF_Fretes_CTRC>(nullptr));
    lista->Show();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        b.statements.clear();
        b.connection->recording = &b.statements;
        usuario.desde = bench::processCpuMs();
        lista->B_Novo->Click();
        usuario.passos[Cancela] += bench::processCpuMs() - usuario.desde;
        b.connection->recording = nullptr;
        if (!usuario.erro.isEmpty()) {
            state.SkipWithError(usuario.erro.toStdString().c_str());
            break;
        }
    }
    for (int p = 0; p < Passos; ++p)
        state.counters[NomesPassos[p]] = benchmark::Counter(usuario.passos[p], benchmark::Counter::kAvgIterations);
    state.counters["statements"] = double(b.statements.size());
}

// Baseline: the statements of the last press, straight on the engine's cursor.
void BM_ComandosDoNovo(benchmark::State& state)
{
    bench::RecordedDemo& b = base(int(state.range(0)));
    if (b.statements.empty()) {
        state.SkipWithError("run BM_NovoFrete first: it records the statements");
        return;
    }
    int linhas = 0;
    for (auto _ : state) {
        linhas = bench::replay(*b.session, b.statements);
        state.PauseTiming();
        b.session->rollback();
        state.ResumeTiming();
    }
    state.counters["statements"] = double(b.statements.size());
    state.counters["rows"] = linhas;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Each size's press and then its statements, so the replay finds the press's database.
    for (int mais : {0, 100000}) {
        benchmark::RegisterBenchmark("BM_NovoFrete", BM_NovoFrete)->Arg(mais)->Unit(benchmark::kMillisecond)
            ->MeasureProcessCPUTime();
        benchmark::RegisterBenchmark("BM_ComandosDoNovo", BM_ComandosDoNovo)->Arg(mais)->Unit(benchmark::kMillisecond)
            ->MeasureProcessCPUTime();
    }
    return bench::run(argc, argv);
}
