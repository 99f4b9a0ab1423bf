#include "core/printjob/batch_job.h"

#include "core/model/model.h"
#include "core/printing/job_tspl.h"
#include "core/printing/job_zpl.h"
#include "core/printing/stats.h"
#include "core/render/render.h"
#include "platform/recording_spooler.h"
#include "tests/support/fake_driver_printer.h"
#include "tests/support/fake_wall_clock.h"
#include "tests/support/faked_clock_run.h"
#include "tests/support/label_elements.h"
#include "tests/support/printed_labels.h"
#include "tests/support/temp_environment.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <memory>

using namespace orvanta;

namespace {

// A label that shows its running counter.
TemplatePtr counter_template(const QString& mode)
{
    auto t = std::make_shared<Template>();
    t->printer = QStringLiteral("TSC_X");
    t->mode = mode;
    t->counter_start = 7;
    t->elements.push_back(orvanta::testing::token_text(QStringLiteral("{{counter}}"), 3, 3, 40, 12));
    return t;
}

std::vector<BatchRow> rows_of(int count)
{
    std::vector<BatchRow> rows;
    for (int i = 0; i < count; ++i)
        rows.push_back({ Record(), 1 + i % 2 });
    return rows;
}

// The job print_labels makes of these labels, as it was made before the batch was streamed.
QByteArray raw_job(const Template& t, const LabelBatch& labels, const QString& path)
{
    std::vector<PrintRow> rows = compose_rows(t, labels);
    for (PrintRow& row : rows)
        row.image = prepare(row.image, t);
    return path == u"tspl" ? build_tspl(t, rows) : build_zpl(t, rows);
}

void wait_for(const BatchJob& job)
{
    QElapsedTimer clock;
    clock.start();
    while (job.stage() != BatchJob::Stage::finished && clock.elapsed() < 5000)
        QThread::msleep(1);
}

// Sets the time libfaketime gives this program from now on.
void set_faked_time(const QString& stamp_file, const char* local_time)
{
    QSaveFile file(stamp_file);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(local_time);
    ASSERT_TRUE(file.commit());
}

struct BatchJobTest : ::testing::Test {
    orvanta::testing::TempHome home;
    std::shared_ptr<RecordingSpooler::Log> log = std::make_shared<RecordingSpooler::Log>();
    ScopedRawSpooler spooler { RecordingSpooler::factory(log) };
    std::shared_ptr<orvanta::testing::FakeDriverLog> driver = [] {
        auto log = std::make_shared<orvanta::testing::FakeDriverLog>();
        log->installed << QStringLiteral("TSC_X");
        return log;
    }();
    orvanta::testing::ScopedDriverPrinter driver_printer { orvanta::testing::FakeDriverPrinter::factory(
        driver) };

