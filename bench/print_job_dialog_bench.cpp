// The print job dialog over a large price list: opening it (and its first picture, which paints
// the rows in sight), one keystroke of the product search, and the summary that runs after every tick or copies edit
// with a tenth of the rows ticked. And a roll printed from it: the time from the press of print to
// the last byte at a raw queue of a private CUPS scheduler, with the window's lateness meanwhile.
#include "core/datasource/datasource.h"
#include "core/model/library.h"
#include "core/printing/printing.h"
#include "core/printjob/batch.h"
#include "platform/fonts.h"
#include "tests/support/cups_scheduler.h"
#include "tests/ui/dialogs/fake_window.h"
#include "ui/printing/driver_printer.h"
#include "ui/printjob/print_job_dialog.h"
#include "ui/widgets/prompts.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <memory>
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

// Opened and drawn once, as the shop owner first sees it.
void BM_PrintJobDialogOpenAndDraw(benchmark::State& state)
{
    PriceListWindow main(int(state.range(0)));
    for (auto _ : state) {
        PrintJobDialog d(main, nullptr, one_printer);
        const QPixmap first = d.grab();
        benchmark::DoNotOptimize(first.cacheKey());
    }
}
BENCHMARK(BM_PrintJobDialogOpenAndDraw)->Arg(50)->Arg(50000)->Unit(benchmark::kMillisecond);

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

// The first keystroke of a search in a newly opened dialog: "7", which about half the names lack.
void BM_PrintJobFirstSearchKeystroke(benchmark::State& state)
{
    PriceListWindow main(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        auto d = std::make_unique<PrintJobDialog>(main, nullptr, one_printer);
        state.ResumeTiming();
        d->search->setText(QStringLiteral("7"));
        state.PauseTiming();
        d.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PrintJobFirstSearchKeystroke)->Arg(50000)->Unit(benchmark::kMillisecond);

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

// A shop's roll: the shelf-price format at 203 dpi on two columns, one label for each of `count`
// products of the format's own fields, every row ticked once.
class PriceRollWindow : public testing::FakeWindow {
public:
    PriceRollWindow(int count, const QString& queue, const QString& mode = QStringLiteral("tspl"))
    {
        const auto [tpl, samples] = build(QStringLiteral("price"));
        tpl->dpi = 203;
        tpl->columns = 2;
        tpl->offset_x = 0.5; // a shop's usual correction: every row is shifted on its way out
        tpl->printer = queue;
        tpl->mode = mode;
        project_.templates = { tpl };
        const QString first = samples.begin()->first;
        for (const auto& [name, sample] : samples)
            headers_ << name;
        for (int i = 0; i < count; ++i) {
            DataRow r;
            for (const auto& [name, sample] : samples)
                r.set(name, name == first ? sample + QStringLiteral(" %1").arg(i) : sample);
            r.set(ROW_KEY, i + 2);
            rows_.push_back(r);
        }
    }
    QString name_column() const override { return headers_.front(); }
};

// The longest wait of a 10 ms timer of the interface thread beyond its interval, in ms.
class Lateness {
public:
    Lateness()
    {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] { worst_ms_ = std::max(worst_ms_, clock_.restart() - 10); });
    }
    void start()
    {
        worst_ms_ = 0;
        clock_.start();
        timer_.start();
    }
    // Stops the timer, counting the wait that is still running.
    qint64 stop()
    {
        worst_ms_ = std::max(worst_ms_, clock_.elapsed() - 10);
        timer_.stop();
        return worst_ms_;
    }

private:
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 worst_ms_ = 0;
};

struct PrivateQueue {
    testing::CupsScheduler cups;
    const QString name = QStringLiteral("TSC_BENCH");
    bool ready = false;
    QString error;

    PrivateQueue()
    {
        if (!testing::CupsScheduler::installed()) {
            error = QStringLiteral("cupsd is not installed");
        } else if (!cups.start() || !cups.add_raw_queue(name)) {
            error = cups.error();
        } else {
            ready = true;
        }
    }
};

constexpr int ROLL_LABELS = 1000;

struct Press {
    double seconds = 0; // from the press to the whole job at the queue's printer
    qint64 late_ms = 0; // the 10 ms timer's longest extra wait while the dialog made the batch
    qint64 job_bytes = -1; // -1: no job arrived
};

// Presses print in the dialog (its own button), then keeps the window's loop turning until the
// dialog is done with the batch, and waits for the queue's printer to have the whole job.
Press press_print(PrintJobDialog& d, PrivateQueue& queue)
{
    Lateness lateness;
    QElapsedTimer clock;
    lateness.start();
    clock.start();
    d.go->click();
    while (d.batch_running())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    Press press;
    press.late_ms = lateness.stop();
    const std::optional<QByteArray> job = queue.cups.next_job(queue.name, 30000);
    press.seconds = double(clock.nsecsElapsed()) / 1e9;
    if (job) press.job_bytes = job->size();
    return press;
}

