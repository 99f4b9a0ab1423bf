/*
 * Takes the main window through opening, saving, creating and leaving projects, and checks the
 * files on disk, the title, the recent list and the messages. A test writes its files under the
 * fixture's home folder, queues replies in answers and file_answers, and then runs a command. What
 * the user would have seen is read back from questions, file_requests and warnings. Replies have
 * to be queued before the command and in the order it asks; an empty file name means the dialog
 * was cancelled. Tests that replace the new-project runner reset it afterwards, because it is
 * shared by all windows.
 */
#include "tests/ui/mainwindow/window_fixture.h"

#include "ui/mainwindow/welcome_page.h"

#include "tests/support/full_disk.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QPushButton>
#include <QStackedWidget>
#include <QStatusBar>
#include <QUndoStack>

namespace orvanta::testing {
namespace {

using ProjectFiles = WindowTest;
using prompts::Answer;

QByteArray file_bytes(const QString& path)
{
    return read_all(path);
}

// Opens a project and gives it an unsaved change (or none), with or without a file.
void prepare(ProjectFiles& t, MainWindow& win, const QString& path, bool dirty, bool has_path)
{
    win.open_project(path);
    ASSERT_TRUE(win.project());
    // The path is cleared only after loading. The project then counts as one without a file, while
    // the file stays on disk to show whether anything was written to it.
    if (!has_path) win.project()->path.clear();
    if (dirty) {
        // The new name makes a later save differ from the old bytes, and it is also the name the
        // question must show. Writing the member does not mark the project, so mark_dirty()
        // follows.
        win.project()->name = QStringLiteral("שונה");
        win.mark_dirty();
    }
    Q_UNUSED(t);
}

TEST_F(ProjectFiles, QuestionMatrixForCloseNewAndOpen)
{
    enum class Op { Close, New, Open };
    // The first four members set up a run, the last three say what must come of it: whether the
    // question appears, whether the command goes ahead, and whether the file's bytes change.
    struct Case {
        Op op;
        bool dirty;
        Answer answer;
        bool has_path;
        bool asks;
        bool goes_on;
        bool writes;
    };
    // Rows without changes carry Cancel as their answer, so a question asked there by mistake
    // would also stop the command. In row 12 the user chooses Save, cancels the save dialog, and
    // so stays in the old project with nothing written.
    const Case cases[] = {
        /* 0 */ { Op::Close, false, Answer::Cancel, true, false, true, false },
        /* 1 */ { Op::Close, true, Answer::Save, true, true, true, true },
        /* 2 save dialog cancelled */ { Op::Close, true, Answer::Save, false, true, false, false },
        /* 3 */ { Op::Close, true, Answer::Discard, true, true, true, false },
        /* 4 */ { Op::Close, true, Answer::Cancel, true, true, false, false },
        /* 5 */ { Op::New, false, Answer::Cancel, true, false, true, false },
        /* 6 */ { Op::New, true, Answer::Save, true, true, true, true },
        /* 7 */ { Op::New, true, Answer::Save, false, true, false, false },
        /* 8 */ { Op::New, true, Answer::Discard, false, true, true, false },
        /* 9 */ { Op::New, true, Answer::Cancel, true, true, false, false },
        /* 10 */ { Op::Open, false, Answer::Cancel, true, false, true, false },
        /* 11 */ { Op::Open, true, Answer::Save, true, true, true, true },
        /* 12 */ { Op::Open, true, Answer::Save, false, true, false, false },
        /* 13 */ { Op::Open, true, Answer::Discard, false, true, true, false },
        /* 14 */ { Op::Open, true, Answer::Cancel, false, true, false, false },
    };
    const QString other = write_project("אחר");
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        const Case& c = cases[i];
        const QString path = write_project(QStringLiteral("חנות%1").arg(i));
        const QByteArray before = file_bytes(path);
        // A new window for each row, so no project, dirty mark or title carries over from the one
        // before.
        MainWindow window;
        prepare(*this, window, path, c.dirty, c.has_path);
        questions.clear();
        file_requests.clear();
        answers = { c.answer };
        int wizard_runs = 0;
        // Counts its calls and returns no project, as if the wizard were cancelled. The count is
        // enough to tell that the command got past the question.
        MainWindow::new_project_runner() = [&](MainWindow*) -> std::optional<Project> {
            ++wizard_runs;
            return std::nullopt;
        };
        // A project without a file asks where to save first; the test cancels that dialog.
        if (c.dirty && c.answer == Answer::Save && !c.has_path) file_answers.push_back(QString());
        // Queued behind the empty save answer, because the save dialog comes before the open
        // dialog.
        if (c.op == Op::Open) file_answers.push_back(other);
        bool goes_on = false;
        switch (c.op) {
        case Op::Close: {
            QCloseEvent event;
            // Delivered directly, so the window has accepted or ignored the event by the time the
            // call returns.
            QApplication::sendEvent(&window, &event);
            goes_on = event.isAccepted();
            break;
        }
        case Op::New:
            window.new_project();
            goes_on = wizard_runs == 1;
            break;
        case Op::Open:
            window.open_dialog();
            goes_on = window.project()->path == other;
            break;
        }
        // The runner refers to wizard_runs, which ends with this round of the loop.
        MainWindow::new_project_runner() = nullptr;
        EXPECT_EQ(!questions.isEmpty(), c.asks);
        if (c.asks) {
            EXPECT_EQ(questions[0], QStringLiteral("שינויים שלא נשמרו|לשמור את השינויים בפרויקט \"שונה\"?"));
        }
        EXPECT_EQ(goes_on, c.goes_on);
        EXPECT_EQ(file_bytes(path) != before, c.writes);
        // Save for a project without a file asks where first.
        if (c.answer == Answer::Save && c.asks && !c.has_path) {
            EXPECT_EQ(file_requests.size(), 1u);
        }
    }
}

TEST_F(ProjectFiles, FailedOpenKeepsTheProjectItsChangesAndTheRecentList)
{
    const QString path = write_project("חנות");
    win->open_project(path);
    win->mark_dirty();
    const QStringList recent_before = win->_recent();
    const QString broken = home.file("broken.tvlx");
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Readable JSON with the wrong format value, so the open fails on the content and not on a
    // missing file.
    file.write("{\"format\": \"something else\"}");
    file.close();
    // Discard lets the command go on to the file dialog. The changes must still be there
    // afterwards, as they may be dropped only once another project has really been opened.
    answers = { Answer::Discard };
    file_answers = { broken };
    win->open_dialog();
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_EQ(
        warnings[0], QStringLiteral("פתיחה נכשלה|לא ניתן לפתוח את הפרויקט:\nהקובץ אינו פרויקט אורבנטה"));
    EXPECT_EQ(win->project()->path, path);
    EXPECT_EQ(win->_recent(), recent_before);
    // The edits are still unsaved, so leaving asks again.
    EXPECT_TRUE(win->dirty);
    questions.clear();
    answers = { Answer::Cancel };
    QCloseEvent event;
    QApplication::sendEvent(win.get(), &event);
    EXPECT_EQ(questions.size(), 1);
    EXPECT_FALSE(event.isAccepted());
}

// A project file with no templates is opened with one added: 50 by 30 at 203 dpi, and already the
// current template.
TEST_F(ProjectFiles, ProjectWithoutTemplatesGetsTheDefaultOne)
{
    win->open_project(write_project("ריק", 0));
    ASSERT_EQ(win->project()->templates.size(), 1u);
    const Template& t = *win->project()->templates[0];
    EXPECT_EQ(t.name, "מדבקה");
    EXPECT_DOUBLE_EQ(t.width, 50.0);
    EXPECT_DOUBLE_EQ(t.height, 30.0);
    EXPECT_EQ(t.dpi, 203);
    EXPECT_EQ(win->current_template(), win->project()->templates[0]);
    EXPECT_EQ(win->windowTitle(), QStringLiteral("ריק — אורבנטה"));
    EXPECT_EQ(win->stack->currentIndex(), 1);
}

TEST_F(ProjectFiles, RelativePathsBecomeAbsolute)
{
    const QString path = write_project("יחסי");
    const QString old_folder = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(home.path()));
    win->open_project(QStringLiteral("יחסי.tvlx"));
    // The current folder belongs to the whole process. It is put back before the assertions, since
    // a failing ASSERT would leave the test early.
    QDir::setCurrent(old_folder);
    ASSERT_TRUE(win->project());
    EXPECT_EQ(win->project()->path, path);
    EXPECT_EQ(win->_recent(), QStringList { path });
}

