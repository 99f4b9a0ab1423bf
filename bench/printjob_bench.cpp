// The row check over a whole table, as a batch print runs it before sending: a typical shelf label
// (name, price, barcode, a packing date whose day count comes from a field) over 10,000 records,
// one in ten with an empty price and one in fifty with a bad barcode.
#include "core/model/model.h"
#include "core/printjob/row_checks.h"

#include <benchmark/benchmark.h>
#include <vector>

namespace {

orvanta::ElementPtr bound(const char* type, const char* field)
{
    auto e = std::make_shared<orvanta::Element>();
    e->type = QString::fromUtf8(type);
    e->source = QStringLiteral("field");
    e->field = QString::fromUtf8(field);
    return e;
}

void BM_RowIssues10k(benchmark::State& state)
{
    orvanta::Template t;
    auto date = std::make_shared<orvanta::Element>();
    date->type = QStringLiteral("text");
    date->source = QStringLiteral("mixed");
    date->text = QStringLiteral("בתוקף עד {{today+ימים}} · {{counter}}");
    t.elements = { bound("text", "שם"), bound("text", "מחיר"), bound("barcode", "ברקוד"), date };
    std::vector<orvanta::Record> records(10000);
    for (int i = 0; i < 10000; ++i) {
        orvanta::Record& r = records[size_t(i)];
        r.set(QStringLiteral("שם"), QStringLiteral("מוצר %1").arg(i));
        r.set(QStringLiteral("מחיר"), i % 10 == 0 ? orvanta::Value(QString()) : orvanta::Value(12.9 + i));
        r.set(
            QStringLiteral("ברקוד"), i % 50 == 0 ? orvanta::Value("12ab") : orvanta::Value("7290000000015"));
        r.set(QStringLiteral("ימים"), 7);
    }
    for (auto _ : state) {
        qsizetype problems = 0;
        for (const auto& r : records)
            problems += orvanta::row_issues(t, r).size();
        benchmark::DoNotOptimize(problems);
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_RowIssues10k)->Unit(benchmark::kMillisecond);

} // namespace
