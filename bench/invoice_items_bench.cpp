// The lines of a stand-alone invoice: Calcula_Valores (the header totals from the lines, walking the
// detail's item query) over 1,000 lines, and one line saved (post, apply, discount apportionment,
// query reopened, totals, tax lines regenerated; one transaction) on an invoice of 300 lines.
// The values of 1,000 lines with every tax section at work (DIFAL, monophasic fuel ICMS, the ICMS
// relief of a benefit, PIS/COFINS bases less the ICMS) against the same lines' plain values.
// Baselines in the same run: the totals from the same statement and the lines' values kept in
// plain rows in memory, and the same writes of a line save sent straight to the engine's session.
#include "globals/RotinasTexto.h"
#include "invoices/item/ImpostosItem.h"
#include "invoices/item/ValoresItem.h"
#include "invoices/item/U_Nota_Avulsa_Detalhe_Item.h"
#include "invoices/standalone/U_Nota_Avulsa.h"
#include "invoices/standalone/U_Nota_Avulsa_Detalhe.h"
#include "platform/data/TDatabase.h"
#include "server/Session.h"

#include <QApplication>
#include <cmath>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

// One database with one invoice and the window open on it, shared by the benchmarks that ask for
// the same number of lines. Members are destroyed in reverse order of declaration, so the window
// goes before the database object and the database object before the session, which it reaches
// through a plain pointer.
struct Base {
    std::unique_ptr<server::Session> session;
    core::Owned<db::TDatabase> database;
    core::Owned<TF_Nota_Avulsa> lista;
    int linhas = 0;
};

