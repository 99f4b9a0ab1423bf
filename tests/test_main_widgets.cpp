// Screen tests run headless with a full QApplication.
#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "platform/fonts.h"
#include "tests/support/desktop_screen.h"

int main(int argc, char** argv)
{
    // Headless unless a run asks for a real display (screenshots under Xvfb set "xcb").
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir screen_dir;
    orvanta::testing::use_desktop_sized_headless_screen(screen_dir);
    QApplication app(argc, argv);
    // Text is measured with the same stand-ins for the Windows families as in the program.
    orvanta::install_font_substitutions();
    // Windows built here read and write their settings store in a folder of this run only.
    QTemporaryDir settings_dir;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings_dir.path());
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
