// A 1000-label print of the shelf-price format on a two-column roll, from records to the finished
// TSPL and ZPL payloads (labels rendered, rows composed, turned and shifted, reduced to one bit,
// built and handed to a spooler that keeps the bytes), and the same straight into the job.
// A desktop thermal printer takes about four rows a second; the whole job should be ready within
// a second at 203 dpi. Peak memory is the process's high-water mark during one job.
#include "core/model/library.h"
#include "core/printing/batch_render.h"
#include "core/printing/job_tspl.h"
#include "core/printing/job_zpl.h"
#include "core/printing/printing.h"
#include "core/render/render.h"
#include "platform/recording_spooler.h"

#include <QFile>
#include <benchmark/benchmark.h>

namespace {

using namespace orvanta;

constexpr int LABELS = 1000;

TemplatePtr two_column_price(int dpi)
{
    TemplatePtr t = build(QStringLiteral("price")).first;
    t->dpi = dpi;
    t->columns = 2;
    t->offset_x = 0.5; // a shop's usual correction, so every row is shifted on its way out
    return t;
}

// One record a label, as the print dialog makes them from table rows: every label differs.
Record price_record(int i)
{
    Record record;
    record.set(QStringLiteral("שם מוצר"), QStringLiteral("גבינה צהובה %1 גרם").arg(100 + i));
    record.set(QStringLiteral("מחיר"), 4.9 + i % 90);
    record.set(QStringLiteral("ברקוד"), QStringLiteral("7290000%1").arg(i, 5, 10, QLatin1Char('0')));
    return record;
}

// Every label rendered for printing, as the print dialog hands them over.
LabelBatch rendered_labels(const Template& t)
{
    LabelBatch batch;
    batch.reserve(LABELS);
    for (int i = 0; i < LABELS; ++i) {
        Context ctx(price_record(i), i + 1);
        batch.push_back({ render_template(t, nullptr, ctx, true), 1 });
    }
    return batch;
}

// The high-water mark of resident memory in MB, and a reset of it for the next measure.
double peak_resident_mb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

void reset_peak_resident()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly)) clear.write("5");
}

// The road of a print from its labels: rows composed, then turned, shifted, reduced to one bit,
// built and handed to a spooler that only keeps the bytes.
void print_rows(const Template& t, const LabelBatch& labels, const QString& mode)
{
    const auto spooled = std::make_shared<RecordingSpooler::Log>();
    const ScopedRawSpooler spooler(RecordingSpooler::factory(spooled));
    send_rows(t, compose_rows(t, labels), QStringLiteral("bench"), mode);
    benchmark::DoNotOptimize(spooled->written.size());
}

QString mode_of(const benchmark::State& state)
{
    return state.range(1) == 0 ? QStringLiteral("tspl") : QStringLiteral("zpl");
}

// From records to the payload: what the counter waits for after pressing print.
void BM_PriceRollToPayload(benchmark::State& state)
{
    const TemplatePtr t = two_column_price(int(state.range(0)));
    double peak_mb = 0;
    for (auto _ : state) {
        reset_peak_resident();
        print_rows(*t, rendered_labels(*t), mode_of(state));
        peak_mb = std::max(peak_mb, peak_resident_mb());
    }
    state.SetLabel(mode_of(state).toStdString());
    state.counters["labels_per_s"]
        = benchmark::Counter(double(state.iterations() * LABELS), benchmark::Counter::kIsRate);
    state.counters["peak_MB"] = peak_mb;
}
BENCHMARK(BM_PriceRollToPayload)
    ->ArgsProduct({ { 203, 300 }, { 0, 1 } })
    ->ArgNames({ "dpi", "zpl" })
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// The printing steps alone, over labels rendered once beforehand.
void BM_PriceRollComposeAndBuild(benchmark::State& state)
{
    const TemplatePtr t = two_column_price(int(state.range(0)));
    const LabelBatch labels = rendered_labels(*t);
    for (auto _ : state)
        print_rows(*t, labels, mode_of(state));
    state.SetLabel(mode_of(state).toStdString());
    state.counters["labels_per_s"]
        = benchmark::Counter(double(state.iterations() * LABELS), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PriceRollComposeAndBuild)
    ->ArgsProduct({ { 203, 300 }, { 0, 1 } })
    ->ArgNames({ "dpi", "zpl" })
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// From records straight into the payload on every core the process may use, each row rendered,
// laid out and packed into its place in the job by one thread.
void BM_PriceRollStraightToJob(benchmark::State& state)
{
    const TemplatePtr t = two_column_price(int(state.range(0)));
    double peak_mb = 0;
    for (auto _ : state) {
        reset_peak_resident();
        std::vector<Context> contexts;
        contexts.reserve(LABELS);
        for (int i = 0; i < LABELS; ++i)
            contexts.emplace_back(price_record(i), i + 1);
        const QByteArray job
            = render_raw_job(*t, nullptr, contexts, state.range(1) == 0 ? tspl_layout(*t) : zpl_layout(*t));
        benchmark::DoNotOptimize(job.size());
        peak_mb = std::max(peak_mb, peak_resident_mb());
    }
    state.SetLabel(mode_of(state).toStdString());
    state.counters["labels_per_s"]
        = benchmark::Counter(double(state.iterations() * LABELS), benchmark::Counter::kIsRate);
    state.counters["peak_MB"] = peak_mb;
}
BENCHMARK(BM_PriceRollStraightToJob)
    ->ArgsProduct({ { 203, 300 }, { 0, 1 } })
    ->ArgNames({ "dpi", "zpl" })
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

} // namespace
