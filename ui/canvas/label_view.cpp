/*
 * Shows the label scene in a zoomable view and turns wheel, keyboard and drag input into zoom
 * changes or signals. The transform is replaced in set_zoom alone, which fit and the Ctrl wheel
 * both go through, so the scene and the listeners hear of each zoom the same way. auto_fit ties
 * resizing to fitting until a Ctrl wheel clears it. Nudges, deletions and dropped fields are only
 * announced by signals; the view changes no element itself.
 */
#include "ui/canvas/label_view.h"

#include "core/canvas/canvas_geometry.h"
#include "ui/canvas/canvas.h"
#include "ui/canvas/canvas_widget.h"
#include "ui/canvas/element_item.h"
#include "ui/canvas/label_scene.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QWheelEvent>
#include <cmath>

namespace orvanta {

namespace {

// Five steps about double the zoom (1.15 to the fifth is 2.01). Zooming out divides by the same
// number, so a step in and a step out cancel unless the clamp cut one of them.
constexpr double WHEEL_STEP = 1.15;
// Element types a field can be bound to; a line or a frame shows no value.
bool takes_field(const QString& type)
{
    return type == u"text" || type == u"barcode" || type == u"image";
}

} // namespace

LabelView::LabelView(LabelScene* scene)
    : QGraphicsView(scene)
{
    setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    setViewportUpdateMode(FullViewportUpdate);
    setDragMode(RubberBandDrag);
    setTransformationAnchor(AnchorUnderMouse);
    setResizeAnchor(AnchorViewCenter);
    setFrameShape(QFrame::NoFrame);
    setAcceptDrops(true);
    setLayoutDirection(Qt::LeftToRight);
}

LabelScene* LabelView::label_scene() const
{
    // The cast is unchecked. It holds because the constructor takes only a LabelScene; setting
    // another kind of scene on this view would break every caller.
    return static_cast<LabelScene*>(scene());
}

double LabelView::px_per_mm() const
{
    // One matrix entry is enough: set_zoom scales both axes alike and never rotates.
    return transform().m11();
}

void LabelView::set_zoom(double ppm, bool anchor_mouse)
{
    // Clamped before anything else, so the transform, the scene and the signal all get the same
    // number.
    ppm = clamp_zoom(ppm);
    // The anchor must be chosen before setTransform, which scrolls by it while applying the new
    // scale.
    setTransformationAnchor(anchor_mouse ? AnchorUnderMouse : AnchorViewCenter);
    setTransform(QTransform::fromScale(ppm, ppm));
    if (LabelScene* s = label_scene()) s->zoom_changed(ppm);
    emit zoom_changed(ppm);
}

void LabelView::fit()
{
    LabelScene* s = label_scene();
    if (!s || !s->tpl) return;
    const QRectF r = s->fit_rect();
    set_zoom(fit_zoom(r, viewport()->width(), viewport()->height()));
    // Centring comes after the zoom because the scroll offset depends on the new scale.
    centerOn(r.center());
    auto_fit = true;
}

void LabelView::resizeEvent(QResizeEvent* e)
{
    QGraphicsView::resizeEvent(e);
    if (auto_fit) fit();
}

void LabelView::wheelEvent(QWheelEvent* e)
{
    if (!e->modifiers().testFlag(Qt::ControlModifier)) {
        QGraphicsView::wheelEvent(e);
        return;
    }
    // One event is one step whatever its size; a horizontal wheel (delta 0) zooms out.
    const double factor = e->angleDelta().y() > 0 ? WHEEL_STEP : 1.0 / WHEEL_STEP;
    const QPointF pointer = e->position();
    // Taken before the zoom changes, since the same pixel maps to another scene point afterwards.
    const QPointF under_pointer = mapToScene(pointer.toPoint());
    auto_fit = false;
    set_zoom(px_per_mm() * factor, true);
    // The toolkit's anchor follows the last mouse move and the cursor, which a wheel event need not
    // match; bring the scene point that was under the pointer back under it.
    const QPointF drift = mapFromScene(under_pointer) - pointer.toPoint();
    // If the pointer is at x 200 and the point landed at 212, the drift is 12; raising the bar by
    // 12 moves the content left and puts the point back at 200. The bars clamp their values, so at
    // the end of the scroll range some drift can remain.
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() + int(std::lround(drift.x())));
    verticalScrollBar()->setValue(verticalScrollBar()->value() + int(std::lround(drift.y())));
    e->accept();
}

void LabelView::keyPressEvent(QKeyEvent* e)
{
    const double step = e->modifiers().testFlag(Qt::ShiftModifier) ? 0.1 : GRID;
    // Scene directions whatever the interface's direction: Left is towards smaller x.
    switch (e->key()) {
    case Qt::Key_Left:
        emit nudge(-step, 0);
        return;
    case Qt::Key_Right:
        emit nudge(step, 0);
        return;
    case Qt::Key_Up:
        emit nudge(0, -step);
        return;
    case Qt::Key_Down:
        emit nudge(0, step);
        return;
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
        emit delete_pressed();
        return;
    case Qt::Key_Escape:
        if (scene()) scene()->clearSelection();
        return;
    default:
        QGraphicsView::keyPressEvent(e);
    }
}

void LabelView::update_parent_rulers()
{
    // Looks at the direct parent only. With another parent, or none, the cast gives null and
    // nothing is updated.
    if (auto* canvas = qobject_cast<CanvasWidget*>(parentWidget())) canvas->update_rulers();
}

void LabelView::mouseMoveEvent(QMouseEvent* e)
{
    QGraphicsView::mouseMoveEvent(e);
    update_parent_rulers();
}

void LabelView::scrollContentsBy(int dx, int dy)
{
    QGraphicsView::scrollContentsBy(dx, dy);
    // Called after the base class has moved the content, so a ruler that maps through the view
    // sees the new position.
    update_parent_rulers();
}

void LabelView::dragEnterEvent(QDragEnterEvent* e)
{
    if (e->mimeData()->hasFormat(FIELD_MIME)) {
        e->acceptProposedAction();
        return;
    }
    QGraphicsView::dragEnterEvent(e);
}

void LabelView::dragMoveEvent(QDragMoveEvent* e)
{
    // Accepting on enter is not enough: the base handler would offer each move to the items of the
    // scene and could refuse the drop.
    if (e->mimeData()->hasFormat(FIELD_MIME)) {
        e->acceptProposedAction();
        return;
    }
    QGraphicsView::dragMoveEvent(e);
}

void LabelView::dropEvent(QDropEvent* e)
{
    if (!e->mimeData()->hasFormat(FIELD_MIME)) {
        QGraphicsView::dropEvent(e);
        return;
    }
    const std::optional<QString> name = dropped_field_name(*e->mimeData());
    if (!name) {
        e->ignore();
        return;
    }
    LabelScene* s = label_scene();
    if (!s) return;
    const QPointF sp = mapToScene(e->position().toPoint());
    // Stays empty when no element that takes a field lies under the pointer. The signal is sent
    // all the same, so its receiver must handle a drop without a target.
    ElementPtr target;
    // Topmost first; the thermal overlay, lines and frames are passed over so a text under them
    // is still found.
    for (QGraphicsItem* item : s->items(sp)) {
        auto* element_item = qgraphicsitem_cast<ElementItem*>(item);
        if (element_item && takes_field(element_item->el->type)) {
            target = element_item->el;
            break;
        }
    }
    emit s->field_dropped(*name, sp, target);
    e->acceptProposedAction();
}

} // namespace orvanta
