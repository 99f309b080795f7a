// The boleto road of "Títulos a Receber" as a user walks it, offscreen, on the demo database file
// and on the same file with 100,000 more titles of the demo company (five years of them, half
// settled): the list opened, a customer's titles searched and the demo's boleto title 8601 among
// them marked, "Boleto" to its confirmation, "Sim" to the print window, "Imprime" to its message, "OK" to the printed boleto,
// and the list read again after the run. Each step's processor time is a counter (ms); the
// iteration's time is the whole road, the list's opening included.
//
// Baselines in the same run: the statements the road sent, recorded on its way and replayed
// straight on the engine's cursor (each row the road read, read again; its writes rolled back),
// and the boleto engine drawing the same title's boleto from memory into a PDF.
#include "bench/DemoRoad.h"
#include "bench/Fixture.h"
#include "boletos/gbBoleto5.h"
#include "receivables/U_Titulo_Receber_Novo.h"
#include "receivables/U_Titulo_Receber_Novo_Detalhe_Boleto.h"
#include "server/Session.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

namespace {

constexpr int Titulo = 8601;
constexpr int Cliente = 130;   // its customer

// ---- the database ---------------------------------------------------------------------------------

// Five years of the demo company's titles of its demo customers, one in two settled.
void maisTitulos(server::Session& s, int quantos)
{
    auto titulo = s.prepare(QStringLiteral(
        "INSERT INTO NORIX_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, CODIGO_EMPRESA, CODIGO_EMPRESA_LOCAL, "
        "CODIGO_CLIENTE, SEQUENCIAL_ESPECIE_TITULO, CODIGO_EMPENHO, ID_ESPECIE_COBRANCA, NUMERO_TITULO, ORIGEM, MANUAL, "
        "CODIGO_INDICE, DATA_EMISSAO, DATA_VENCIMENTO_ORIGINAL, DATA_VENCIMENTO, DATA_BAIXA, VALOR, VALOR_RECEBIDO, MULTA, "
        "MORA_DIARIA, SITUACAO_APROVACAO, USUARIO_CRIACAO) "
        "VALUES (:K, 1, 1, :C, 1, '4.1.01', 2, :N, 'F', 0, 1, TRUNC(SYSDATE) - :D - 20, TRUNC(SYSDATE) - :D, "
        "TRUNC(SYSDATE) - :D, DECODE(:B, 1, TRUNC(SYSDATE) - :D, NULL), :V, DECODE(:B, 1, :V, 0), 2, 0.5, 'A', 'NORIX_DEMO')"));
    const int clientes[] = {100, 110, 111, 130};
    for (int k = 0; k < quantos; ++k) {
        // From almost five years ago to six months ahead, none due in the next two months: the
        // customer's title the user marks shows among the first rows of his list.
        int dias = 1825 * k / quantos - 1700;
        if (dias >= 0)
            dias += 60;
        const bool baixado = (k / 4) % 2 == 0;
        titulo->bind(QStringLiteral("K"), 1000000 + k);
        titulo->bind(QStringLiteral("C"), clientes[k % 4]);
        titulo->bind(QStringLiteral("N"), QStringLiteral("H-%1/1").arg(k));
        titulo->bind(QStringLiteral("D"), -dias);
        titulo->bind(QStringLiteral("B"), baixado ? 1 : 0);
        titulo->bind(QStringLiteral("V"), 100.0 + k % 1000);
        titulo->execute();
    }
}

bench::Fixture<bench::RecordedDemo> atual;

std::unique_ptr<bench::RecordedDemo> criaBase(int mais)
{
    // The approval fingerprint of the account under approval is made with the scrambler's key.
    qputenv("NORIX_CHAVE_CODIFICACAO", "chave-da-corrida-de-boletos");
    return std::make_unique<bench::RecordedDemo>([mais](server::Session& s) {
        maisTitulos(s, mais);
        s.execute(QStringLiteral("BEGIN NORIX.PKG_NORIX.SET_EMPRESA(1); END;"));
        s.commit();
    });
}

bench::RecordedDemo& base(int mais)
{
    return atual.get([&] { return criaBase(mais); }, mais);
}

// What the last road left: the title without its boleto again.
void desfazBoleto(server::Session& s)
{
    s.execute(QStringLiteral("DELETE FROM NORIX_FIN.TITULO_RECEBER_BOLETO WHERE SEQUENCIAL_TITULO_RECEBER = :1"), {Titulo});
    s.execute(QStringLiteral("DELETE FROM NORIX_FIN.TITULO_RECEB_INCONSISTENCIA WHERE SEQUENCIAL_TITULO_RECEBER = :1"), {Titulo});
    s.commit();
}

// ---- the user ---------------------------------------------------------------------------------------

enum Passo { Boleto, Sim, Imprime, Ok, Lista, Passos };
const char* const NomesPassos[] = {"boleto_ms", "sim_ms", "imprime_ms", "ok_ms", "list_ms"};

// Answers as the user does and notes the processor time of each step: from the press to what
// the user sees next.
class Usuario final : public ui::TUserInteraction {
public:
    double passos[Passos] = {};
    QString erro;
    void inicia() { desde_ = bench::processCpuMs(); }
    void fim(Passo p)
    {
        const double agora = bench::processCpuMs();
        passos[p] += agora - desde_;
        desde_ = agora;
    }

