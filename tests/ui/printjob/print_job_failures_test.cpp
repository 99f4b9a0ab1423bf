// The print job dialog against a real private CUPS scheduler broken on purpose at chosen moments:
// the queue disabled, rejecting or deleted, the scheduler stopped (SIGSTOP: it keeps the socket and
// answers nothing) or killed, before the print or while the job is being sent, and its spool on a
// full disk. In every case the window keeps turning (the longest gap of a 10 ms timer of the
// interface thread), one box tells the cause in Hebrew, and what reached the printer and what was
// counted agree with what happened.
#include "tests/support/cups_scheduler.h"
#include "tests/ui/printjob/print_job_test_support.h"

#include "platform/print_error.h"
#include "tests/support/fake_driver_printer.h"
#include "tests/support/program_looks.h"
#include "tests/support/window_turns.h"
#include "ui/printing/driver_printer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMainWindow>
#include <QMessageBox>
#include <QRegularExpression>
#include <functional>
#include <mutex>
#include <thread>

namespace orvanta {
namespace {

using namespace print_job_test;

const QString QUEUE = QStringLiteral("TSC_FAIL");

using testing::FROZEN_WINDOW_MS;
using testing::Lateness;
using testing::WhileSending;

struct SchedulerFixture : ::testing::Test {
    testing::TempHome home;
    testing::CupsScheduler cups;
    QStringList warnings;
    prompts::ScopedWarnings answer_warnings { [this](const prompts::Warning& w) {
        warnings << w.title + u'|' + w.text;
    } };
    prompts::ScopedQuestions answer_questions { [](const prompts::Question&) { return true; } };

    void start(qint64 spool_limit = 0)
    {
        if (!testing::CupsScheduler::installed()) GTEST_SKIP() << "cupsd is not installed";
        if (!cups.start(spool_limit)) {
            if (spool_limit > 0 && cups.error().startsWith(QStringLiteral("no tmpfs")))
                GTEST_SKIP() << cups.error().toStdString();
            FAIL() << cups.error().toStdString();
        }
        ASSERT_TRUE(cups.add_raw_queue(QUEUE)) << cups.error().toStdString();
    }

    static void large_labels(JobWindow& main)
    {
        // Labels of 90 × 150 mm: some hundred kilobytes a row, so a batch is megabytes on its way.
        main.t().width = 90;
        main.t().height = 150;
    }

    // Painters for a long batch: the machine's other cores are left to the interface thread, so
    // its timer measures the program's own waits and not a machine busy with other work.
    static constexpr int PAINTERS = 2;

    static std::unique_ptr<PrintJobDialog> dialog_over(JobWindow& main)
    {
        main.t().printer = QUEUE;
        auto d = std::make_unique<PrintJobDialog>(main, nullptr, printers({ QUEUE }, QUEUE));
        d->hand_over_stall_ms = 1500; // the 30 s of the program, shortened
        d->show();
        d->_mark_visible(true);
        // A progress window's first showing loads what every later one reuses; that one-time cost
        // is the toolkit's, not a wait on the print system, so it is paid before the timer runs.
        QProgressDialog warm(QStringLiteral("…"), QStringLiteral("ביטול"), 0, 0, d.get());
        warm.show();
        QApplication::processEvents();
        warm.close();
        return d;
    }

    static LabelBatch batch_of(JobWindow& main)
    {
        LabelBatch labels;
        for (size_t i = 0; i < main.rows_.size(); ++i)
            labels.push_back({ label_of(main.t(), main.rows_[i], 1 + std::int64_t(i)), 1 });
        return labels;
    }

