// Keys as a user types them on an X11 desktop: each dialog opened by its command, a window manager
// deciding which window is active, the keys pressed on the X server itself (xdotool) at once, and
// the text read where it landed. Runs where a test entry starts the window manager
// (tests/ui/under_window_manager.sh); pictures of the screen as the window manager shows it go to
// ORVANTA_SCREENSHOT_DIR when it is set.
#include "core/model/model.h"
#include "tests/support/program_looks.h"
#include "tests/ui/dialogs/fake_window.h"
#include "tests/ui/mainwindow/window_fixture.h"
#include "ui/dialogs/connect_data_dialog.h"
#include "ui/dialogs/data_source_widget.h"
#include "ui/dialogs/field_dialog.h"
#include "ui/dialogs/label_setup_page.h"
#include "ui/dialogs/new_project_wizard.h"
#include "ui/dialogs/new_template_dialog.h"
#include "ui/dialogs/print_dialog.h"
#include "ui/dialogs/resize_dialog.h"
#include "ui/dialogs/template_chooser.h"
#include "ui/printjob/print_job_dialog.h"

#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTest>

namespace orvanta::testing {
namespace {

QString screen_tag()
{
    return qEnvironmentVariable("ORVANTA_TEST_SCREEN");
}

// Runs xdotool, which presses keys on the X server for whichever window holds the keyboard there,
// while this program goes on taking its events.
void xdotool(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    ASSERT_TRUE(process.waitForStarted(5000)) << "xdotool did not start";
    ASSERT_TRUE(QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, 30000));
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
}

void type_on_x(const QString& text)
{
    xdotool({ QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), text });
}

void press_tab_on_x()
{
    xdotool({ QStringLiteral("key"), QStringLiteral("Tab") });
}

// The text of the push button that holds the keyboard; empty when none does.
QString focused_button()
{
    const auto* button = qobject_cast<const QPushButton*>(QApplication::focusWidget());
    return button ? button->text() : QString();
}

// The whole screen with the window manager's frames, as a person would see it.
void picture_of_screen(const QString& name)
{
    const QString out = screenshot_dir();
    if (out.isEmpty()) return;
    // The repaints that a change of focus asks for run first, so the picture shows the focus frame.
    QTest::qWait(200);
    QProcess::execute(QStringLiteral("import"),
        { QStringLiteral("-window"), QStringLiteral("root"),
            QStringLiteral("%1/%2_%3.png").arg(out, screen_tag(), name) });
}

// Waits until `holds` is true while the keys typed on the X server come in.
bool arrives(const std::function<bool()>& holds)
{
    return QTest::qWaitFor(holds, 10000);
}

std::string focus_name()
{
    const QWidget* focus = QApplication::focusWidget();
    if (!focus) return "nothing";
    return focus->metaObject()->className() + std::string(" ") + focus->objectName().toStdString();
}

class TypedUnderWindowManager : public WindowTest {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("ORVANTA_TEST_WINDOW_MANAGER"))
            GTEST_SKIP() << "runs under the window manager a test entry starts";
        win->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(win.get()));
    }

    // Runs `command` of the window; the dialog it opens is shown as exec() shows it, handed to
    // `look` once the window manager has made it the active window, then closed with Escape
    // pressed on the X server, which must cancel it.
    void through_dialog(const std::function<void()>& command, const std::function<void(QDialog&)>& look)
    {
        int opened = 0;
        const prompts::ScopedDialogs answer([&](QDialog& dialog) {
            ++opened;
            open_and_look(dialog, look);
            return dialog.result();
        });
        command();
        EXPECT_EQ(opened, 1);
    }

    void open_and_look(QDialog& dialog, const std::function<void(QDialog&)>& look)
    {
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog)) << "the window manager did not activate the dialog";
        look(dialog);
        if (!dialog.isVisible()) return;
        xdotool({ QStringLiteral("key"), QStringLiteral("Escape") });
        EXPECT_TRUE(arrives([&] { return !dialog.isVisible(); })) << "Escape left the dialog open";
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
    }

    // A saved project with one template, open in the window.
    void open_project_with_data()
    {
        Project p;
        p.name = QStringLiteral("מעדנייה");
        p.datasource = DataSource { QStringLiteral(ORVANTA_FIXTURES "/csv/utf8_comma.csv"), QString(), 1 };
        p.templates.push_back(std::make_shared<Template>());
        const QString path = QDir(home.path()).filePath(QStringLiteral("מעדנייה") + FILE_EXT);
        p.save(path);
        win->open_project(path);
        ASSERT_TRUE(win->_in_designer());
        settle();
    }

    ProgramLooks looks;
};

