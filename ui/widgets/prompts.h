#pragma once

#include <QString>

#include <functional>
#include <vector>

class QAction;
class QDialog;
class QMenu;
class QPoint;
class QWidget;

namespace orvanta::prompts {

// Every message box of the program goes through here, so that a test can answer it instead of
// waiting on a modal window.
struct Warning {
    QWidget* parent;
    QString title;
    QString text;
};
using WarningHandler = std::function<void(const Warning&)>;

// A modal warning box with the single OK button; its text is shown as plain text, never as markup.
void warning(QWidget* parent, const QString& title, const QString& text);

// Replaces the box with `handler` (an empty handler brings the box back); returns the one before.
WarningHandler set_warning_handler(WarningHandler handler);

// An information box with the single OK button, plain text. Answered by the same kind of handler
// as warnings, kept apart so a test can tell the two boxes.
void information(QWidget* parent, const QString& title, const QString& text);
WarningHandler set_information_handler(WarningHandler handler);

// The standard buttons of a question box; the toolkit gives them their own texts.
enum class Answer { Save, Discard, Cancel, Yes, No };

struct Question {
    QWidget* parent;
    QString title;
    QString text;
    std::vector<Answer> buttons; // in the order they are offered
};
using QuestionHandler = std::function<Answer(const Question&)>;

// A modal question box, plain text, with the given buttons and no default of our own. Closing
// the box or pressing Escape answers Cancel when it is offered, else No.
Answer ask(QWidget* parent, const QString& title, const QString& text, const std::vector<Answer>& buttons);
QuestionHandler set_question_handler(QuestionHandler handler);

// One file dialog: open or save, with its caption, start (a folder or a file) and filter.
struct FileRequest {
    QWidget* parent;
    QString caption;
    QString start;
    QString filter;
    bool save;
};
using FileHandler = std::function<QString(const FileRequest&)>;

// The chosen path, or the empty text when the dialog was cancelled.
QString open_file_name(QWidget* parent, const QString& caption, const QString& start, const QString& filter);
QString save_file_name(QWidget* parent, const QString& caption, const QString& start, const QString& filter);
FileHandler set_file_handler(FileHandler handler);

// A pop-up menu at a screen position; the triggered action or nullptr. A handler answers with
// one of the menu's own actions.
using MenuHandler = std::function<QAction*(QMenu& menu, const QPoint& pos)>;
QAction* exec_menu(QMenu& menu, const QPoint& pos);
MenuHandler set_menu_handler(MenuHandler handler);

// Runs a modal dialog and returns its result (QDialog::Accepted or Rejected). A handler may fill
// the dialog's inputs and returns the result in place of the user.
using DialogHandler = std::function<int(QDialog& dialog)>;
int exec_dialog(QDialog& dialog);
DialogHandler set_dialog_handler(DialogHandler handler);

// Installs a handler for the life of a scope and puts the previous one back afterwards.
template <class Handler, Handler (*Set)(Handler)> class Scoped {
public:
    explicit Scoped(Handler handler)
        : previous_(Set(std::move(handler)))
    {
    }
    ~Scoped() { Set(std::move(previous_)); }
    Scoped(const Scoped&) = delete;
    Scoped& operator=(const Scoped&) = delete;

private:
    Handler previous_;
};

using ScopedWarnings = Scoped<WarningHandler, &set_warning_handler>;
using ScopedInformation = Scoped<WarningHandler, &set_information_handler>;
using ScopedQuestions = Scoped<QuestionHandler, &set_question_handler>;
using ScopedFiles = Scoped<FileHandler, &set_file_handler>;
using ScopedMenus = Scoped<MenuHandler, &set_menu_handler>;
using ScopedDialogs = Scoped<DialogHandler, &set_dialog_handler>;

} // namespace orvanta::prompts