    static qint64 counted() { return stats::get()["total"].get<qint64>(); }
};

using PrintFailures = SchedulerFixture;

// What the scheduler does before the press, and what the shop then sees: the box's words (empty
// for none), whether the success note shows, with the paused-queue hint or not.
TEST_F(PrintFailures, EachBrokenSchedulerGivesItsOwnBoxAndNothingHalf)
{
    start();
    if (HasFatalFailure() || IsSkipped()) return;
    enum class Break { none, rejecting, disabled, deleted, killed, stopped };
    struct Case {
        const char* name;
        Break before;
        PrintCause box; // PrintCause::other: no box
        bool paused_note;
        const char* words; // what the box says of the cause, in the shop's words
    } cases[] = {
        /*0*/ { "queue rejecting jobs", Break::rejecting, PrintCause::not_accepting, false,
            "אינה מקבלת עבודות הדפסה" },
        /*1*/ { "queue disabled", Break::disabled, PrintCause::other, true, "" },
        /*2*/ { "queue deleted", Break::deleted, PrintCause::printer_not_found, false, "לא נמצאה" },
        /*3*/ { "scheduler stopped", Break::stopped, PrintCause::no_answer, false, "לא ענה במשך 30 שניות" },
        /*4*/
        { "scheduler killed", Break::killed, PrintCause::service_down, false,
            "שירות ההדפסה של המחשב אינו פועל" }, // last: it stays dead
    };
    qint64 counted_before = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        warnings.clear();
        JobWindow main(10);
        main.counting_label();
        auto d = dialog_over(main);
        switch (c.before) {
        case Break::rejecting:
            ASSERT_TRUE(cups.set_queue_accepting(QUEUE, false)) << cups.error().toStdString();
            break;
        case Break::disabled:
            ASSERT_TRUE(cups.set_queue_enabled(QUEUE, false)) << cups.error().toStdString();
            break;
        case Break::deleted:
            ASSERT_TRUE(cups.remove_queue(QUEUE)) << cups.error().toStdString();
            break;
        case Break::killed:
            ASSERT_TRUE(cups.kill());
            break;
        case Break::stopped:
            ASSERT_TRUE(cups.stop_answering());
            break;
        case Break::none:
            break;
        }
        Lateness lateness;
        QTest::mouseClick(d->go, Qt::LeftButton);
        if (c.before == Break::stopped) {
            // While the scheduler keeps it waiting the hand-over shows, with its cancel.
            ASSERT_TRUE(QTest::qWaitFor([&] {
                const auto* prog = d->findChild<QProgressDialog*>();
                return prog && prog->isVisible();
            }));
            EXPECT_TRUE(d->batch_running());
        }
        ASSERT_TRUE(wait_for_print(*d, 20000));
        EXPECT_LT(lateness.worst_gap_ms(), FROZEN_WINDOW_MS);
        if (c.box == PrintCause::other) {
            EXPECT_TRUE(warnings.isEmpty()) << warnings.join(u'\n').toStdString();
            const QString note = main.bar.currentMessage();
            EXPECT_TRUE(note.startsWith(QStringLiteral("✓ נשלחו 10 מדבקות ל-") + QUEUE))
                << note.toStdString();
            EXPECT_EQ(note.endsWith(QStringLiteral(" · ") + paused_queue_note()), c.paused_note)
                << note.toStdString();
            EXPECT_EQ(counted(), counted_before + 10);
            counted_before = counted();
        } else {
            EXPECT_EQ(
                warnings, QStringList({ QStringLiteral("ההדפסה נכשלה|") + print_cause_text(c.box, QUEUE) }));
            // Our Hebrew words for the cause, and no word of the print system's English.
            const QString box = warnings.value(0);
            EXPECT_TRUE(box.contains(QString::fromUtf8(c.words))) << box.toStdString();
            EXPECT_FALSE(QString(box).remove(QUEUE).contains(QRegularExpression(QStringLiteral("[A-Za-z]"))))
                << box.toStdString();
            EXPECT_EQ(main.bar.currentMessage(), QString());
            EXPECT_EQ(counted(), counted_before);
            EXPECT_EQ(d->selected().size(), 10u); // ticks and copies kept for the retry
        }
        if (c.before == Break::stopped) {
            ASSERT_TRUE(cups.answer_again());
        }
        if (c.before == Break::disabled) {
            // Held in the paused queue; it prints, whole, once the queue is enabled again.
            EXPECT_FALSE(cups.job_arrives(QUEUE, 1000));
            ASSERT_TRUE(cups.set_queue_enabled(QUEUE, true)) << cups.error().toStdString();
            EXPECT_TRUE(cups.next_job(QUEUE).value_or("(none)") == expected_tspl(main.t(), batch_of(main)));
        } else if (c.before != Break::killed) {
            EXPECT_FALSE(cups.job_arrives(QUEUE, 1000)); // nothing, not even half a job
        }
        // The queue as it was for the next case; a retry of the same press prints once.
        if (c.before == Break::rejecting) {
            ASSERT_TRUE(cups.set_queue_accepting(QUEUE, true));
        }
        if (c.before == Break::deleted) {
            ASSERT_TRUE(cups.add_raw_queue(QUEUE)) << cups.error().toStdString();
        }
        if (c.before == Break::rejecting || c.before == Break::stopped) {
            warnings.clear();
            QTest::mouseClick(d->go, Qt::LeftButton);
            ASSERT_TRUE(wait_for_print(*d, 20000));
            EXPECT_TRUE(warnings.isEmpty()) << warnings.join(u'\n').toStdString();
            EXPECT_TRUE(cups.next_job(QUEUE).value_or("(none)") == expected_tspl(main.t(), batch_of(main)));
            EXPECT_FALSE(cups.job_arrives(QUEUE, 300));
            EXPECT_EQ(counted(), counted_before + 10);
            counted_before = counted();
        }
    }
}

// Before any press, the dialog shows beside the choices what the chosen printer's queue says:
// paused, rejecting or gone.
TEST_F(PrintFailures, QueueStateShowsBeforeThePrint)
{
    start();
    if (HasFatalFailure() || IsSkipped()) return;
    struct Case {
        const char* name;
        std::function<bool()> breaks;
        std::function<bool()> mends;
        PrintCause line;
    } cases[] = {
        /*0*/ { "queue disabled", [&] { return cups.set_queue_enabled(QUEUE, false); },
            [&] { return cups.set_queue_enabled(QUEUE, true); }, PrintCause::paused },
        /*1*/
        { "queue rejecting jobs", [&] { return cups.set_queue_accepting(QUEUE, false); },
            [&] { return cups.set_queue_accepting(QUEUE, true); }, PrintCause::not_accepting },
        /*2*/
        { "queue deleted", [&] { return cups.remove_queue(QUEUE); },
            [&] { return cups.add_raw_queue(QUEUE); }, PrintCause::printer_not_found },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.breaks()) << cups.error().toStdString();
        JobWindow main(3);
        auto d = dialog_over(main);
        ASSERT_TRUE(QTest::qWaitFor([&] { return d->printer_state->isVisible(); }, 8000));
        EXPECT_EQ(d->printer_state->text(), queue_state_line(c.line));
        ASSERT_TRUE(c.mends()) << cups.error().toStdString();
    }
}

