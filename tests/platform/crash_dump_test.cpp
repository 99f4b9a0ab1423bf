/*
 * Provokes real crashes and reads what they leave behind. The death test forks a child that
 * installs the dump, parks a second thread and raises a fatal signal; the parent checks how the
 * child died, then reads the log from the folder they share. The other test covers a log path that
 * cannot be opened.
 */
#include "platform/crash_dump.h"
#include "tests/support/temp_environment.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <thread>

namespace orvanta {
namespace {

using testing::read_all;

// Runs in the death test's child: a second thread is parked so that the dump must reach it too.
[[noreturn]] void crash_with_a_second_thread(const QString& log, int signal)
{
    // Exit codes 2 and 3 mark a failed install and a signal that did not kill; neither satisfies
    // KilledBySignal, so both fail the test.
    if (!install_crash_dump(log, "\n=== start test ===\n")) std::_Exit(2);
    std::atomic<bool> parked { false };
    std::thread sleeper([&] {
        parked = true;
        for (;;)
            std::this_thread::sleep_for(std::chrono::seconds(1));
    });
    // Without this wait the signal could be raised before the sleeper has entered its loop.
    while (!parked)
        std::this_thread::yield();
    std::raise(signal);
    std::_Exit(3);
}

TEST(CrashDumpDeathTest, FatalSignalWritesEveryThreadsStack)
{
    // Forked without exec, so the child writes to this test's temporary folder.
    GTEST_FLAG_SET(death_test_style, "fast");
    struct Case {
        int signal;
        const char* name;
    };
    const Case cases[] = {
        /* 0 */ { SIGSEGV, "SIGSEGV" },
        /* 1 */ { SIGABRT, "SIGABRT" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString log = QDir(dir.path()).filePath("crash.log");
        {
            // Text already in the file must survive, which shows that the dump is appended. The
            // blank line after it comes from the header's own leading newline.
            QFile earlier(log);
            ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
            earlier.write("earlier run\n");
        }
        EXPECT_EXIT(crash_with_a_second_thread(log, c.signal), ::testing::KilledBySignal(c.signal), "");
        const QByteArray dump = read_all(log);
        EXPECT_TRUE(dump.startsWith("earlier run\n\n=== start test ===\n")) << dump.constData();
        EXPECT_TRUE(dump.contains(QByteArray("Fatal error: ") + c.name)) << dump.constData();
        EXPECT_TRUE(dump.contains("Current thread ")) << dump.constData();
        // The parked thread answered with its own stack.
        EXPECT_TRUE(dump.contains("\nThread ")) << dump.constData();
        EXPECT_FALSE(dump.contains("no answer")) << dump.constData();
    }
}

TEST(CrashDump, UnopenableFileInstallsNothing)
{
    QTemporaryDir dir;
    // The folder "missing" is not there, so the log cannot be created inside it.
    EXPECT_FALSE(install_crash_dump(QDir(dir.path()).filePath("missing/crash.log"), "x"));
    EXPECT_TRUE(has_standard_stream(2));
    EXPECT_FALSE(has_standard_stream(987));
}

} // namespace
} // namespace orvanta