// The wizard as "פרויקט חדש" opens it: the name typed at once, then each page with a field takes the
// keys as soon as it is shown.
TEST_F(TypedUnderWindowManager, NewProjectWizard)
{
    through_dialog([this] { win->new_project(); },
        [](QDialog& dialog) {
            auto& wizard = static_cast<NewProjectWizard&>(dialog);
            wizard.folder = QDir::tempPath();
            picture_of_screen(QStringLiteral("opened_wizard"));
            ASSERT_NO_FATAL_FAILURE(type_on_x(QStringLiteral("abc")));
            EXPECT_TRUE(arrives([&] { return wizard.name->text() == QLatin1String("abc"); }))
                << "the name holds \"" << wizard.name->text().toStdString() << "\"; the keyboard is in "
                << focus_name();
            picture_of_screen(QStringLiteral("typed_wizard_name"));

            QTest::mouseClick(wizard.next, Qt::LeftButton);
            ASSERT_EQ(wizard.stack->currentIndex(), 1);
            // The path takes no typing: Tab from it reaches the file chooser's button.
            ASSERT_NO_FATAL_FAILURE(type_on_x(QStringLiteral("abc")));
            ASSERT_NO_FATAL_FAILURE(press_tab_on_x());
            EXPECT_TRUE(arrives([] { return focused_button() == QStringLiteral("בחר קובץ…"); }))
                << "the keyboard is in " << focus_name();
            EXPECT_TRUE(wizard.dsw->path->text().isEmpty());

            QTest::mouseClick(wizard.next, Qt::LeftButton);
            ASSERT_EQ(wizard.stack->currentIndex(), 2);
            ASSERT_NO_FATAL_FAILURE(type_on_x(QStringLiteral("x12")));
            EXPECT_TRUE(arrives([&] { return wizard.chooser->setup->tname->text() == QLatin1String("x12"); }))
                << "the template name holds \"" << wizard.chooser->setup->tname->text().toStdString()
                << "\"; the keyboard is in " << focus_name();
            picture_of_screen(QStringLiteral("typed_wizard_size"));
        });
}

