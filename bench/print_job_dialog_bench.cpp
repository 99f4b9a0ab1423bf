// The print job dialog over a large price list: opening it (the whole table is filled at once),
// one keystroke of the product search, and the summary that runs after every tick or copies edit
// with a tenth of the rows ticked.
#include "core/datasource/datasource.h"
#include "tests/ui/dialogs/fake_window.h"
#include "ui/printjob/print_job_dialog.h"

#include <QLineEdit>
#include <benchmark/benchmark.h>

using namespace orvanta;

namespace {

class PriceListWindow : public testing::FakeWindow {
public:
    explicit PriceListWindow(int row_count)
    {
        headers_ = { "שם", "מחיר", "ברקוד", "ספק", "קטגוריה", "משקל", "הערה" };
        rows_.reserve(size_t(row_count));
        for (int i = 0; i < row_count; ++i) {
            DataRow r;
            r.set("שם", QStringLiteral("מוצר %1").arg(i));
            r.set("מחיר", 9.9 + i % 100);
            r.set("ברקוד", QStringLiteral("729%1").arg(i, 10, 10, QLatin1Char('0')));
            r.set("ספק", QStringLiteral("ספק %1").arg(i % 40));
            r.set("קטגוריה", QStringLiteral("קטגוריה %1").arg(i % 12));
            r.set("משקל", 0.25 * (i % 8));
            r.set("הערה", QString());
            r.set(ROW_KEY, i + 2);
            rows_.push_back(r);
        }
        project_.datasource = DataSource { QStringLiteral("/data/מחירון.xlsx"), QString(), 1 };
    }
    QString name_column() const override { return QStringLiteral("שם"); }
};

PrinterList one_printer()
{
    return { { QStringLiteral("TSC TE210") }, QStringLiteral("TSC TE210") };
}

void BM_PrintJobDialogOpen(benchmark::State& state)
{
    PriceListWindow main(int(state.range(0)));
    for (auto _ : state) {
        PrintJobDialog d(main, nullptr, one_printer);
        benchmark::DoNotOptimize(d.table);
    }
}
BENCHMARK(BM_PrintJobDialogOpen)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

void BM_PrintJobSearchKeystroke(benchmark::State& state)
{
    PriceListWindow main(int(state.range(0)));
    PrintJobDialog d(main, nullptr, one_printer);
    bool longer = false;
    for (auto _ : state) {
        // "מוצר 1" and "מוצר 12" in turn: each keystroke hides or shows about a tenth of the rows
        d.search->setText(longer ? QStringLiteral("מוצר 12") : QStringLiteral("מוצר 1"));
        longer = !longer;
    }
}
BENCHMARK(BM_PrintJobSearchKeystroke)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

void BM_PrintJobSummary(benchmark::State& state)
{
    PriceListWindow main(int(state.range(0)));
    PrintJobDialog d(main, nullptr, one_printer);
    for (int i = 0; i < int(state.range(0)); i += 10)
        d._set_row(i, true, 1 + i % 5);
    for (auto _ : state)
        d._summary();
}
BENCHMARK(BM_PrintJobSummary)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

} // namespace
