// Enter and Escape typed into the text boxes of the dialogs, as a user types them: in a dialog with a
// main action of its own, Enter does it when it can and nothing otherwise; it never cancels and never
// reaches another button. The others leave Enter to the toolkit, which never saves or prints. Escape
// cancels.
#include "core/model/model.h"
#include "ui/dialogs/connect_data_dialog.h"
#include "ui/dialogs/data_source_widget.h"
#include "ui/dialogs/field_dialog.h"
#include "ui/dialogs/label_setup_page.h"
#include "ui/dialogs/new_project_wizard.h"
#include "ui/dialogs/new_template_dialog.h"
#include "ui/dialogs/print_dialog.h"
#include "ui/dialogs/resize_dialog.h"
#include "ui/dialogs/template_chooser.h"
#include "ui/widgets/prompts.h"

#include "fake_window.h"
#include "typing.h"
#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace orvanta {
namespace {

using testing::type_text;

// Shows the dialog as the active window and puts the keyboard focus into `box`.
void focus_in(QDialog& dialog, QWidget* box)
{
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    box->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), box);
}

// A key pressed where the keyboard focus is.
void press(Qt::Key key)
{
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    QTest::keyClick(focus, key);
    QApplication::processEvents();
}

// Whether the dialog is still open, else how it ended.
enum class Ended { Open, Accepted, Rejected };
Ended ended(const QDialog& dialog)
{
    if (dialog.isVisible()) return Ended::Open;
    return dialog.result() == QDialog::Accepted ? Ended::Accepted : Ended::Rejected;
}

TEST(DialogKeys, ResizeDialogEnterAppliesTheTypedSize)
{
    for (const bool in_height : { false, true }) {
        testing::FakeWindow main;
        ResizeDialog dialog(main, main.current_template());
        QDoubleSpinBox* box = in_height ? dialog.h : dialog.w;
        ASSERT_NO_FATAL_FAILURE(focus_in(dialog, box));
        box->selectAll();
        QTest::keyClicks(box, QStringLiteral("72"));
        press(Qt::Key_Return);
        EXPECT_EQ(ended(dialog), Ended::Accepted) << in_height;
        EXPECT_DOUBLE_EQ(box->value(), 72) << "the typed value is the one applied";
        EXPECT_DOUBLE_EQ(main.t().width, 50) << "the dialog itself changes nothing";
    }
    testing::FakeWindow main;
    ResizeDialog dialog(main, main.current_template());
    ASSERT_NO_FATAL_FAILURE(focus_in(dialog, dialog.w));
    press(Qt::Key_Escape);
    EXPECT_EQ(ended(dialog), Ended::Rejected);
}

TEST(DialogKeys, FieldDialogEnterSavesAndABlankNameStaysOpen)
{
    Project p;
    const QStringList headers { QStringLiteral("קוד"), QStringLiteral("מחיר") };
    {
        FieldDialog dialog(p, nullptr, headers);
        ASSERT_NO_FATAL_FAILURE(focus_in(dialog, dialog.name));
        type_text(dialog.name, QStringLiteral("מחיר לק\"ג"));
        press(Qt::Key_Return);
        EXPECT_EQ(ended(dialog), Ended::Accepted);
        EXPECT_EQ(dialog.name->text(), QStringLiteral("מחיר לק\"ג"));
    }
    {
        // Enter in the sample box saves what both boxes hold.
        FieldDialog dialog(p, nullptr, headers);
        dialog.name->setText(QStringLiteral("הערה"));
        ASSERT_NO_FATAL_FAILURE(focus_in(dialog, dialog.sample));
        type_text(dialog.sample, QStringLiteral("טרי"));
        press(Qt::Key_Enter);
        EXPECT_EQ(ended(dialog), Ended::Accepted);
        EXPECT_EQ(dialog.sample->text(), QStringLiteral("טרי"));
    }
    {
        FieldDialog dialog(p, nullptr, headers);
        ASSERT_NO_FATAL_FAILURE(focus_in(dialog, dialog.name));
        type_text(dialog.name, QStringLiteral("   "));
        press(Qt::Key_Return);
        EXPECT_EQ(ended(dialog), Ended::Open) << "a blank name is not saved and the input stays";
        EXPECT_EQ(dialog.name->text(), QStringLiteral("   "));
        press(Qt::Key_Escape);
        EXPECT_EQ(ended(dialog), Ended::Rejected);
    }
}

TEST(DialogKeys, NewTemplateDialogEnterMovesOnThenCreates)
{
    Project p;
    NewTemplateDialog dialog(p, {});
    LabelSetupPage* setup = dialog.chooser->setup;
    ASSERT_NO_FATAL_FAILURE(focus_in(dialog, setup->tname));
    type_text(setup->tname, QStringLiteral("מדפים"));
    press(Qt::Key_Return);
    EXPECT_EQ(ended(dialog), Ended::Open);
    EXPECT_EQ(dialog.stack->currentIndex(), 1) << "Enter on the size page goes to the formats";
    EXPECT_EQ(setup->name(), QStringLiteral("מדפים"));

    dialog.back->click();
    ASSERT_EQ(dialog.stack->currentIndex(), 0);
    setup->tw->setFocus();
    setup->tw->selectAll();
    QTest::keyClicks(setup->tw, QStringLiteral("60"));
    press(Qt::Key_Return);
    EXPECT_EQ(dialog.stack->currentIndex(), 1);
    EXPECT_DOUBLE_EQ(setup->tw->value(), 60);

    // On the format page, wherever the page change left the focus, Enter creates the template.
    press(Qt::Key_Return);
    EXPECT_EQ(ended(dialog), Ended::Accepted);

    NewTemplateDialog other(p, {});
    ASSERT_NO_FATAL_FAILURE(focus_in(other, other.chooser->setup->tname));
    press(Qt::Key_Escape);
    EXPECT_EQ(ended(other), Ended::Rejected);
}