    // Prints `count` rows (one to three copies each) of labels that show their counter, date and
    // time on the route, in pieces of `piece` rows, on `clock` (empty: the system's); `first_label_made`
    // runs once the first label is finished. Whether every label printed, read back, shows the last
    // evening of 2026 at 23:59.
    ::testing::AssertionResult prints_the_evening(const QString& route, std::size_t piece, int count,
        const WallClock& clock, const std::function<void()>& first_label_made)
    {
        log->written.clear();
        driver->finished_pages.clear();
        driver->resolution = 300;
        const TemplatePtr t = counter_template(route);
        orvanta::testing::show_moment(*t);
        t->counter_start = 1;
        std::vector<BatchRow> rows;
        QStringList expected;
        for (int k = 0; k < count; ++k) {
            rows.push_back({ Record(), 1 + k % 3 });
            for (int copy = 0; copy < rows.back().copies; ++copy)
                expected << QString::number(k + 1) + QStringLiteral(" 2026-12-31 23:59");
        }
        BatchJob::Order order { t, nullptr, rows, QString(), route, 4 };
        order.piece_rows = piece;
        order.clock = clock;
        std::atomic<bool> first { true };
        BatchJob job(std::move(order), {}, [&](const std::atomic<bool>&) {
            if (first.exchange(false)) first_label_made();
        });
        job.wait();
        if (!job.result())
            return ::testing::AssertionFailure()
                << "not printed: " << job.failure().value_or(QString()).toStdString();
        return orvanta::testing::same_labels(
            orvanta::testing::printed_codes(route, log->written, *driver, t->columns), expected);
    }
};

// Every path is printed and counted by the worker: a raw one (the template's own "auto" one
// included) as the job's bytes, the driver path as one page a label on the printer's driver.
TEST_F(BatchJobTest, EveryPathIsPrintedByTheWorker)
{
    struct Case {
        const char* template_mode;
        const char* route;
        const char* path;
        bool sent;
    } cases[] = {
        /*0*/ { "tspl", "tspl", "tspl", true },
        /*1*/ { "zpl", "", "zpl", true },
        /*2*/ { "tspl", "driver", "driver", false },
        /*3*/ { "auto", "", "tspl", true }, // the printer's name suggests TSPL
    };
    for (const Case& c : cases) {
        log->steps.clear();
        log->written.clear();
        const TemplatePtr t = counter_template(QString::fromLatin1(c.template_mode));
        std::atomic<int> changes { 0 };
        BatchJob job(
            { t, nullptr, rows_of(12), QString(), QString::fromLatin1(c.route), 3 }, [&] { ++changes; });
        wait_for(job);
        job.wait();
        EXPECT_EQ(job.path(), QString::fromLatin1(c.path)) << c.route;
        EXPECT_FALSE(job.cancelled());
        EXPECT_FALSE(job.cancel()); // too late
        LabelBatch expected;
        for (size_t k = 0; k < 12; ++k) {
            Context ctx(Record(), 7 + std::int64_t(k));
            expected.push_back({ render_template(*t, nullptr, ctx, true), 1 + int(k) % 2 });
        }
        if (c.sent) {
            // The labels went into the job as they were made.
            EXPECT_TRUE(log->written == raw_job(*t, expected, QString::fromLatin1(c.path))) << c.route;
        } else {
            EXPECT_EQ(driver->selected, QStringLiteral("TSC_X"));
            EXPECT_EQ(driver->new_page_calls, 17); // 18 pages, one a label
        }
        ASSERT_TRUE(job.result().has_value()) << c.route;
        EXPECT_EQ(job.result()->labels, 18);
        EXPECT_EQ(log->steps.contains(QStringLiteral("end_document")), c.sent) << c.route;
        EXPECT_GT(changes.load(), 0);
    }
    EXPECT_EQ(stats::get()["total"], 4 * 18);
}

// A raw path lays the batch out a piece of rows at a time; whatever the piece, the job is the very
// one the whole batch gives: rows cut across pieces, a row's copies merged into the row before it
// across a piece's end, every row turned and shifted.
TEST_F(BatchJobTest, BatchLaidOutPieceByPieceMakesTheWholeBatchJob)
{
    struct Case {
        int columns;
        std::size_t piece;
        const char* path;
    } cases[] = {
        /*0*/ { 3, 1, "tspl" },
        /*1*/ { 3, 2, "zpl" },
        /*2*/ { 2, 5, "tspl" },
        /*3*/ { 1, 3, "tspl" },
        /*4*/ { 3, 256, "tspl" },
    };
    std::vector<BatchRow> rows;
    for (int copies : { 1, 4, 2, 7, 1, 3, 6, 1, 1, 5 })
        rows.push_back({ Record(), copies });
    for (const Case& c : cases) {
        log->written.clear();
        const TemplatePtr t = counter_template(QString::fromLatin1(c.path));
        t->columns = c.columns;
        t->width = 30; // three across still fit the printer's width
        t->rotate180 = true;
        t->offset_x = 0.5;
        t->offset_y = -0.25;
        BatchJob::Order order { t, nullptr, rows, QString(), QString(), 2 };
        order.piece_rows = c.piece;
        BatchJob job(std::move(order), {});
        job.wait();
        ASSERT_TRUE(job.result()) << job.failure().value_or(QString()).toStdString();
        LabelBatch expected;
        for (size_t k = 0; k < rows.size(); ++k) {
            Context ctx(Record(), 7 + std::int64_t(k));
            expected.push_back({ render_template(*t, nullptr, ctx, true), rows[k].copies });
        }
        EXPECT_TRUE(log->written == raw_job(*t, expected, QString::fromLatin1(c.path)))
            << c.columns << " columns, pieces of " << c.piece;
        EXPECT_EQ(job.result()->labels, 31);
        qint64 printed_rows = 0;
        for (const PrintRow& row : compose_rows(*t, expected))
            printed_rows += row.copies;
        EXPECT_EQ(job.result()->rows, printed_rows);
    }
}

// One start, one moment: a batch started a tenth of a second before midnight carries the evening's
// date and time on every label, on every route, in every piece and every copy, while the clock it
// was handed moves on a millisecond a reading and is stepped past midnight as soon as the first
// label is made. The labels are read back by ZXing from what the printer receives.
TEST_F(BatchJobTest, EveryLabelCarriesTheMomentTheBatchStarted)
{
    struct Case {
        const char* route;
        std::size_t piece;
        int rows;
    } cases[] = {
        /*0*/ { "tspl", 256, 260 }, // the second piece begins past midnight
        /*1*/ { "zpl", 256, 260 },
        /*2*/ { "driver", 256, 260 }, // the whole batch at once
        /*3*/ { "tspl", 7, 30 }, // many pieces, each cut across a row of the roll
    };
    for (const Case& c : cases) {
        orvanta::testing::FakeWallClock wall(orvanta::testing::before_midnight());
        EXPECT_TRUE(prints_the_evening(QString::fromLatin1(c.route), c.piece, c.rows, wall.clock(),
            [&] { wall.set(orvanta::testing::after_midnight()); }))
            << c.route << ", pieces of " << c.piece;
        EXPECT_EQ(wall.readings(), 1) << c.route;
    }
}

// The child's part of the test below: batches on the system's own clock, which libfaketime holds at
// 23:59:59 on the last evening of the year until the first label is made, and then steps past
// midnight.
TEST_F(BatchJobTest, DISABLED_BatchOnTheFakedSystemClock)
{
    const QString stamp = qEnvironmentVariable("FAKETIME_TIMESTAMP_FILE");
    ASSERT_FALSE(stamp.isEmpty());
    for (const QString& route : { QStringLiteral("tspl"), QStringLiteral("zpl"), QStringLiteral("driver") }) {
        set_faked_time(stamp, "2026-12-31 23:59:59");
        ASSERT_EQ(QDateTime::currentDateTime(), QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59)));
        EXPECT_TRUE(prints_the_evening(route, 7, 30, {}, [&] {
            set_faked_time(stamp, "2027-01-01 00:00:01");
        })) << route.toStdString();
        EXPECT_EQ(QDateTime::currentDateTime().date(), QDate(2027, 1, 1)) << "the clock was not stepped";
    }
}

