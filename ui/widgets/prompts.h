#pragma once

#include <QString>

#include <functional>

class QAction;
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

// A Yes/No question box (plain text); true only for Yes.
struct Question {
    QWidget* parent;
    QString title;
    QString text;
};
using QuestionHandler = std::function<bool(const Question&)>;
bool question(QWidget* parent, const QString& title, const QString& text);
QuestionHandler set_question_handler(QuestionHandler handler);

// The file dialogs: the chosen path, or the empty text when the user cancels. `filter` is unused
// by the folder dialog.
struct FileRequest {
    QWidget* parent;
    QString title;
    QString dir;
    QString filter;
};
using FileHandler = std::function<QString(const FileRequest&)>;
QString open_file_name(QWidget* parent, const QString& title, const QString& dir, const QString& filter);
FileHandler set_open_file_handler(FileHandler handler);
QString existing_directory(QWidget* parent, const QString& title, const QString& dir);
FileHandler set_directory_handler(FileHandler handler);

// A pop-up menu run modally at a screen position. The chosen entry is triggered, so what is connected
// to the entries runs whoever answered; returns that entry, or null when the menu was dismissed.
using MenuHandler = std::function<QAction*(QMenu& menu, const QPoint& global_pos)>;
QAction* popup_menu(QMenu& menu, const QPoint& global_pos);

// Replaces the menu's own loop with `handler` (an empty handler brings it back); returns the one before.
MenuHandler set_menu_handler(MenuHandler handler);

} // namespace orvanta::prompts
