// The SOAP runtime writing and reading records, beside Qt's XML stream reader merely reading the same
// document (the floor our reading stands on; the goal is to stay within 3 times it):
//   <build dir>/bench/bench_soap
// Cases: a CargaIntegracao with every element set (nested records two levels deep, arrays of two
// items), and a PaginacaoOfProtocolosVQbIXuKl of 10,000 items with every element set.
#include "bindings/Bindings.h"
#include "bindings/freight/Ports.h"
#include "platform/soap/Envelope.h"

#include <QXmlStreamReader>

#include <benchmark/benchmark.h>
#include <sys/resource.h>

namespace {

namespace fr = bindings::freight;

// Every member of `record` set, by its description: nested records to `depth` levels.
void fill(soap::TRemotable& record, int depth)
{
    // The type description drives everything: it gives each member's kind and an untyped address
    // inside the record. Each cast below must name the exact storage type for that kind, since the
    // compiler cannot check it.
    const soap::TypeInfo& type = record.typeInfo();
    for (int i = 0; i < type.memberCount; ++i) {
        const soap::MemberInfo& m = type.members[i];
        void* field = m.field(&record);
        switch (m.kind) {
        // Values derive from the member's index, so neighbours differ and each run writes the same
        // document: member 3 gets "Texto 3 ç". The accented letter takes two bytes in UTF-8.
        case soap::ValueKind::String: *static_cast<QString*>(field) = QStringLiteral("Texto %1 ç").arg(i); break;
        case soap::ValueKind::Int: *static_cast<qint32*>(field) = 1000 + i; break;
        // Too large for 32 bits, so the full 64-bit path is used.
        case soap::ValueKind::Long: *static_cast<qint64*>(field) = 5000000000LL + i; break;
        case soap::ValueKind::Boolean: *static_cast<bool*>(field) = i % 2; break;
        case soap::ValueKind::Double: *static_cast<double*>(field) = 0.1 * i; break;
        // Decimals and date-times are held through owning pointers, so an object has to be created
        // for them; the plain kinds above are assigned in place.
        case soap::ValueKind::Decimal:
            *static_cast<std::unique_ptr<soap::TXSDecimal>*>(field) =
                std::make_unique<soap::TXSDecimal>(*soap::TXSDecimal::fromString(u"12345.678"));
            break;
        case soap::ValueKind::DateTime:
            *static_cast<std::unique_ptr<soap::TXSDateTime>*>(field) =
                std::make_unique<soap::TXSDateTime>(QDate(2024, 3, 1), 10, 20, 30, 5000000, -180);
            break;
        case soap::ValueKind::Variant: *static_cast<QVariant*>(field) = QStringLiteral("valor"); break;
        case soap::ValueKind::Enum: {
            // Takes the last value of the enumeration: with three values, ordinal 2. The bytes are
            // copied because the concrete enum type is unknown here, which requires it to be the
            // size of an int.
            const int ordinal = m.type->valueCount - 1;
            std::memcpy(field, &ordinal, sizeof ordinal);
            break;
        }
        case soap::ValueKind::Record:
            if (depth > 0) {
                // The description creates the right concrete record. Starting from depth 2, the
                // children are filled with 1 and the grandchildren with 0, where the nesting
                // stops.
                std::unique_ptr<soap::TRemotable> nested(m.type->create());
                fill(*nested, depth - 1);
                *static_cast<std::unique_ptr<soap::TRemotable>*>(field) = std::move(nested);
            } else if (!(m.flags & soap::Nillable)) {
                // Continues the member loop, so the specified flag below is not set either. A
                // nillable record at depth 0 does not come this way: it stays null and is still
                // flagged.
                continue;   // nothing to put there; leave it out
            }
            break;
        case soap::ValueKind::Array:
            // Each item kind has its own list type, so the cast depends on it. Enum items are
            // stored as plain ints.
            switch (m.type->itemKind) {
            case soap::ValueKind::String: *static_cast<QStringList*>(field) = {QStringLiteral("a"), QStringLiteral("b")}; break;
            case soap::ValueKind::Int: *static_cast<QList<qint32>*>(field) = {1, 2}; break;
            case soap::ValueKind::Variant: *static_cast<QVariantList*>(field) = {1, QStringLiteral("b")}; break;
            case soap::ValueKind::Enum: *static_cast<QList<int>*>(field) = {0, 1}; break;
            case soap::ValueKind::Record:
                // At depth 0 an array of records stays empty, yet it is still marked as specified
                // below.
                if (depth > 0) {
                    for (int k = 0; k < 2; ++k) {
                        std::unique_ptr<soap::TRemotable> item(m.type->itemType->create());
                        fill(*item, depth - 1);
                        static_cast<soap::RecordArrayBase*>(field)->items().push_back(std::move(item));
                    }
                }
                break;
            default: break;
            }
            break;
        default: break;
        }
        // Not every member has such a flag, hence the test of the pointer before the call.
        if (m.specified)
            *m.specified(&record) = true;
    }
}

// A record with the document written from it. The write benchmarks use the record, the read and
// floor benchmarks the text, so all three deal with the same content.
struct Case {
    std::unique_ptr<soap::TRemotable> record;
    QString ns;
    QString name;
    QByteArray xml;
};

// Built once per process, on first use. The bindings are registered before the document is
// written, because the writer works from the global registries.
Case& carga()
{
    static Case c = [] {
        bindings::RegisterAll();
        Case k;
        k.record = std::make_unique<fr::WebService_Carga::CargaIntegracao>();
        fill(*k.record, 2);
        k.ns = QStringLiteral("http://schemas.datacontract.org/2004/07/Dominio.ObjetosDeValor.WebService.Carga");
        k.name = QStringLiteral("CargaIntegracao");
        k.xml = soap::writeRecordDocument(soap::Registries::global(), *k.record, k.ns, k.name);
        return k;
    }();
    return c;
}

Case& pagina()
{
    // Registers the bindings again on its own, as a filtered run may never call carga().
    static Case c = [] {
        bindings::RegisterAll();
        Case k;
        auto page = std::make_unique<fr::ZOZ_WebService::PaginacaoOfProtocolosVQbIXuKl>();
        soap::RecordArray<fr::WebService_Carga::Protocolos> itens;
        for (int i = 0; i < 10000; ++i) {
            auto p = std::make_unique<fr::WebService_Carga::Protocolos>();
            // Depth 0 keeps the items flat: no nested record is created, so the document's size
            // comes from the number of items.
            fill(*p, 0);
            itens.append(std::move(p));
        }
        page->setItens(std::move(itens));
        page->setNumeroTotalDeRegistro(10000);
        k.record = std::move(page);
        k.ns = QStringLiteral("http://schemas.datacontract.org/2004/07/ZOZ.WebService");
        k.name = QStringLiteral("PaginacaoOfProtocolosVQbIXuKl");
        k.xml = soap::writeRecordDocument(soap::Registries::global(), *k.record, k.ns, k.name);
        return k;
    }();
    return c;
}

// Bytes processed are the document's size times the iterations, which lets reading and its floor
// be compared as throughput.
void reportMemory(benchmark::State& state, const Case& c)
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    // Linux gives ru_maxrss in kilobytes, so dividing by 1024 yields MB. It is the peak of the
    // whole process and does not fall again, so a case also shows what earlier cases used.
    state.counters["peak_rss_MB"] = double(usage.ru_maxrss) / 1024.0;
    state.counters["doc_KB"] = double(c.xml.size()) / 1024.0;
    state.SetBytesProcessed(state.iterations() * c.xml.size());
}

