/*
 * Checks the main window as a whole: its state when built, its keyboard shortcuts, the station
 * chip and what outlives a move between the welcome page and the designer. Most tests use the
 * fixture's `win` and read what the window asked or said from `file_requests` and `infos`. The
 * new-project runner and the station factory are reached through the class and not through one
 * window, so a test that replaces them has to set them again before its locals go away.
 */
#include "tests/ui/mainwindow/window_fixture.h"

#include "ui/canvas/canvas_widget.h"
#include "ui/mainwindow/station_service.h"
#include "ui/panels/fields_panel.h"
#include "ui/panels/preview_bar.h"
#include "ui/panels/properties_panel.h"
#include "ui/panels/templates_panel.h"
#include "ui/mainwindow/welcome_page.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QGraphicsView>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>
#include <QUndoStack>

namespace orvanta::testing {
namespace {

using MainWindowShell = WindowTest;

TEST_F(MainWindowShell, StateAfterConstruction)
{
    EXPECT_EQ(win->stack->count(), 2);
    EXPECT_EQ(win->stack->currentIndex(), 0);
    EXPECT_EQ(win->windowTitle(), QStringLiteral("אורבנטה · מבית Tarvel"));
    EXPECT_FALSE(win->b_undo->isEnabled());
    EXPECT_FALSE(win->b_redo->isEnabled());
    // Asks isHidden() and not isVisible(): the window itself is not shown yet, so isVisible()
    // would be false for every child, hidden on purpose or not.
    EXPECT_TRUE(win->remote_chip->isHidden());
    EXPECT_TRUE(win->rows().empty());
    EXPECT_TRUE(win->headers().isEmpty());
    EXPECT_TRUE(win->records.empty());
    EXPECT_FALSE(win->data_error.has_value());
    EXPECT_EQ(win->preview_mode, "sample");
    EXPECT_FALSE(win->_sel_pending);
    EXPECT_FALSE(win->_refresh_timer->pending());
    EXPECT_EQ(win->_refresh_timer->delay_ms(), 60);
    EXPECT_EQ(win->project(), nullptr);
    EXPECT_EQ(win->current_template(), nullptr);
    EXPECT_FALSE(win->_in_designer());
    for (const QWidget* part : std::initializer_list<const QWidget*> {
             win->canvas, win->templates_panel, win->fields_panel, win->props, win->preview })
        EXPECT_NE(part, nullptr);
    EXPECT_NE(win->scene(), nullptr);
    EXPECT_EQ(win->minimumSize(), QSize(1180, 740));
    EXPECT_EQ(win->size(), QSize(1440, 880));
    // QSettings derives its storage place from these two names, so changing either would make the
    // application lose sight of settings saved earlier.
    EXPECT_EQ(win->settings.organizationName(), "Tarvel Nimbrel");
    EXPECT_EQ(win->settings.applicationName(), "Mirelune");
}

TEST_F(MainWindowShell, InstallsExactlyTheSixteenShortcuts)
{
    QSet<QString> keys;
    // Counted apart from the set, which would swallow a shortcut installed twice. Only both checks
    // together prove sixteen different keys, one action each.
    int actions = 0;
    for (QAction* action : win->actions()) {
        ++actions;
        // PortableText gives the same spelling on each platform and in each language, so the
        // comparison with fixed strings holds.
        keys.insert(action->shortcut().toString(QKeySequence::PortableText));
        EXPECT_TRUE(action->text().isEmpty());
    }
    const QSet<QString> expected { "Ctrl+N", "Ctrl+O", "Ctrl+S", "Ctrl+Shift+S", "Ctrl+Z", "Ctrl+Y",
        "Ctrl+Shift+Z", "Ctrl+D", "Ctrl+C", "Ctrl+V", "Ctrl+A", "Ctrl+P", "Ctrl+Shift+P", "Ctrl+0",
        "Ctrl+=", "Ctrl+-" };
    EXPECT_EQ(actions, 16);
    EXPECT_EQ(keys, expected);
}

// Presses a key combination on the shown, active window.
void press(QWidget* target, Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QTest::keyClick(target, key, modifiers);
}

TEST_F(MainWindowShell, KeysReachTheirCommandsOnce)
{
    int wizard_runs = 0;
    // Stands in for the wizard and reports a cancelled run, so no project opens. The lambda holds
    // a reference to the local counter and must be removed before the test returns.
    MainWindow::new_project_runner() = [&](MainWindow*) -> std::optional<Project> {
        ++wizard_runs;
        return std::nullopt;
    };
    const QString path = write_project("חנות", 2);
    win->show();
    win->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(win.get()));

