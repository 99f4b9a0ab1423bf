// A 1000-label print of the shelf-price format on a two-column roll, from records to the finished
// TSPL and ZPL payloads (labels rendered, rows composed, turned and shifted, reduced to one bit,
// built and handed to a spooler that keeps the bytes), and the same straight into the job.
// A desktop thermal printer takes about four rows a second; the whole job should be ready within
// a second at 203 dpi. Peak memory is the process's high-water mark during one job. Last, a
// 10,000-label batch from the print job dialog's rows to the queue, with its peak memory.
#include "core/model/library.h"
#include "core/printing/batch_render.h"
#include "core/printing/job_tspl.h"
#include "core/printing/job_zpl.h"
#include "core/printing/printing.h"
#include "core/printjob/batch_job.h"
#include "core/render/render.h"
#include "platform/recording_spooler.h"

#include <QCryptographicHash>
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

// A spooler that keeps only the size and a digest of the bytes it is handed, as a queue would keep
// them on its own disk: the process holds no more than the job it writes.
class DigestSpooler final : public RawSpooler {
public:
    struct Sum {
        qint64 bytes = 0;
        QCryptographicHash digest { QCryptographicHash::Sha1 };
    };
    explicit DigestSpooler(std::shared_ptr<Sum> sum)
        : sum_(std::move(sum))
    {
    }
    void open(const QString&) override { }
    void start_document(const QString&) override { }
    void start_page() override { }
    void write(QByteArrayView payload) override
    {
        sum_->bytes += payload.size();
        sum_->digest.addData(payload);
    }
    void end_page() override { }
    void end_document() override { }
    void cancel_document() override { }
    void close() override { }

private:
    std::shared_ptr<Sum> sum_;
};

constexpr int BIG_BATCH = 10000;

// A 10,000-label batch of 50 × 30 mm shelf labels at 203 dpi on a one-column roll, from the print
// job dialog's rows to the queue: the road it took before (every label rendered and kept, then the
// rows composed, then the job; arg 0) and the one it takes now (a piece of rows at a time into
// packed rows, then the job; arg 1). The same bytes reach the queue (the label shows their
// digest); peak_MB is the process's high-water mark during the batch.
void BM_TenThousandLabelBatch(benchmark::State& state)
{
    TemplatePtr t = build(QStringLiteral("price")).first;
    t->dpi = 203;
    t->columns = 1;
    t->width = 50;
    t->height = 30;
    t->printer = QStringLiteral("bench");
    t->mode = QStringLiteral("tspl");
    std::vector<BatchRow> rows;
    rows.reserve(BIG_BATCH);
    for (int i = 0; i < BIG_BATCH; ++i)
        rows.push_back({ price_record(i), 1 });
    double peak_mb = 0;
    std::shared_ptr<DigestSpooler::Sum> sum;
    for (auto _ : state) {
        sum = std::make_shared<DigestSpooler::Sum>();
        const ScopedRawSpooler spooler([sum] { return std::make_unique<DigestSpooler>(sum); });
        reset_peak_resident();
        if (state.range(0) == 0) {
            const LabelBatch labels = render_batch_on_cores(*t, nullptr, rows, QDateTime::currentDateTime());
            print_labels(*t, labels, {}, {}, QStringLiteral("bench"));
        } else {
            BatchJob job({ t, nullptr, rows, QString(), QString() }, {});
            job.wait();
            if (!job.result()) state.SkipWithError("the batch did not go out");
        }
        peak_mb = std::max(peak_mb, peak_resident_mb());
    }
    state.SetLabel((state.range(0) == 0 ? "whole batch kept, " : "streamed, ") + std::to_string(sum->bytes)
        + " bytes, sha1 " + sum->digest.result().toHex().left(12).toStdString());
    state.counters["labels_per_s"]
        = benchmark::Counter(double(state.iterations() * BIG_BATCH), benchmark::Counter::kIsRate);
    state.counters["peak_MB"] = peak_mb;
}
BENCHMARK(BM_TenThousandLabelBatch)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("streamed")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace
