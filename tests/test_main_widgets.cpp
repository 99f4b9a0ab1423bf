// Screen tests run headless with a full QApplication.
#include <QApplication>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "platform/fonts.h"

int main(int argc, char** argv)
{
    // Headless unless a run asks for a real display (screenshots under Xvfb set "xcb").
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // The headless screen is a large desktop's, as the windows' sizes assume (the toolkit's own is
    // 800 x 800, on which the windows shrink to the screen); runs on small screens use Xvfb.
    QTemporaryDir screen_dir;
    if (qgetenv("QT_QPA_PLATFORM") == "offscreen") {
        const QString config = screen_dir.filePath(QStringLiteral("screen.json"));
        QFile file(config);
        if (file.open(QIODevice::WriteOnly)) {
            file.write(R"({ "screens": [ { "name": "desktop", "x": 0, "y": 0, "width": 1920, "height": 1200,
                "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1 } ] })");
            file.close();
            qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config.toLocal8Bit());
        }
    }
    QApplication app(argc, argv);
    // Text is measured with the same stand-ins for the Windows families as in the program.
    orvanta::install_font_substitutions();
    // Windows built here read and write their settings store in a folder of this run only.
    QTemporaryDir settings_dir;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings_dir.path());
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