    // On the welcome page: save and save as do nothing, new and open do their work.
    press(win.get(), Qt::Key_S, Qt::ControlModifier);
    press(win.get(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(file_requests.empty());
    press(win.get(), Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(wizard_runs, 1);
    press(win.get(), Qt::Key_O, Qt::ControlModifier);
    // One request in all: the two save keys before it asked for nothing.
    ASSERT_EQ(file_requests.size(), 1u);
    EXPECT_FALSE(file_requests[0].save);
    EXPECT_EQ(file_requests[0].title, "פתח פרויקט");
    EXPECT_EQ(file_requests[0].filter, "פרויקט אורבנטה (*.tvlx)");

    win->open_project(path);
    ASSERT_TRUE(win->_in_designer());
    press(win.get(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(win->statusBar()->currentMessage(), "הפרויקט נשמר");
    press(win.get(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    // The total is 2, so plain save wrote to the known path without asking, and the new request
    // belongs to save as.
    ASSERT_EQ(file_requests.size(), 2u);
    EXPECT_TRUE(file_requests[1].save);
    EXPECT_EQ(file_requests[1].title, "שמור בשם");

    // Three undo steps, then the undo and both redo keys move one step each.
    for (int dpi : { 300, 600, 203 }) {
        // Each value differs from the one before and is committed without a key, so the three stay
        // separate steps.
        win->current_template()->dpi = dpi;
        win->commit(std::nullopt);
    }
    ASSERT_EQ(win->undo->index(), 3);
    press(win.get(), Qt::Key_Z, Qt::ControlModifier);
    // The index moves by exactly one per press: 3, 2, 1, then 2 and 3 again. A key handled twice
    // would skip a number.
    EXPECT_EQ(win->undo->index(), 2);
    press(win.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(win->undo->index(), 1);
    press(win.get(), Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(win->undo->index(), 2);
    press(win.get(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(win->undo->index(), 3);
    EXPECT_EQ(wizard_runs, 1);
    MainWindow::new_project_runner() = nullptr;
}

TEST_F(MainWindowShell, EditingKeysInATextFieldStayWithTheField)
{
    const QString path = write_project("חנות");
    win->open_project(path);
    // A child of the properties panel, so it sits inside the window and its keys compete with the
    // window's own shortcuts.
    auto* edit = new QLineEdit(win->props);
    edit->setText("abc");
    win->show();
    win->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(win.get()));
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(edit->selectedText(), "abc");
    QTest::keyClick(edit, Qt::Key_C, Qt::ControlModifier);
    // Moves the cursor to the end and drops the selection. Without it the paste would replace the
    // selected "abc" with itself and the text would not grow.
    QTest::keyClick(edit, Qt::Key_End);
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit->text(), "abcabc");
    // The window's element clipboard stayed empty, so the copy went to the text field alone.
    EXPECT_TRUE(win->_clip.empty());
}

// A station whose state the test sets.
class FakeStation : public StationService {
public:
    using StationService::StationService;
    // Hands back whatever the test last put in `state`. The chip does not notice a new value until
    // changed() is emitted.
    std::optional<ChipState> chip_text() const override { return state; }
    std::optional<ChipState> state;
};

TEST_F(MainWindowShell, StationChipFollowsTheService)
{
    FakeStation* station = nullptr;
    // Keeps a pointer to the station the window is given. The factory is asked during
    // construction, so the test builds a window of its own; the fixture's `win` already has its
    // station.
    MainWindow::station_factory() = [&](MainWindow* w) { return station = new FakeStation(w); };
    MainWindow window;
    // Can be put back at once, because `window` has its station by now and the factory matters
    // only to windows built later.
    MainWindow::station_factory() = [](MainWindow* w) { return new StationService(w); };
    ASSERT_NE(station, nullptr);
    EXPECT_TRUE(window.remote_chip->isHidden());
    struct Case {
        std::optional<ChipState> state;
        bool shown;
        const char* bg;
        const char* fg;
    };
    const Case cases[] = {
        /* 0 */ { ChipState { "טלפון · אין חיבור לשרת", "warn" }, true, "#FFF4E0", "#D97706" },
        /* 1 */ { ChipState { "טלפון · קבלת הדפסות כבויה", "info" }, true, "#EEF0FF", "#4F46E5" },
        /* 2 */ { ChipState { "טלפון · מקבל הדפסות", "ok" }, true, "#EAF7EE", "#15803D" },
        /* 3 unpairing hides it again */ { std::nullopt, false, "#EAF7EE", "#15803D" },
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        station->state = cases[i].state;
        emit station->changed();
        EXPECT_EQ(!window.remote_chip->isHidden(), cases[i].shown) << i;
        if (cases[i].state) {
            EXPECT_EQ(window.remote_chip->text(), QLatin1Char(' ') + cases[i].state->text) << i;
        }
        // Compared for the hidden case as well: hiding the chip leaves the colours of the last
        // state, so case 3 expects those of case 2.
        EXPECT_EQ(window.remote_chip->styleSheet(),
            QStringLiteral(
                "QPushButton { background: %1; color: %2; border: none; border-radius: 12px; padding: 4px "
                "10px; font-weight: 600; }")
                .arg(cases[i].bg, cases[i].fg))
            << i;
    }
}

TEST_F(MainWindowShell, UnfinishedStationSaysSoAndKeepsTheChip)
{
    win->open_remote();
    ASSERT_EQ(infos.size(), 1);
    // An entry in `infos` starts with the message's title, followed by "|".
    EXPECT_TRUE(infos[0].startsWith("שליחה מהטלפון|"));
    EXPECT_TRUE(win->remote_chip->isHidden());
}

TEST_F(MainWindowShell, ClipboardSurvivesProjectSwitches)
{
    win->_clip.push_back(std::make_shared<Element>(Element { .type = "text" }));
    win->open_project(write_project("א"));
    // The way through the welcome page closes the first project. The clipboard belongs to the
    // window and not to a project, so its element is still there.
    win->show_welcome();
    win->open_project(write_project("ב"));
    EXPECT_EQ(win->_clip.size(), 1u);
}

TEST_F(MainWindowShell, ReturningToWelcomeKeepsTheTableAndHistory)
{
    win->open_project(write_project("חנות"));
    win->current_template()->dpi = 300;
    win->commit(std::nullopt);
    // Saved first, so the window is clean when it leaves the project and any dirty flag seen later
    // must come from the undo.
    win->save();
    win->show_welcome();
    EXPECT_EQ(win->project(), nullptr);
    EXPECT_EQ(win->current_template(), nullptr);
    // The step outlives its project on the stack, which is why undoing it without a project has to
    // be harmless.
    EXPECT_EQ(win->undo->count(), 1);
    EXPECT_EQ(win->windowTitle(), QStringLiteral("אורבנטה · מבית Tarvel"));
    // Undo with no project open does nothing at all.
    win->undo->undo();
    EXPECT_FALSE(win->dirty);
    EXPECT_EQ(win->project(), nullptr);
}

} // namespace
} // namespace orvanta::testing
