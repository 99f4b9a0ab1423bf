#pragma once
// One undo step of one template: its whole dictionary form before and after the change. Steps with
// the same change key on the same template merge, so a burst of like edits undoes at once. A step's
// `before` is the very form the template's previous step holds as `after`, so a step costs one form.
#include <QString>
#include "ui/mainwindow/snapshot.h"

#include <QUndoCommand>
#include <optional>

namespace orvanta {

class MainWindow;

class SnapCmd : public QUndoCommand {
public:
    // Every keyed step shares this id, so the stack offers it for merging; -1 never merges.
    static constexpr int MERGE_ID = 7;

    // `generation` is the window's baseline generation when the step was made: a step never merges
    // across a baseline reset (a rename), whose change its `before` would otherwise swallow.
    SnapCmd(MainWindow* win, QString tid, Snapshot before, Snapshot after,
        std::optional<QString> key, int generation = 0);

    int id() const override;
    bool mergeWith(const QUndoCommand* other) override;
    void redo() override;
    void undo() override;

    MainWindow* win;
    QString tid;
    Snapshot before;
    Snapshot after;
    std::optional<QString> key;
    int generation;
    bool _first = true;
};

} // namespace orvanta
