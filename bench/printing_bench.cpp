// A 1000-label print of the shelf-price format on a two-column roll, from label rasters to the
// finished TSPL and ZPL payloads (rows composed, turned and shifted, reduced to one bit, built).
// A desktop thermal printer takes about four rows a second; the whole job should be ready within
// a second at 203 dpi. Peak memory is the process's high-water mark during one job.
#include "core/library.h"
#include "core/printing.h"
#include "platform/recording_spooler.h"

#include <QFile>
#include <QFont>
#include <QPainter>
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

// Stand-ins for rendered labels: a name, a price and bars, different on every label.
LabelBatch synthetic_labels(const Template& t)
{
    const double k = dots_per_mm(t);
    const QSize size(qRound(t.width * k), qRound(t.height * k));
    LabelBatch batch;
    batch.reserve(LABELS);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(int(4 * k));
    font.setBold(true);
    for (int i = 0; i < LABELS; ++i) {
        QImage label(size, QImage::Format_Grayscale8);
        label.fill(Qt::white);
        QPainter painter(&label);
        painter.setFont(font);
        painter.drawText(QRectF(0, 0, size.width(), size.height() / 3.0), Qt::AlignCenter,
            QStringLiteral("מוצר %1").arg(i));
        painter.drawText(QRectF(0, size.height() / 3.0, size.width(), size.height() / 3.0), Qt::AlignCenter,
            QStringLiteral("₪%1.90").arg(i % 100));
        for (int bar = 0; bar < 60; ++bar)
            if ((bar * 7 + i) % 3)
                painter.fillRect(
                    QRectF(10 + bar * 4, size.height() * 0.7, 2, size.height() * 0.25), Qt::black);
        painter.end();
        batch.push_back({ label, 1 });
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

// Both payloads by the road of a print: rows composed, then sent on each raw path to a spooler
// that only keeps the bytes.
void send_both(const Template& t, const LabelBatch& labels)
{
    const auto spooled = std::make_shared<RecordingSpooler::Log>();
    const ScopedRawSpooler spooler(RecordingSpooler::factory(spooled));
    send_rows(t, compose_rows(t, labels), QStringLiteral("bench"), QStringLiteral("tspl"));
    send_rows(t, compose_rows(t, labels), QStringLiteral("bench"), QStringLiteral("zpl"));
    benchmark::DoNotOptimize(spooled->written.size());
}

void BM_PriceRollToPayloads(benchmark::State& state)
{
    const TemplatePtr t = two_column_price(int(state.range(0)));
    double peak_mb = 0;
    for (auto _ : state) {
        reset_peak_resident();
        const LabelBatch labels = synthetic_labels(*t);
        send_both(*t, labels);
        peak_mb = std::max(peak_mb, peak_resident_mb());
    }
    state.SetItemsProcessed(state.iterations() * LABELS);
    state.counters["labels_per_s"]
        = benchmark::Counter(double(state.iterations() * LABELS), benchmark::Counter::kIsRate);
    state.counters["peak_MB"] = peak_mb;
}
BENCHMARK(BM_PriceRollToPayloads)->Arg(203)->Arg(300)->Unit(benchmark::kMillisecond)->Iterations(3);

// The printing steps alone, over labels made once beforehand.
void BM_PriceRollComposeAndBuild(benchmark::State& state)
{
    const TemplatePtr t = two_column_price(int(state.range(0)));
    const LabelBatch labels = synthetic_labels(*t);
    for (auto _ : state)
        send_both(*t, labels);
    state.counters["labels_per_s"]
        = benchmark::Counter(double(state.iterations() * LABELS), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PriceRollComposeAndBuild)->Arg(203)->Arg(300)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
