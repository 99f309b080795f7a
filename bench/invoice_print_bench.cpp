// Invoices printed on a pre-printed form from a stored layout: 50 invoices of 40 items each from
// the embedded database, one report a note as the print panel makes them (its note and item
// queries, the layout row read, the template read, the pages laid out and handed to the
// spooler). The counter gives the time per invoice. The baseline prints the same pages from the
// same queries with the report built in code, without the stored text.
#include "bench/Fixture.h"
#include "edoc/U_eDoc.h"
#include "platform/data/TDatabase.h"
#include "platform/report/ReportTemplate.h"
#include "server/Session.h"

#include <QApplication>
#include <benchmark/benchmark.h>

namespace {

// Both benchmarks walk the note ids 1 to kNotas that the fixture inserts, and porNota divides by
// the same number, so the three must keep sharing this constant.
constexpr int kNotas = 50;
constexpr int kItens = 40;

// The numbers here are the ones the code-built report below passes to rpt::mm; a position, font or
// field changed in one must change in the other, or the two benchmarks no longer print the same
// pages. The DataPipeline names must match the keys given to LoadTemplate.
const char* const kModelo = R"(object TReport Nota
  DataPipeline = 'RBpp_NotaFiscal'
  object TBand Detail
    Height = 160
    object TDBText Numero
      Left = 140
      Top = 4
      Width = 30
      Height = 5
      Font = 'Courier New' 10 Bold
      DataField = 'NUMERO_DOCUMENTO'
    end
    object TDBText Destinatario
      Left = 10
      Top = 20
      Width = 120
      Height = 5
      Font = 'Courier New' 10
      DataField = 'NOME_DEST'
    end
    object TSubReport Itens
      Left = 10
      Top = 30
      Width = 160
      Height = 5
      Font = 'Courier New' 9
      DataPipeline = 'RBpp_ItemNota'
      object TBand Detail
        Height = 3
        object TDBText Descricao
          Left = 0
          Top = 0
          Width = 100
          Height = 3
          Font = 'Courier New' 7
          DataPipeline = 'RBpp_ItemNota'
          DataField = 'DESCRICAO'
        end
        object TDBText Valor
          Left = 130
          Top = 0
          Width = 30
          Height = 3
          Alignment = Right
          Font = 'Courier New' 7
          DataPipeline = 'RBpp_ItemNota'
          DataField = 'VALOR_TOTAL'
        end
      end
    end
    object TDBText Total
      Left = 130
      Top = 150
      Width = 40
      Height = 5
      Alignment = Right
      Font = 'Courier New' 10 Bold
      DataField = 'VALOR_TOTAL'
    end
    object TDBText Extenso
      Left = 10
      Top = 155
      Width = 160
      Height = 5
      Font = 'Courier New' 8
      DataField = 'VALOR_EXTENSO'
    end
  end
end
)";

// The pages go nowhere: the bench measures what the program does before the printer.
class Descarta : public rpt::TPrintSpooler {
public:
    void PrintPages(const rpt::TPreparedReport& pages, const rpt::TPrintTarget&, const QString&) override
    {
        // Adds up over all notes and iterations of a benchmark; porNota divides the sums
        // afterwards.
        paginas += qint64(pages.size());
        for (const rpt::TPreparedPage& p : pages)
            itens += qint64(p.items.size());
    }
    QStringList PrinterNames() const override { return {QStringLiteral("Matricial")}; }
    qint64 paginas = 0;
    qint64 itens = 0;   // what the pages hold: 40 items of two fields and the note's four
};

// Members are destroyed in reverse order: the owner of the queries goes first, then the database,
// and last the session whose handle the database holds.
struct Fixture {
    std::unique_ptr<server::Session> session = server::Session::openMemory();
    core::Owned<db::TDatabase> database{new db::TDatabase()};
    core::Owned<core::TComponent> dono{new core::TComponent(nullptr)};
    db::TQuery* nota = nullptr;
    db::TQuery* itens = nullptr;
    db::TQuery* layout = nullptr;

