/*
 * Moves the main window between the welcome page, an open project and a saved one. Creating and
 * opening both end in set_project, which installs the project and rebuilds the state that hangs on
 * it, while _confirm_discard asks first where unsaved edits would be lost. The methods share
 * project_, template_ and dirty. Clear dirty before calling set_project, because that draws the
 * title from it. save and save_as call each other, and the project's path decides which one
 * carries on.
 */
#include "ui/mainwindow/mainwindow.h"

#include "core/designer/window_text.h"
#include "ui/canvas/label_scene.h"
#include "ui/dialogs/new_project_wizard.h"
#include "ui/mainwindow/welcome_page.h"
#include "ui/theme/theme.h"
#include "ui/widgets/prompts.h"

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGraphicsScene>
#include <QPushButton>
#include <QStackedWidget>
#include <QStatusBar>
#include <QUndoStack>
#include <stdexcept>

namespace orvanta {

namespace {

QString project_filter()
{
    return QStringLiteral("פרויקט ") + QString::fromUtf8(theme::APP_NAME) + QStringLiteral(" (*") + FILE_EXT
        + QLatin1Char(')');
}

// The match is case-sensitive: a name ending in the extension in other letter case gets it added
// again.
QString with_extension(const QString& path)
{
    return path.endsWith(FILE_EXT, Qt::CaseSensitive) ? path : path + FILE_EXT;
}

// The step-by-step wizard: it writes the new project's file itself and hands the project over.
std::optional<Project> wizard_project(MainWindow* win)
{
    NewProjectWizard wizard(win);
    if (prompts::exec_dialog(wizard) != QDialog::Accepted || !wizard.project) return std::nullopt;
    return std::move(*wizard.project);
}

// Copies the file with its time stamps, as a shop owner's copy of the example should look.
void copy_with_times(const QString& source, const QString& copy)
{
    // QFile::copy refuses to overwrite, so an existing target throws here; open_example tests for
    // one beforehand.
    if (!QFile::copy(source, copy))
        throw std::runtime_error("cannot copy " + source.toStdString() + " to " + copy.toStdString());
    QFile file(copy);
    const QFileInfo info(source);
    // ReadWrite opens without truncating, where WriteOnly alone would empty the fresh copy. If the
    // file cannot be opened, the copy stays with the times it has.
    if (file.open(QIODevice::ReadWrite)) {
        file.setFileTime(info.lastModified(), QFileDevice::FileModificationTime);
        file.setFileTime(info.lastRead(), QFileDevice::FileAccessTime);
    }
}

} // namespace

// Returned by reference so that a caller can install its own runner; while it is empty,
// new_project uses the wizard.
MainWindow::NewProjectRunner& MainWindow::new_project_runner()
{
    static NewProjectRunner runner;
    return runner;
}

// True lets the caller go on. Choosing Save passes on the result of save(), so a cancelled file
// dialog or a failed write keeps the project open.
bool MainWindow::_confirm_discard()
{
    if (!dirty) return true;
    const prompts::Answer answer = prompts::ask(this, QStringLiteral("שינויים שלא נשמרו"),
        discard_question_text(project_ ? project_->name : QString()),
        { prompts::Answer::Save, prompts::Answer::Discard, prompts::Answer::Cancel });
    if (answer == prompts::Answer::Save) return save();
    return answer == prompts::Answer::Discard;
}

void MainWindow::new_project()
{
    if (project_ && !_confirm_discard()) return;
    const NewProjectRunner& runner = new_project_runner();
    std::optional<Project> made = runner ? runner(this) : wizard_project(this);
    if (!made) return;
    const QString path = made->path;
    dirty = false;
    set_project(std::move(*made));
    _push_recent(path);
}

// Calls open_project_file directly: after Discard the dirty flag is still set, so open_project
// would ask a second time.
void MainWindow::open_dialog()
{
    if (project_ && !_confirm_discard()) return;
    const QString start = project_ ? QFileInfo(project_->path).path() : default_projects_dir();
    const QString path = prompts::open_file_name(this, QStringLiteral("פתח פרויקט"), start, project_filter());
    if (path.isEmpty()) return;
    // The dirty flag is cleared by a successful load only: a file that fails to open must leave
    // the open project's unsaved changes guarded by the question.
    open_project_file(path);
}

void MainWindow::open_project(const QString& path)
{
    // project_ is tested too because show_welcome drops the project without clearing dirty.
    if (project_ && dirty && !_confirm_discard()) return;
    open_project_file(path);
}

void MainWindow::open_project_file(const QString& given_path)
{
    // A relative path would change meaning with the working folder; the project and the recent
    // list keep the file's absolute path.
    const QString path = given_path.isEmpty() ? given_path : QFileInfo(given_path).absoluteFilePath();
    // Only the load sits inside the try, so an exception from set_project is not reported as a
    // failed open.
    std::optional<Project> loaded;
    try {
        loaded = Project::load(path);
    } catch (const ProjectError& error) {
        prompts::warning(this, QStringLiteral("פתיחה נכשלה"), open_failed_text(error.message()));
        return;
    } catch (const std::exception& error) {
        prompts::warning(
            this, QStringLiteral("פתיחה נכשלה"), open_failed_text(QString::fromUtf8(error.what())));
        return;
    }
    dirty = false;
    set_project(std::move(*loaded));
    _push_recent(path);
}

void MainWindow::open_example()
{
    const QString target = QDir(default_projects_dir()).filePath(QStringLiteral("דוגמה"));
    if (!QDir().mkpath(target)) throw std::runtime_error("cannot create the folder " + target.toStdString());
    const QDir examples(examples_dir());
    if (!examples.exists())
        throw std::runtime_error("no examples folder at " + examples.path().toStdString());
    QString to_open;
    // The entries come unsorted, so with several project files the last one listed is opened.
    for (const QString& name : examples.entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Unsorted)) {
        const QString copy = QDir(target).filePath(name);
        // A copy that exists keeps what the user saved into it.
        if (!QFileInfo::exists(copy)) copy_with_times(examples.filePath(name), copy);
        if (name.endsWith(FILE_EXT, Qt::CaseSensitive)) to_open = copy;
    }
    if (!to_open.isEmpty()) open_project(to_open);
}

