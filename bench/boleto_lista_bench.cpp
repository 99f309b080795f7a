// The list's boleto run ("&Boleto" of the receivable titles list) over 100 and 1,000 marked titles
// of four banks: per title its checks, the print window driven with the choices of the first and
// the boleto engine drawing and storing it. Baseline in the same run: the boleto engine alone
// drawing and storing the same titles in one call (what the run adds is the ratio of the two).
#include "boletos/U_EdocImpressaoBoleto.h"
#include "globals/U_NORIX.h"
#include "platform/data/TDatabase.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "receivables/U_Titulo_Receber_Novo.h"
#include "receivables/U_Titulo_Receber_Novo_Detalhe.h"
#include "receivables/U_Titulo_Receber_Novo_Detalhe_Boleto.h"
#include "server/Session.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

// Indexed with i % 4 when the titles are inserted, so the length of this list and that 4 have to
// change together.
const int Bancos[] = {237, 341, 1, 104};

// The user of the run: every question answered Yes (OK), every document taken, and the print
// window, the one time it shows, given a justification and "Imprime".
class Usuario : public ui::TUserInteraction {
public:
    // Yes wins whenever it is offered; a notice without it gets OK. The text is not looked at, so
    // no message stops the run, and the "stored" counter is what tells whether the boletos came
    // out.
    ui::TInteractionAnswer Ask(const ui::TInteraction& pedido) override
    {
        ui::TInteractionAnswer r;
        r.result = pedido.buttons.Contains(ui::mbYes) ? ui::mrYes : ui::mrOk;
        return r;
    }
    // Stands in for the modal loop: the form is worked and closed within this call, so the click
    // that opened it carries on at once. A form other than the print window is simply cancelled.
    void RunModal(ui::TForm& form) override
    {
        if (auto* b = dynamic_cast<TF_Titulo_Receber_Novo_Detalhe_Boleto*>(&form)) {
            // The text has to be in place first, because Click runs the print handler before it
            // returns.
            b->mmJustificativa->Lines()->SetText(QStringLiteral("Boletos do fechamento do mês"));
            b->B_Imprime->Click();
        }
        // Runs for the print window too, replacing whatever result its click left.
        form.SetModalResult(ui::mrCancel);
    }
};

// The database holds a raw pointer to the session, and reverse destruction order releases it
// first. Keep this order of members.
struct Base {
    std::unique_ptr<server::Session> session;
    core::Owned<db::TDatabase> database;
};

