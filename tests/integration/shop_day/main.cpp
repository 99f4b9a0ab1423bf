// The shop's day runs inside the program's own application object, set up as the program's entry
// sets it up: logs installed first, then the application with its names, direction, style and
// fonts. Home and log folder are temporary folders of this run.
#include "app/application.h"
#include "app/error_log.h"
#include "platform/data_folders.h"
#include "tests/support/desktop_screen.h"

#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    // Headless unless a run asks for a real display (screenshots under Xvfb set "xcb").
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    QTemporaryDir logs;
    if (!home.isValid() || !logs.isValid()) return 2;
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("ProgramData", QFile::encodeName(logs.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(".config")));

    QTemporaryDir screen_dir;
    orvanta::testing::use_desktop_sized_headless_screen(screen_dir);
    orvanta::install_crash_logging(orvanta::log_dir());
    QGuiApplication::setDesktopFileName(QString::fromLatin1(orvanta::APPLICATION_ID));
    orvanta::Application app(argc, argv);
    orvanta::configure_application(app);
    // The settings store of the run lies in the temporary home as well.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, home.filePath(".config"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