void preenche(server::Session& s, int linhas)
{
    for (const char* sql : {
             "INSERT INTO NORIX.CONFIG_NORIX (CODIGO_PAIS_EMPRESA, MOEDA_NACIONAL) VALUES (1058, 1)",
             "INSERT INTO NORIX_FIS.PAIS (ID_PAIS, CODIGO_PAIS) VALUES (1, 55)",
             "INSERT INTO NORIX_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, RAMO_ATIVIDADE, UF, ID_PAIS) "
             "VALUES (1, 'Comercial', 'COM', 'PR', 1)",
             "INSERT INTO NORIX_VEN.PARAMETROS (CODIGO_EMPRESA, UTILIZA_NFE, IDENTIFICACAO_AMBIENTE_NFE, ESPECIE, SERIE) "
             "VALUES (1, 1, 2, 'NF', '1')",
             "INSERT INTO NORIX_FIN.INDICE (CODIGO_INDICE, DESCRICAO) VALUES (1, 'Real')",
             "INSERT INTO NORIX_VEN.CATEGORIA_PEDIDO (SEQUENCIAL_CATEGORIA_PEDIDO, DESCRICAO, ATIVA, PERMITE_NOTA_AVULSA, "
             "PERMISSAO_EMPRESA, OPERACAO) VALUES (10, 'Venda', 1, 1, 0, 'V')",
             "INSERT INTO NORIX_FIN.CLIENTE (CODIGO_CLIENTE, RAZAO_SOCIAL, UF) VALUES (100, 'Atacado', 'PR')",
             "INSERT INTO NORIX_MAT.NATUREZA_OPERACAO (CODIGO_NATUREZA_OPERACAO, NOME, OPERACAO, TIPO_NATUREZA) "
             "VALUES (5102, 'Venda', 'S', 'DE')",
             "INSERT INTO NORIX_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, NOTA_SAIDA, ESPECIE, SERIE, "
             "DATA_EMISSAO, DATA_SAIDA, TOTAL_PRODUTOS, VALOR_TOTAL, CODIGO_INDICE, SEQUENCIAL_CATEGORIA_PEDIDO, "
             "CODIGO_CLIENTE, TIPO_FRETE, FINALIDADE_EMISSAO, NOTA_MANUAL, ORIGEM, UF) VALUES (2001, 1, 1001, 'NF', '1', "
             "TRUNC(SYSDATE), TRUNC(SYSDATE), 0, 0, 1, 10, 100, 'C', '1', 0, 'M', 'PR')",
             "INSERT INTO NORIX_MAT.NOTA_SAIDA_DESCONTO (SEQUENCIAL_NOTA_SAIDA, VALOR) VALUES (2001, 15)",
         })
        s.execute(QString::fromUtf8(sql));
    // The parameters are named, so one bind serves each place a name stands in: :K is both the
    // line's key and its material, and :T is the line total, the ICMS and IPI bases and the source
    // of both tax values.
    auto linha = s.prepare(QStringLiteral(
        "INSERT INTO NORIX_MAT.ITEM_NOTA_SERVICO (SEQUENCIAL_ITEM_NOTA_SERVICO, SEQUENCIAL_NOTA_SAIDA, TIPO, "
        "CODIGO_MATERIAL, DESCRICAO, CODIGO_UNIDADE_MEDIDA, QUANTIDADE, PESO, VALOR_UNITARIO, VALOR_TOTAL, "
        "DESCONTO_PERCENTUAL, DESCONTO_VALOR, CODIGO_NATUREZA_OPERACAO, CODIGO_SITUACAO_TRIBUTARIA, ICMS, "
        "BASE_CALCULO_ICMS, ALIQUOTA_ICMS_NFE, VALOR_ICMS_NFE, IPI, IPI_VALOR, BASE_CALCULO_IPI, "
        "SITUACAO_TRIBUTARIA_IPI, SITUACAO_TRIBUTARIA_PIS, MODALIDADE_ICMS, MOTREDADREM) "
        "VALUES (:K, 2001, 'P', :K, 'Linha', :U, :Q, :P, :V, :T, :DP, 0, 5102, '000', 12, :T, 12, :T * 0.12, :I, "
        ":T * :I / 100, :T, '50', '01', 3, 9)"));
    for (int k = 1; k <= linhas; ++k) {
        const bool porPeso = k % 3 == 0;
        const double q = 1 + k % 7, p = porPeso ? 2.5 + k % 5 : 0, v = 3.333 + k % 11;
        // The total is gross: the discount percentage goes to its own column and is not taken off
        // here.
        const double t = Rotinas::ArredondaDecimais(2, (porPeso ? p : q) * v);
        for (const auto& [nome, valor] : std::initializer_list<std::pair<const char*, QVariant>>{
                 {"K", k}, {"U", porPeso ? QStringLiteral("KG") : QStringLiteral("UN")}, {"Q", q}, {"P", p}, {"V", v},
                 {"T", t}, {"DP", k % 4 == 0 ? 5 : 0}, {"I", k % 5 == 0 ? 10 : 0}})
            linha->bind(QLatin1String(nome), valor);
        linha->execute();
    }
    // The tax lines are generated only once all the item lines are in, and are committed together
    // with them.
    s.execute(QStringLiteral("BEGIN NORIX_FIS.PKG_TRIBUTACAO_SAIDA.GERA_TRIBUTACAO_NOTA_AVULSA(2001); END;"));
    s.commit();
}

// The base in use, at most one at a time. It outlives each benchmark, so what one of them writes
// is still there for the next with the same number of lines.
std::unique_ptr<Base> atual;

// The invoice open in the detail window's queries, as the item tab has it, with `linhas` lines.
Base& base(int linhas)
{
    // The benchmark library may call a function several times while it settles the number of
    // iterations; the same size then gets the base already built.
    if (atual && atual->linhas == linhas)
        return *atual;
    // The old window closes while its database and session still stand, and the whole old base is
    // gone before the new one takes the same database name.
    if (atual)
        atual->lista.reset();
    atual.reset();
    atual = std::make_unique<Base>();
    atual->linhas = linhas;
    atual->session = server::Session::openMemory();
    preenche(*atual->session, linhas);
    atual->session->execute("BEGIN NORIX.PKG_NORIX.SET_EMPRESA(1); END;");
    atual->database.reset(new db::TDatabase());
    atual->database->SetDatabaseName(QStringLiteral("Data_Base"));
    atual->database->SetHandle(atual->session.get());
    atual->lista.reset(core::Create<TF_Nota_Avulsa>(nullptr));
    // The global only points at the window, which `lista` owns; it is set before the invoice is
    // opened.
    F_Nota_Avulsa = atual->lista.get();
    atual->lista->AbreNota(2001, 1);
    TF_Nota_Avulsa_Detalhe* d = atual->lista->Detalhe;
    // Matches the UTILIZA_NFE of 1 in the parameters row and is set before the item and tax
    // queries are reopened.
    d->utiliza_nfe = 1;
    d->ReabrePelaNota(d->Q_Item_Servico);
    d->ReabrePelaNota(d->Q_Tributacao);
    d->EditaNota();
    return *atual;
}

