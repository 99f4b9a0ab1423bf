// The print job dialog while the print system fails under it, broken at chosen moments as in the
// print failure tests: the window's longest pause (late_ms_max, less the time other programs held
// the cores) from the press of print until the print has ended with its box. The tests only tell
// a window that keeps turning from a frozen one; this is the figure to keep small (it has stayed
// under 100 ms on an idle machine).
#include "core/datasource/datasource.h"
#include "platform/fonts.h"
#include "tests/support/cups_scheduler.h"
#include "tests/support/window_turns.h"
#include "tests/ui/dialogs/fake_window.h"
#include "ui/printjob/print_job_dialog.h"
#include "ui/widgets/prompts.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProgressDialog>
#include <QPushButton>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <memory>
#include <optional>

using namespace orvanta;

namespace {

const QString QUEUE = QStringLiteral("TSC_FAIL");

// Products on labels of 90 × 150 mm: some hundred kilobytes a row, so a batch is megabytes on
// its way to the scheduler.
class LargeLabelsWindow : public testing::FakeWindow {
public:
    explicit LargeLabelsWindow(int row_count)
    {
        headers_ = { QStringLiteral("שם"), QStringLiteral("מחיר") };
        for (int i = 0; i < row_count; ++i) {
            DataRow r;
            r.set(QStringLiteral("שם"), QStringLiteral("מוצר %1").arg(i + 2));
            r.set(QStringLiteral("מחיר"), 10.5 + i);
            r.set(ROW_KEY, i + 2);
            rows_.push_back(r);
        }
        t().width = 90;
        t().height = 150;
        t().printer = QUEUE;
        t().mode = QStringLiteral("tspl");
    }
    QString name_column() const override { return QStringLiteral("שם"); }
};

enum class Failure { rejecting, stopped, killed, stopped_while_sending, killed_while_sending };

void BM_PrintJobDialogFailingScheduler(benchmark::State& state)
{
    install_font_substitutions();
    if (!testing::CupsScheduler::installed()) {
        state.SkipWithError("cupsd is not installed");
        return;
    }
    const auto failure = Failure(state.range(0));
    const bool while_sending
        = failure == Failure::stopped_while_sending || failure == Failure::killed_while_sending;
    int boxes = 0;
    const prompts::ScopedWarnings count_boxes([&](const prompts::Warning&) { ++boxes; });
    const prompts::ScopedQuestions large_print([](const prompts::Question&) { return true; });
    qint64 worst_ms = 0;
    for (auto _ : state) {
        testing::CupsScheduler cups;
        if (!cups.start() || !cups.add_raw_queue(QUEUE)) {
            state.SkipWithError(cups.error().toStdString().c_str());
            return;
        }
        LargeLabelsWindow main(while_sending ? 200 : 10);
        PrintJobDialog d(main, nullptr, [] { return PrinterList { { QUEUE }, QUEUE }; });
        d.hand_over_stall_ms = 1500; // the print failure tests' shortened watchdog
        d.render_threads = 2;
        d.show();
        d._mark_visible(true);
        {
            // A progress window's first showing loads what every later one reuses.
            QProgressDialog warm(QStringLiteral("…"), QStringLiteral("ביטול"), 0, 0, &d);
            warm.show();
            QApplication::processEvents();
        }
        bool broken = true;
        if (failure == Failure::rejecting) broken = cups.set_queue_accepting(QUEUE, false);
        if (failure == Failure::stopped) broken = cups.stop_answering();
        if (failure == Failure::killed) broken = cups.kill();
        if (!broken) {
            state.SkipWithError(cups.error().toStdString().c_str());
            return;
        }
        std::optional<testing::WhileSending> breaker;
        if (while_sending) {
            breaker.emplace(cups.spool_folder(), [&cups, failure] {
                if (failure == Failure::killed_while_sending)
                    cups.kill();
                else
                    cups.stop_answering();
            });
        }
        const int boxes_before = boxes;
        QElapsedTimer clock;
        testing::Lateness lateness;
        clock.start();
        d.go->click();
        while (d.batch_running() && clock.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        const qint64 late_ms = lateness.worst_gap_ms();
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        breaker.reset();
        if (failure == Failure::stopped || failure == Failure::stopped_while_sending) cups.answer_again();
        if (d.batch_running() || boxes != boxes_before + 1) {
            state.SkipWithError("the print did not end with one box");
            return;
        }
        worst_ms = std::max(worst_ms, late_ms);
    }
    state.counters["late_ms_max"] = double(worst_ms);
}
BENCHMARK(BM_PrintJobDialogFailingScheduler)
    ->ArgName("failure")
    ->Arg(int(Failure::rejecting))
    ->Arg(int(Failure::stopped))
    ->Arg(int(Failure::killed))
    ->Arg(int(Failure::stopped_while_sending))
    ->Arg(int(Failure::killed_while_sending))
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

} // namespace