// The scheduler breaks while a long batch's job is on its way: killed, the connection breaks;
// stopped, it stops answering and the hand-over gives up. The started job is withdrawn: nothing
// reaches the printer, nothing is counted, one box, and the window never waits.
TEST_F(PrintFailures, SchedulerBrokenWhileTheJobIsSent)
{
    struct Case {
        const char* name;
        bool kill;
        PrintCause box;
    } cases[] = {
        /*0*/ { "stopped while sending", false, PrintCause::no_answer },
        /*1*/ { "killed while sending", true, PrintCause::connection_broken },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::CupsScheduler scheduler;
        if (!testing::CupsScheduler::installed()) GTEST_SKIP() << "cupsd is not installed";
        ASSERT_TRUE(scheduler.start()) << scheduler.error().toStdString();
        ASSERT_TRUE(scheduler.add_raw_queue(QUEUE)) << scheduler.error().toStdString();
        warnings.clear();
        JobWindow main(200);
        large_labels(main);
        auto d = dialog_over(main);
        d->render_threads = PAINTERS;
        Lateness lateness;
        {
            WhileSending breaker(scheduler.spool_folder(), [&] {
                if (c.kill)
                    scheduler.kill();
                else
                    scheduler.stop_answering();
            });
            QTest::mouseClick(d->go, Qt::LeftButton);
            ASSERT_TRUE(wait_for_print(*d, 30000));
            EXPECT_TRUE(breaker.acted());
        }
        EXPECT_LT(lateness.worst_gap_ms(), FROZEN_WINDOW_MS);
        EXPECT_EQ(
            warnings, QStringList({ QStringLiteral("ההדפסה נכשלה|") + print_cause_text(c.box, QUEUE) }));
        EXPECT_EQ(counted(), 0);
        EXPECT_EQ(main.bar.currentMessage(), QString());
        if (!c.kill) {
            ASSERT_TRUE(scheduler.answer_again());
        }
        EXPECT_FALSE(scheduler.job_arrives(QUEUE, 1500));
    }
}

