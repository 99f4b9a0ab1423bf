#include "core/dialogs/step_geometry.h"

namespace orvanta {

std::vector<StepShape> step_shapes(int count, int width, int current)
{
    std::vector<StepShape> shapes;
    // A header without steps has no column width to divide the strip by.
    if (count <= 0) return shapes;
    const double seg = double(width) / count;
    for (int i = 0; i < count; ++i) {
        const double cx = width - seg * (i + 0.5);
        StepShape shape;
        shape.finished = i < current;
        shape.current = i == current;
        if (i < count - 1) shape.segment = QLine(int(cx - 16), 16, int(cx - seg + 16), 16);
        shape.circle = QRect(int(cx - 12), 4, 24, 24);
        shape.name_box = QRect(int(cx - seg / 2), 32, int(seg), 20);
        shapes.push_back(shape);
    }
    return shapes;
}

} // namespace orvanta
