#include "ui/widgets/prompts.h"

#include <QDialog>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPoint>

namespace orvanta::prompts {

namespace {

template <class Handler> Handler& slot()
{
    static Handler handler;
    return handler;
}

// Warnings and information boxes share a handler type, so each gets its own tag.
struct WarningTag { };
struct InformationTag { };

template <class Tag> WarningHandler& message_handler()
{
    static WarningHandler handler;
    return handler;
}

void show_message_box(QMessageBox::Icon icon, const Warning& message)
{
    QMessageBox box(icon, message.title, message.text, QMessageBox::Ok, message.parent);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

QMessageBox::StandardButton standard_button(Answer answer)
{
    switch (answer) {
    case Answer::Save:
        return QMessageBox::Save;
    case Answer::Discard:
        return QMessageBox::Discard;
    case Answer::Cancel:
        return QMessageBox::Cancel;
    case Answer::Yes:
        return QMessageBox::Yes;
    case Answer::No:
        return QMessageBox::No;
    }
    return QMessageBox::NoButton;
}

Answer show_question_box(const Question& question)
{
    QMessageBox::StandardButtons buttons;
    for (Answer answer : question.buttons)
        buttons |= standard_button(answer);
    QMessageBox box(QMessageBox::Question, question.title, question.text, buttons, question.parent);
    box.setTextFormat(Qt::PlainText);
    const int clicked = box.exec();
    for (Answer answer : question.buttons)
        if (clicked == standard_button(answer)) return answer;
    const bool has_cancel = std::find(question.buttons.begin(), question.buttons.end(), Answer::Cancel)
        != question.buttons.end();
    return has_cancel ? Answer::Cancel : Answer::No;
}

// Copied before the call, so a handler that replaces itself while it runs stays alive until it returns.
template <class Handler, class... Args>
auto call_or(const Handler& installed, auto&& fallback, Args&&... args)
{
    const Handler handler = installed;
    if (handler) return handler(std::forward<Args>(args)...);
    return fallback(std::forward<Args>(args)...);
}

} // namespace

void warning(QWidget* parent, const QString& title, const QString& text)
{
    const Warning request { parent, title, text };
    const WarningHandler handler = message_handler<WarningTag>();
    if (handler)
        handler(request);
    else
        show_message_box(QMessageBox::Warning, request);
}

WarningHandler set_warning_handler(WarningHandler handler)
{
    return std::exchange(message_handler<WarningTag>(), std::move(handler));
}

void information(QWidget* parent, const QString& title, const QString& text)
{
    const Warning request { parent, title, text };
    const WarningHandler handler = message_handler<InformationTag>();
    if (handler)
        handler(request);
    else
        show_message_box(QMessageBox::Information, request);
}

WarningHandler set_information_handler(WarningHandler handler)
{
    return std::exchange(message_handler<InformationTag>(), std::move(handler));
}

Answer ask(QWidget* parent, const QString& title, const QString& text, const std::vector<Answer>& buttons)
{
    return call_or(slot<QuestionHandler>(), show_question_box, Question { parent, title, text, buttons });
}

QuestionHandler set_question_handler(QuestionHandler handler)
{
    return std::exchange(slot<QuestionHandler>(), std::move(handler));
}

QString open_file_name(QWidget* parent, const QString& caption, const QString& start, const QString& filter)
{
    return call_or(
        slot<FileHandler>(),
        [](const FileRequest& r) {
            return QFileDialog::getOpenFileName(r.parent, r.caption, r.start, r.filter);
        },
        FileRequest { parent, caption, start, filter, false });
}

QString save_file_name(QWidget* parent, const QString& caption, const QString& start, const QString& filter)
{
    return call_or(
        slot<FileHandler>(),
        [](const FileRequest& r) {
            return QFileDialog::getSaveFileName(r.parent, r.caption, r.start, r.filter);
        },
        FileRequest { parent, caption, start, filter, true });
}

FileHandler set_file_handler(FileHandler handler)
{
    return std::exchange(slot<FileHandler>(), std::move(handler));
}

QAction* exec_menu(QMenu& menu, const QPoint& pos)
{
    const MenuHandler handler = slot<MenuHandler>();
    if (handler) return handler(menu, pos);
    return menu.exec(pos);
}

MenuHandler set_menu_handler(MenuHandler handler)
{
    return std::exchange(slot<MenuHandler>(), std::move(handler));
}

int exec_dialog(QDialog& dialog)
{
    const DialogHandler handler = slot<DialogHandler>();
    if (handler) return handler(dialog);
    return dialog.exec();
}

DialogHandler set_dialog_handler(DialogHandler handler)
{
    return std::exchange(slot<DialogHandler>(), std::move(handler));
}

} // namespace orvanta::prompts