// Builds a fresh in-memory database with what both benchmarks need: the company, user, customer,
// account tables and the titles with keys 1 to quantos. It does not touch list 10; MotorDeBoletos
// fills that itself.
std::unique_ptr<Base> base(int quantos)
{
    auto b = std::make_unique<Base>();
    b->session = server::Session::openMemory();
    server::Session& s = *b->session;
    s.execute("INSERT INTO NORIX_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, CGC, CIDADE, UF, CODIGO_INDICE) VALUES (1, "
              "'Comércio Exemplo Ltda', '12345678000195', 'Curitiba', 'PR', 1)");
    s.execute("INSERT INTO NORIX.CONFIG_NORIX (ATIVA_LOG_AUDITORIA, MOEDA_NACIONAL) VALUES (1, 1)");
    s.execute("INSERT INTO NORIX_FIN.INDICE (CODIGO_INDICE, DESCRICAO, CIFRA, MASCARA) VALUES (1, 'Real', 'R$', ',0.00')");
    s.execute("INSERT INTO NORIX_FIN.ESPECIE_TITULO (SEQUENCIAL_ESPECIE_TITULO, CODIGO_ESPECIE, DESCRICAO) VALUES (1, 'DUP', 'Duplicata')");
    s.execute("INSERT INTO NORIX_GER.GRUPO_EMPENHO (CODIGO_GRUPO_EMPENHO, DESCRICAO, TIPO) VALUES (1, 'Receitas', 'R')");
    s.execute("INSERT INTO NORIX_GER.EMPENHO (CODIGO_EMPENHO, DESCRICAO, CODIGO_GRUPO_EMPENHO, ATIVO, TIPO_EMPENHO_FINANCEIRO) "
              "VALUES ('4.1.01', 'Vendas', 1, 1, 1)");
    s.execute("INSERT INTO NORIX_RH.FUNCIONARIO (ID_FUNCIONARIO, USERNAME, VISUALIZAR_TITULO_RECEBER) VALUES (1, 'NORIX_DEMO', 1)");
    s.execute("INSERT INTO NORIX_FIN.CLIENTE (CODIGO_CLIENTE, RAZAO_SOCIAL, CGC, TIPO_PESSOA, ENDERECO, NUMERO, BAIRRO, CEP) VALUES "
              "(10, 'Mercado Boa Vista Ltda', '98765432000110', 'J', 'Avenida Higienópolis', '55', 'Centro', '86010000')");
    s.execute("INSERT INTO NORIX_FIN.CARTEIRA (CODIGO_CARTEIRA, CARTEIRA_IMPRESSAO, ESPECIE_BOLETO) VALUES (9, '09', 'DM')");
    s.execute("INSERT INTO NORIX_FIN.ESPECIE_COBRANCA (ID_ESPECIE_COBRANCA, DESCRICAO, TIPO, CODIGO_CARTEIRA, MULTA) "
              "VALUES (1, 'Boleto', 'CO', 9, 2)");
    // The bank code doubles as the key of the agency and the account, so the titles below can pass
    // the same :B as bank and as account.
    for (int banco : Bancos) {
        s.execute("INSERT INTO NORIX_FIN.BANCO (CODIGO_BANCO, NOME, SEQUENCIAL_CONTA_CORRENTE, TIPO_NUMERACAO_BOLETO, NUMERO_BOLETO, "
                  "CODIGO_EMPRESA_BANCO, DIGITO_EMPRESA_BANCO, OBSERVACAO_BOLETO) VALUES (:B, 'Banco', :B, 'B', 0, '1234567', '7', "
                  "'Após o vencimento cobrar R$ <valor multa> de multa. Não receber após 30 dias.')",
                  {banco});
        s.execute("INSERT INTO NORIX_FIN.AGENCIA (SEQUENCIAL_AGENCIA, CODIGO_BANCO, CODIGO_AGENCIA, DIGITO_AGENCIA) "
                  "VALUES (:B, :B, '1234', '5')",
                  {banco});
        s.execute("INSERT INTO NORIX_FIN.CONTA_CORRENTE (SEQUENCIAL_CONTA_CORRENTE, NUMERO_CONTA, DIGITO, NOME, SEQUENCIAL_AGENCIA, "
                  "CODIGO_EMPRESA, CODIGO_CEDENTE, DIGITO_CEDENTE, ID_TIPO_CONTA) VALUES (:B, '12345', '6', 'Cobrança', :B, 1, "
                  "'1234567', '7', '01')",
                  {banco});
        // One approval row for each account under charge kind 1, with HOMOLOGADO left at 0, so the
        // accounts enter the run not yet approved.
        s.execute("INSERT INTO NORIX_FIN.HOMOLOGACAO_BOLETO (ID_ESPECIE_COBRANCA, SEQUENCIAL_CONTA_CORRENTE, VERSAO_PATCH, HOMOLOGADO) "
                  "VALUES (1, :B, '1.0', 0)",
                  {banco});
    }
    // Title 6, for example, gets bank and account 1 (6 % 4 = 2), number 6/1 and value 106, due in
    // 30 days.
    for (int i = 1; i <= quantos; ++i)
        s.execute("INSERT INTO NORIX_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, CODIGO_EMPRESA, CODIGO_EMPRESA_LOCAL, "
                  "ID_ESPECIE_COBRANCA, CODIGO_BANCO, SEQUENCIAL_CONTA_CORRENTE, NUMERO_TITULO, CODIGO_CLIENTE, "
                  "SEQUENCIAL_ESPECIE_TITULO, CODIGO_EMPENHO, ORIGEM, MANUAL, SITUACAO_APROVACAO, CODIGO_INDICE, USUARIO_CRIACAO, "
                  "DATA_EMISSAO, DATA_VENCIMENTO_ORIGINAL, DATA_VENCIMENTO, VALOR, MORA_DIARIA) VALUES (:T, 1, 1, 1, :B, :B, :N, "
                  "10, 1, '4.1.01', 'D', 0, 'A', 1, 'NORIX_DEMO', TRUNC(SYSDATE), TRUNC(SYSDATE) + 30, TRUNC(SYSDATE) + 30, :V, "
                  "0.5)",
                  {i, Bancos[i % 4], QString::number(i) + "/1", 100 + i});
    // Sets company 1 on this very session, the one handed to the database object below.
    s.execute("BEGIN NORIX.PKG_NORIX.SET_EMPRESA(1); END;");
    s.commit();
    b->database.reset(new db::TDatabase());
    b->database->SetDatabaseName(QStringLiteral("Data_Base"));
    b->database->SetHandle(b->session.get());
    return b;
}

