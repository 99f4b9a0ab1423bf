#include "tests/support/program_looks.h"
#include "tests/support/random_user.h"
#include "tests/ui/mainwindow/window_fixture.h"

#include <QFile>

namespace orvanta::testing {
namespace {

// The example shop project with its table, copied into the test's home.
QString copy_example(const QString& home)
{
    const QString examples = QStringLiteral(ORVANTA_FIXTURES "/../../examples/");
    for (const QString& name : { QStringLiteral("מעדנייה.tvlx"), QStringLiteral("מוצרים.csv") })
        if (!QFile::copy(examples + name, home + QLatin1Char('/') + name)) return QString();
    return home + QStringLiteral("/מעדנייה.tvlx");
}

class RandomUserRun : public WindowTest, public ::testing::WithParamInterface<unsigned> {
protected:
    ProgramLooks looks_;
    // Windows the user did not ask for are closed at once; menus are left without a choice.
    prompts::ScopedDialogs dialogs_ { [](QDialog&) { return 0; } };
    prompts::ScopedMenus menus_ { [](QMenu&, const QPoint&) -> QAction* { return nullptr; } };
    prompts::ScopedQuestions questions_ { [](const prompts::Question&) { return false; } };
    prompts::ScopedConfirms confirms_ { [](const prompts::Confirm&) { return false; } };
    prompts::ScopedDirectories directories_ { [](const prompts::FileRequest&) { return QString(); } };
};

// Mixed actions of a shop on the example project: the window keeps painting, and every undo step
// undoes and redoes exactly.
TEST_P(RandomUserRun, WindowSurvivesAndUndoRestoresExactly)
{
    const QString path = copy_example(home.path());
    ASSERT_FALSE(path.isEmpty());
    win->show();
    win->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(win.get()));
    win->open_project(path);
    ASSERT_TRUE(win->_in_designer());
    settle();

    RandomUser user(win.get(), GetParam());
    user.trace = qEnvironmentVariableIsSet("ORVANTA_RANDOM_USER_TRACE");
    EXPECT_TRUE(user.run(400)) << "seed " << GetParam() << ", action " << user.actions << ": " << user.fault;
    EXPECT_GT(user.steps_checked, 0);
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomUserRun, ::testing::Values(1u, 7u, 2024u, 90210u, 31337u));

} // namespace
} // namespace orvanta::testing