void BM_Calcula_Valores(benchmark::State& state)
{
    // The base is built before the loop, so filling the database and opening the window are not
    // timed.
    TF_Nota_Avulsa_Detalhe* d = base(int(state.range(0))).lista->Detalhe;
    for (auto _ : state)
        d->Calcula_Valores();
    // The label carries the invoice total left by the last pass, so a change in the result shows
    // beside the time.
    state.SetLabel(QStringLiteral("total %1; goal < 20 ms at 1,000 lines")
                       .arg(d->Nota()->FieldByName(QStringLiteral("VALOR_TOTAL"))->AsFloat(), 0, 'f', 2)
                       .toStdString());
}
BENCHMARK(BM_Calcula_Valores)->Arg(1000)->Unit(benchmark::kMillisecond);

// The plain way: the same discount sum through the engine's cursor, the same twelve values of each
// line read from rows already in memory (as the detail's open query holds them) and the same totals,
// which the window then also sets in the header's eight fields.
void BM_TotaisEmMemoria(benchmark::State& state)
{
    Base& b = base(int(state.range(0)));
    TF_Nota_Avulsa_Detalhe* d = b.lista->Detalhe;
    // The order of these names is the order of v[0] to v[10] below; a column added or moved here
    // must be moved there too. The unit, the twelfth value, travels apart as the first of the
    // pair.
    const char* const colunas[] = {"QUANTIDADE", "PESO", "VALOR_UNITARIO", "VALOR_TOTAL", "DESCONTO_VALOR",
                                   "DESCONTO_PERCENTUAL", "INSS", "IRRF", "ISS", "IPI_VALOR", "VALOR_ICMS_ST"};
    std::vector<std::pair<QVariant, std::vector<QVariant>>> linhas;
    // Walked once, before the loop: the baseline leaves out the cost of stepping through the
    // dataset and looking up its fields.
    for (d->Q_Item_Servico->First(); !d->Q_Item_Servico->Eof(); d->Q_Item_Servico->Next()) {
        std::vector<QVariant> valores;
        for (const char* c : colunas)
            valores.push_back(d->Q_Item_Servico->FieldByName(QLatin1String(c))->Value());
        linhas.emplace_back(d->Q_Item_Servico->FieldByName(QStringLiteral("CODIGO_UNIDADE_MEDIDA"))->Value(), std::move(valores));
    }
    for (auto _ : state) {
        nota_item::CabecalhoTotais cab;
        // Read anew on each pass, so the baseline includes one statement to the engine; preenche
        // left a single discount of 15.
        cab.descontos = b.session->selectValue(QStringLiteral("SELECT NVL(SUM(VALOR), 0) FROM NORIX_MAT.NOTA_SAIDA_DESCONTO "
                                                              "WHERE SEQUENCIAL_NOTA_SAIDA = :1"), {2001}).toDouble();
        std::vector<nota_item::LinhaTotais> totais;
        for (const auto& [unidade, v] : linhas) {
            nota_item::LinhaTotais l;
            l.unidade = unidade.toString();
            l.quantidade = v[0].toDouble();
            l.peso = v[1].toDouble();
            l.valorUnitario = v[2].toDouble();
            l.valorTotal = v[3].toDouble();
            l.descontoValor = v[4].toDouble();
            l.descontoPercentual = v[5].toDouble();
            l.inss = v[6].toDouble();
            l.irrf = v[7].toDouble();
            l.iss = v[8].toDouble();
            l.ipiValor = v[9].toDouble();
            l.valorIcmsSt = v[10].toDouble();
            totais.push_back(l);
        }
        // Keeps the compiler from dropping a calculation whose result nobody uses.
        benchmark::DoNotOptimize(nota_item::CalculaTotais(totais, cab));
    }
}
BENCHMARK(BM_TotaisEmMemoria)->Arg(1000)->Unit(benchmark::kMillisecond);

