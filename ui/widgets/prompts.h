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

// An information box with the single OK button, plain text; its own handler, so a test can tell it
// from a warning.
void information(QWidget* parent, const QString& title, const QString& text);
WarningHandler set_information_handler(WarningHandler handler);

// A Yes/No question box (plain text); true only for Yes.
struct Question {
    QWidget* parent;
    QString title;
    QString text;
};
using QuestionHandler = std::function<bool(const Question&)>;
bool question(QWidget* parent, const QString& title, const QString& text);
QuestionHandler set_question_handler(QuestionHandler handler);

// A warning box with details under its text and two buttons of its own, the first the default;
// true only when that first button is clicked (the second, Escape or closing give false).
struct Confirm {
    QWidget* parent;
    QString title;
    QString text;
    QString details;
    QString accept_text;
    QString reject_text;
};
using ConfirmHandler = std::function<bool(const Confirm&)>;
bool confirm(const Confirm& request);
ConfirmHandler set_confirm_handler(ConfirmHandler handler);

// A question box with a choice of standard buttons, which carry the toolkit's own texts.
enum class Answer { Save, Discard, Cancel, Yes, No };
struct Choice {
    QWidget* parent;
    QString title;
    QString text;
    std::vector<Answer> buttons; // in the order they are offered
};
using ChoiceHandler = std::function<Answer(const Choice&)>;
// No default button of our own. Closing the box or Escape answers Cancel when it is offered, else No.
Answer ask(QWidget* parent, const QString& title, const QString& text, const std::vector<Answer>& buttons);
ChoiceHandler set_choice_handler(ChoiceHandler handler);

// The file dialogs: the chosen path, or the empty text when the user cancels. `filter` is unused
// by the folder dialog. `dir` may name a file, whose folder the dialog opens with its name filled in.
struct FileRequest {
    QWidget* parent;
    QString title;
    QString dir;
    QString filter;
};
using FileHandler = std::function<QString(const FileRequest&)>;
QString open_file_name(QWidget* parent, const QString& title, const QString& dir, const QString& filter);
FileHandler set_open_file_handler(FileHandler handler);
QString save_file_name(QWidget* parent, const QString& title, const QString& dir, const QString& filter);
FileHandler set_save_file_handler(FileHandler handler);
QString existing_directory(QWidget* parent, const QString& title, const QString& dir);
FileHandler set_directory_handler(FileHandler handler);

// A pop-up menu run modally at a screen position. The chosen entry is triggered, so what is connected
// to the entries runs whoever answered; returns that entry, or null when the menu was dismissed.
using MenuHandler = std::function<QAction*(QMenu& menu, const QPoint& global_pos)>;
QAction* popup_menu(QMenu& menu, const QPoint& global_pos);

// Replaces the menu's own loop with `handler` (an empty handler brings it back); returns the one before.
MenuHandler set_menu_handler(MenuHandler handler);

// Runs a modal dialog and returns its result (QDialog::Accepted or Rejected). A handler may fill the
// dialog's inputs and returns the result in place of the user.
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
using ScopedChoices = Scoped<ChoiceHandler, &set_choice_handler>;
using ScopedConfirms = Scoped<ConfirmHandler, &set_confirm_handler>;
using ScopedOpenFiles = Scoped<FileHandler, &set_open_file_handler>;
using ScopedSaveFiles = Scoped<FileHandler, &set_save_file_handler>;
using ScopedDirectories = Scoped<FileHandler, &set_directory_handler>;
using ScopedMenus = Scoped<MenuHandler, &set_menu_handler>;
using ScopedDialogs = Scoped<DialogHandler, &set_dialog_handler>;

} // namespace orvanta::prompts
