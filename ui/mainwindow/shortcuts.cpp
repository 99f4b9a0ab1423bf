/*
 * Gives the window its keyboard shortcuts, one QAction for each key sequence. The window owns the
 * actions, and addAction is what makes their keys work without a menu entry. The undo stack must
 * exist before _actions runs, since its pointer is copied into the lambdas.
 */
#include "ui/mainwindow/mainwindow.h"

#include <QAction>
#include <QKeySequence>
#include <QUndoStack>

namespace orvanta {

void MainWindow::_actions()
{
    const auto act = [this](const char* seq, std::function<void()> cb) {
        auto* action = new QAction(this);
        action->setShortcut(QKeySequence(QString::fromLatin1(seq)));
        connect(action, &QAction::triggered, this, std::move(cb));
        addAction(action);
    };
    // The stack object is bound now; it is never replaced, only cleared.
    QUndoStack* stack_of_steps = undo;
    act("Ctrl+N", [this] { new_project(); });
    act("Ctrl+O", [this] { open_dialog(); });
    act("Ctrl+S", [this] { save(); });
    act("Ctrl+Shift+S", [this] { save_as(); });
    act("Ctrl+Z", [stack_of_steps] { stack_of_steps->undo(); });
    act("Ctrl+Y", [stack_of_steps] { stack_of_steps->redo(); });
    // A second key for redo, beside Ctrl+Y.
    act("Ctrl+Shift+Z", [stack_of_steps] { stack_of_steps->redo(); });
    act("Ctrl+D", [this] { duplicate_selected(); });
    act("Ctrl+C", [this] { copy_selected(); });
    act("Ctrl+V", [this] { paste(); });
    act("Ctrl+A", [this] { _select_all(); });
    act("Ctrl+P", [this] { test_print(); });
    act("Ctrl+Shift+P", [this] { print_from_file(); });
    act("Ctrl+0", [this] { canvas_fit_now(); });
    // The two zoom factors are reciprocals: 1.25 x 0.8 = 1.
    act("Ctrl+=", [this] { _zoom(1.25); });
    act("Ctrl+-", [this] { _zoom(0.8); });
}

} // namespace orvanta