// The batch on the system's own clock, as the program runs: this program run again under libfaketime,
// in Jerusalem's time zone, with the wall clock held a second before the new year and stepped past
// midnight while the batch is made (the monotonic clock left real, as a time synchronisation does).
TEST_F(BatchJobTest, EveryLabelCarriesTheMomentOnTheFakedSystemClock)
{
    const QString library = orvanta::testing::faketime_library();
    if (library.isEmpty())
        GTEST_SKIP() << "libfaketime is not installed, or cannot be loaded ahead of a sanitizer";
    QTemporaryDir dir;
    const QString stamp = dir.filePath(QStringLiteral("faked_time"));
    set_faked_time(stamp, "2026-12-31 23:59:59");
    EXPECT_TRUE(orvanta::testing::passes_under_faketime(library, stamp,
        QStringLiteral("BatchJobTest.DISABLED_BatchOnTheFakedSystemClock"),
        { { QStringLiteral("TZ"), QStringLiteral("Asia/Jerusalem") } }));
}

TEST_F(BatchJobTest, CancelWhileRenderingSendsAndCountsNothing)
{
    const TemplatePtr t = counter_template(QStringLiteral("tspl"));
    std::atomic<bool> held { false };
    BatchJob job({ t, nullptr, rows_of(30), QString(), QStringLiteral("tspl"), 2 }, {},
        [&](const std::atomic<bool>& cancelling) {
            held.store(true);
            while (!cancelling.load())
                QThread::msleep(1);
        });
    while (!held.load())
        QThread::msleep(1);
    EXPECT_TRUE(job.cancel());
    job.wait();
    EXPECT_TRUE(job.cancelled());
    EXPECT_FALSE(job.result());
    EXPECT_TRUE(log->steps.isEmpty());
    EXPECT_EQ(stats::get()["total"], 0);
}

// A failing printer is the print's own message; a damaged picture is an unexpected error that
// leaves nothing sent.
TEST_F(BatchJobTest, ErrorsComeBackToTheCaller)
{
    log->failing_steps << QStringLiteral("write");
    BatchJob failing({ counter_template(QStringLiteral("tspl")), nullptr, rows_of(3), QString(),
                         QStringLiteral("tspl"), 2 },
        {});
    failing.wait();
    EXPECT_EQ(failing.failure().value_or(QString()), QStringLiteral("write failed"));
    EXPECT_FALSE(failing.result());
    EXPECT_TRUE(log->steps.contains(QStringLiteral("cancel_document")));

    log->steps.clear();
    Project project;
    AssetEntry damaged;
    damaged.members
        = { { QStringLiteral("name"), "logo.png" }, { QStringLiteral("data"), "***not base64***" } };
    project.assets.emplace_back(QStringLiteral("logo"), damaged);
    const TemplatePtr t = counter_template(QStringLiteral("tspl"));
    auto logo = std::make_shared<Element>();
    logo->type = QStringLiteral("image");
    logo->w = 20;
    logo->h = 20;
    logo->asset = QStringLiteral("logo");
    t->elements.push_back(logo);
    BatchJob broken({ t, &project, rows_of(4), QString(), QStringLiteral("tspl"), 2 }, {});
    broken.wait();
    EXPECT_THROW(std::rethrow_exception(broken.unexpected_error()), ProjectError);
    EXPECT_TRUE(log->steps.isEmpty());
    EXPECT_EQ(stats::get()["total"], 0);
}

} // namespace
