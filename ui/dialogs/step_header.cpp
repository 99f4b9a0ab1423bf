/*
 * Paints a row of numbered circles with a name for each step, joined by segments. set() stores the
 * current index and asks for a repaint; paintEvent() then gets every position and state from
 * step_shapes() and adds only colours, fonts and text.
 */
#include "ui/dialogs/step_header.h"

#include "core/dialogs/step_geometry.h"
#include "ui/theme/theme.h"

#include <QPainter>

namespace orvanta {

namespace {

// The fill of steps not reached yet.
const QColor PENDING(QStringLiteral("#E7EAF0"));

} // namespace

StepHeader::StepHeader(const QStringList& steps)
    : steps(steps)
{
    setFixedHeight(54);
}

void StepHeader::set(int i)
{
    current = i;
    update();
}

void StepHeader::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const auto shapes = step_shapes(int(steps.size()), width(), current);
    for (size_t i = 0; i < shapes.size(); ++i) {
        const StepShape& s = shapes[i];
        const bool reached = s.finished || s.current;
        if (s.segment) {
            p.setPen(QPen(QColor(s.finished ? theme::ACCENT : theme::LINE), 1));
            p.drawLine(*s.segment);
        }
        p.setPen(Qt::NoPen);
        p.setBrush(reached ? QColor(theme::ACCENT) : PENDING);
        p.drawEllipse(s.circle);

        p.setPen(reached ? QColor(Qt::white) : QColor(theme::MUTED));
        QFont font = p.font();
        font.setBold(true);
        p.setFont(font);
        // Steps count from 0 in the code and from 1 on screen: the step with i = 2 shows 3 until
        // it is finished, then a check mark.
        p.drawText(s.circle, Qt::AlignCenter, s.finished ? QStringLiteral("✓") : QString::number(i + 1));

        p.setPen(QColor(s.current ? theme::INK : theme::MUTED));
        font.setBold(s.current);
        p.setFont(font);
        p.drawText(s.name_box, Qt::AlignHCenter, steps[qsizetype(i)]);
    }
}

} // namespace orvanta
