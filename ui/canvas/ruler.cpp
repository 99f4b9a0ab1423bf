/*
 * Paints a millimetre ruler that lines up with the label view. Each paint asks the view where the
 * scene origin lies and places everything at that pixel plus millimetres times zoom. The layers go
 * from back to front: panel, label extent, selected elements, marks with numbers, edge line;
 * another order would hide some of them. One routine serves both directions by swapping the axes
 * on h.
 */
#include "ui/canvas/ruler.h"

#include "core/canvas/canvas_geometry.h"
#include "ui/canvas/label_scene.h"
#include "ui/canvas/label_view.h"
#include "ui/theme/theme.h"

#include <QFont>
#include <QPainter>

namespace orvanta {

namespace {

const QColor LABEL_BAND(QStringLiteral("#F7F8FB"));
const QColor MARK_INSIDE(QStringLiteral("#7C8594"));
const QColor MARK_OUTSIDE(QStringLiteral("#C3C8D2"));

} // namespace

Ruler::Ruler(LabelView* view_, bool horizontal)
    : view(view_)
    , h(horizontal)
{
    setLayoutDirection(Qt::LeftToRight);
    if (h)
        setFixedHeight(BREADTH_TOP);
    else
        setFixedWidth(BREADTH_LEFT);
}

void Ruler::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // Text alignment follows the application's direction unless the painter is told otherwise;
    // the ruler's numbers keep their left-to-right places in the right-to-left interface.
    p.setLayoutDirection(Qt::LeftToRight);
    const int W = width(), H = height();
    p.fillRect(rect(), QColor(theme::PANEL));
    auto* scene = view ? view->label_scene() : nullptr;
    // Without a scene or a template there is nothing to measure, so only the panel background is
    // painted.
    if (!scene || !scene->tpl) return;

    const double ppm = view->px_per_mm();
    const double L = h ? scene->tpl->width : scene->tpl->height;
    // Viewport pixels are used as ruler pixels with no offset, so the ruler must start level with
    // the viewport. With the origin at 40 and 8 pixels per millimetre, the 10 mm mark falls at
    // 120.
    const QPoint origin = view->mapFromScene(QPointF(0, 0));
    const double o = h ? origin.x() : origin.y();
    const auto span = [&](double from, double length) {
        return h ? QRectF(from, 0, length, H) : QRectF(0, from, W, length);
    };
    p.fillRect(span(o, L * ppm), LABEL_BAND);
    for (const ElementPtr& el : scene->selected_elements()) {
        const double a = h ? el->x : el->y;
        const double n = h ? el->w : el->h;
        p.fillRect(span(o + a * ppm, n * ppm), QColor(theme::ACCENT_SOFT));
    }

    const RulerSteps steps = ruler_steps(ppm);
    QFont font(QString::fromLatin1(theme::UI_FONT));
    font.setPixelSize(9);
    p.setFont(font);
    const auto [start, end] = ruler_range(o, h ? W : H, ppm);
    for (int m = start; m <= end; ++m) {
        // Both steps are divisors here and must not be zero. Negative millimetres work too: with a
        // minor step of 5, -5 leaves no remainder and gets its mark.
        if (m % steps.minor != 0) continue;
        const double pos = o + m * ppm;
        // Both ends count as inside. On a label of 50.5 mm the last inside mark is 50; marks
        // beyond it are paler and carry no number.
        const bool inside = 0 <= m && m <= L;
        const bool major = inside && m % steps.numbered == 0;
        p.setPen(inside ? MARK_INSIDE : MARK_OUTSIDE);
        const int length = ruler_mark_length(m, major);
        if (h) {
            p.drawLine(QPointF(pos, H - length), QPointF(pos, H));
            if (major) p.drawText(QPointF(pos + 2, 10), QString::number(m));
        } else {
            p.drawLine(QPointF(W - length, pos), QPointF(W, pos));
            if (major)
                p.drawText(QRectF(0, pos + 1, W - 6, 11),
                    Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter, QString::number(m));
        }
    }
    p.setPen(QColor(theme::LINE));
    if (h)
        p.drawLine(0, H - 1, W, H - 1);
    else
        p.drawLine(W - 1, 0, W - 1, H);
}

} // namespace orvanta