// The user cancels a hand-over the scheduler keeps waiting, and closes the dialog during another:
// neither waits on the scheduler, neither shows a box, sends or counts anything.
TEST_F(PrintFailures, HandOverToAStoppedSchedulerCancelsAndClosesAtOnce)
{
    start();
    if (HasFatalFailure() || IsSkipped()) return;
    for (const bool close : { false, true }) {
        SCOPED_TRACE(close ? "closed" : "cancelled");
        JobWindow main(10);
        auto d = dialog_over(main);
        d->hand_over_stall_ms = 60000; // the cancel, not the watchdog, ends it
        ASSERT_TRUE(cups.stop_answering());
        Lateness lateness;
        QTest::mouseClick(d->go, Qt::LeftButton);
        QPointer<QProgressDialog> prog;
        ASSERT_TRUE(QTest::qWaitFor([&] {
            prog = d->findChild<QProgressDialog*>();
            return prog && prog->isVisible();
        }));
        EXPECT_TRUE(prog->labelText().startsWith(QStringLiteral("מוסר את העבודה לשירות ההדפסה")));
        if (close)
            d->reject();
        else
            QTest::mouseClick(prog->findChild<QPushButton*>(), Qt::LeftButton);
        ASSERT_TRUE(wait_for_print(*d, 5000));
        EXPECT_LT(lateness.worst_gap_ms(), FROZEN_WINDOW_MS);
        EXPECT_TRUE(warnings.isEmpty()) << warnings.join(u'\n').toStdString();
        EXPECT_EQ(main.bar.currentMessage(), QString());
        ASSERT_TRUE(cups.answer_again());
        EXPECT_FALSE(cups.job_arrives(QUEUE, 1000));
        EXPECT_EQ(counted(), 0);
    }
}

// The scheduler's spool on a tmpfs of 1 MB: a job of megabytes fills it. The box says the print
// service's disk is full, not "Broken pipe"; nothing prints or is counted.
TEST_F(PrintFailures, FullSpoolDiskIsNamed)
{
    start(1024 * 1024);
    if (HasFatalFailure() || IsSkipped()) return;
    JobWindow main(60);
    large_labels(main);
    auto d = dialog_over(main);
    d->render_threads = PAINTERS;
    Lateness lateness;
    QTest::mouseClick(d->go, Qt::LeftButton);
    ASSERT_TRUE(wait_for_print(*d, 30000));
    EXPECT_LT(lateness.worst_gap_ms(), FROZEN_WINDOW_MS);
    EXPECT_EQ(warnings,
        QStringList({ QStringLiteral("ההדפסה נכשלה|") + print_cause_text(PrintCause::disk_full, QUEUE) }));
    EXPECT_EQ(counted(), 0);
    EXPECT_FALSE(cups.job_arrives(QUEUE, 1000));
}

