// A dated batch from the print job dialog's rows to the queue, as a shop prints its morning's packing:
// 4,096 shelf labels of the price format at 203 dpi on a two-column roll, each showing besides its
// product's name, price and barcode the packing date, the use-by date a week on, the time and its
// counter, on the TSPL, ZPL and driver routes (the driver's pages painted at 203 dpi and dropped).
// Every label carries the moment the batch started; the time is the whole batch, on every core.
#include "core/model/library.h"
#include "core/printing/driver_output.h"
#include "core/printjob/batch_job.h"
#include "platform/raw_spooler.h"

#include <QImage>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstring>

namespace {

using namespace orvanta;

constexpr int DATED_LABELS = 4096;

// A queue that takes the bytes and keeps their count only.
class CountingSpooler final : public RawSpooler {
public:
    explicit CountingSpooler(std::shared_ptr<qint64> bytes)
        : bytes_(std::move(bytes))
    {
    }
    void open(const QString&) override { }
    void start_document(const QString&) override { }
    void start_page() override { }
    void write(QByteArrayView payload) override { *bytes_ += payload.size(); }
    void end_page() override { }
    void end_document() override { }
    void cancel_document() override { }
    void close() override { }

private:
    std::shared_ptr<qint64> bytes_;
};

// A printer's driver that paints every page on one sheet, blanked for the next page.
class SheetPrinter final : public DriverPrinter {
public:
    bool select(const QString&) override { return true; }
    bool set_page_layout(const QPageLayout& layout) override
    {
        const QSizeF mm = layout.fullRect(QPageLayout::Millimeter).size();
        sheet_ = QImage(int(std::ceil(mm.width() / 25.4 * 203)), int(std::ceil(mm.height() / 25.4 * 203)),
            QImage::Format_Grayscale8);
        sheet_.fill(255);
        return true;
    }
    void set_document_name(const QString&) override { }
    int resolution() const override { return 203; }
    QPaintDevice* paint_device() override { return &sheet_; }
    bool new_page() override
    {
        std::memset(sheet_.bits(), 255, size_t(sheet_.sizeInBytes()));
        return true;
    }
    void abort() override { }

private:
    QImage sheet_;
};

void BM_DatedBatch(benchmark::State& state)
{
    static const char* const routes[] = { "tspl", "zpl", "driver" };
    const QString route = QString::fromLatin1(routes[state.range(0)]);
    TemplatePtr t = build(QStringLiteral("price")).first;
    t->dpi = 203;
    t->columns = 2;
    t->printer = QStringLiteral("bench");
    t->mode = route;
    auto dates = std::make_shared<Element>();
    dates->type = QStringLiteral("text");
    dates->source = QStringLiteral("mixed");
    dates->text = QStringLiteral("ארוז {{today}} {{time}} · בתוקף עד {{today+7}} · {{counter}}");
    dates->x = 2;
    dates->y = t->height - 6;
    dates->w = t->width - 4;
    dates->h = 4;
    dates->size = 7;
    t->elements.push_back(dates);
    std::vector<BatchRow> rows;
    rows.reserve(DATED_LABELS);
    for (int i = 0; i < DATED_LABELS; ++i) {
        Record record;
        record.set(QStringLiteral("שם מוצר"), QStringLiteral("גבינה צהובה %1 גרם").arg(100 + i));
        record.set(QStringLiteral("מחיר"), 4.9 + i % 90);
        record.set(QStringLiteral("ברקוד"), QStringLiteral("7290000%1").arg(i, 5, 10, QLatin1Char('0')));
        rows.push_back({ record, 1 + i % 2 });
    }
    auto bytes = std::make_shared<qint64>(0);
    const RawSpoolerFactory before_raw
        = replace_raw_spooler_factory([bytes] { return std::make_unique<CountingSpooler>(bytes); });
    const DriverPrinterFactory before_driver
        = replace_driver_printer_factory([] { return std::make_unique<SheetPrinter>(); });
    for (auto _ : state) {
        BatchJob job({ t, nullptr, rows, QString(), route }, {});
        job.wait();
        if (!job.result()) state.SkipWithError("the batch did not go out");
    }
    replace_raw_spooler_factory(before_raw);
    replace_driver_printer_factory(before_driver);
    state.SetLabel(route.toStdString() + ", "
        + std::to_string(*bytes / std::max<qint64>(1, state.iterations())) + " bytes a batch");
    state.counters["labels_per_s"]
        = benchmark::Counter(double(state.iterations() * DATED_LABELS), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DatedBatch)->DenseRange(0, 2)->ArgName("route")->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
