/*
 * Asks the user something through a modal box, file dialog or menu, unless a handler has been
 * installed to answer instead. Each public call packs its arguments into a request and looks up
 * the handler slot of its kind; an empty slot leads to the real window. The setters swap a slot's
 * content and hand back the old one, so a caller can restore it. File dialogs pass two slots:
 * their own, then the general dialog slot when theirs is empty. The slots are shared by the whole
 * program and have no lock.
 */
#include "ui/widgets/prompts.h"

#include "ui/widgets/prompts_file_columns.h"

#include <QAction>
#include <QDialog>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPoint>
#include <QPushButton>
#include <algorithm>

namespace orvanta::prompts {

namespace {

// One handler slot per kind of box; `Tag` tells apart kinds that share a handler type.
template <class Handler, class Tag> Handler& slot()
{
    // Each pair of template arguments has its own static, made empty on first use; empty means
    // that the real window is shown.
    static Handler handler;
    return handler;
}

// These empty types only pick a slot. FileHandler alone serves three: open, save and directory.
struct WarningTag { };
struct InformationTag { };
struct QuestionTag { };
struct ChoiceTag { };
struct ConfirmTag { };
struct OpenFileTag { };
struct SaveFileTag { };
struct DirectoryTag { };
struct MenuTag { };
struct DialogTag { };

// The installed handler is copied before the call, so a handler that replaces itself while it runs
// stays alive until it returns.
template <class Handler, class Tag, class Fallback, class... Args>
auto answer(Fallback&& fallback, Args&&... args)
{
    // The return type is deduced from both returns below, so a fallback must give exactly the
    // handler's type: bool for a question, not an int that converts to it.
    const Handler handler = slot<Handler, Tag>();
    if (handler) return handler(std::forward<Args>(args)...);
    return fallback(std::forward<Args>(args)...);
}

// The toolkit's own dialog rather than the desktop's: it speaks the program's language whatever
// the system's, and it runs through exec_dialog, which a test answers like any other dialog.
QString run_file_dialog(
    const FileRequest& request, QFileDialog::AcceptMode accept, QFileDialog::FileMode mode)
{
    QFileDialog dialog(request.parent, request.title, request.dir, request.filter);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    show_hebrew_columns(dialog);
    dialog.setAcceptMode(accept);
    dialog.setFileMode(mode);
    // Qt heeds this option only in Directory mode.
    if (mode == QFileDialog::Directory) dialog.setOption(QFileDialog::ShowDirsOnly);
    if (exec_dialog(dialog) != QDialog::Accepted) return QString();
    // value(0) gives an empty text for an empty list, which callers read just like a cancel.
    return dialog.selectedFiles().value(0);
}

void show_message_box(QMessageBox::Icon icon, const Warning& message)
{
    QMessageBox box(icon, message.title, message.text, QMessageBox::Ok, message.parent);
    // By default Qt guesses the format, and a text that looks like HTML would be rendered as such.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

bool show_question_box(const Question& question)
{
    QMessageBox box(QMessageBox::Question, question.title, question.text, QMessageBox::Yes | QMessageBox::No,
        question.parent);
    box.setTextFormat(Qt::PlainText);
    return box.exec() == QMessageBox::Yes;
}

bool show_confirm_box(const Confirm& request)
{
    // No standard buttons here; the two with the caller's own texts are added below.
    QMessageBox box(QMessageBox::Warning, request.title, request.text, QMessageBox::NoButton, request.parent);
    box.setTextFormat(Qt::PlainText);
    box.setInformativeText(request.details);
    // The details may hold values from the user's table: never read as markup.
    if (auto* details = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")))
        details->setTextFormat(Qt::PlainText);
    QPushButton* accept = box.addButton(request.accept_text, QMessageBox::AcceptRole);
    box.addButton(request.reject_text, QMessageBox::RejectRole);
    box.setDefaultButton(accept);
    box.exec();
    // exec() gives no standard button value for buttons added with their own text, so the clicked
    // button itself is compared. Escape counts as the button with the reject role.
    return box.clickedButton() == accept;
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
    // Reached only by a value outside the enumeration. Without a default case the compiler can
    // warn when a new Answer has no button here.
    return QMessageBox::NoButton;
}

Answer show_choice_box(const Choice& choice)
{
    QMessageBox::StandardButtons buttons;
    // The list becomes a set of flags, so a repeated answer still gives one button.
    for (Answer a : choice.buttons)
        buttons |= standard_button(a);
    QMessageBox box(QMessageBox::Question, choice.title, choice.text, buttons, choice.parent);
    box.setTextFormat(Qt::PlainText);
    const int clicked = box.exec();
    for (Answer a : choice.buttons)
        if (clicked == standard_button(a)) return a;
    // Reached when the result matches no offered answer. With an empty list, for example, Qt puts
    // in an OK button of its own and the caller gets No, so No can come back without having been
    // offered.
    const bool has_cancel
        = std::find(choice.buttons.begin(), choice.buttons.end(), Answer::Cancel) != choice.buttons.end();
    return has_cancel ? Answer::Cancel : Answer::No;
}

} // namespace

void warning(QWidget* parent, const QString& title, const QString& text)
{
    answer<WarningHandler, WarningTag>(
        [](const Warning& w) { show_message_box(QMessageBox::Warning, w); }, Warning { parent, title, text });
}

WarningHandler set_warning_handler(WarningHandler handler)
{
    // The new handler goes in and the old one comes out in one step. Nested replacements must be
    // undone in reverse order, or an outdated handler is left in the slot.
    return std::exchange(slot<WarningHandler, WarningTag>(), std::move(handler));
}

void information(QWidget* parent, const QString& title, const QString& text)
{
    // The request and handler types are those of a warning, but the tag differs, so a warning
    // handler never answers this box.
    answer<WarningHandler, InformationTag>(
        [](const Warning& w) { show_message_box(QMessageBox::Information, w); },
        Warning { parent, title, text });
}

WarningHandler set_information_handler(WarningHandler handler)
{
    return std::exchange(slot<WarningHandler, InformationTag>(), std::move(handler));
}

bool question(QWidget* parent, const QString& title, const QString& text)
{
    return answer<QuestionHandler, QuestionTag>(show_question_box, Question { parent, title, text });
}

QuestionHandler set_question_handler(QuestionHandler handler)
{
    return std::exchange(slot<QuestionHandler, QuestionTag>(), std::move(handler));
}

Answer ask(QWidget* parent, const QString& title, const QString& text, const std::vector<Answer>& buttons)
{
    return answer<ChoiceHandler, ChoiceTag>(show_choice_box, Choice { parent, title, text, buttons });
}

bool confirm(const Confirm& request)
{
    return answer<ConfirmHandler, ConfirmTag>(show_confirm_box, request);
}

ConfirmHandler set_confirm_handler(ConfirmHandler handler)
{
    return std::exchange(slot<ConfirmHandler, ConfirmTag>(), std::move(handler));
}

ChoiceHandler set_choice_handler(ChoiceHandler handler)
{
    return std::exchange(slot<ChoiceHandler, ChoiceTag>(), std::move(handler));
}

QString open_file_name(QWidget* parent, const QString& title, const QString& dir, const QString& filter)
{
    return answer<FileHandler, OpenFileTag>(
        [](const FileRequest& r) {
            // ExistingFile accepts only a file that is already there.
            return run_file_dialog(r, QFileDialog::AcceptOpen, QFileDialog::ExistingFile);
        },
        FileRequest { parent, title, dir, filter });
}

FileHandler set_open_file_handler(FileHandler handler)
{
    return std::exchange(slot<FileHandler, OpenFileTag>(), std::move(handler));
}

QString save_file_name(QWidget* parent, const QString& title, const QString& dir, const QString& filter)
{
    return answer<FileHandler, SaveFileTag>(
        [](const FileRequest& r) {
            // AnyFile lets the user type a name that does not exist yet. In save mode Qt itself
            // asks before an existing file is chosen.
            return run_file_dialog(r, QFileDialog::AcceptSave, QFileDialog::AnyFile);
        },
        FileRequest { parent, title, dir, filter });
}

FileHandler set_save_file_handler(FileHandler handler)
{
    return std::exchange(slot<FileHandler, SaveFileTag>(), std::move(handler));
}

QString existing_directory(QWidget* parent, const QString& title, const QString& dir)
{
    return answer<FileHandler, DirectoryTag>(
        [](const FileRequest& r) {
            // The mode also makes run_file_dialog hide plain files.
            return run_file_dialog(r, QFileDialog::AcceptOpen, QFileDialog::Directory);
        },
        FileRequest { parent, title, dir, QString() });
}

FileHandler set_directory_handler(FileHandler handler)
{
    return std::exchange(slot<FileHandler, DirectoryTag>(), std::move(handler));
}

QAction* popup_menu(QMenu& menu, const QPoint& global_pos)
{
    // This does not go through answer(), because a handler's choice needs a further step:
    // menu.exec triggers the chosen entry itself, a handler only returns it.
    const MenuHandler handler = slot<MenuHandler, MenuTag>();
    if (!handler) return menu.exec(global_pos);
    QAction* chosen = handler(menu, global_pos);
    // A disabled entry is not triggered by this call, though it is still returned as the choice.
    if (chosen) chosen->trigger();
    return chosen;
}

MenuHandler set_menu_handler(MenuHandler handler)
{
    return std::exchange(slot<MenuHandler, MenuTag>(), std::move(handler));
}

int exec_dialog(QDialog& dialog)
{
    // The dialog is passed on by reference, so a handler works on the caller's own object and the
    // inputs it fills are there when the caller reads them. The message boxes above call exec()
    // directly and never reach this slot.
    return answer<DialogHandler, DialogTag>([](QDialog& d) { return d.exec(); }, dialog);
}

DialogHandler set_dialog_handler(DialogHandler handler)
{
    return std::exchange(slot<DialogHandler, DialogTag>(), std::move(handler));
}

} // namespace orvanta::prompts