// One line changed and saved through the item editor's save, its commit hook the detail's.
void BM_GravaItem(benchmark::State& state)
{
    TF_Nota_Avulsa_Detalhe* d = base(int(state.range(0))).lista->Detalhe;
    TF_Nota_Avulsa_Detalhe_Item* e = d->F_Item;
    e->MainTable = d->Q_Item_Servico;
    // The editor belongs to the shared base and lives on after this function, so the hook is
    // replaced by an empty one after the loop.
    e->OnCommit = [d](bool exclusao) { d->AtualizaNotaAposItem(exclusao); };
    int vez = 0;
    for (auto _ : state) {
        // Looked up on every pass, because the save reopens the query and the position cannot be
        // counted on.
        d->Q_Item_Servico->Locate(QStringLiteral("SEQUENCIAL_ITEM_NOTA_SERVICO"), 150);
        d->Q_Item_Servico->Edit();
        // Gives 3, 4, 5, 6, 2 and then 3 again, so two saves in a row within the loop never write
        // the same quantity.
        d->Q_Item_Servico->FieldByName(QStringLiteral("QUANTIDADE"))->SetValue(2 + ++vez % 5);
        e->Grava();
    }
    e->OnCommit = [](bool) {};
    state.SetLabel("goal < 100 ms at 300 lines");
}
BENCHMARK(BM_GravaItem)->Arg(300)->Unit(benchmark::kMillisecond);

// The same writes sent straight to the session: the line, the apportionment, the lines read back
// and the tax lines, in one transaction.
void BM_GravaItemDireto(benchmark::State& state)
{
    // Takes the base BM_GravaItem used when that ran before it, and goes past the window's
    // datasets straight to the session.
    Base& b = base(int(state.range(0)));
    server::Session& s = *b.session;
    int vez = 0;
    for (auto _ : state) {
        s.execute(QStringLiteral("UPDATE NORIX_MAT.ITEM_NOTA_SERVICO SET QUANTIDADE = :1 WHERE SEQUENCIAL_ITEM_NOTA_SERVICO = 150"),
                  {2 + ++vez % 5});
        s.execute(QStringLiteral("BEGIN NORIX_MAT.PKG_ITEM_NOTA_SERVICO.RATEIO_VALOR_DESCONTO(2001); END;"));
        auto c = s.prepare(QStringLiteral("SELECT * FROM NORIX_MAT.ITEM_NOTA_SERVICO WHERE SEQUENCIAL_NOTA_SAIDA = 2001"));
        c->execute();
        // Each row is fetched, but only its first column is read.
        while (c->next())
            benchmark::DoNotOptimize(c->value(0));
        s.execute(QStringLiteral("BEGIN NORIX_FIS.PKG_TRIBUTACAO_SAIDA.GERA_TRIBUTACAO_NOTA_AVULSA(2001); END;"));
        s.commit();
    }
}
BENCHMARK(BM_GravaItemDireto)->Arg(300)->Unit(benchmark::kMillisecond);

// 1,000 lines as the item editor values them: total, discount, expense share, IPI, ICMS, PIS/COFINS.
std::vector<nota_item::Item> LinhasEmMemoria()
{
    std::vector<nota_item::Item> linhas;
    for (int k = 1; k <= 1000; ++k) {
        nota_item::Item i;
        i.unidade = k % 3 == 0 ? QStringLiteral("KG") : QStringLiteral("UN");
        i.quantidade = 1 + k % 7;
        i.peso = k % 3 == 0 ? 2.5 + k % 5 : 0;
        i.valorUnitario = 3.333 + k % 11;
        i.descontoPercentual = k % 4 == 0 ? 5 : 0;
        i.ipi = k % 5 == 0 ? 10 : 0;
        i.icms = 12;
        i.aliquotaPis = 1.65;
        i.aliquotaCofins = 7.6;
        i.aliquotaInternaDestino = 18;
        i.percentualPobreza = 2;
        linhas.push_back(i);
    }
    return linhas;
}

