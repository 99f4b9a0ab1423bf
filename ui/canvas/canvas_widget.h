#pragma once
// The canvas the designer page places: the label view with a ruler along its top and its left
// edge and a blank corner where they meet. Left to right whatever the interface's direction, so the
// left ruler stays on the left and a viewport coordinate is a ruler coordinate.
#include <QWidget>

namespace orvanta {

class LabelScene;
class LabelView;
class Ruler;

class CanvasWidget : public QWidget {
    Q_OBJECT
public:
    explicit CanvasWidget(LabelScene* scene);

    LabelView* view;
    Ruler* top;
    Ruler* left;

    // Schedules a repaint of both rulers; several calls in one turn of the event loop give one
    // paint each.
    void update_rulers();
};

} // namespace orvanta
