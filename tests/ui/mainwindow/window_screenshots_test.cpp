// Pictures of the welcome page and of the designer with the example project, for a person to look
// at (right to left, Hebrew text, clipping). Written only when ORVANTA_SCREENSHOT_DIR names a folder.
#include "tests/support/program_looks.h"
#include "tests/ui/mainwindow/window_fixture.h"

#include <QApplication>
#include <QFileInfo>
#include <QTest>

namespace orvanta::testing {
namespace {

using WindowScreenshots = WindowTest;

TEST_F(WindowScreenshots, WelcomeAndDesigner)
{
    const QString out = screenshot_dir();
    if (out.isEmpty()) GTEST_SKIP() << "set ORVANTA_SCREENSHOT_DIR to write the pictures";
    ProgramLooks looks;
    // A window built under the program's direction and style, as the program builds it.
    win = std::make_unique<MainWindow>();

    // The example project and its table, copied so the shop's recent list has real files.
    const QString examples = QStringLiteral(ORVANTA_FIXTURES "/../../examples");
    const QString project = QDir(home.path()).filePath(QStringLiteral("מעדנייה.tvlx"));
    QFile::copy(examples + QStringLiteral("/מעדנייה.tvlx"), project);
    QFile::copy(examples + QStringLiteral("/מוצרים.csv"), QDir(home.path()).filePath(QStringLiteral("מוצרים.csv")));
    const QString other = write_project(QStringLiteral("מדבקות מדף"), 2);
    win->_push_recent(other);
    win->_push_recent(project);
    win->show_welcome();
    win->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(win.get()));
    QApplication::processEvents();
    win->grab().save(out + "/main_welcome.png");

    win->open_project(project);
    ASSERT_TRUE(win->_in_designer());
    QTest::qWait(50);
    settle();
    QApplication::processEvents();
    win->grab().save(out + "/main_designer.png");

    win.reset(); // gone while the looks are still the program's
}

} // namespace
} // namespace orvanta::testing
