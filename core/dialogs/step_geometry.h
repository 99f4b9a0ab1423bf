#pragma once
// Where the step header of a multi-page dialog draws each step: one column a step, the first step
// rightmost, a circle, a segment to the next step and the step's name.
#include <QLine>
#include <QRect>
#include <optional>
#include <vector>

namespace orvanta {

struct StepShape {
    QRect circle; // 24 x 24, centre at y 16
    std::optional<QLine> segment; // to the next step; none for the last (leftmost) step
    QRect name_box; // the column under the circle, y 32 to 52
    bool finished = false;
    bool current = false;
};

// The steps of a header `width` pixels wide with `count` steps and `current` the current step.
// Positions are cut toward zero, never rounded. No steps give no shapes.
std::vector<StepShape> step_shapes(int count, int width, int current);

} // namespace orvanta
