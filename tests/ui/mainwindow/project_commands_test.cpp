// Commands on fields, templates and printing: what they change in the project, which questions
// they ask and what they leave on the undo stack.
#include "tests/ui/mainwindow/window_fixture.h"

#include "core/printing/stats.h"
#include "platform/recording_spooler.h"
#include "tests/support/fake_driver_printer.h"
#include "tests/support/fake_wall_clock.h"
#include "tests/support/printed_labels.h"
#include "ui/canvas/label_scene.h"
#include "ui/dialogs/field_dialog.h"
#include "ui/dialogs/print_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QStatusBar>
#include <QUndoStack>

namespace orvanta::testing {
namespace {

// Scripts the user's side of the window. A dialog is handed to dialog_answer, which stays in force
// until a test replaces it, while a yes/no question takes the next entry of yes_no. Left alone,
// dialogs are cancelled and questions answered no. A test calls open_shop() first, then sets its
// answers, then runs the command.
class ProjectCommands : public WindowTest {
protected:
    // Two templates that use the field "מחיר" through a binding and a token.
    void open_shop()
    {
        Project p;
        p.name = "חנות";
        p.fields = { { "מחיר", "", "9.90" }, { "קוד", "", "1" } };
        // The priced field also holds the copies role, so tests that add, rename or delete fields
        // can watch what becomes of that role.
        p.copies_field = "מחיר";
        auto a = std::make_shared<Template>();
        a->name = "מדבקה";
        a->elements.push_back(std::make_shared<Element>(Element { .type = "text", .source = "field", .field = "מחיר" }));
        auto b = std::make_shared<Template>();
        b->name = "מדף";
        // This template names the field only inside its text, the other one only through its
        // binding. Code that follows a field must therefore look at both forms.
        b->elements.push_back(
            std::make_shared<Element>(Element { .type = "text", .source = "mixed", .text = "רק {{מחיר}} ש\"ח" }));
        p.templates = { a, b };
        const QString path = QDir(home.path()).filePath("חנות.tvlx");
        p.save(path);
        // The window loads its own project from the saved file, and p ends with this function.
        // Tests must read and change the project through project().
        win->open_project(path);
        ASSERT_TRUE(win->_in_designer());
    }

    // Answers the next field dialog with these inputs (accepted), or cancels it.
    void answer_field_dialog(const QString& name, const QString& sample, bool copies, bool accept = true)
    {
        // The inputs are captured by value because the dialog opens later, when the arguments of
        // this call are gone. The cast to a reference throws if the command opens another kind of
        // dialog. The inputs are filled in even when the dialog is then cancelled.
        dialog_answer = [=](QDialog& dialog) {
            auto& fd = dynamic_cast<FieldDialog&>(dialog);
            fd.name->setText(name);
            fd.sample->setText(sample);
            fd.copies->setChecked(copies);
            return accept ? QDialog::Accepted : QDialog::Rejected;
        };
    }

    // Dereferences without a check, so a project has to be open before the first call.
    Project& project() { return *win->project(); }

