#pragma once
// One disabled test of this same program run again under libfaketime, its local clock read from a
// file that the test rewrites to step it, while the monotonic clock runs on untouched, as a time
// synchronisation step leaves it.
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

namespace orvanta::testing {

// libfaketime's multi-threaded library, or the empty text where it cannot be used: not installed,
// or this program built with a sanitizer, whose runtime must be loaded before any preloaded library.
inline QString faketime_library()
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return {};
#else
    for (const QFileInfo& folder :
        QDir(QStringLiteral("/usr/lib")).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString library = folder.filePath() + QStringLiteral("/faketime/libfaketimeMT.so.1");
        if (QFileInfo::exists(library)) return library;
    }
    return {};
#endif
}

// Runs `test` (a DISABLED_ one) of this program with `library` preloaded and the local clock
// taken from `clock_file`; passes only when that one test ran and passed.
inline ::testing::AssertionResult passes_under_faketime(const QString& library, const QString& clock_file,
    const QString& test, const std::vector<std::pair<QString, QString>>& more_environment = {})
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LD_PRELOAD"), library);
    environment.insert(QStringLiteral("FAKETIME_TIMESTAMP_FILE"), clock_file);
    environment.insert(QStringLiteral("FAKETIME_NO_CACHE"), QStringLiteral("1"));
    environment.insert(QStringLiteral("FAKETIME_DONT_FAKE_MONOTONIC"), QStringLiteral("1"));
    for (const auto& [name, value] : more_environment)
        environment.insert(name, value);
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
        { QStringLiteral("--gtest_also_run_disabled_tests"), QStringLiteral("--gtest_filter=") + test });
    if (!child.waitForFinished(120000)) {
        child.kill();
        child.waitForFinished();
        return ::testing::AssertionFailure() << test.toStdString() << " did not finish in 2 minutes";
    }
    const QByteArray told = child.readAll();
    if (child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0
        && told.contains("[  PASSED  ] 1 test."))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << told.toStdString();
}

} // namespace orvanta::testing