// The first press of a process is reported apart (cold_*): its painter threads still load their
// fonts, and the window waits for Qt's font database meanwhile.
void BM_PrintJobDialogRollToQueue(benchmark::State& state)
{
    install_font_substitutions();
    PrivateQueue queue;
    if (!queue.ready) {
        state.SkipWithError(queue.error.toStdString().c_str());
        return;
    }
    PriceRollWindow main(ROLL_LABELS, queue.name);
    const prompts::ScopedQuestions large_print([](const prompts::Question&) { return true; });
    const prompts::ScopedConfirms missing_values([](const prompts::Confirm&) { return true; });
    PrintJobDialog d(main, nullptr, [&] { return PrinterList { { queue.name }, queue.name }; });
    d.render_threads = int(state.range(0));
    d.show();
    d._mark_visible(true);
    d._summary();
    const Press cold = press_print(d, queue);
    qint64 worst_ms = 0;
    for (auto _ : state) {
        const Press press = press_print(d, queue);
        if (press.job_bytes < 0) {
            state.SkipWithError("the queue received no job");
            return;
        }
        worst_ms = std::max(worst_ms, press.late_ms);
        state.SetIterationTime(press.seconds);
    }
    state.counters["late_ms_max"] = double(worst_ms);
    state.counters["cold_ms"] = cold.seconds * 1000;
    state.counters["cold_late_ms"] = double(cold.late_ms);
    state.counters["job_bytes"] = double(cold.job_bytes);
}
BENCHMARK(BM_PrintJobDialogRollToQueue)
    ->Arg(0) // every core the process may use
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// The same roll made the way the dialog made it before its worker: each label rendered in turn on
// the interface thread, then laid out and sent from it, the window waiting meanwhile.
void BM_PrintRollOnTheInterfaceThread(benchmark::State& state)
{
    install_font_substitutions();
    PrivateQueue queue;
    if (!queue.ready) {
        state.SkipWithError(queue.error.toStdString().c_str());
        return;
    }
    PriceRollWindow main(ROLL_LABELS, queue.name);
    std::vector<BatchRow> rows;
    for (const DataRow& r : main.rows_)
        rows.push_back({ r, 1 });
    Lateness lateness;
    qint64 worst_ms = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        lateness.start();
        clock.start();
        print_labels(main.t(), render_batch(main.t(), nullptr, rows, QDateTime::currentDateTime()),
            queue.name, QStringLiteral("tspl"));
        QCoreApplication::processEvents();
        worst_ms = std::max(worst_ms, lateness.stop());
        const std::optional<QByteArray> job = queue.cups.next_job(queue.name, 30000);
        const double seconds = double(clock.nsecsElapsed()) / 1e9;
        if (!job) {
            state.SkipWithError("the queue received no job");
            return;
        }
        state.SetIterationTime(seconds);
    }
    state.counters["late_ms_max"] = double(worst_ms);
}
BENCHMARK(BM_PrintRollOnTheInterfaceThread)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// A roll through the printer's driver: Qt's PDF of one page a label, handed to the queue.
constexpr int DRIVER_ROLL_LABELS = 200;

// The driver roll pressed in the dialog, whose worker paints the pages and hands the job over:
// late_ms_max is the window's longest pause meanwhile.
void BM_PrintJobDialogDriverRollToQueue(benchmark::State& state)
{
    install_font_substitutions();
    PrivateQueue queue;
    if (!queue.ready) {
        state.SkipWithError(queue.error.toStdString().c_str());
        return;
    }
    const DriverPrinterFactory before = replace_driver_printer_factory(&make_qt_driver_printer);
    PriceRollWindow main(DRIVER_ROLL_LABELS, queue.name, QStringLiteral("driver"));
    const prompts::ScopedQuestions large_print([](const prompts::Question&) { return true; });
    const prompts::ScopedConfirms missing_values([](const prompts::Confirm&) { return true; });
    PrintJobDialog d(main, nullptr, [&] { return PrinterList { { queue.name }, queue.name }; });
    d.show();
    d._mark_visible(true);
    d._summary();
    press_print(d, queue); // the first press loads the fonts and the print support
    qint64 worst_ms = 0;
    for (auto _ : state) {
        const Press press = press_print(d, queue);
        if (press.job_bytes < 0) {
            state.SkipWithError("the queue received no job");
            break;
        }
        worst_ms = std::max(worst_ms, press.late_ms);
        state.SetIterationTime(press.seconds);
    }
    replace_driver_printer_factory(before);
    state.counters["late_ms_max"] = double(worst_ms);
}
BENCHMARK(BM_PrintJobDialogDriverRollToQueue)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// The same driver roll painted and handed over from the interface thread, as the dialog printed
// the driver route before: the window waits for the whole of it.
void BM_DriverRollOnTheInterfaceThread(benchmark::State& state)
{
    install_font_substitutions();
    PrivateQueue queue;
    if (!queue.ready) {
        state.SkipWithError(queue.error.toStdString().c_str());
        return;
    }
    const DriverPrinterFactory before = replace_driver_printer_factory(&make_qt_driver_printer);
    PriceRollWindow main(DRIVER_ROLL_LABELS, queue.name, QStringLiteral("driver"));
    std::vector<BatchRow> rows;
    for (const DataRow& r : main.rows_)
        rows.push_back({ r, 1 });
    const LabelBatch labels = render_batch(main.t(), nullptr, rows, QDateTime::currentDateTime());
    Lateness lateness;
    qint64 worst_ms = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        lateness.start();
        clock.start();
        print_labels(main.t(), labels, queue.name, QStringLiteral("driver"));
        QCoreApplication::processEvents();
        worst_ms = std::max(worst_ms, lateness.stop());
        const std::optional<QByteArray> job = queue.cups.next_job(queue.name, 30000);
        const double seconds = double(clock.nsecsElapsed()) / 1e9;
        if (!job) {
            state.SkipWithError("the queue received no job");
            break;
        }
        state.SetIterationTime(seconds);
    }
    replace_driver_printer_factory(before);
    state.counters["late_ms_max"] = double(worst_ms);
}
BENCHMARK(BM_DriverRollOnTheInterfaceThread)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
