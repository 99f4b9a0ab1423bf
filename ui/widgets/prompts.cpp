#include "ui/widgets/prompts.h"

#include <QAction>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>

namespace orvanta::prompts {

namespace {

WarningHandler& warning_handler()
{
    static WarningHandler handler;
    return handler;
}

void show_warning_box(const Warning& warning)
{
    QMessageBox box(QMessageBox::Warning, warning.title, warning.text, QMessageBox::Ok, warning.parent);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

QuestionHandler& question_handler()
{
    static QuestionHandler handler;
    return handler;
}

bool show_question_box(const Question& question)
{
    QMessageBox box(QMessageBox::Question, question.title, question.text, QMessageBox::Yes | QMessageBox::No,
        question.parent);
    box.setTextFormat(Qt::PlainText);
    return box.exec() == QMessageBox::Yes;
}

FileHandler& open_file_handler()
{
    static FileHandler handler;
    return handler;
}

FileHandler& directory_handler()
{
    static FileHandler handler;
    return handler;
}

MenuHandler& menu_handler()
{
    static MenuHandler handler;
    return handler;
}

} // namespace

void warning(QWidget* parent, const QString& title, const QString& text)
{
    const Warning request { parent, title, text };
    // Copied, so a handler that replaces itself while it runs stays alive until it returns.
    const WarningHandler handler = warning_handler();
    if (handler)
        handler(request);
    else
        show_warning_box(request);
}

WarningHandler set_warning_handler(WarningHandler handler)
{
    return std::exchange(warning_handler(), std::move(handler));
}

bool question(QWidget* parent, const QString& title, const QString& text)
{
    const Question request { parent, title, text };
    const QuestionHandler handler = question_handler();
    return handler ? handler(request) : show_question_box(request);
}

QuestionHandler set_question_handler(QuestionHandler handler)
{
    return std::exchange(question_handler(), std::move(handler));
}

QString open_file_name(QWidget* parent, const QString& title, const QString& dir, const QString& filter)
{
    const FileRequest request { parent, title, dir, filter };
    const FileHandler handler = open_file_handler();
    return handler ? handler(request) : QFileDialog::getOpenFileName(parent, title, dir, filter);
}

FileHandler set_open_file_handler(FileHandler handler)
{
    return std::exchange(open_file_handler(), std::move(handler));
}

QString existing_directory(QWidget* parent, const QString& title, const QString& dir)
{
    const FileRequest request { parent, title, dir, QString() };
    const FileHandler handler = directory_handler();
    return handler ? handler(request) : QFileDialog::getExistingDirectory(parent, title, dir);
}

FileHandler set_directory_handler(FileHandler handler)
{
    return std::exchange(directory_handler(), std::move(handler));
}

QAction* popup_menu(QMenu& menu, const QPoint& global_pos)
{
    const MenuHandler handler = menu_handler();
    if (!handler) return menu.exec(global_pos);
    QAction* chosen = handler(menu, global_pos);
    if (chosen) chosen->trigger();
    return chosen;
}

MenuHandler set_menu_handler(MenuHandler handler)
{
    return std::exchange(menu_handler(), std::move(handler));
}

} // namespace orvanta::prompts
