#include "ui/mainwindow/snap_cmd.h"

#include "ui/mainwindow/mainwindow.h"

namespace orvanta {

SnapCmd::SnapCmd(MainWindow* win, QString tid, Snapshot before, Snapshot after,
    std::optional<QString> key, int generation)
    : QUndoCommand(QStringLiteral("שינוי"))
    , win(win)
    , tid(std::move(tid))
    , before(std::move(before))
    , after(std::move(after))
    , key(std::move(key))
    , generation(generation)
{
}

int SnapCmd::id() const
{
    return key && !key->isEmpty() ? MERGE_ID : -1;
}

bool SnapCmd::mergeWith(const QUndoCommand* other)
{
    const auto* step = dynamic_cast<const SnapCmd*>(other);
    if (!step || step->key != key || step->tid != tid || step->generation != generation) return false;
    after = step->after;
    return true;
}

void SnapCmd::redo()
{
    // The stack redoes a step as it is pushed; the change is already in the template then.
    if (_first) {
        _first = false;
        return;
    }
    win->restore_state(tid, after);
}

void SnapCmd::undo()
{
    win->restore_state(tid, before);
}

} // namespace orvanta
