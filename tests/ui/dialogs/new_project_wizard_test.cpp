/*
 * Walks the new project wizard through its four pages (name, data source, label setup, format
 * gallery) by clicking its buttons, and checks what it shows, asks and finally writes to disk. The
 * fixture points the wizard at a temporary folder and replaces the question and warning prompts
 * with handlers that record the text, so no modal box blocks a run. Data chosen on page 1 reaches
 * the template chooser when the wizard moves on to page 2, and the project object and its file
 * appear only after the last button. Tests set answer_yes before a click that may raise a
 * question.
 */
#include "ui/dialogs/new_project_wizard.h"

#include "core/dialogs/new_project.h"
#include "tests/support/program_looks.h"
#include "ui/dialogs/data_source_widget.h"
#include "ui/dialogs/format_page.h"
#include "ui/dialogs/label_setup_page.h"
#include "ui/dialogs/step_header.h"
#include "ui/dialogs/template_chooser.h"
#include "ui/widgets/prompts.h"

#include "typing.h"
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace orvanta {
namespace {

// Gives each test a visible wizard that saves into its own temporary folder, along with the lists
// of prompts raised so far, stored as "title|text".
class NewProjectWizardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The handler reads answer_yes when the question is raised, not when it is installed, so a
        // test can switch the answer between two clicks.
        previous_question = prompts::set_question_handler([this](const prompts::Question& q) {
            questions << q.title + "|" + q.text;
            return answer_yes;
        });
        previous_warning = prompts::set_warning_handler(
            [this](const prompts::Warning& w) { warnings << w.title + "|" + w.text; });
        wizard = std::make_unique<NewProjectWizard>();
        wizard->folder = dir.path();
        // Assigning the folder member does not by itself rewrite the path label, so the label is
        // brought up to date by hand.
        wizard->_update_path();
        wizard->show();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        // The wizard goes first, while the recording handlers are still in place. The earlier
        // handlers must then come back, because the ones installed in SetUp capture this fixture
        // and would dangle once it is destroyed.
        wizard.reset();
        prompts::set_question_handler(previous_question);
        prompts::set_warning_handler(previous_warning);
    }

    void click(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
    int page() const { return wizard->stack->currentIndex(); }

    // Writes the text to data.csv and returns its path; the QFile destructor closes the file, so
    // the content is on disk for the caller. A second call in the same test would overwrite the
    // first file. The open is checked with EXPECT because ASSERT cannot be used in a function that
    // returns a value.
    QString csv(const QByteArray& text)
    {
        const QString path = dir.filePath("data.csv");
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        return path;
    }

    QTemporaryDir dir;
    std::unique_ptr<NewProjectWizard> wizard;
    QStringList questions;
    QStringList warnings;
    bool answer_yes = false;
    prompts::QuestionHandler previous_question;
    prompts::WarningHandler previous_warning;
};

// Under the program's style sheet, whose floor for line edits is lower, the name box keeps its 34 px.
TEST(NewProjectWizardLooks, NameBoxIs34PixelsHigh)
{
    testing::ProgramLooks looks;
    NewProjectWizard wizard;
    wizard.show();
    // The real height is settled only once the window has been laid out and shown, so the test
    // waits for that before measuring.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&wizard));
    EXPECT_EQ(wizard.name->minimumHeight(), 34);
    EXPECT_EQ(wizard.name->height(), 34);
    // The picture is saved only when a screenshot folder is set; the checks above do not depend on
    // it.
    if (const QString out = testing::screenshot_dir(); !out.isEmpty())
        wizard.grab().save(out + QStringLiteral("/wizard_name.png"));
}

TEST_F(NewProjectWizardTest, OpensOnTheNamePage)
{
    EXPECT_EQ(wizard->windowTitle(), QStringLiteral("פרויקט חדש"));
    EXPECT_EQ(wizard->minimumSize(), QSize(900, 720));
    EXPECT_EQ(page(), 0);
    EXPECT_EQ(wizard->header->current, 0);
    EXPECT_TRUE(wizard->back->isHidden());
    EXPECT_TRUE(wizard->skip->isHidden());
    EXPECT_EQ(wizard->next->text(), QStringLiteral("הבא"));
    EXPECT_FALSE(wizard->next->isEnabled());
    EXPECT_EQ(wizard->path_lbl->text(), QDir(dir.path()).filePath(QStringLiteral("פרויקט חדש.tvlx")));
    EXPECT_EQ(wizard->project, nullptr);

    // A second wizard, left as constructed, shows the default folder that SetUp replaces in the
    // fixture's wizard.
    NewProjectWizard fresh;
    EXPECT_EQ(fresh.folder, default_projects_dir());
    EXPECT_EQ(fresh.path_lbl->text(), project_file_name(default_projects_dir(), QString()));
}

// Spaces count as no name: the button stays disabled and the path keeps the default file name.
TEST_F(NewProjectWizardTest, BlankNameKeepsNextDisabled)
{
    testing::type_text(wizard->name, QStringLiteral("   "));
    EXPECT_FALSE(wizard->next->isEnabled());
    EXPECT_TRUE(wizard->path_lbl->text().endsWith(QStringLiteral("/פרויקט חדש.tvlx")));
    // A click on the disabled button would do nothing, so the step is called directly to reach the
    // check inside it.
    wizard->_go(1);
    EXPECT_EQ(page(), 0) << "a forward move only focuses the name box";
    EXPECT_TRUE(wizard->name->hasFocus());
}

// The typed name is trimmed for the project, while the file name also loses the slash: " חלב 3/5 "
// gives the name "חלב 3/5" and the file "חלב 35.tvlx". The remaining checks follow the data
// columns into the chooser and then into the saved project.
TEST_F(NewProjectWizardTest, WalksFourPagesAndSaves)
{
    testing::type_text(wizard->name, QStringLiteral(" חלב 3/5 "));
    EXPECT_TRUE(wizard->next->isEnabled());
    const QString file = QDir(dir.path()).filePath(QStringLiteral("חלב 35.tvlx"));
    EXPECT_EQ(wizard->path_lbl->text(), file);
    click(wizard->next);
    EXPECT_EQ(page(), 1);
    EXPECT_FALSE(wizard->back->isHidden());
    EXPECT_FALSE(wizard->skip->isHidden());
    wizard->dsw->_open(csv("מוצר,מחיר,כמות\nחומוס,12.9,3\n"), QString(), 1);
    click(wizard->next);
    EXPECT_EQ(page(), 2);
    EXPECT_TRUE(wizard->skip->isHidden());
    EXPECT_TRUE(wizard->chooser->has_data);
    EXPECT_EQ(wizard->chooser->ctx_fields.size(), 3u);
    // The third member is a sample taken from the first data row, here 12.9 from the price column.
    EXPECT_EQ(wizard->chooser->ctx_fields[1], (FieldDef { "מחיר", "מחיר", "12.9" }));
    click(wizard->next);
    EXPECT_EQ(page(), 3);
    EXPECT_EQ(wizard->header->current, 3);
    EXPECT_EQ(wizard->next->text(), QStringLiteral("צור פרויקט והמשך לעריכה"));
    // With a data source the gallery holds 11 cards, one more than the 10 that the template dialog
    // offers without one.
    EXPECT_EQ(wizard->chooser->formats->cards.size(), 11u);
    click(wizard->next);

    ASSERT_NE(wizard->project, nullptr);
    EXPECT_EQ(wizard->result(), QDialog::Accepted);
    const Project& p = *wizard->project;
    EXPECT_EQ(p.name, QStringLiteral("חלב 3/5"));
    EXPECT_EQ(p.path, file);
    EXPECT_TRUE(QFileInfo::exists(file));
    ASSERT_TRUE(p.datasource.has_value());
    EXPECT_EQ(p.fields.size(), 3u);
    // The copies column is picked from the CSV headers; no step in this test selects it.
    EXPECT_EQ(p.copies_field, QStringLiteral("כמות"));
    ASSERT_EQ(p.templates.size(), 1u);
    // No template name was typed, so the suggested name built from the default 50 x 30 size is
    // used.
    EXPECT_EQ(p.templates[0]->name, QStringLiteral("מדבקה 50×30"));
    // Loading the file again shows that the project reached the disk and not only the wizard's
    // memory.
    const Project reread = Project::load(file);
    EXPECT_EQ(reread.name, p.name);
    EXPECT_EQ(reread.templates.size(), 1u);
    EXPECT_TRUE(questions.isEmpty());
}

// The question belongs to leaving the name page. Answering No stays there, answering Yes moves on,
// and the final save then replaces the file without asking again, which leaves two questions in
// total.
TEST_F(NewProjectWizardTest, ExistingFileAsksOnce)
{
    const QString file = QDir(dir.path()).filePath(QStringLiteral("מעדנייה.tvlx"));
    QFile old(file);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    // This text is not a project, so finding templates in the file at the end shows that it was
    // rewritten.
    old.write("old");
    old.close();
    testing::type_text(wizard->name, QStringLiteral("מעדנייה"));
    answer_yes = false;
    click(wizard->next);
    EXPECT_EQ(page(), 0) << "No keeps the name page";
    EXPECT_EQ(questions, QStringList { QStringLiteral("הקובץ קיים|כבר קיים פרויקט בשם הזה. להחליף אותו?") });
    answer_yes = true;
    click(wizard->next);
    EXPECT_EQ(page(), 1);
    click(wizard->skip);
    click(wizard->next);
    click(wizard->next);
    EXPECT_EQ(questions.size(), 2) << "asked only on leaving the name page";
    ASSERT_NE(wizard->project, nullptr);
    EXPECT_NE(Project::load(file).templates.size(), 0u) << "the old file was replaced";
}

// Skip must discard a file that is already open. The Copies header would otherwise be a candidate
// for the copies field, yet the project ends with no data source and an empty copies field, and
// the chooser falls back to the price format.
TEST_F(NewProjectWizardTest, SkipDropsTheChosenFile)
{
    testing::type_text(wizard->name, QStringLiteral("x"));
    click(wizard->next);
    wizard->dsw->_open(csv("qty,Copies\n1,2\n"), QString(), 1);
    click(wizard->skip);
    EXPECT_EQ(page(), 2);
    EXPECT_FALSE(wizard->chooser->has_data);
    EXPECT_TRUE(wizard->chooser->ctx_fields.empty());
    EXPECT_EQ(wizard->chooser->key, QStringLiteral("price"));
    click(wizard->next);
    click(wizard->next);
    ASSERT_NE(wizard->project, nullptr);
    EXPECT_FALSE(wizard->project->datasource.has_value());
    EXPECT_EQ(wizard->project->copies_field, QString());
}

TEST_F(NewProjectWizardTest, ContextIsSetOnlyComingFromTheDataPage)
{
    testing::type_text(wizard->name, QStringLiteral("x"));
    click(wizard->next);
    wizard->dsw->_open(csv("שם,Qty,copies\nא,1,2\n"), QString(), 1);
    click(wizard->next);
    click(wizard->next);
    EXPECT_EQ(page(), 3);
    // Emptying the list by hand makes a refill visible: it stays empty after going from page 3 to
    // 2 and forward again, and returns to 3 entries only after passing through page 1.
    wizard->chooser->ctx_fields.clear();
    click(wizard->back);
    click(wizard->next);
    EXPECT_TRUE(wizard->chooser->ctx_fields.empty()) << "back from the gallery does not set the fields again";
    click(wizard->back);
    click(wizard->back);
    EXPECT_EQ(page(), 1);
    click(wizard->next);
    EXPECT_EQ(wizard->chooser->ctx_fields.size(), 3u);
    click(wizard->next);
    click(wizard->next);
    ASSERT_NE(wizard->project, nullptr);
    // The Qty column stands first in the file, but the column named copies is the one chosen.
    EXPECT_EQ(wizard->project->copies_field, QStringLiteral("copies"));
}

// A failed save must warn, create no project and leave the wizard on its last page, so that the
// user can pick another folder and press the same button again.
TEST_F(NewProjectWizardTest, FailedSaveKeepsTheWizardOpen)
{
    // A folder under a plain file cannot be made, whoever runs the test.
    QFile blocker(dir.filePath("blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const auto previous = prompts::set_directory_handler([this](const prompts::FileRequest& r) {
        EXPECT_EQ(r.title, QStringLiteral("תיקיית הפרויקט"));
        return dir.filePath("blocker/projects");
    });
    wizard->_choose_folder();
    // The folder prompt is not covered by the fixture, so the test puts the earlier handler back
    // itself, right after the one call that needs it.
    prompts::set_directory_handler(previous);
    testing::type_text(wizard->name, QStringLiteral("x"));
    click(wizard->next);
    click(wizard->skip);
    click(wizard->next);
    click(wizard->next);
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].startsWith(QStringLiteral("שמירה נכשלה|לא ניתן לשמור בתיקייה שנבחרה:\n")));
    // The message must be longer than its fixed opening, meaning that some reason follows it.
    EXPECT_GT(warnings[0].size(), QStringLiteral("שמירה נכשלה|לא ניתן לשמור בתיקייה שנבחרה:\n").size());
    EXPECT_EQ(wizard->project, nullptr);
    EXPECT_EQ(page(), 3);
    EXPECT_TRUE(wizard->isVisible());

    // Despite its name, ok holds the handler that was replaced, and it is restored below. The new
    // handler returns a nested folder that does not exist yet, so the save has to create it.
    const auto ok = prompts::set_directory_handler(
        [this](const prompts::FileRequest&) { return dir.filePath("good/nested"); });
    wizard->_choose_folder();
    prompts::set_directory_handler(ok);
    click(wizard->next);
    ASSERT_NE(wizard->project, nullptr);
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("good/nested/x.tvlx")));
}

// Cancelling after the name page has been passed leaves the folder empty, so moving between pages
// must not create the project file early.
TEST_F(NewProjectWizardTest, CancelWritesNothing)
{
    testing::type_text(wizard->name, QStringLiteral("x"));
    click(wizard->next);
    click(wizard->cancel);
    EXPECT_EQ(wizard->result(), QDialog::Rejected);
    EXPECT_EQ(wizard->project, nullptr);
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

} // namespace
} // namespace orvanta