    Fixture()
    {
        auto& s = *session;
        // The template goes in as a bound value, so its many quotes need no escaping in the SQL.
        // The data links each invoice to it in steps: NOTA_SAIDA to category 90, category 90 to
        // layout 1.
        s.execute("INSERT INTO NORIX_FIS.LAYOUT_NOTA_FISCAL (ID_LAYOUT_NOTA_FISCAL, DESCRICAO, LAYOUT) VALUES (1, 'Form', :1)",
                  {QString::fromUtf8(kModelo)});
        s.execute("INSERT INTO NORIX_VEN.CATEGORIA_PEDIDO (SEQUENCIAL_CATEGORIA_PEDIDO, DESCRICAO, ID_LAYOUT_NOTA_FISCAL) "
                  "VALUES (90, 'VENDA FORMULÁRIO', 1)");
        // Prepared once and run 2,000 times (50 notes of 40 items). Each item is worth 2 x 12.5 =
        // 25, so 40 of them make the 1000 stored as the note's total.
        auto item = s.prepare("INSERT INTO NORIX_NFE.ITEM_NOTA (ID_ITEM_NOTA, ID_NOTA_FISCAL, NUMERO_ITEM, DESCRICAO, "
                              "QUANTIDADE, VALOR_UNITARIO, VALOR_TOTAL) VALUES (:ID, :NOTA, :ITEM, :DESCRICAO, 2, 12.5, 25)");
        for (int n = 1; n <= kNotas; ++n) {
            // The single value n fills both uses of :1, so a note's id and its document number are
            // equal.
            s.execute("INSERT INTO NORIX_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, SITUACAO, CODIGO_EMPRESA, NUMERO_DOCUMENTO, SERIE, "
                      "DATA_EMISSAO, VALOR_TOTAL, NOME_DEST) VALUES (:1, 'D', 1, :1, '1', SYSDATE, 1000, 'Cliente')",
                      {n});
            s.execute("INSERT INTO NORIX_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, ID_NOTA_FISCAL, NOTA_SAIDA, "
                      "SEQUENCIAL_CATEGORIA_PEDIDO) VALUES (:1, :1, :1, 90)",
                      {n});
            for (int i = 1; i <= kItens; ++i) {
                // Keys stay unique while a note has at most 1000 items: item 3 of note 2 is 2003,
                // but an item 1001 of note 1 would be 2001, already the first of note 2.
                item->bind("ID", n * 1000 + i);
                item->bind("NOTA", n);
                item->bind("ITEM", i);
                item->bind("DESCRICAO", QStringLiteral("Item %1 da nota %2").arg(i).arg(n));
                item->execute();
            }
        }
        s.commit();
        // The queries made below refer to the database by this same name, not by pointer.
        database->SetDatabaseName(QStringLiteral("Data_Base"));
        database->SetHandle(session.get());
        // Makes a query owned by dono and leaves it closed; opening it is part of the timed work.
        auto cria = [this](const QString& sql) {
            auto* q = new db::TQuery(dono.get());
            q->SetDatabaseName(QStringLiteral("Data_Base"));
            q->SQL.SetText(sql);
            return q;
        };
        // Both statements are taken from TF_eDoc, so a change to them there is measured here too.
        // Each must keep the ID_NOTA_FISCAL parameter that abre fills.
        nota = cria(TF_eDoc::sqlNotaFiscalImpressao());
        itens = cria(TF_eDoc::sqlItemNotaImpressao());
        layout = cria(QStringLiteral("SELECT * FROM NORIX_FIS.LAYOUT_NOTA_FISCAL WHERE ID_LAYOUT_NOTA_FISCAL = "
                                     ":ID_LAYOUT_NOTA_FISCAL"));
    }

    // Puts both queries on note n. They are closed first so that Open runs the statements again
    // with the new parameter; both benchmarks pay this cost inside the timed loop.
    void abre(int n)
    {
        for (db::TQuery* q : {nota, itens}) {
            q->Close();
            q->ParamByName(QStringLiteral("ID_NOTA_FISCAL"))->SetValue(n);
            q->Open();
        }
    }
};

bench::Fixture<Fixture> atual;

// Called ahead of the timed loops, so preparing the data is not counted in the time per invoice.
Fixture& fixture()
{
    return atual.get();
}