void MainWindow::set_project(Project p)
{
    project_ = std::make_unique<Project>(std::move(p));
    thumbs.clear();
    // The old steps find their template by id in the project that is now gone.
    undo->clear();
    _snaps.clear();
    for (const TemplatePtr& t : project_->templates)
        _snaps[t->id] = snapshot_of(*t);
    // Keeps front() below valid. The added template missed the loop above, so switch_template
    // takes its baseline.
    if (project_->templates.empty()) project_->templates.push_back(std::make_shared<Template>());
    // Without this reset switch_template could take the new template for the one already shown and
    // return early.
    template_ = nullptr;
    stack->setCurrentIndex(1);
    load_data();
    switch_template(project_->templates.front()->id);
    const QString mode = records.empty() ? QStringLiteral("sample") : QStringLiteral("data");
    preview_set_mode(mode);
    preview_mode = mode;
    _title();
    canvas_fit_later();
}

void MainWindow::show_welcome()
{
    if (project_ && !_confirm_discard()) return;
    welcome->refresh(_recent());
    stack->setCurrentIndex(0);
    // The canvas keeps showing the last label, but never reaches into the project being dropped.
    canvas_forget_project();
    project_.reset();
    template_ = nullptr;
    setWindowTitle(
        welcome_window_title(QString::fromUtf8(theme::APP_NAME), QString::fromUtf8(theme::APP_SUB)));
}

void MainWindow::closeEvent(QCloseEvent* e)
{
    if (project_ && !_confirm_discard()) {
        e->ignore();
        return;
    }
    // From here the scene tells the window nothing, also while the widgets are destroyed.
    scene_->blockSignals(true);
    e->accept();
}

// True only once the file is written, which _confirm_discard relies on. A project without a path
// goes through save_as, which comes back here with one.
bool MainWindow::save()
{
    if (!project_) return false;
    if (project_->path.isEmpty()) return save_as();
    try {
        project_->save();
    } catch (const ProjectError& error) {
        prompts::warning(this, QStringLiteral("שמירה נכשלה"), error.message());
        return false;
    }
    dirty = false;
    _title();
    _push_recent(project_->path);
    statusBar()->showMessage(QStringLiteral("הפרויקט נשמר"), 3000);
    return true;
}

bool MainWindow::save_as()
{
    if (!project_) return false;
    const QString start = project_->path.isEmpty() ? default_projects_dir() : project_->path;
    const QString chosen = prompts::save_file_name(this, QStringLiteral("שמור בשם"), start, project_filter());
    if (chosen.isEmpty()) return false;
    project_->path = with_extension(chosen);
    return save();
}

void MainWindow::_title()
{
    if (!project_) return;
    setWindowTitle(project_window_title(project_->name, dirty, QString::fromUtf8(theme::APP_NAME)));
    proj_lbl->setText(project_button_text(project_->name, dirty));
}

void MainWindow::mark_dirty()
{
    // Only the first edit after a save or load needs a new title.
    if (dirty) return;
    dirty = true;
    _title();
}

} // namespace orvanta
