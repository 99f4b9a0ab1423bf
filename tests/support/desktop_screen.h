#pragma once
// The headless screen of the screen tests: a large desktop's, as the windows' own sizes assume. The
// toolkit's headless screen is 800 x 800, on which the windows shrink to the screen; the runs on
// small screens use real display servers (tests/ui/on_screen.sh).
#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

namespace orvanta::testing {

// Call before the application object is made; `dir` holds the screen's description while it runs.
inline void use_desktop_sized_headless_screen(const QTemporaryDir& dir)
{
    if (qgetenv("QT_QPA_PLATFORM") != "offscreen") return;
    const QString config = dir.filePath(QStringLiteral("screen.json"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly)) return;
    file.write(R"({ "screens": [ { "name": "desktop", "x": 0, "y": 0, "width": 1920, "height": 1200,
        "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1 } ] })");
    file.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(config));
}

} // namespace orvanta::testing
