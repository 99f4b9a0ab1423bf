// What the print system says when it refuses a print, told apart in Hebrew, through a real private
// CUPS scheduler: the three roads a print takes out of the program (a batch of labels, calibration
// rows, a raw command), on the raw paths and the driver's. The scheduler's own English never
// reaches the sentence.
#include "core/printing/calibration.h"
#include "core/printing/printing.h"
#include "core/printing/stats.h"
#include "tests/support/cups_scheduler.h"
#include "tests/support/temp_environment.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

#ifdef ORVANTA_WITH_UI
#include "ui/printing/driver_printer.h"
#endif

using namespace orvanta;

namespace {

const QString QUEUE = QStringLiteral("TSC_CAUSE");

struct PrintCauses : ::testing::Test {
    orvanta::testing::TempHome home;
    orvanta::testing::CupsScheduler cups;

    void SetUp() override
    {
        if (!orvanta::testing::CupsScheduler::installed()) GTEST_SKIP() << "cupsd is not installed";
        ASSERT_TRUE(cups.start()) << cups.error().toStdString();
        ASSERT_TRUE(cups.add_raw_queue(QUEUE)) << cups.error().toStdString();
    }

    static Template stock(const QString& mode)
    {
        Template t;
        t.printer = QUEUE;
        t.mode = mode;
        return t;
    }

