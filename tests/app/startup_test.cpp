/*
 * Checks start-up at two levels. The first tests call the argument parsing, splash timing and main
 * window in this process, with a fake clock so that the splash's minimum time need not really
 * pass. The later ones run the built program through ProgramRun, each in a temporary home, and
 * judge it by its exit code, the log files it leaves and whether it is still running after a
 * while. Some put a folder where a file should be, or the reverse, to make opening a log fail.
 */
#include "app/startup.h"
#include "tests/support/temp_environment.h"
#include "ui/mainwindow/mainwindow.h"
#include "ui/theme/splash.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

namespace orvanta {
namespace {

using testing::read_all;
using testing::ScopedEnv;
using testing::TempHome;

TEST(Startup, SelftestFlagIsExactAndAnywhere)
{
    struct Case {
        QStringList arguments;
        bool selftest;
    };
    // Cases 3 to 5 each miss the flag by one detail: letter case, an added value, a missing dash.
    const Case cases[] = {
        /* 0 */ { { "orvanta", "--selftest" }, true },
        /* 1 */ { { "orvanta", "shop.tvlx", "--selftest" }, true },
        /* 2 */ { { "orvanta", "a", "b", "--selftest", "c" }, true },
        /* 3 */ { { "orvanta", "--SELFTEST" }, false },
        /* 4 */ { { "orvanta", "--selftest=1" }, false },
        /* 5 */ { { "orvanta", "-selftest" }, false },
        /* 6 */ { { "orvanta" }, false },
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(has_selftest_flag(cases[i].arguments), cases[i].selftest);
    }
}

TEST(Startup, OnlyAnExistingFirstArgumentIsOpened)
{
    QTemporaryDir dir;
    const QString project = QDir(dir.path()).filePath("חנות.tvlx");
    QFile(project).open(QIODevice::WriteOnly);
    const QString missing = QDir(dir.path()).filePath("missing.tvlx");
    struct Case {
        QStringList arguments;
        std::optional<QString> opened;
    };
    // In case 2 the second argument exists, but only the first is looked at; in case 3 a flag
    // takes that first place.
    const Case cases[] = {
        /* 0 */ { { "orvanta", project }, project },
        /* 1 */ { { "orvanta", dir.path() }, dir.path() }, // a folder exists too; the open reports it
        /* 2 */ { { "orvanta", missing, project }, std::nullopt },
        /* 3 */ { { "orvanta", "--SELFTEST", project }, std::nullopt },
        /* 4 */ { { "orvanta", "" }, std::nullopt },
        /* 5 */ { { "orvanta" }, std::nullopt },
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(project_argument(cases[i].arguments), cases[i].opened);
    }
}

// A clock that moves only when told to: by wait_ms, or by a test adding to now_ms. It notes each
// wait and the progress value at that moment, which shows where the bar stood while the splash was
// held.
class FakeClock : public StartupClock {
public:
    explicit FakeClock(const double& progress)
        : progress_(progress)
    {
    }
    void start() override { started_ms_ = now_ms; }
    qint64 elapsed_ms() const override { return now_ms - started_ms_; }
    void wait_ms(qint64 ms) override
    {
        waits_ms.push_back(ms);
        progress_while_waiting.push_back(progress_);
        now_ms += ms;
    }

