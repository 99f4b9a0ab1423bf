// Token resolution per label, and reading a 50 MB CSV table in UTF-8 and in Windows-1255.
// Peak memory ("peak_MB") is the process's high-water mark: meaningful when one reading
// benchmark runs alone, e.g. --benchmark_filter=BM_ReadCsvUtf8.
#include "core/datasource/datasource.h"
#include "core/model/model.h"
#include "core/tokens/tokens.h"
#include "platform/process_memory.h"

#include <QDir>
#include <QFile>
#include <benchmark/benchmark.h>

namespace {

constexpr qsizetype kTableBytes = 50LL * 1024 * 1024;

void BM_ResolveThreeTokens(benchmark::State& state)
{
    orvanta::Element element;
    element.source = "mixed";
    element.text = "{{ name }} ₪{{price}} עד {{today+7}}";
    element.number_format = "dec2";
    orvanta::Record record;
    record.set("name", "גבינה צהובה 28%");
    record.set("price", "1,234.5");
    record.set(orvanta::ROW_KEY, std::int64_t(17));
    const orvanta::Context ctx(record, 1, QDateTime(QDate(2025, 3, 5), QTime(9, 30)));
    for (auto _ : state)
        benchmark::DoNotOptimize(orvanta::resolve(element, ctx));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ResolveThreeTokens);

// A shop's product table: barcode, Hebrew name, price, unit, department; the same rows in
// either encoding (Hebrew letters are U+05D0 + n in UTF-8 and 0xE0 + n in Windows-1255).
QString make_table(bool windows_1255)
{
    const QString path
        = QDir::temp().filePath(windows_1255 ? "orvanta_bench_cp1255.csv" : "orvanta_bench_utf8.csv");
    if (QFile(path).size() >= kTableBytes) return path;
    auto hebrew = [&](std::initializer_list<int> letters) {
        QByteArray out;
        for (int n : letters)
            out += windows_1255 ? QByteArray(1, char(0xE0 + n)) : QString(QChar(0x05D0 + n)).toUtf8();
        return out;
    };
    const QByteArray names[] = { hebrew({ 7, 11, 1 }), hebrew({ 11, 7, 13 }), hebrew({ 2, 1, 9, 13, 4 }),
        "Olive oil 750ml", hebrew({ 1, 9, 18, 9, 14 }) };
    const QByteArray units[] = { hebrew({ 9, 7 }), hebrew({ 11, 9, 20, 16 }) };
    QByteArray text = "barcode,name,price,unit,department\n";
    text.reserve(kTableBytes + 256);
    for (long i = 0; text.size() < kTableBytes; ++i) {
        text += QByteArray::number(7290000000000LL + i) + ',' + names[i % 5] + ' '
            + QByteArray::number(i % 977) + ',' + QByteArray::number(1 + i % 300) + '.'
            + QByteArray::number(10 + i % 90) + ',' + units[i % 2] + ",dept " + QByteArray::number(i % 12)
            + '\n';
    }
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) file.write(text);
    return path;
}

void read_table_bench(benchmark::State& state, bool windows_1255)
{
    const QString path = make_table(windows_1255);
    const qint64 bytes = QFile(path).size();
    for (auto _ : state)
        benchmark::DoNotOptimize(orvanta::read_table(path));
    state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["peak_MB"] = double(orvanta::peak_resident_bytes()) / (1024.0 * 1024.0);
}

void BM_ReadCsvUtf8(benchmark::State& state)
{
    read_table_bench(state, false);
}
void BM_ReadCsvCp1255(benchmark::State& state)
{
    read_table_bench(state, true);
}
BENCHMARK(BM_ReadCsvUtf8)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReadCsvCp1255)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
