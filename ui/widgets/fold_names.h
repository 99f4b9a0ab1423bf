#pragma once
// A row of tool buttons that folds to fit its bar: while everything fits with the buttons' names
// they are shown, otherwise the named buttons show their icons only (their tooltips still name them).
// Texts of the row that may be cut fold away whole where even a few of their letters find no room.
#include <vector>

class QBoxLayout;
class QToolButton;
class QWidget;

namespace orvanta {

class ElidedLabel;

// Texts of the row that fold away whole, in the order given, once the names are folded and the bar
// has no room left for the few letters each shows at least; `told_by`'s tooltip then tells them.
struct FoldingTexts {
    std::vector<ElidedLabel*> texts;
    QWidget* told_by = nullptr;
};

// Watches `bar`'s width, laid out by `row`; the bar owns the watcher. The texts of `kept_whole`
// keep their whole width before the names are shown.
void fold_names_to_icons(QWidget* bar, QBoxLayout* row, std::vector<QToolButton*> named,
    std::vector<ElidedLabel*> kept_whole = {}, FoldingTexts folding = {});

} // namespace orvanta