void write(benchmark::State& state, Case& c)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(soap::writeRecordDocument(soap::Registries::global(), *c.record, c.ns, c.name));
    reportMemory(state, c);
}

// The record supplies only its type description here; the content comes from the text.
void read(benchmark::State& state, Case& c)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(soap::readRecordDocument(soap::Registries::global(), c.record->typeInfo(), c.xml));
    reportMemory(state, c);
}

// The floor: every token of the same document read, with the text of each element taken.
void floor(benchmark::State& state, Case& c)
{
    // A new reader per pass, since a stream reader cannot go back to the start by itself. No
    // record is built, and the summed text length goes to DoNotOptimize so the loop is not
    // removed.
    for (auto _ : state) {
        QXmlStreamReader xml(c.xml);
        qsizetype n = 0;
        while (!xml.atEnd()) {
            if (xml.readNext() == QXmlStreamReader::Characters)
                n += xml.text().size();
        }
        benchmark::DoNotOptimize(n);
    }
    reportMemory(state, c);
}

// The argument is evaluated before write() starts its loop, so building the case is not timed. The
// five functions below work the same way.
void BM_CargaIntegracao_Write(benchmark::State& s) { write(s, carga()); }
void BM_CargaIntegracao_Read(benchmark::State& s) { read(s, carga()); }
void BM_CargaIntegracao_QtReaderFloor(benchmark::State& s) { floor(s, carga()); }
void BM_Paginacao10000_Write(benchmark::State& s) { write(s, pagina()); }
void BM_Paginacao10000_Read(benchmark::State& s) { read(s, pagina()); }
void BM_Paginacao10000_QtReaderFloor(benchmark::State& s) { floor(s, pagina()); }

BENCHMARK(BM_CargaIntegracao_Write)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CargaIntegracao_Read)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CargaIntegracao_QtReaderFloor)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Paginacao10000_Write)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Paginacao10000_Read)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Paginacao10000_QtReaderFloor)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