TEST_F(ProjectFiles, RecentListFollowsOpensAndVanishedFiles)
{
    QStringList paths;
    for (int i = 0; i < 11; ++i)
        paths << write_project(QStringLiteral("p%1").arg(i));
    for (const QString& path : paths)
        win->open_project(path);
    QStringList newest_first(paths.rbegin(), paths.rend());
    // Eleven projects were opened and the list holds ten, newest first: p10 down to p1, with p0
    // dropped.
    EXPECT_EQ(win->_recent(), newest_first.mid(0, 10));
    QFile::remove(paths[5]);
    newest_first.removeAll(paths[5]);
    // Without p5 nine entries remain. The dropped p0 does not move up into the free place,
    // although its file still exists.
    EXPECT_EQ(win->_recent(), newest_first.mid(0, 9));
    win->open_project(paths[8]);
    newest_first.removeAll(paths[8]);
    newest_first.prepend(paths[8]);
    // Opening p8 again moves its entry to the front instead of adding a second one, so the length
    // stays nine.
    EXPECT_EQ(win->_recent(), newest_first.mid(0, 9));
    // A store that holds one text instead of a list.
    win->settings.setValue("recent", paths[0]);
    EXPECT_EQ(win->_recent(), QStringList { paths[0] });
}

TEST_F(ProjectFiles, TitleAndButtonCarryTheDirtyMark)
{
    win->open_project(write_project("חנות"));
    EXPECT_EQ(win->windowTitle(), QStringLiteral("חנות — אורבנטה"));
    EXPECT_EQ(win->proj_lbl->text(), QStringLiteral("‹ חנות"));
    win->mark_dirty();
    // Marking twice must still show a single dot in the title and on the button.
    win->mark_dirty();
    EXPECT_EQ(win->windowTitle(), QStringLiteral("חנות • — אורבנטה"));
    EXPECT_EQ(win->proj_lbl->text(), QStringLiteral("‹ חנות •"));
    EXPECT_TRUE(win->save());
    EXPECT_EQ(win->windowTitle(), QStringLiteral("חנות — אורבנטה"));
    EXPECT_EQ(win->proj_lbl->text(), QStringLiteral("‹ חנות"));
    EXPECT_EQ(win->statusBar()->currentMessage(), "הפרויקט נשמר");
}

