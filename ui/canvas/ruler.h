#pragma once
// A millimetre ruler beside the label view. It keeps nothing but its view and direction: every
// paint reads the zoom, the scroll position, the template and the selection afresh.
#include <QWidget>

namespace orvanta {

class LabelView;

class Ruler : public QWidget {
    Q_OBJECT
public:
    Ruler(LabelView* view, bool horizontal);

    LabelView* view;
    // True for the ruler along the top edge, false for the one along the left edge.
    bool h;

    // Height of the top ruler and width of the left ruler, in pixels.
    static constexpr int BREADTH_TOP = 22;
    static constexpr int BREADTH_LEFT = 26;

protected:
    void paintEvent(QPaintEvent* ev) override;
};

} // namespace orvanta