// Two quick clicks on the print button, a double click, print one job, counted once, even when
// the first print is over before the second click comes; and a second press while a print runs
// starts nothing.
TEST_F(PrintFailures, DoubleClickPrintsOnce)
{
    start();
    if (HasFatalFailure() || IsSkipped()) return;
    JobWindow main(10);
    main.counting_label();
    auto d = dialog_over(main);
    const QPoint centre = d->go->rect().center();
    QTest::mouseClick(d->go, Qt::LeftButton, {}, centre);
    ASSERT_TRUE(wait_for_print(*d));
    // The second click of the double click, as the window system delivers it.
    QMouseEvent second(QEvent::MouseButtonDblClick, centre, d->go->mapToGlobal(centre), Qt::LeftButton,
        Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(d->go, &second);
    QTest::mouseRelease(d->go, Qt::LeftButton, {}, centre);
    ASSERT_TRUE(wait_for_print(*d));
    const QByteArray expected = expected_tspl(main.t(), batch_of(main));
    EXPECT_TRUE(cups.next_job(QUEUE).value_or("(none)") == expected);
    EXPECT_FALSE(cups.job_arrives(QUEUE, 1500));
    EXPECT_EQ(counted(), 10);

    QTest::mouseClick(d->go, Qt::LeftButton, {}, centre);
    QTest::mouseClick(d->go, Qt::LeftButton, {}, centre); // while the first runs: nothing
    ASSERT_TRUE(wait_for_print(*d));
    EXPECT_TRUE(cups.next_job(QUEUE).value_or("(none)") == expected);
    EXPECT_FALSE(cups.job_arrives(QUEUE, 1500));
    EXPECT_EQ(counted(), 20);
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(u'\n').toStdString();
}

// Stops the real scheduler (SIGSTOP) at a chosen step of a driver print: as the driver's painter
// begins on the printer, or as the finished job is created with its first bytes; and lets it
// answer again by itself after a while, so that a program that waits on it for ever still ends.
class StopsTheScheduler {
public:
    enum class Step { painting, writing };

    StopsTheScheduler(testing::CupsScheduler& cups, Step step)
        : cups_(cups)
        , step_(step)
    {
    }
    ~StopsTheScheduler()
    {
        if (thaw_.joinable()) thaw_.join();
    }

    void at(Step step)
    {
        if (step != step_ || stopped_.exchange(true)) return;
        EXPECT_TRUE(cups_.stop_answering());
        thaw_ = std::thread([this] {
            for (int waited = 0; waited < 15000 && !answering_.load(); waited += 10)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            answer_again();
        });
    }
    bool answer_again()
    {
        std::lock_guard lock(mutex_);
        if (answering_.exchange(true)) return true;
        return cups_.answer_again();
    }
    bool stopped() const { return stopped_.load(); }

    // The Qt driver printer, stopping the scheduler as the painter begins on it.
    DriverPrinterFactory printers()
    {
        return [this] { return std::make_unique<Printer>(*this); };
    }
    // The CUPS spooler, stopping the scheduler as the driver's job is created.
    RawSpoolerFactory spoolers()
    {
        return [this] { return std::make_unique<Spooler>(*this); };
    }

private:
    class Printer final : public DriverPrinter {
    public:
        explicit Printer(StopsTheScheduler& owner)
            : owner_(owner)
        {
        }
        bool select(const QString& printer_name) override { return inner_->select(printer_name); }
        bool set_page_layout(const QPageLayout& layout) override { return inner_->set_page_layout(layout); }
        void set_document_name(const QString& name) override { inner_->set_document_name(name); }
        int resolution() const override { return inner_->resolution(); }
        QPaintDevice* paint_device() override
        {
            owner_.at(Step::painting);
            return inner_->paint_device();
        }
        bool new_page() override { return inner_->new_page(); }
        void abort() override { inner_->abort(); }
        std::optional<DriverDocument> document() override { return inner_->document(); }

    private:
        StopsTheScheduler& owner_;
        std::unique_ptr<DriverPrinter> inner_ = make_qt_driver_printer();
    };

    class Spooler final : public RawSpooler {
    public:
        explicit Spooler(StopsTheScheduler& owner)
            : owner_(owner)
        {
        }
        void for_driver(const std::vector<std::pair<QByteArray, QByteArray>>& options) override
        {
            inner_->for_driver(options);
        }
        void watch(const HandOverWatch* watch) override { inner_->watch(watch); }
        void open(const QString& printer_name) override { inner_->open(printer_name); }
        void start_document(const QString& job_name) override { inner_->start_document(job_name); }
        void start_page() override { inner_->start_page(); }
        void write(QByteArrayView payload) override
        {
            owner_.at(Step::writing);
            inner_->write(payload);
        }
        void end_page() override { inner_->end_page(); }
        void end_document() override { inner_->end_document(); }
        void cancel_document() override { inner_->cancel_document(); }
        void close() override { inner_->close(); }
        bool queue_paused() const override { return inner_->queue_paused(); }
        std::optional<PrintCause> queue_state(const QString& printer_name) override
        {
            return inner_->queue_state(printer_name);
        }

    private:
        StopsTheScheduler& owner_;
        std::unique_ptr<RawSpooler> inner_ = make_cups_spooler();
    };

    testing::CupsScheduler& cups_;
    Step step_;
    std::atomic<bool> stopped_ { false };
    std::atomic<bool> answering_ { false };
    std::mutex mutex_;
    std::thread thaw_;
};

// The driver route paints and hands its job over off the interface thread: with the scheduler
// stopped while the job is made and handed over, the window keeps turning, the hand-over shows
// with its cancel, and it ends with the no-answer box, or at once and quietly on the user's
// cancel; nothing reaches the printer, even once the scheduler answers again, and nothing is
// counted.
TEST_F(PrintFailures, DriverRouteHandOverToAStoppedScheduler)
{
    start();
    if (HasFatalFailure() || IsSkipped()) return;
    using Step = StopsTheScheduler::Step;
    struct Case {
        const char* name;
        Step step;
        bool cancel;
    } cases[] = {
        /*0*/ { "stopped as the pages are painted", Step::painting, false },
        /*1*/ { "stopped as the job is created", Step::writing, false },
        /*2*/ { "stopped, then cancelled", Step::writing, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        warnings.clear();
        StopsTheScheduler stops(cups, c.step);
        testing::ScopedDriverPrinter driver_printer(stops.printers());
        ScopedRawSpooler spooler(stops.spoolers());
        JobWindow main(10);
        main.counting_label();
        auto d = dialog_over(main);
        if (c.cancel) d->hand_over_stall_ms = 60000; // the cancel, not the watchdog, ends it
        d->mode->setCurrentIndex(d->mode->findData(QStringLiteral("driver")));
        ASSERT_EQ(d->mode->currentData().toString(), QStringLiteral("driver"));
        Lateness lateness;
        QTest::mouseClick(d->go, Qt::LeftButton);
        QPointer<QProgressDialog> prog;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                prog = d->findChild<QProgressDialog*>();
                return (prog && prog->isVisible()) || !d->batch_running();
            },
            10000));
        ASSERT_TRUE(prog);
        EXPECT_TRUE(prog->labelText().startsWith(QStringLiteral("מוסר את העבודה לשירות ההדפסה")));
        if (const QString out = testing::screenshot_dir(); !out.isEmpty() && c.step == Step::painting)
            prog->grab().save(out + QStringLiteral("/driver_hand_over.png"));
        if (c.cancel) {
            // The hand-over shows after a fixed delay; on a busy machine the pages may still be
            // painted then. The cancel is meant for a job held by the stopped scheduler.
            ASSERT_TRUE(QTest::qWaitFor([&] { return stops.stopped(); }, 20000));
            ASSERT_TRUE(prog);
            QTest::mouseClick(prog->findChild<QPushButton*>(), Qt::LeftButton);
        }
        ASSERT_TRUE(wait_for_print(*d, 20000));
        EXPECT_LT(lateness.worst_gap_ms(), FROZEN_WINDOW_MS);
        EXPECT_TRUE(stops.stopped());
        if (c.cancel)
            EXPECT_TRUE(warnings.isEmpty()) << warnings.join(u'\n').toStdString();
        else
            EXPECT_EQ(warnings,
                QStringList(
                    { QStringLiteral("ההדפסה נכשלה|") + print_cause_text(PrintCause::no_answer, QUEUE) }));
        EXPECT_EQ(main.bar.currentMessage(), QString());
        EXPECT_EQ(d->selected().size(), 10u);
        ASSERT_TRUE(stops.answer_again());
        EXPECT_FALSE(cups.job_arrives(QUEUE, 1500));
        EXPECT_EQ(counted(), 0);
    }
}