    // The cause and sentence of the error each road out of the program gives, or none.
    static std::optional<PrintError> failure_of(const std::function<void()>& print)
    {
        try {
            print();
        } catch (const PrintError& error) {
            return error;
        }
        return std::nullopt;
    }
};

// Each broken state of the scheduler or its queue gives its own cause on every road, with our
// sentence; nothing reaches the printer and nothing is counted.
TEST_F(PrintCauses, EveryRoadTellsTheCause)
{
    struct Case {
        const char* name;
        std::function<bool(orvanta::testing::CupsScheduler&)> breaks;
        PrintCause cause;
    } cases[] = {
        /*0*/ { "rejecting", [](auto& c) { return c.set_queue_accepting(QUEUE, false); },
            PrintCause::not_accepting },
        /*1*/ { "deleted", [](auto& c) { return c.remove_queue(QUEUE); }, PrintCause::printer_not_found },
        /*2*/ { "killed", [](auto& c) { return c.kill(); }, PrintCause::service_down }, // last: stays dead
    };
    const Template t = stock(QStringLiteral("tspl"));
    const std::pair<const char*, std::function<void()>> roads[] = {
        { "labels",
            [&] {
                print_labels(t, { { calibration_label(t, 1), 2 } });
            } },
        { "calibration rows", [&] { send_rows(t, calibration_rows(t, 2), QUEUE, QStringLiteral("tspl")); } },
        { "sensor command",
            [&] { send_raw(QUEUE, "GAPDETECT\r\n", QStringLiteral("Orvanta - sensor calibration")); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.breaks(cups)) << cups.error().toStdString();
        for (const auto& [road, print] : roads) {
            SCOPED_TRACE(road);
            const std::optional<PrintError> error = failure_of(print);
            ASSERT_TRUE(error.has_value());
            EXPECT_EQ(int(error->cause()), int(c.cause));
            EXPECT_EQ(error->message(), print_cause_text(c.cause, QUEUE));
            QString words = error->message();
            words.remove(QUEUE);
            EXPECT_FALSE(words.contains(QRegularExpression(QStringLiteral("[A-Za-z]"))))
                << words.toStdString();
        }
        EXPECT_EQ(printer_queue_state(QUEUE), c.cause);
        EXPECT_EQ(stats::get()["total"], 0);
        if (c.cause != PrintCause::service_down) {
            EXPECT_FALSE(cups.job_arrives(QUEUE, 500));
        }
        if (c.cause == PrintCause::not_accepting) {
            ASSERT_TRUE(cups.set_queue_accepting(QUEUE, true));
        }
        if (c.cause == PrintCause::printer_not_found) {
            ASSERT_TRUE(cups.add_raw_queue(QUEUE));
        }
    }
}

// A paused (disabled) queue takes the job and holds it: the print succeeds and says so, and the
// job prints whole once the queue is enabled.
TEST_F(PrintCauses, PausedQueueTakesTheJobAndSaysSo)
{
    ASSERT_TRUE(cups.set_queue_enabled(QUEUE, false)) << cups.error().toStdString();
    EXPECT_EQ(printer_queue_state(QUEUE), PrintCause::paused);
    const Template t = stock(QStringLiteral("tspl"));
    const PrintResult result = print_labels(t, { { calibration_label(t, 1), 3 } });
    EXPECT_TRUE(result.queue_paused);
    EXPECT_EQ(stats::get()["total"], 3);
    EXPECT_TRUE(send_raw(QUEUE, "GAPDETECT\r\n"));
    EXPECT_FALSE(cups.job_arrives(QUEUE, 800));
    ASSERT_TRUE(cups.set_queue_enabled(QUEUE, true)) << cups.error().toStdString();
    EXPECT_TRUE(cups.next_job(QUEUE).value_or("").startsWith("SIZE "));
    EXPECT_EQ(cups.next_job(QUEUE).value_or(""), QByteArray("GAPDETECT\r\n"));
    EXPECT_EQ(printer_queue_state(QUEUE), std::nullopt);
}

// A scheduler that took the connection and answers nothing (stopped by SIGSTOP) is given up on
// after the watch's time without progress, and a cancel from another thread ends the wait at once.
TEST_F(PrintCauses, SilentSchedulerIsGivenUpOnOrCancelled)
{
    ASSERT_TRUE(cups.stop_answering());
    HandOverWatch patient;
    patient.stall_ms = 500;
    const std::optional<PrintError> silent
        = failure_of([&] { send_raw(QUEUE, "GAPDETECT\r\n", QStringLiteral("Orvanta"), &patient); });
    ASSERT_TRUE(silent.has_value());
    EXPECT_EQ(int(silent->cause()), int(PrintCause::no_answer));

    HandOverWatch cancelled;
    cancelled.stall_ms = 60000;
    std::thread user([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        cancelled.cancelling.store(true);
    });
    const std::optional<PrintError> withdrawn
        = failure_of([&] { send_raw(QUEUE, "GAPDETECT\r\n", QStringLiteral("Orvanta"), &cancelled); });
    user.join();
    ASSERT_TRUE(withdrawn.has_value());
    EXPECT_EQ(int(withdrawn->cause()), int(PrintCause::cancelled));
    ASSERT_TRUE(cups.answer_again());
    EXPECT_FALSE(cups.job_arrives(QUEUE, 800));
}

#ifdef ORVANTA_WITH_UI
// The driver hands its finished job to the print system without a word on a refusal: a queue
// that rejects jobs must fail the print before it is painted, and count nothing, twice over.
TEST_F(PrintCauses, DriverRouteRefusedLikeTheRawRoute)
{
    const DriverPrinterFactory previous = replace_driver_printer_factory(&make_qt_driver_printer);
    const Template t = stock(QStringLiteral("driver"));
    ASSERT_TRUE(cups.set_queue_accepting(QUEUE, false)) << cups.error().toStdString();
    std::optional<PrintError> refused[2];
    for (auto& error : refused)
        error = failure_of([&] { print_labels(t, { { calibration_label(t, 1), 10 } }); });
    EXPECT_EQ(stats::get()["total"], 0);
    EXPECT_FALSE(cups.job_arrives(QUEUE, 800));
    ASSERT_TRUE(cups.set_queue_accepting(QUEUE, true));
    ASSERT_TRUE(cups.set_queue_enabled(QUEUE, false));
    const PrintResult paused = print_labels(t, { { calibration_label(t, 1), 2 } });
    replace_driver_printer_factory(previous);
    for (const auto& error : refused) {
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(int(error->cause()), int(PrintCause::not_accepting));
    }
    EXPECT_TRUE(paused.queue_paused);
    EXPECT_EQ(stats::get()["total"], 2);
    ASSERT_TRUE(cups.set_queue_enabled(QUEUE, true));
    EXPECT_TRUE(cups.next_job(QUEUE).value_or("").startsWith("%PDF"));
}
#endif

} // namespace