TEST_F(ProjectFiles, FailedSaveKeepsTheMarkAndTheOldFile)
{
    const QString path = write_project("חנות");
    const QByteArray before = file_bytes(path);
    win->open_project(path);
    win->project()->name = QStringLiteral("שם חדש");
    win->mark_dirty();
    // The disk is full, so the write fails, even for root.
    {
        // Lives only inside this block, so the disk takes writes again before the file is read
        // back.
        const orvanta::testing::FullDisk full_disk;
        EXPECT_FALSE(win->save());
    }
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].startsWith("שמירה נכשלה|"));
    EXPECT_TRUE(win->dirty);
    EXPECT_TRUE(win->windowTitle().contains(QStringLiteral(" •")));
    EXPECT_TRUE(win->proj_lbl->text().endsWith(QStringLiteral(" •")));
    // A failed save must leave the old file whole, byte for byte, not cut short or half written.
    EXPECT_EQ(file_bytes(path), before);
}

TEST_F(ProjectFiles, SaveAsAddsTheExtension)
{
    win->open_project(write_project("חנות"));
    struct Case {
        QString typed;
        QString written;
    };
    const Case cases[] = {
        /* 0 */ { home.file("בלי"), home.file("בלי.tvlx") },
        /* 1 */ { home.file("עם.tvlx"), home.file("עם.tvlx") },
        /* 2 other letter case gets it once more */ { home.file("גדול.TVLX"), home.file("גדול.TVLX.tvlx") },
    };
    // The rows run in order on one window. Each success becomes the project's path, and that is
    // where the next dialog starts: the third one opens at the file saved by the second row.
    for (const Case& c : cases) {
        file_answers = { c.typed };
        EXPECT_TRUE(win->save_as());
        EXPECT_TRUE(QFileInfo::exists(c.written)) << c.written.toStdString();
        EXPECT_EQ(win->project()->path, c.written);
    }
    // Each dialog starts at the file the project was last saved to.
    EXPECT_EQ(file_requests.back().dir, home.file("עם.tvlx"));
    // Cancelled: nothing changes.
    file_answers = { QString() };
    EXPECT_FALSE(win->save_as());
}