// Pictures of the failure box for three causes and of the paused-queue note and state line, for a
// person to look at (right to left, Hebrew, no English). Written only when ORVANTA_SCREENSHOT_DIR
// names a folder.
TEST_F(PrintFailures, ScreenshotsOfTheBoxAndTheNote)
{
    const QString out = testing::screenshot_dir();
    if (out.isEmpty()) GTEST_SKIP() << "set ORVANTA_SCREENSHOT_DIR to write the pictures";
    start();
    if (HasFatalFailure() || IsSkipped()) return;
    testing::ProgramLooks looks;
    QString picture;
    prompts::ScopedWarnings boxes([&](const prompts::Warning& w) {
        QMessageBox box(QMessageBox::Warning, w.title, w.text, QMessageBox::Ok, w.parent);
        box.setTextFormat(Qt::PlainText);
        box.show();
        QTest::qWait(100);
        box.grab().save(out + u'/' + picture + QStringLiteral(".png"));
    });
    const std::pair<const char*, std::function<bool()>> causes[] = {
        { "box_not_accepting", [&] { return cups.set_queue_accepting(QUEUE, false); } },
        { "box_disk_full", [] { return true; } },
        { "box_service_down", [&] { return cups.kill(); } },
    };
    for (const auto& [name, breaks] : causes) {
        picture = QString::fromLatin1(name);
        JobWindow main(10);
        auto d = dialog_over(main);
        ASSERT_TRUE(breaks());
        if (picture == u"box_disk_full") {
            prompts::warning(
                d.get(), QStringLiteral("ההדפסה נכשלה"), print_cause_text(PrintCause::disk_full, QUEUE));
            continue;
        }
        QTest::mouseClick(d->go, Qt::LeftButton);
        ASSERT_TRUE(wait_for_print(*d, 20000));
        if (picture == u"box_not_accepting") {
            ASSERT_TRUE(cups.set_queue_accepting(QUEUE, true));
            ASSERT_TRUE(cups.set_queue_enabled(QUEUE, false));
            // The paused queue: the line beside the choices, and the note after printing.
            JobWindow paused(10);
            auto dialog = dialog_over(paused);
            ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->printer_state->isVisible(); }, 8000));
            QTest::mouseClick(dialog->go, Qt::LeftButton);
            ASSERT_TRUE(wait_for_print(*dialog));
            dialog->grab().save(out + QStringLiteral("/dialog_paused_queue.png"));
            QMainWindow frame; // the note as the main window's status bar shows it
            frame.setCentralWidget(new QWidget);
            frame.statusBar()->showMessage(paused.bar.currentMessage());
            frame.resize(1180, 740);
            frame.show();
            QTest::qWait(100);
            frame.grab().save(out + QStringLiteral("/note_paused_queue.png"));
            ASSERT_TRUE(cups.set_queue_enabled(QUEUE, true));
        }
    }
}

} // namespace
} // namespace orvanta