// The list shown, every title marked, "&Boleto" pressed and answered.
void CorridaDaLista(benchmark::State& state)
{
    const int quantos = int(state.range(0));
    Usuario usuario;
    // The previous interaction is kept and put back at the end, since usuario is a local and the
    // application would otherwise be left pointing at a destroyed object.
    ui::TUserInteraction* antes = ui::Application->SetInteraction(&usuario);
    for (auto _ : state) {
        // Each pass gets its own database, because the run stores boletos in it. Building it,
        // opening the list and marking the titles stay out of the time.
        state.PauseTiming();
        auto b = base(quantos);
        core::Owned<TF_Titulo_Receber_Novo> lista(core::Create<TF_Titulo_Receber_Novo>(nullptr));
        lista->Show();
        lista->CheckBox1->SetChecked(true);
        lista->B_Pesquisa->Click();
        db::TQuery* q = lista->Q_Titulo_Receber;
        // Marks each listed row as a user would by its box; Post completes the edit of one row
        // before Next moves on.
        for (q->First(); !q->Eof(); q->Next()) {
            q->Edit();
            q->FieldByName(QStringLiteral("CHECK"))->SetAsInteger(1);
            q->Post();
        }
        state.ResumeTiming();
        // The only timed step. The questions and the print window are answered inside this call,
        // so it returns when the run is over.
        lista->b_Boleto->Click();
        state.PauseTiming();
        // Read while the session is still alive. Compare "stored" and "listed" with the size asked
        // for: per_title divides by that size, not by what was really issued.
        state.counters["stored"] =
            b->session->selectValue(QStringLiteral("SELECT COUNT(*) FROM NORIX_FIN.TITULO_RECEBER_BOLETO")).toDouble();
        state.counters["listed"] = double(q->RecordCount());
        // The list goes before the database its queries use. Both are released here explicitly, as
        // leaving it to the end of the scope would put their destruction after ResumeTiming and
        // into the measurement.
        lista.reset();
        b.reset();
        state.ResumeTiming();
    }
    ui::Application->SetInteraction(antes);
    // The count over the measured time, inverted: 100 titles in 5 seconds are 20 a second, shown
    // as 0.05 seconds a title.
    state.counters["per_title"] =
        benchmark::Counter(double(quantos) * state.iterations(), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(CorridaDaLista)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1);

// The baseline: the engine drawing and storing the same titles in one call.
void MotorDeBoletos(benchmark::State& state)
{
    const int quantos = int(state.range(0));
    Usuario usuario;
    ui::TUserInteraction* antes = ui::Application->SetInteraction(&usuario);
    for (auto _ : state) {
        state.PauseTiming();
        auto b = base(quantos);
        // The engine gets its titles through list 10, which outlasts each database, so it is
        // emptied before keys 1 to quantos go in.
        U_NORIX::LimpaClausulaIn(10);
        for (int i = 1; i <= quantos; ++i)
            U_NORIX::InsereClausulaIn(10, double(i));
        state.ResumeTiming();
        // Creating the window is part of the time here; destroying it is not, as the reset comes
        // after the pause.
        core::Owned<TF_eDocImpressaoBoleto> janela(core::Create<TF_eDocImpressaoBoleto>(nullptr));
        janela->Faturamento = 1;
        janela->Imprimir = 1;
        benchmark::DoNotOptimize(janela->GerarBoleto("M", "N", 0, core::Date(), QStringLiteral("Boletos do fechamento do mês"),
                                                     true, false, false));
        state.PauseTiming();
        state.counters["stored"] =
            b->session->selectValue(QStringLiteral("SELECT COUNT(*) FROM NORIX_FIN.TITULO_RECEBER_BOLETO")).toDouble();
        janela.reset();
        b.reset();
        state.ResumeTiming();
    }
    ui::Application->SetInteraction(antes);
    state.counters["per_title"] =
        benchmark::Counter(double(quantos) * state.iterations(), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
// Same sizes as CorridaDaLista, so the per_title figures can be divided pair by pair.
BENCHMARK(MotorDeBoletos)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    // Qt picks its platform plugin when QApplication is constructed, so this has to be set before
    // it; the run then needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The approval check of the accounts takes its fingerprint with this key.
    qputenv("NORIX_CHAVE_CODIFICACAO", "chave-da-medida-dos-boletos");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