// The chosen path, with its extension added, is taken over even though the write fails. The next
// plain save then goes there without asking again.
TEST_F(ProjectFiles, FailedSaveAsKeepsTheNewPathForTheNextSave)
{
    win->open_project(write_project("חנות"));
    const QString target = home.file("חדש.tvlx");
    file_answers = { home.file("חדש") };
    {
        const orvanta::testing::FullDisk full_disk;
        EXPECT_FALSE(win->save_as());
    }
    EXPECT_EQ(win->project()->path, target);
    const size_t dialogs = file_requests.size();
    EXPECT_TRUE(win->save());
    EXPECT_EQ(file_requests.size(), dialogs);
    EXPECT_TRUE(QFileInfo::exists(target));
}

// With no project open both commands return false, and save_as() does not even show its dialog.
TEST_F(ProjectFiles, SavingTheWelcomePageDoesNothing)
{
    EXPECT_FALSE(win->save());
    EXPECT_FALSE(win->save_as());
    EXPECT_TRUE(file_requests.empty());
}

TEST_F(ProjectFiles, ExampleIsCopiedWithoutOverwritingAndTheLastProjectOpens)
{
    const QString app_dir = home.file("app");
    const QString examples = QDir(app_dir).filePath("examples");
    QDir().mkpath(examples);
    write_project("דוגמה", 1, examples);
    QFile data(QDir(examples).filePath("נתונים.csv"));
    ASSERT_TRUE(data.open(QIODevice::WriteOnly));
    data.write("שם\nחלב\n");
    data.close();
    // An empty file whose extension is in capitals. It has to be copied with the others but not
    // chosen as the project to open.
    QFile other_case(QDir(examples).filePath("אחר.TVLX"));
    ASSERT_TRUE(other_case.open(QIODevice::WriteOnly));
    other_case.close();
    set_app_dir_for_tests(app_dir);

    // Copies the examples into a folder below the default projects folder and opens the copy
    // there, so the user's work does not touch the originals.
    win->open_example();
    const QString target = QDir(default_projects_dir()).filePath("דוגמה");
    const QString copy = QDir(target).filePath("דוגמה.tvlx");
    EXPECT_TRUE(QFileInfo::exists(QDir(target).filePath("נתונים.csv")));
    EXPECT_TRUE(QFileInfo::exists(QDir(target).filePath("אחר.TVLX")));
    ASSERT_TRUE(win->project());
    EXPECT_EQ(win->project()->path, copy);
    // The user's saved change survives a second opening.
    win->project()->name = QStringLiteral("שלי");
    ASSERT_TRUE(win->save());
    win->show_welcome();
    // The target folder now holds the user's version. If the second run copied over it, the name
    // would be that of the example again.
    win->open_example();
    EXPECT_EQ(win->project()->name, "שלי");
    set_app_dir_for_tests(QString());
}

TEST_F(ProjectFiles, WelcomeLinkOnlyWithExamples)
{
    const auto has_link = [](const MainWindow& window) {
        for (auto* button : window.welcome->findChildren<QPushButton*>())
            if (button->text() == "פתח פרויקט לדוגמה") return true;
        return false;
    };
    EXPECT_FALSE(has_link(*win));
    const QString app_dir = home.file("app");
    QDir().mkpath(QDir(app_dir).filePath("examples"));
    set_app_dir_for_tests(app_dir);
    MainWindow with_examples;
    // Reset before the check: the link was decided while the window was being built, so the folder
    // set at that moment is what counts. An empty examples folder is enough to show it.
    set_app_dir_for_tests(QString());
    EXPECT_TRUE(has_link(with_examples));
}

TEST_F(ProjectFiles, NewProjectFromTheWizardOpensAndJoinsTheRecentList)
{
    const QString path = home.file("חדש.tvlx");
    // The runner saves the project itself and returns it. The window gets no path from the test,
    // so the one in the recent list has to come with the returned project.
    MainWindow::new_project_runner() = [&](MainWindow*) -> std::optional<Project> {
        Project p;
        p.name = QStringLiteral("חדש");
        p.templates.push_back(std::make_shared<Template>());
        p.save(path);
        return p;
    };
    win->new_project();
    MainWindow::new_project_runner() = nullptr;
    ASSERT_TRUE(win->project());
    // The project is already on disk, so it opens without a dirty mark and with an empty undo
    // stack.
    EXPECT_FALSE(win->dirty);
    EXPECT_EQ(win->_recent(), QStringList { path });
    EXPECT_EQ(win->undo->count(), 0);
}

} // namespace
} // namespace orvanta::testing