void porNota(benchmark::State& state, qint64 paginas, qint64 itens)
{
    // With 3 iterations, 150 invoices of 40 x 2 + 4 = 84 items give 12,600, and 12,600 / 3 / 50 is
    // 84 again. Another result means that fields were dropped or repeated.
    state.counters["printed_per_invoice"] = double(itens) / state.iterations() / kNotas;
    const double total = double(state.iterations()) * kNotas;
    // A rate would be invoices per second; kInvert turns it into seconds per invoice. 150 invoices
    // in 3 seconds show as 0.02.
    state.counters["s_per_invoice"] = benchmark::Counter(total, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    // Pages of one iteration, that is of all 50 invoices together, not of one.
    state.counters["pages"] = double(paginas) / state.iterations();
}

void BM_NotasDoModeloGravado(benchmark::State& state)
{
    Fixture& f = fixture();
    Descarta spooler;
    // The spooler is set globally and this one lives on the stack, so the former one is kept and
    // put back before the function returns.
    rpt::TPrintSpooler* anterior = rpt::SetSpooler(&spooler);
    for (auto _ : state) {
        for (int n = 1; n <= kNotas; ++n) {
            // A new report for each note, so building and destroying it, and reading the template
            // again, count in every invoice.
            rpt::TReport report(nullptr);
            f.abre(n);
            f.layout->Close();
            // The layout's id comes from the note's current row, so abre has to run before this.
            f.layout->ParamByName(QStringLiteral("ID_LAYOUT_NOTA_FISCAL"))
                ->SetValue(f.nota->FieldByName(QStringLiteral("ID_LAYOUT_NOTA_FISCAL"))->Value());
            f.layout->Open();
            rpt::LoadTemplate(report, f.layout->FieldByName(QStringLiteral("LAYOUT"))->AsString(),
                              {{QStringLiteral("RBpp_NotaFiscal"), f.nota}, {QStringLiteral("RBpp_ItemNota"), f.itens}});
            report.PrintTo(QStringLiteral("Matricial"));
        }
    }
    rpt::SetSpooler(anterior);
    porNota(state, spooler.paginas, spooler.itens);
}
// The fixed count gives both benchmarks the same work: 3 x 50 invoices.
BENCHMARK(BM_NotasDoModeloGravado)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same pages from a report made in code: what reading the stored text adds.
void BM_NotasDoRelatorioEmCodigo(benchmark::State& state)
{
    Fixture& f = fixture();
    Descarta spooler;
    rpt::TPrintSpooler* anterior = rpt::SetSpooler(&spooler);
    // Positions and sizes are in millimetres. A null ds leaves the field without a data set of its
    // own, for fields of the note, which is the report's data set; item fields name theirs. The
    // field is returned so that the caller can add bold or alignment.
    auto campo = [](rpt::TReport& r, rpt::TBand* b, db::TDataSet* ds, const char* nome, double left, double top,
                    double width, double height, int tamanho) {
        auto* t = new rpt::TDBText(&r);
        t->SetParent(b);
        t->DataSet = ds;
        t->DataField = QLatin1String(nome);
        t->Left = rpt::mm(left);
        t->Top = rpt::mm(top);
        t->Width = rpt::mm(width);
        t->Height = rpt::mm(height);
        t->Font = QFont(QStringLiteral("Courier New"), tamanho);
        return t;
    };
    for (auto _ : state) {
        for (int n = 1; n <= kNotas; ++n) {
            rpt::TReport report(nullptr);
            f.abre(n);
            report.SetDataSet(f.nota);
            auto* detalhe = new rpt::TBand(&report, rpt::rbDetail);
            detalhe->Height = rpt::mm(160);
            campo(report, detalhe, nullptr, "NUMERO_DOCUMENTO", 140, 4, 30, 5, 10)->Font.setBold(true);
            campo(report, detalhe, nullptr, "NOME_DEST", 10, 20, 120, 5, 10);
            auto* sub = new rpt::TSubReport(&report);
            sub->SetParent(detalhe);
            sub->Left = rpt::mm(10);
            sub->Top = rpt::mm(30);
            sub->Width = rpt::mm(160);
            sub->Height = rpt::mm(5);
            // The child report runs over the items while the outer one runs over the note, so the
            // band below is printed once an item.
            sub->ChildReport()->SetDataSet(f.itens);
            auto* linha = new rpt::TBand(sub->ChildReport(), rpt::rbDetail);
            // 40 lines of 3 mm take 120 mm; starting at 30 they end at 150, just where the total
            // begins. More items or taller lines would run into it.
            linha->Height = rpt::mm(3);
            campo(report, linha, f.itens, "DESCRICAO", 0, 0, 100, 3, 7);
            campo(report, linha, f.itens, "VALOR_TOTAL", 130, 0, 30, 3, 7)->Alignment = rpt::taRightJustify;
            // Both queries have a VALOR_TOTAL: this one is the note's, the one in the item line is
            // the item's.
            campo(report, detalhe, nullptr, "VALOR_TOTAL", 130, 150, 40, 5, 10)->Alignment = rpt::taRightJustify;
            campo(report, detalhe, nullptr, "VALOR_EXTENSO", 10, 155, 160, 5, 8);
            report.PrintTo(QStringLiteral("Matricial"));
        }
    }
    rpt::SetSpooler(anterior);
    porNota(state, spooler.paginas, spooler.itens);
}
BENCHMARK(BM_NotasDoRelatorioEmCodigo)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    // A platform already chosen in the environment is kept. It has to be set before QApplication
    // is constructed, which is when Qt loads the platform plugin.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return bench::run(argc, argv);
}