TEST_F(TypedUnderWindowManager, DialogsOfTheOpenProject)
{
    ASSERT_NO_FATAL_FAILURE(open_project_with_data());
    const QString csv = QStringLiteral(ORVANTA_FIXTURES "/csv/utf8_comma.csv");
    const struct Case {
        const char* name;
        std::function<void(MainWindow&)> command;
        QString typed;
        bool then_tab; // a Tab pressed after the text
        // Where the keys landed, read in the dialog opened.
        std::function<QString(QDialog&)> landed;
        QString expected;
    } cases[] = {
        /*0*/ { "new_template", [](MainWindow& w) { w.add_template(); }, QStringLiteral("abc"), false,
            [](QDialog& d) { return static_cast<NewTemplateDialog&>(d).chooser->setup->tname->text(); },
            QStringLiteral("abc") },
        /*1*/
        { "field", [](MainWindow& w) { w.add_field(); }, QStringLiteral("abc"), false,
            [](QDialog& d) { return static_cast<FieldDialog&>(d).name->text(); }, QStringLiteral("abc") },
        /*2*/
        { "resize", [](MainWindow& w) { w.resize_template(); }, QStringLiteral("72"), false,
            [](QDialog& d) { return static_cast<ResizeDialog&>(d).w->cleanText(); }, QStringLiteral("72") },
        // The path takes no typing; Tab from it reaches the file chooser's button.
        /*3*/
        { "data_file", [](MainWindow& w) { w.connect_data(); }, QStringLiteral("abc"), true,
            [](QDialog& d) {
                return static_cast<ConnectDataDialog&>(d).dsw->path->text() + QStringLiteral(" | ")
                    + focused_button();
            },
            csv + QStringLiteral(" | בחר קובץ…") },
    };
    for (const Case& c : cases) {
        through_dialog([&] { c.command(*win); },
            [&](QDialog& dialog) {
                picture_of_screen(QStringLiteral("opened_") + QLatin1String(c.name));
                ASSERT_NO_FATAL_FAILURE(type_on_x(c.typed));
                if (c.then_tab) {
                    ASSERT_NO_FATAL_FAILURE(press_tab_on_x());
                }
                EXPECT_TRUE(arrives([&] { return c.landed(dialog) == c.expected; }))
                    << c.name << ": \"" << c.landed(dialog).toStdString() << "\"; the keyboard is in "
                    << focus_name();
                picture_of_screen(QStringLiteral("typed_") + QLatin1String(c.name));
            });
    }
}

// Printing from the file, opened over the loaded table: a product's name typed at once finds its row,
// and Enter there leaves the dialog open.
TEST_F(TypedUnderWindowManager, PrintJobDialog)
{
    ASSERT_NO_FATAL_FAILURE(open_project_with_data());
    through_dialog([this] { win->print_from_file(); },
        [](QDialog& dialog) {
            auto& job = static_cast<PrintJobDialog&>(dialog);
            ASSERT_EQ(job.table->model()->rowCount(), 2); // "חלב 3%" and "לחם אחיד"
            picture_of_screen(QStringLiteral("opened_print_job"));
            ASSERT_NO_FATAL_FAILURE(type_on_x(QStringLiteral("3")));
            EXPECT_TRUE(arrives([&] { return job.table->isRowHidden(1) && !job.table->isRowHidden(0); }))
                << "the search holds \"" << job.search->text().toStdString() << "\"; the keyboard is in "
                << focus_name();
            EXPECT_EQ(job.search->text(), QStringLiteral("3"));
            ASSERT_NO_FATAL_FAILURE(xdotool({ QStringLiteral("key"), QStringLiteral("Return") }));
            // A key typed after Enter arrives after it: once it is in, Enter has done what it does.
            ASSERT_NO_FATAL_FAILURE(type_on_x(QStringLiteral("%")));
            EXPECT_TRUE(arrives([&] { return job.search->text() == QLatin1String("3%"); }))
                << "the search holds \"" << job.search->text().toStdString() << "\"; the keyboard is in "
                << focus_name();
            EXPECT_TRUE(dialog.isVisible()) << "Enter in the search closed the dialog";
            EXPECT_FALSE(job.table->isRowHidden(0));
            picture_of_screen(QStringLiteral("typed_print_job"));
        });
}

// The test-print dialog with printers of the test's own: its first field is the printer list, which
// finds a printer by the first letters typed.
TEST_F(TypedUnderWindowManager, TestPrintDialog)
{
    FakeWindow main;
    PrintDialog dialog(main, win.get(), [] {
        return PrinterList { { "Office", "abc TSC", "Zebra" }, "Office" };
    });
    open_and_look(dialog, [](QDialog& d) {
        auto& print = static_cast<PrintDialog&>(d);
        ASSERT_NO_FATAL_FAILURE(type_on_x(QStringLiteral("abc")));
        EXPECT_TRUE(arrives([&] { return print.pr->currentData().toString() == QLatin1String("abc TSC"); }))
            << "the printer is \"" << print.pr->currentData().toString().toStdString()
            << "\"; the keyboard is in " << focus_name();
        picture_of_screen(QStringLiteral("typed_test_print"));
    });
}

} // namespace
} // namespace orvanta::testing
