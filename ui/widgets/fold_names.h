#pragma once
// A row of tool buttons that folds to fit its bar: while everything fits with the buttons' names
// they are shown, otherwise the named buttons show their icons only (their tooltips still name them).
#include <vector>

class QBoxLayout;
class QToolButton;
class QWidget;

namespace orvanta {

// Watches `bar`'s width, laid out by `row`; the bar owns the watcher. The widgets of `kept_whole`
// (texts that may be cut) keep their whole width before the names are shown.
void fold_names_to_icons(
    QWidget* bar, QBoxLayout* row, std::vector<QToolButton*> named, std::vector<QWidget*> kept_whole = {});

} // namespace orvanta