    qint64 now_ms = 1000;
    std::vector<qint64> waits_ms;
    std::vector<double> progress_while_waiting;

private:
    // Refers to the test's own variable, so it follows later changes; that variable must outlive
    // the clock.
    const double& progress_;
    // Before start() is called, elapsed_ms() reads 1001 at first (1000 less -1), so a missing
    // start would change the waits.
    qint64 started_ms_ = -1;
};

TEST(Startup, SplashStaysUpAtLeastItsMinimumInAll)
{
    struct Case {
        qint64 build_ms;
        std::vector<qint64> waits_ms;
    };
    // The splash is held for 1800 ms in all, building included: 300 ms of building leaves a wait
    // of 1500, 1799 leaves 1, and 1800 or more leaves none.
    const Case cases[] = {
        /* 0 */ { 300, { 1500 } },
        /* 1 */ { 2500, {} },
        /* 2 */ { 1800, {} }, // nothing left: no wait at all
        /* 3 */ { 1799, { 1 } },
        /* 4 */ { 0, { 1800 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.build_ms);
        Splash splash;
        double progress = 0.35;
        const auto set_progress = [&](double value) {
            progress = value;
            splash.progress(value);
        };
        FakeClock clock(progress);
        // Starting values that fail the checks below if the build callback never runs.
        double progress_while_building = -1;
        bool splash_visible_while_building = false;
        auto window = build_window_behind_splash(splash, set_progress, clock, [&] {
            progress_while_building = progress;
            splash_visible_while_building = splash.isVisible();
            clock.now_ms += c.build_ms;
            return std::make_unique<MainWindow>();
        });
        EXPECT_EQ(clock.waits_ms, c.waits_ms);
        EXPECT_TRUE(splash_visible_while_building);
        EXPECT_DOUBLE_EQ(progress_while_building, 0.7);
        // Full progress comes only after the wait; in the cases without a wait this loop checks
        // nothing.
        for (double progress : clock.progress_while_waiting)
            EXPECT_DOUBLE_EQ(progress, 0.7);
        EXPECT_DOUBLE_EQ(progress, 1.0);
        EXPECT_TRUE(window->isVisible());
        EXPECT_FALSE(splash.isVisible());
    }
}

TEST(Startup, MainWindowSizes)
{
    MainWindow window;
    EXPECT_EQ(window.minimumSize(), QSize(1180, 740));
    EXPECT_EQ(window.size(), QSize(1440, 880));
    EXPECT_FALSE(window.isVisible());
}

// The built program, run in a temporary home so that it never writes the developer's logs.
struct ProgramRun {
    // Removed with the struct, along with the logs in it, so tests must read them while it lives.
    QTemporaryDir root;
    QString home() const { return QDir(root.path()).filePath("home"); }
    QString program_data() const { return QDir(root.path()).filePath("data"); }
    QString log_folder() const { return QDir(program_data()).filePath("Tarvel Mirelune/logs"); }
    QString log(const char* name) const { return QDir(log_folder()).filePath(name); }

    // Only the home folder is made; the data folder is left for the program or the test to create.
    ProgramRun() { QDir().mkpath(home()); }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", home());
        env.insert("ProgramData", program_data());
        env.insert("QT_QPA_PLATFORM", "offscreen");
        return env;
    }

    // Runs to its end; the exit code, or -1 when it did not end in time.
    int run_to_end(const QStringList& arguments) const
    {
        QProcess process;
        process.setProcessEnvironment(environment());
        process.start(ORVANTA_BINARY, arguments);
        if (!process.waitForFinished(30000)) {
            process.kill();
            process.waitForFinished();
            return -1;
        }
        // A crash also gives -1, which differs from the codes 0 and 1 that the tests expect.
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

    // Starts the interactive program (through a shell when its standard streams are to be
    // closed), waits until `ready` holds and then at least `min_run_ms`, then ends it. False when
    // it ended by itself or never got ready.
    bool run_interactive(const QStringList& arguments, const std::function<bool()>& ready, int min_run_ms = 0,
        bool close_streams = false) const
    {
        QProcess process;
        process.setProcessEnvironment(environment());
        // exec replaces the shell with the program, so terminate() below reaches the program
        // itself; $0 carries its path and $@ its arguments.
        if (close_streams) {
            process.start(
                "/bin/sh", QStringList { "-c", "exec \"$0\" \"$@\" 1>&- 2>&-", ORVANTA_BINARY } + arguments);
        } else {
            process.start(ORVANTA_BINARY, arguments);
        }
        bool running = process.waitForStarted(10000);
        QElapsedTimer waited;
        waited.start();
        // Polls every 50 ms for up to 20 seconds; waitForFinished returning true here means that
        // the program ended by itself.
        while (running && !ready() && waited.elapsed() < 20000)
            running = !process.waitForFinished(50);
        // Waits out the rest of the minimum run: ready after 400 ms with a minimum of 2500 leaves
        // 2100. With no minimum it is 1 ms, a last check that the program is still up.
        running = running && ready()
            && !process.waitForFinished(std::max<qint64>(1, min_run_ms - waited.elapsed()));
        process.terminate();
        if (!process.waitForFinished(10000)) {
            process.kill();
            process.waitForFinished();
        }
        return running;
    }
};

TEST(Startup, ProgramSelftestExitCodes)
{
    struct Case {
        QStringList arguments;
        int exit_code;
    };
    const Case cases[] = {
        /* 0 */ { { "--selftest" }, 0 },
        /* 1 */ { { "missing.tvlx", "--selftest" }, 0 },
        /* 2 */ { { "a", "b", "--selftest", "c" }, 0 },
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        ProgramRun program;
        EXPECT_EQ(program.run_to_end(cases[i].arguments), cases[i].exit_code);
        EXPECT_EQ(read_all(program.log("selftest.log")), "OK\n");
        // No crash logging and no window before the self-test.
        EXPECT_FALSE(QFile::exists(program.log("crash.log")));
    }
}

TEST(Startup, ProgramSelftestLogCannotBeWritten)
{
    ProgramRun program;
    // The log folder itself can be used, so the run fails instead of turning to the home folder as
    // in the next test.
    ASSERT_TRUE(QDir().mkpath(program.log("selftest.log"))); // a folder where the file should be
    EXPECT_EQ(program.run_to_end({ "--selftest" }), 1);
}

TEST(Startup, ProgramSelftestLogFallsBackToHome)
{
    ProgramRun program;
    QFile(program.program_data()).open(QIODevice::WriteOnly); // a file where the folder should be
    EXPECT_EQ(program.run_to_end({ "--selftest" }), 0);
    EXPECT_EQ(read_all(QDir(program.home()).filePath("selftest.log")), "OK\n");
}

TEST(Startup, ProgramAppendsStartLinesToCrashLog)
{
    ProgramRun program;
    ASSERT_TRUE(QDir().mkpath(program.log_folder()));
    const QByteArray earlier = "\n=== start 2025-03-07 09:05:01 ===\nFatal error: SIGSEGV\n";
    {
        QFile file(program.log("crash.log"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(earlier);
    }
    // Counts past the earlier text, which holds a start line of its own. The second run adds to
    // the first one's line, so it waits for 2.
    const auto start_lines_in_log = [&](int count) {
        return [&program, &earlier, count] {
            return read_all(program.log("crash.log")).mid(earlier.size()).count("=== start ") == count;
        };
    };
    // "--SELFTEST" is no self-test: the program starts, and as a path it names nothing. It must
    // get past the splash and keep running its event loop.
    ASSERT_TRUE(program.run_interactive({ "--SELFTEST" }, start_lines_in_log(1), 2500));
    ASSERT_TRUE(program.run_interactive({}, start_lines_in_log(2)));
    EXPECT_FALSE(QFile::exists(program.log("selftest.log")));
    EXPECT_FALSE(QFile::exists(program.log("stderr.log")));

    const QByteArray crash_log = read_all(program.log("crash.log"));
    ASSERT_TRUE(crash_log.startsWith(earlier));
    // The anchors cover all that was added, so other text before, between or after the two start
    // lines would not match.
    const QRegularExpression start_lines("^\\n=== start \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d ===\\n"
                                         "\\n=== start \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d ===\\n$");
    EXPECT_TRUE(start_lines.match(QString::fromUtf8(crash_log.mid(earlier.size()))).hasMatch())
        << crash_log.data();
}

TEST(Startup, ProgramStartsWhenCrashLogCannotBeOpened)
{
    ProgramRun program;
    ASSERT_TRUE(QDir().mkpath(program.log("crash.log"))); // a folder where the file should be
    // Ready at once, so the whole 2500 ms is spent watching that the program stays up.
    EXPECT_TRUE(program.run_interactive(
        {}, [] { return true; }, 2500));
}

TEST(Startup, ProgramWithoutStandardStreamsWritesStderrLog)
{
    ProgramRun program;
    ASSERT_TRUE(program.run_interactive(
        {}, [&] { return QFile::exists(program.log("stderr.log")); }, 0, true));
    EXPECT_TRUE(QFile::exists(program.log("stderr.log")));
}

} // namespace
} // namespace orvanta