    std::function<int(QDialog&)> dialog_answer = [](QDialog&) { return int(QDialog::Rejected); };
    // The handler looks up dialog_answer when a dialog opens, so a test can change the answer at
    // any time. The member stands after dialog_answer and is therefore built after it and
    // destroyed before it. The same order holds for yes_no and questions_.
    prompts::ScopedDialogs dialogs_ { [this](QDialog& d) { return dialog_answer(d); } };
    std::deque<bool> yes_no;
    prompts::ScopedQuestions questions_ { [this](const prompts::Question& q) {
        // The question is recorded as "title|text" before an answer is chosen, so it can be
        // checked even when the queue is empty and the answer falls back to no.
        questions.push_back(q.title + QLatin1Char('|') + q.text);
        if (yes_no.empty()) return false;
        const bool a = yes_no.front();
        yes_no.pop_front();
        return a;
    } };
};

// The name is trimmed before it is stored, but the sample keeps its outer spaces. Ticking the
// copies box takes the role from the field that held it. Adding a field marks the project dirty
// yet puts nothing on the undo stack.
TEST_F(ProjectCommands, AddingFieldsTrimsNamesRefusesDuplicatesAndMovesTheCopiesRole)
{
    open_shop();
    answer_field_dialog("  משקל  ", " 1 ק\"ג ", true);
    win->add_field();
    ASSERT_EQ(project().fields.size(), 3u);
    EXPECT_EQ(project().fields[2], (FieldDef { "משקל", "", " 1 ק\"ג " }));
    EXPECT_EQ(project().copies_field, "משקל");
    EXPECT_TRUE(win->dirty);
    EXPECT_EQ(win->undo->count(), 0);

    answer_field_dialog("מחיר", "", false);
    win->add_field();
    // The whole list is compared, so this also shows that the first, accepted field raised no
    // message.
    EXPECT_EQ(infos, QStringList { "שדה קיים|כבר קיים שדה בשם הזה." });
    EXPECT_EQ(project().fields.size(), 3u);
    // Letter case makes another name.
    answer_field_dialog("Price", "", false);
    win->add_field();
    answer_field_dialog("price", "", false);
    win->add_field();
    // Three fields plus "Price" and "price" make five, since neither is refused as a duplicate.
    EXPECT_EQ(project().fields.size(), 5u);
}

TEST_F(ProjectCommands, RenamingAFieldReachesEveryTemplateWithoutAStep)
{
    open_shop();
    win->current_template()->offset_x = 1.0;
    // Puts one step on the stack before the rename. The commit after the rename uses the same key,
    // which makes it a candidate for merging into this step.
    win->commit(QStringLiteral("tpl:offset_x"));
    answer_field_dialog("מחיר ליחידה", "9.90", true);
    win->edit_field("מחיר");
    const auto& templates = project().templates;
    EXPECT_EQ(templates[0]->elements[0]->field, "מחיר ליחידה");
    EXPECT_EQ(templates[1]->elements[0]->text, "רק {{מחיר ליחידה}} ש\"ח");
    EXPECT_EQ(project().copies_field, "מחיר ליחידה");
    // Still the one offset step: the rename changed both templates and the copies role without
    // adding its own.
    EXPECT_EQ(win->undo->count(), 1);
    // The next like edit starts a step of its own: undoing it must not bring the old name back.
    win->current_template()->offset_x = 2.0;
    win->commit(QStringLiteral("tpl:offset_x"));
    EXPECT_EQ(win->undo->count(), 2);
    // Goes back from offset 2.0 to the state before it. That state has to hold the new field name,
    // otherwise undoing an offset would leave the element bound to a field that no longer exists.
    win->undo->undo();
    EXPECT_EQ(win->current_template()->elements[0]->field, "מחיר ליחידה");

    // A name another field has changes nothing, not even the sample.
    answer_field_dialog("קוד", "555", false);
    win->edit_field("מחיר ליחידה");
    EXPECT_EQ(infos.back(), "שדה קיים|כבר קיים שדה בשם הזה.");
    EXPECT_EQ(project().get_field("מחיר ליחידה")->sample, "9.90");
    // Unticking the copies box on the copies field leaves the project without one.
    answer_field_dialog("  מחיר ליחידה ", "8", false);
    // Trimmed, the typed name equals the field's present name. That is not taken for a duplicate,
    // so the new sample is stored.
    win->edit_field("מחיר ליחידה");
    EXPECT_EQ(project().get_field("מחיר ליחידה")->sample, "8");
    EXPECT_TRUE(project().copies_field.isEmpty());
}

// The count covers bindings and text tokens alike: one bound element in the first template and one
// token in the second give the 2 in the question. Refusing leaves the project untouched and not
// dirty.
TEST_F(ProjectCommands, DeletingAFieldCountsItsUsesInEveryTemplate)
{
    open_shop();
    yes_no = { false };
    win->delete_field("מחיר");
    EXPECT_EQ(questions.back(), "מחיקת שדה|למחוק את השדה \"מחיר\"?\n2 אלמנטים מקושרים אליו ויסומנו כחסרים.");
    EXPECT_EQ(project().fields.size(), 2u);
    EXPECT_FALSE(win->dirty);
    yes_no = { true };
    win->delete_field("מחיר");
    EXPECT_EQ(project().fields.size(), 1u);
    // The copies role is not cleared along with the field: copies_field still holds the deleted
    // name.
    EXPECT_EQ(project().copies_field, "מחיר");
    EXPECT_TRUE(win->dirty);
    yes_no = { true };
    win->delete_field("קוד");
    // No element uses this field, so the question ends after its first line, without a count.
    EXPECT_EQ(questions.back(), "מחיקת שדה|למחוק את השדה \"קוד\"?");
}

// A column that a field is already tied to returns that field's name and changes nothing. For the
// second column the name is taken by a field tied elsewhere, so a new field gets the suffix " (2)"
// and keeps the plain column name in its column member.
TEST_F(ProjectCommands, BindingAColumnMakesOrFindsItsField)
{
    open_shop();
    project().fields[0].column = "מחיר מבצע";
    EXPECT_EQ(win->bind_column("מחיר מבצע"), "מחיר");
    EXPECT_FALSE(win->dirty);
    EXPECT_EQ(win->bind_column("מחיר"), "מחיר (2)");
    EXPECT_EQ(project().fields.back().column, "מחיר");
    EXPECT_TRUE(win->dirty);
}

TEST_F(ProjectCommands, TemplateDuplicatesAreNamedAndPlacedAfterTheirSource)
{
    open_shop();
    const QString first = project().templates[0]->id;
    win->duplicate_template(first);
    win->duplicate_template(first);
    QStringList names;
    for (const TemplatePtr& t : project().templates)
        names << t->name;
    // Each copy goes directly behind its source, so the second one pushes the first back. That is
    // why "(2)" stands before the copy without a number. The newest copy becomes the current
    // template.
    EXPECT_EQ(names, (QStringList { "מדבקה", "מדבקה - עותק (2)", "מדבקה - עותק", "מדף" }));
    EXPECT_EQ(win->current_template(), project().templates[1]);
    EXPECT_EQ(win->statusBar()->currentMessage(), "התבנית שוכפלה. אפשר לשנות לה גודל בפאנל המאפיינים.");
    EXPECT_EQ(win->undo->count(), 0);
    EXPECT_TRUE(win->dirty);
}

TEST_F(ProjectCommands, DeletingTemplatesKeepsOneAndMovesToTheNeighbour)
{
    open_shop();
    // These shared pointers keep both templates alive after the project drops them, so their ids
    // and addresses can still be used below.
    const TemplatePtr a = project().templates[0];
    const TemplatePtr b = project().templates[1];
    // An unknown id ends the command before it asks anything.
    win->delete_template("nosuchid");
    EXPECT_TRUE(questions.isEmpty());
    yes_no = { true };
    win->delete_template(a->id);
    EXPECT_EQ(questions.back(), "מחיקת תבנית|למחוק את התבנית \"מדבקה\"?");
    EXPECT_EQ(project().templates, std::vector<TemplatePtr> { b });
    EXPECT_EQ(win->current_template(), b);
    // With one template left the command shows a message instead of deleting. The single yes in
    // the queue was already used up by the first deletion.
    win->delete_template(b->id);
    EXPECT_EQ(infos.back(), "מחיקת תבנית|פרויקט חייב להכיל לפחות תבנית אחת.");
    EXPECT_EQ(project().templates.size(), 1u);
}

// Changes to one attribute in a row share a step, another attribute starts a new one, and setting
// the value it already has adds none. Values 1.5 and 2.0 for offset_x are thus one step, and two
// undos lead back to 0.0, not to 1.5.
TEST_F(ProjectCommands, TemplateSettingsMergeByAttribute)
{
    open_shop();
    win->set_template_attr("offset_x", 1.5);
    win->set_template_attr("offset_x", 2.0);
    EXPECT_EQ(win->undo->count(), 1);
    win->set_template_attr("offset_y", 1.0);
    EXPECT_EQ(win->undo->count(), 2);
    win->set_template_attr("offset_y", 1.0);
    EXPECT_EQ(win->undo->count(), 2);
    win->undo->undo();
    win->undo->undo();
    EXPECT_DOUBLE_EQ(win->current_template()->offset_x, 0.0);
}

// The test-print dialog answered with a printer of this name on the given route.
std::function<int(QDialog&)> print_dialog_answer(const QString& printer, const QString& route, bool remember, int copies)
{
    return [=](QDialog& dialog) {
        auto& pd = dynamic_cast<PrintDialog&>(dialog);
        pd.pr->addItem(printer, printer);
        // The printer just added is the last entry, whatever printers the dialog listed by itself.
        // The route is set after it, so it is the final choice.
        pd.pr->setCurrentIndex(pd.pr->count() - 1);
        pd.mode->setCurrentIndex(pd.mode->findData(route));
        pd.remember->setChecked(remember);
        pd.copies->setValue(copies);
        return int(QDialog::Accepted);
    };
}

TEST_F(ProjectCommands, TestPrintRemembersOnlyWhenAskedAndStoresAutoForTheSuggestedRoute)
{
    open_shop();
    auto log = std::make_shared<RecordingSpooler::Log>();
    // The spooler stands in for the real one while this object lives. It writes into the shared
    // log, where the test can read the bytes sent and the steps taken.
    ScopedRawSpooler spooler(RecordingSpooler::factory(log));
    Template& t = *win->current_template();

    dialog_answer = print_dialog_answer("TSC TE200", "tspl", false, 2);
    win->test_print();
    // Without the tick the job goes out, but the template keeps its empty printer and no step is
    // recorded.
    EXPECT_TRUE(t.printer.isEmpty());
    EXPECT_EQ(win->undo->count(), 0);
    EXPECT_EQ(win->statusBar()->currentMessage(), "✓ נשלח ל-TSC TE200 · RAW · TSPL · 2 מדבקות");
    EXPECT_TRUE(log->written.startsWith("SIZE"));

    dialog_answer = print_dialog_answer("TSC TE200", "tspl", true, 1);
    win->test_print();
    EXPECT_EQ(t.printer, "TSC TE200");
    // "tspl" is the suggested route for this printer and is stored as "auto". Choosing "zpl" for
    // the same printer below departs from the suggestion and is stored by name.
    EXPECT_EQ(t.mode, "auto");
    EXPECT_EQ(win->undo->count(), 1);
    // The same choice again records nothing.
    win->test_print();
    EXPECT_EQ(win->undo->count(), 1);
    dialog_answer = print_dialog_answer("TSC TE200", "zpl", true, 1);
    win->test_print();
    EXPECT_EQ(t.mode, "zpl");
    EXPECT_EQ(win->undo->count(), 2);

    // A failing printer: the box shows the error, the remembered choice stays as one step.
    log->failing_steps << "open";
    dialog_answer = print_dialog_answer("Zebra GK420", "zpl", true, 1);
    win->test_print();
    ASSERT_FALSE(warnings.isEmpty());
    EXPECT_TRUE(warnings.back().startsWith("ההדפסה נכשלה|"));
    EXPECT_EQ(t.printer, "Zebra GK420");
    // For this printer "zpl" is the suggested route, so the stored mode returns from "zpl" to
    // "auto" although the dialog was given the same route as before.
    EXPECT_EQ(t.mode, "auto");
}

// A test print's copies are one label with the moment its print started: started a tenth of a
// second before midnight, every copy on every route shows the evening's date and time, though the
// clock moves on meanwhile. Read back by ZXing from the spooler's bytes and the driver's pages.
TEST_F(ProjectCommands, TestPrintCopiesCarryTheMomentThePrintStarted)
{
    open_shop();
    auto log = std::make_shared<RecordingSpooler::Log>();
    ScopedRawSpooler spooler(RecordingSpooler::factory(log));
    auto driver = std::make_shared<FakeDriverLog>();
    ScopedDriverPrinter driver_printer(FakeDriverPrinter::factory(driver));
    Template& t = *win->current_template();
    show_moment(t);
    // The counter gives the "12" at the front of the expected label. As copies are one label, it
    // reads 12 on all three and does not go on to 13 and 14.
    t.counter_start = 12;
    FakeWallClock wall(before_midnight(), 400);
    win->print_clock = wall.clock();
    const struct {
        const char* printer;
        const char* route;
    } cases[] = {
        /*0*/ { "TSC TE200", "tspl" },
        /*1*/ { "Zebra GK420", "zpl" },
        /*2*/ { "Office Laser", "driver" },
    };
    for (const auto& c : cases) {
        log->written.clear();
        driver->finished_pages.clear();
        // Every round starts from the same moment with an empty log. Otherwise bytes, pages or
        // time left by the route before would show up in this one.
        wall.set(before_midnight());
        const int readings = wall.readings();
        dialog_answer = print_dialog_answer(c.printer, c.route, false, 3);
        win->test_print();
        ASSERT_TRUE(warnings.isEmpty()) << warnings.join(u'\n').toStdString();
        const QString label = QStringLiteral("12 2026-12-31 23:59");
        EXPECT_TRUE(same_labels(printed_codes(QString::fromLatin1(c.route), log->written, *driver, t.columns),
            { label, label, label }))
            << c.route;
        // The count of readings runs on across the rounds, so only the difference matters: one
        // reading for three copies. A second reading could fall after midnight and give a copy the
        // next day's date.
        EXPECT_EQ(wall.readings(), readings + 1) << c.route;
    }
}

// Two conditions are checked before any question: a printer must be set, and its route must be a
// RAW one. Only then is the user asked, and only a yes sends the command.
TEST_F(ProjectCommands, SensorCalibrationSendsTheRouteCommand)
{
    open_shop();
    auto log = std::make_shared<RecordingSpooler::Log>();
    ScopedRawSpooler spooler(RecordingSpooler::factory(log));
    Template& t = *win->current_template();

    win->sensor_calibrate();
    EXPECT_EQ(infos.back(), "בחר מדפסת|בחר קודם מדפסת לתבנית (בפאנל המאפיינים, תחת \"מדפסת\").");
    t.printer = "Office Laser";
    win->sensor_calibrate();
    EXPECT_TRUE(infos.back().startsWith("כיול חיישן|כיול חיישן זמין במסלולי RAW בלבד"));
    EXPECT_TRUE(questions.isEmpty());

    t.printer = "TSC TE200";
    // The first call is declined and must write nothing. The second is confirmed, and the exact
    // comparison shows that the command is all that was sent.
    yes_no = { false, true };
    win->sensor_calibrate();
    EXPECT_TRUE(log->written.isEmpty());
    win->sensor_calibrate();
    EXPECT_EQ(log->written, QByteArray("GAPDETECT\r\n"));
    EXPECT_TRUE(log->steps.contains("start_document Orvanta - sensor calibration"));
    EXPECT_EQ(win->statusBar()->currentMessage(), "✓ פקודת כיול חיישן נשלחה");
}

TEST_F(ProjectCommands, CalibrationCountsAtLeastOneColumnAndSurvivesALostCount)
{
    open_shop();
    auto log = std::make_shared<RecordingSpooler::Log>();
    ScopedRawSpooler spooler(RecordingSpooler::factory(log));
    Template& t = *win->current_template();
    t.printer = "TSC TE200";
    // A column count of 0 is treated as 1, so 5 rows give 5 labels. With 2 columns below, the same
    // 5 rows give 10.
    t.columns = 0;
    yes_no = { true };
    win->calibration_print();
    EXPECT_TRUE(questions.back().startsWith("מדבקות כיול|להדפיס 5 מדבקות כיול (5 שורות) ל-TSC TE200?"));
    EXPECT_EQ(win->statusBar()->currentMessage(), "✓ נשלחו מדבקות כיול ל-TSC TE200");
    EXPECT_EQ(stats::get()["by_source"]["calibration"], 5);

    // A statistics file that cannot be written does not make the sent labels a failure.
    QFile::remove(stats::path());
    // A folder now stands where the statistics file belongs, so the file cannot be written.
    QDir().mkpath(stats::path());
    t.columns = 2;
    yes_no = { true };
    win->calibration_print();
    EXPECT_TRUE(questions.back().startsWith("מדבקות כיול|להדפיס 10 מדבקות כיול"));
    EXPECT_TRUE(warnings.isEmpty());
    EXPECT_EQ(win->statusBar()->currentMessage(), "✓ נשלחו מדבקות כיול ל-TSC TE200");
}

TEST_F(ProjectCommands, PrintingWithoutRowsOffersToConnectAFile)
{
    open_shop();
    int jobs = 0;
    // The runner is shared by all windows, so the original is kept and put back at the end. The
    // replacement refers to the local jobs counter and must not stay installed after this test.
    const MainWindow::PrintJobRunner program_runner = MainWindow::print_job_runner();
    MainWindow::print_job_runner() = [&](MainWindow*) { ++jobs; };
    yes_no = { false };
    win->print_from_file();
    EXPECT_EQ(questions.back(), "הדפסה מהקובץ|לפרויקט עדיין לא מחובר קובץ אקסל / CSV.\n\nלחבר קובץ עכשיו?");
    EXPECT_EQ(jobs, 0);

    // With rows loaded the print job opens without a question.
    const QString csv = QDir(home.path()).filePath("מוצרים.csv");
    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("מחיר,שם\n12.5,חלב\n");
    file.close();
    // Yes, then the connect dialog cancelled: no print job.
    yes_no = { true };
    win->print_from_file();
    EXPECT_EQ(questions.size(), 2);
    EXPECT_EQ(jobs, 0);
    project().datasource = DataSource { csv };
    // Setting the data source alone brings in no rows; they are loaded here, before the print
    // command looks for them.
    win->load_data();
    win->print_from_file();
    EXPECT_EQ(jobs, 1);
    MainWindow::print_job_runner() = program_runner;
}

} // namespace
} // namespace orvanta::testing
