#pragma once
// The designer's top bar kept whole down to the window's smallest size: the project button gives up
// its room first (its name shortened with "…"), then the add buttons show their icons only.
#include <QPushButton>
#include <vector>

class QBoxLayout;
class QToolButton;
class QWidget;

namespace orvanta {

// A push button that shows as much of its text as its width allows, ending in "…"; its text and its
// size hint stay those of the whole text.
class ElidingButton : public QPushButton {
public:
    using QPushButton::QPushButton;

    // Room for a few letters of the text at the least.
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* e) override;
};

// Watches the bar's width: while everything fits with the add buttons' names they are shown,
// otherwise the add buttons show their icons only (their tooltips still name them).
void keep_top_bar_whole(QWidget* bar, QBoxLayout* row, std::vector<QToolButton*> named);

} // namespace orvanta