nota_item::Contexto ContextoLinha()
{
    nota_item::Contexto c;
    c.campoDesconto = QStringLiteral("PERC");
    c.totalProdutosCabecalho = 10000;
    c.despesasCabecalho = 50;
    // Rounds to cents, halves away from zero: 34.8315 becomes 3483.15, then 3483, then 34.83.
    c.arredondaMoeda = [](double v) { return std::round(v * 100) / 100; };
    return c;
}

void BM_ValoresSimples(benchmark::State& state)
{
    const std::vector<nota_item::Item> linhas = LinhasEmMemoria();
    // Each line is taken by copy because Valor_Total writes its results into it; every pass so
    // starts from the same untouched lines. The copy and the new context are timed here and in
    // BM_ValoresComImpostos alike, so they cancel out in the comparison.
    for (auto _ : state)
        for (nota_item::Item i : linhas) {
            nota_item::Contexto c = ContextoLinha();
            nota_item::Valor_Total(i, c);
            benchmark::DoNotOptimize(i.valorIcms);
        }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_ValoresSimples)->Unit(benchmark::kMillisecond);

void BM_ValoresComImpostos(benchmark::State& state)
{
    const std::vector<nota_item::Item> linhas = LinhasEmMemoria();
    // The entity, fuel parameters and benefit are the same for all lines and are built once,
    // outside the timing.
    const nota_item::Entidade consumidor{9, true, false};
    nota_item::ParametrosMonofasico combustivel;
    combustivel.adRem = 1.47;
    combustivel.indiceMistura = 12;
    combustivel.destino = 100;
    nota_item::Beneficio beneficio;
    beneficio.exigido = beneficio.empresaPossui = beneficio.resolucao = true;
    beneficio.tipoTributacao = 1;
    beneficio.tipoReducao = 1;
    for (auto _ : state)
        for (nota_item::Item i : linhas) {
            nota_item::Contexto c = ContextoLinha();
            c.deduzIcmsPis = c.deduzIcmsCofins = true;
            c.valorAlterado = true;
            nota_item::Valor_Total(i, c);
            // Filled only after Valor_Total, since the ICMS base, the ICMS value and the line
            // total copied here are results of that call.
            nota_item::Difal d;
            d.icms = i.icms;
            d.baseIcms = i.baseIcms;
            d.valorIcms = i.valorIcms;
            d.valorTotal = i.valorTotal;
            d.aliquotaInterna = i.aliquotaInternaDestino;
            d.percentualPobreza = i.percentualPobreza;
            nota_item::CalculaDifal(d, consumidor, QStringLiteral("U"));
            nota_item::Monofasico m;
            // The parameters are loaded into `m` before the calculation that works on it, and both
            // calls get the same situation code.
            nota_item::CarregaParametrosMonofasico(m, QStringLiteral("015"), true, combustivel);
            nota_item::CalculaICMSMonofasico(m, QStringLiteral("015"), i.quantidade);
            nota_item::Desoneracao r;
            r.valorTotal = i.valorTotal;
            r.aliquota = 18;
            r.reducao = 33.33;
            nota_item::CalculaDesoneracaoBeneficio(r, i.valorTotal, beneficio);
            // One sum uses a result of each of the three sections, so none of them can be
            // optimized away.
            benchmark::DoNotOptimize(d.valorDestino + m.valorIcms + r.valor);
        }
    state.SetItemsProcessed(state.iterations() * 1000);
    state.SetLabel("goal < 40 ms for the 1,000");
}
BENCHMARK(BM_ValoresComImpostos)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Set before the application is constructed, because Qt chooses its platform plug-in there.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // `atual` is a global and would otherwise be destroyed after main returns, when the
    // QApplication its widgets need is already gone.
    if (atual)
        atual->lista.reset();
    atual.reset();   // before the application goes
    return 0;
}
