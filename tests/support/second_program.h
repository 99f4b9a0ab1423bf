#pragma once

// Runs this test binary again as a second program, for tests of two programs sharing one file.
// The child runs a single test, named DISABLED_... so that it runs only when asked for; it learns
// its part from environment variables set here, next to the ones it inherits.

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include <initializer_list>
#include <memory>
#include <utility>

namespace orvanta::testing {

inline std::unique_ptr<QProcess> start_second_program(const QString& child_test,
    std::initializer_list<std::pair<const char*, QString>> variables)
{
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const auto& [name, value] : variables) environment.insert(QString::fromUtf8(name), value);
    process->setProcessEnvironment(environment);
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->setStandardOutputFile(QProcess::nullDevice());
    process->start(QCoreApplication::applicationFilePath(),
        { QStringLiteral("--gtest_also_run_disabled_tests"), QStringLiteral("--gtest_filter=") + child_test });
    process->waitForStarted();
    return process;
}

} // namespace orvanta::testing