    ui::TInteractionAnswer Ask(const ui::TInteraction& r) override
    {
        ui::TInteractionAnswer a;
        a.result = ui::mrOk;
        if (r.text.startsWith(QStringLiteral("Confirma a geração"))) {
            fim(Boleto);
            a.result = ui::mrYes;
        } else if (r.text == QStringLiteral("ATENÇÃO! Conta Corrente em Homologação!")) {
            fim(Imprime);
        } else if (r.kind == ui::TInteractionKind::PrintDocument || r.kind == ui::TInteractionKind::OpenDocument) {
            fim(Ok);
        } else {
            erro = r.text;
        }
        inicia();
        return a;
    }
    void RunModal(ui::TForm& f) override
    {
        auto* janela = dynamic_cast<TF_Titulo_Receber_Novo_Detalhe_Boleto*>(&f);
        if (!janela) {
            erro = QStringLiteral("unexpected window ") + f.ClassName();
            f.SetModalResult(ui::mrCancel);
            return;
        }
        fim(Sim);
        janela->mmJustificativa->Lines()->SetText(QStringLiteral("Boleto pedido pelo cliente"));
        inicia();
        janela->B_Imprime->Click();
        if (!f.ModalEnded())
            f.SetModalResult(ui::mrCancel);
    }

private:
    double desde_ = 0;
};

// The list as the user opens it, the customer's titles searched and the title marked by a click on
// its box.
core::Owned<TF_Titulo_Receber_Novo> abreLista()
{
    core::Owned<TF_Titulo_Receber_Novo> lista(core::Create<TF_Titulo_Receber_Novo>(nullptr));
    lista->Show();
    QCoreApplication::processEvents();
    // The customer's titles, the user's one among them.
    lista->ComboBox1->SetItemIndex(lista->ComboBox1->Items()->IndexOf(QStringLiteral("Código Cliente")));
    lista->ComboBox1Change(lista->ComboBox1);
    lista->ComboBox2->SetItemIndex(lista->ComboBox2->Items()->IndexOf(QStringLiteral("=")));
    lista->Word_Search->SetText(QString::number(Cliente));
    lista->B_Pesquisa->Click();
    db::TQuery& q = *lista->Q_Titulo_Receber;
    if (!q.Locate(QStringLiteral("CHAVE"), Titulo))
        return {};
    q.Edit();
    q.FieldByName(QStringLiteral("CHECK"))->SetAsInteger(1);
    q.Post();
    return lista;
}

void BM_CaminhoDoBoleto(benchmark::State& state)
{
    bench::RecordedDemo& b = base(int(state.range(0)));
    Usuario usuario;
    bench::ScopedInteraction interacao(&usuario);
    for (auto _ : state) {
        state.PauseTiming();
        desfazBoleto(*b.session);
        b.statements.clear();
        b.connection->recording = &b.statements;
        state.ResumeTiming();
        core::Owned<TF_Titulo_Receber_Novo> lista = abreLista();
        if (!lista) {
            state.SkipWithError("the title is not in the list");
            break;
        }
        usuario.inicia();
        lista->b_Boleto->Click();
        usuario.fim(Lista);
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

// Baseline: the statements of the last road, straight on the engine's cursor.
void BM_ComandosDoCaminho(benchmark::State& state)
{
    bench::RecordedDemo& b = base(int(state.range(0)));
    if (b.statements.empty()) {
        state.SkipWithError("run BM_CaminhoDoBoleto first: it records the statements");
        return;
    }
    desfazBoleto(*b.session);
    int linhas = 0;
    for (auto _ : state) {
        linhas = bench::replay(*b.session, b.statements);
        state.PauseTiming();
        b.session->rollback();
        desfazBoleto(*b.session);
        state.ResumeTiming();
    }
    state.counters["statements"] = double(b.statements.size());
    state.counters["rows"] = linhas;
}

// Baseline: the boleto engine drawing one boleto of the title's bank from memory.
void BM_BoletoDaMemoria(benchmark::State& state)
{
    boletos::TgbTitulo t(nullptr);
    t.Cedente.ContaBancaria.Banco.SetCodigo(QStringLiteral("341"));
    t.Cedente.Nome = QStringLiteral("Comercial Exemplo Ltda");
    t.Cedente.CodigoCedente = QStringLiteral("001234567");
    t.Cedente.DigitoCodigoCedente = QStringLiteral("7");
    t.Cedente.ContaBancaria.CodigoAgencia = QStringLiteral("1234");
    t.Cedente.ContaBancaria.DigitoAgencia = QStringLiteral("5");
    t.Cedente.ContaBancaria.NumeroConta = QStringLiteral("12345");
    t.Cedente.ContaBancaria.DigitoConta = QStringLiteral("6");
    t.Carteira = QStringLiteral("109");
    t.NossoNumero = QStringLiteral("8601");
    t.NumeroDocumento = QStringLiteral("8601/1");
    t.DataDocumento = core::Date();
    t.DataVencimento = core::TDateTime(core::Date().value + 30);
    t.ValorDocumento = boletos::Currency::FromCents(123456);
    t.Sacado.Nome = QStringLiteral("Supermercado Rebouças");
    t.Instrucoes.Add(QStringLiteral("Após o vencimento cobrar multa de 2%."));
    QTemporaryDir pasta;
    const std::vector<boletos::TgbTitulo*> lista{&t};
    for (auto _ : state)
        boletos::GerarPDFTitulos(lista, pasta.filePath(QStringLiteral("boleto.pdf")));
}
BENCHMARK(BM_BoletoDaMemoria)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Each size's road and then its statements, so the replay finds the road's database.
    for (int mais : {0, 100000}) {
        benchmark::RegisterBenchmark("BM_CaminhoDoBoleto", BM_CaminhoDoBoleto)->Arg(mais)->Unit(benchmark::kMillisecond)
            ->MeasureProcessCPUTime();
        benchmark::RegisterBenchmark("BM_ComandosDoCaminho", BM_ComandosDoCaminho)->Arg(mais)->Unit(benchmark::kMillisecond)
            ->MeasureProcessCPUTime();
    }
    return bench::run(argc, argv);
}
