/*
 * Walks through four stacked pages and turns their inputs into a saved project. Every page change
 * goes through _go, which checks the name page, hands the data file's fields to the chooser on the
 * way to the size page and has the gallery rebuilt before it is shown. A step past the last page
 * calls _finish, which builds the project, saves it and accepts the dialog. The chooser supplies
 * the last two pages and lives as long as the wizard, so what was set on one page is still there
 * after going back.
 */
#include "ui/dialogs/new_project_wizard.h"

#include "core/datasource/datasource.h"
#include "core/dialogs/new_project.h"
#include "platform/system_error_text.h"
#include "core/model/unicode_text.h"
#include "ui/dialogs/data_source_widget.h"
#include "ui/dialogs/dialog_kit.h"
#include "ui/dialogs/format_page.h"
#include "ui/dialogs/label_setup_page.h"
#include "ui/dialogs/step_header.h"
#include "ui/dialogs/template_chooser.h"
#include "ui/widgets/prompts.h"
#include "ui/widgets/screen_fit.h"
#include "ui/widgets/widgets.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <filesystem>
#include <system_error>

namespace orvanta {

namespace {

// Must equal the number of pages put in the stack and of steps in the header. _go finishes at this
// index: from page 3 a step of +1 gives 4.
constexpr int PAGE_COUNT = 4;

// Hands back the page's layout through the last parameter, so the caller can add the contents
// under the heading. The constructor reuses one variable for all pages and must fill each page
// before asking for the next.
QWidget* page(const QString& heading, const QString& subtitle, int spacing, QVBoxLayout*& layout)
{
    auto* widget = new QWidget;
    layout = new QVBoxLayout(widget);
    layout->setSpacing(spacing);
    layout->addWidget(title(heading, QStringLiteral("H2")));
    if (!subtitle.isEmpty()) layout->addWidget(muted(subtitle));
    return widget;
}

// The folder with any missing parents; the system's description of the failure otherwise.
QString make_folder(const QString& folder)
{
    // With an error_code the call reports a file system failure here instead of throwing. A folder
    // that already exists is no error, so an empty string comes back for it too.
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(folder.toStdU16String()), error);
    if (error) return system_error_text(error.value());
    return QString();
}

} // namespace

NewProjectWizard::NewProjectWizard(QWidget* parent)
    : QDialog(parent)
    , folder(default_projects_dir())
{
    setWindowTitle(QStringLiteral("פרויקט חדש"));
    keep_on_screen(*this, QSize(900, 720));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 18, 24, 18);
    layout->setSpacing(14);
    header = new StepHeader({ QStringLiteral("שם הפרויקט"), QStringLiteral("קובץ נתונים"),
        QStringLiteral("הגדרות מדבקה"), QStringLiteral("פורמט") });
    layout->addWidget(header);
    stack = new QStackedWidget;
    layout->addWidget(stack, 1);

    QVBoxLayout* page_layout = nullptr;
    QWidget* name_page = page(QStringLiteral("איך נקרא לפרויקט?"),
        QStringLiteral("פרויקט מכיל תבנית אחת או יותר, וקובץ נתונים משותף לכולן."), 10, page_layout);
    name = new QLineEdit;
    name->setPlaceholderText(QStringLiteral("לדוגמה: מדבקות מעדנייה"));
    name->setMinimumHeight(34);
    // The application sheet's floor for line edits replaces the widget's own minimum when it is
    // polished; this floor, with the sheet's padding (3 px) and border (1 px), keeps the 34 px.
    name->setStyleSheet(QStringLiteral("font-size: 12pt; min-height: 26px;"));
    connect(name, &QLineEdit::textChanged, this, [this] { _update_path(); });
    page_layout->addWidget(name);
    path_lbl = muted(QString(), QStringLiteral("Faint"));
    // The path contains what the user types, which must appear literally even when it looks like
    // markup.
    path_lbl->setTextFormat(Qt::PlainText);
    // A path reads from left to right even inside a right-to-left window.
    path_lbl->setLayoutDirection(Qt::LeftToRight);
    auto* folder_button = new QPushButton(QStringLiteral("שנה תיקייה…"));
    folder_button->setObjectName(QStringLiteral("Link"));
    connect(folder_button, &QPushButton::clicked, this, [this] { _choose_folder(); });
    auto* path_row = new QHBoxLayout;
    path_row->addWidget(path_lbl, 1);
    path_row->addWidget(folder_button);
    page_layout->addLayout(path_row);
    page_layout->addStretch(1);
    stack->addWidget(scrolling(name_page));

    QWidget* data_page = page(QStringLiteral("מאיפה מגיעים הנתונים?"),
        QStringLiteral("כל כותרת עמודה תהפוך לשדה שאפשר לגרור למדבקה. אפשר לדלג ולהוסיף שדות ידנית."), 8,
        page_layout);
    dsw = new DataSourceWidget;
    page_layout->addWidget(dsw, 1);
    stack->addWidget(scrolling(data_page));

    // Starts without any data context; _go supplies it on the way to the size page.
    chooser = std::make_unique<TemplateChooser>();
    QWidget* size_page = page(QStringLiteral("גודל המדבקה ומבנה הגליל"),
        QStringLiteral("מדוד בסרגל על הגליל. התצוגה מראה כמה מדבקות יש בכל שורה."), 8, page_layout);
    page_layout->addWidget(chooser->setup, 1);
    stack->addWidget(scrolling(size_page));
    QWidget* format_page = page(QStringLiteral("בחר פורמט התחלתי"), QString(), 8, page_layout);
    page_layout->addWidget(chooser->formats, 1);
    stack->addWidget(scrolling(format_page));

    auto* buttons = new QHBoxLayout;
    cancel = _btn(QStringLiteral("ביטול"), false, [this] { reject(); });
    buttons->addWidget(cancel);
    buttons->addStretch(1);
    skip = _btn(QStringLiteral("דלג, בלי קובץ"), false, [this] { _go(1, true); });
    skip->setObjectName(QStringLiteral("Link"));
    buttons->addWidget(skip);
    back = _btn(QStringLiteral("הקודם"), false, [this] { _go(-1); });
    buttons->addWidget(back);
    next = _btn(QStringLiteral("הבא"), true, [this] { _go(1); });
    buttons->addWidget(next);
    layout->addLayout(buttons);
    // Enter moves on while "הבא" can; the folder button and the others never take it over.
    make_main_action(*this, next);

    _update_path();
    _go(0);
}