TEST(DialogKeys, WizardEnterInTheNameBoxGoesOnAndNeverOpensTheFolderChooser)
{
    QTemporaryDir dir;
    QStringList folder_asked;
    prompts::ScopedDirectories directories([&](const prompts::FileRequest& r) {
        folder_asked << r.title;
        return QString();
    });
    prompts::ScopedQuestions questions([](const prompts::Question&) { return false; });
    {
        NewProjectWizard wizard;
        wizard.folder = dir.path();
        ASSERT_NO_FATAL_FAILURE(focus_in(wizard, wizard.name));
        press(Qt::Key_Return);
        EXPECT_EQ(ended(wizard), Ended::Open) << "a blank name: Enter does nothing";
        EXPECT_EQ(wizard.stack->currentIndex(), 0);
        type_text(wizard.name, QStringLiteral("מעדנייה"));
        press(Qt::Key_Return);
        EXPECT_EQ(ended(wizard), Ended::Open);
        EXPECT_EQ(wizard.stack->currentIndex(), 1) << "Enter goes to the data page";
        EXPECT_TRUE(folder_asked.isEmpty()) << "the folder chooser opened";
        EXPECT_EQ(wizard.name->text(), QStringLiteral("מעדנייה"));
    }
    {
        NewProjectWizard wizard;
        wizard.folder = dir.path();
        ASSERT_NO_FATAL_FAILURE(focus_in(wizard, wizard.name));
        type_text(wizard.name, QStringLiteral("מעדנייה"));
        press(Qt::Key_Escape);
        EXPECT_EQ(ended(wizard), Ended::Rejected);
        EXPECT_EQ(wizard.project, nullptr);
        EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty()) << "nothing written";
    }
}

// Each page puts the keyboard in its first field, and Enter there moves on as "הבא" does; Escape on
// a later page still cancels and writes nothing.
TEST(DialogKeys, WizardEnterOnEachPageMovesOn)
{
    QTemporaryDir dir;
    prompts::ScopedQuestions questions([](const prompts::Question&) { return false; });
    NewProjectWizard wizard;
    wizard.folder = dir.path();
    ASSERT_NO_FATAL_FAILURE(focus_in(wizard, wizard.name));
    type_text(wizard.name, QStringLiteral("מעדנייה"));
    const QWidget* first_fields[] = { wizard.dsw->path, wizard.chooser->setup->tname };
    for (int page = 1; page <= 2; ++page) {
        press(Qt::Key_Return);
        ASSERT_EQ(wizard.stack->currentIndex(), page);
        EXPECT_EQ(QApplication::focusWidget(), first_fields[page - 1]) << page;
    }
    press(Qt::Key_Return);
    EXPECT_EQ(wizard.stack->currentIndex(), 3);
    press(Qt::Key_Escape);
    EXPECT_EQ(ended(wizard), Ended::Rejected);
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty()) << "nothing written";
}

// The data-file dialog leaves Enter to the toolkit: in the path, where the keyboard opens, it presses
// the first button, the file chooser; a cancelled chooser leaves the dialog as it was.
TEST(DialogKeys, DataFileDialogEnterInThePathChoosesAFile)
{
    const QString csv = QStringLiteral(ORVANTA_FIXTURES "/csv/utf8_comma.csv");
    Project p;
    p.datasource = DataSource { csv, QString(), 1 };
    QStringList asked;
    prompts::ScopedOpenFiles files([&](const prompts::FileRequest& r) {
        asked << r.title;
        return QString();
    });
    ConnectDataDialog dialog(p);
    ASSERT_NO_FATAL_FAILURE(focus_in(dialog, dialog.dsw->path));
    press(Qt::Key_Return);
    EXPECT_EQ(asked, QStringList { QStringLiteral("בחר קובץ נתונים") });
    EXPECT_EQ(ended(dialog), Ended::Open);
    EXPECT_EQ(dialog.dsw->path->text(), csv);
    press(Qt::Key_Escape);
    EXPECT_EQ(ended(dialog), Ended::Rejected);
}

// A test print goes out only from "הדפס": Enter in the printer list, where the keyboard opens, never
// accepts the dialog; Escape cancels it.
TEST(DialogKeys, TestPrintDialogEnterNeverPrints)
{
    for (const Qt::Key key : { Qt::Key_Return, Qt::Key_Escape }) {
        testing::FakeWindow main;
        PrintDialog dialog(main, nullptr, [] { return PrinterList { { "Office", "TSC TE210" }, "Office" }; });
        ASSERT_TRUE(dialog.go->isEnabled());
        ASSERT_NO_FATAL_FAILURE(focus_in(dialog, dialog.pr));
        press(key);
        if (key == Qt::Key_Escape) {
            EXPECT_EQ(ended(dialog), Ended::Rejected);
        } else {
            EXPECT_NE(ended(dialog), Ended::Accepted) << "Enter printed";
        }
    }
}

} // namespace
} // namespace orvanta