// The pages live in the stack; the chooser that they point to goes only after them.
NewProjectWizard::~NewProjectWizard()
{
    // The chooser is a member and would be destroyed before QDialog deletes its remaining
    // children. Deleting the stack here reverses that order, and Qt takes it off the dialog's
    // child list, so it isn't deleted twice.
    delete stack;
}

void NewProjectWizard::_choose_folder()
{
    const QString chosen = prompts::existing_directory(this, QStringLiteral("תיקיית הפרויקט"), folder);
    // An empty result means the choice was cancelled, and the folder stays as it was.
    if (chosen.isEmpty()) return;
    folder = chosen;
    _update_path();
}

void NewProjectWizard::_update_path()
{
    path_lbl->setText(_file_name());
    // Blocks the way forward only on the name page: a name of spaces disables the button at index
    // 0, while later pages leave it enabled. The pointer is null until the buttons are built.
    if (next) next->setEnabled(!trim_unicode(name->text()).isEmpty() || stack->currentIndex() != 0);
}

// The path label, the check for an existing file and the save all take the path from here, so the
// file shown is the one written.
QString NewProjectWizard::_file_name() const
{
    return project_file_name(folder, name->text());
}

// Works out the target index first and returns before touching the stack if the step is refused or
// ends the wizard. Otherwise the target page is prepared, shown, and then the buttons are set to
// match it.
void NewProjectWizard::_go(int d, bool skip_data)
{
    const int c = stack->currentIndex();
    int i = c + d;
    if (d > 0 && c == 0) {
        if (trim_unicode(name->text()).isEmpty()) {
            name->setFocus();
            return;
        }
        // Asked on each step forward from the name page, so coming back and going on asks again.
        // Declining leaves the wizard on this page, where the name or folder can be changed.
        if (QFileInfo::exists(_file_name())
            && !prompts::question(
                this, QStringLiteral("הקובץ קיים"), QStringLiteral("כבר קיים פרויקט בשם הזה. להחליף אותו?")))
            return;
    }
    // Drops a file chosen earlier, before the step to the size page reads the headers below.
    if (d > 0 && c == 1 && skip_data) {
        dsw->path->clear();
        dsw->rows.clear();
    }
    if (i >= PAGE_COUNT) {
        _finish();
        return;
    }
    // A step back from the first page would give -1 and stays at 0.
    i = std::max(0, i);
    // Refreshed only when moving forward, that is, when coming from the data page. Going back from
    // the gallery keeps the context, as the data can't have changed in between.
    if (i == 2 && d > 0) {
        const QStringList hs = dsw->headers();
        chooser->set_context(fields_from_headers(hs, dsw->first_record()), !hs.isEmpty());
    }
    // Runs on every arrival because the label size may have been changed on the page before.
    if (i == 3) chooser->show_formats();
    stack->setCurrentIndex(i);
    header->set(i);
    if (i == 3) {
        // The gallery's cards have a fixed size: the dialog grows to show every row rather than squeeze
        // them. The gallery was rebuilt while hidden, so its new size has not reached the outer layout.
        stack->updateGeometry();
        layout()->invalidate();
        grow_minimum_on_screen(*this, layout()->totalMinimumSize());
    }
    back->setVisible(i > 0);
    skip->setVisible(i == 1);
    next->setText(i == PAGE_COUNT - 1 ? QStringLiteral("צור פרויקט והמשך לעריכה") : QStringLiteral("הבא"));
    focus_first_field(*stack->currentWidget());
    // Must follow setCurrentIndex, since the button's state depends on the page now shown.
    _update_path();
}

// Builds a fresh project on each attempt and hands it to the member only after a successful save.
// After a failure the dialog stays open with the member still null, so the user can go back, pick
// another folder and try again.
void NewProjectWizard::_finish()
{
    auto p = std::make_unique<Project>();
    p->name = trim_unicode(name->text());
    if (const auto ds = dsw->datasource()) {
        p->datasource = *ds;
        p->fields = fields_from_headers(dsw->headers(), dsw->first_record());
        p->copies_field = copies_field_of(p->fields);
    }
    // Comes after the fields are set, because build receives the project itself.
    p->templates.push_back(chooser->build(*p, dsw->headers()));

    QString problem = make_folder(folder);
    // Saving is tried only once the folder is there; either failure ends in the same warning
    // below.
    if (problem.isEmpty()) {
        try {
            p->save(_file_name());
        } catch (const ProjectError& e) {
            problem = e.message();
        }
    }
    if (!problem.isEmpty()) {
        prompts::warning(
            this, QStringLiteral("שמירה נכשלה"), QStringLiteral("לא ניתן לשמור בתיקייה שנבחרה:\n") + problem);
        return;
    }
    project = std::move(p);
    accept();
}

} // namespace orvanta
