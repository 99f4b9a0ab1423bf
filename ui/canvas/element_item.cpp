#include "ui/canvas/element_item.h"

#include "core/canvas/canvas_geometry.h"
#include "core/model/number_text.h"
#include "core/render/render.h"
#include "ui/canvas/label_scene.h"
#include "ui/theme/theme.h"

#include <QCursor>
#include <QGraphicsSceneContextMenuEvent>
#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace orvanta {

namespace {

const QColor OUTLINE_COLOUR(QStringLiteral("#B8BFCC"));

Qt::CursorShape handle_cursor(const QString& handle)
{
    if (handle == u"tl" || handle == u"br") return Qt::SizeFDiagCursor;
    if (handle == u"tr" || handle == u"bl") return Qt::SizeBDiagCursor;
    if (handle == u"t" || handle == u"b") return Qt::SizeVerCursor;
    return Qt::SizeHorCursor;
}

QPen cosmetic_pen(const QColor& colour, double width, Qt::PenStyle style = Qt::SolidLine)
{
    QPen pen(colour, width, style);
    pen.setCosmetic(true);
    return pen;
}

} // namespace

ElementItem::ElementItem(ElementPtr element, LabelScene* scene_ref)
    : el(std::move(element))
    , sc(scene_ref)
{
    setAcceptHoverEvents(true);
    sync();
}

void ElementItem::take_geometry()
{
    prepareGeometryChange();
    _box = QSizeF(el->w, el->h);
    _zoom = sc->px_per_mm;
}

void ElementItem::sync()
{
    take_geometry();
    setPos(el->x, el->y);
    setFlag(ItemIsMovable, !el->locked);
    setFlag(ItemIsSelectable, true);
    setFlag(ItemSendsGeometryChanges, true);
    setToolTip(_tooltip());
    update();
}

QString ElementItem::_tooltip() const
{
    QString name = theme::type_name(el->type);
    if (name.isEmpty()) name = el->type;
    if (el->source == u"field" && !el->field.isEmpty())
        return name + QStringLiteral(" · מקושר לשדה \"") + el->field + QStringLiteral("\"");
    if (el->source == u"mixed") return name + QStringLiteral(" · ") + el->text;
    return name;
}

double ElementItem::_m() const
{
    return screen_mm(9, sc->px_per_mm);
}

QRectF ElementItem::boundingRect() const
{
    const double m = screen_mm(9, _zoom);
    return QRectF(-m, -m, _box.width() + 2 * m, _box.height() + 2 * m);
}

QPainterPath ElementItem::shape() const
{
    // A selected item also takes the mouse in a band around its box, where most of the handle
    // zones lie.
    const double m = isSelected() ? 0.6 * screen_mm(9, _zoom) : 0.0;
    QPainterPath path;
    path.addRect(QRectF(-m, -m, _box.width() + 2 * m, _box.height() + 2 * m));
    return path;
}

void ElementItem::paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*)
{
    // The box as last reported: an element written since is drawn at its next sync, never beyond
    // the bounds the scene knows.
    const double k = sc->k();
    const QRectF r(QPointF(0, 0), _box);
    Context ctx = sc->paint_context();
    p->save();
    p->scale(1.0 / k, 1.0 / k);
    p->setRenderHint(QPainter::TextAntialiasing, true);
    draw_element(*p, *el, QRectF(0, 0, r.width() * k, r.height() * k), k, ctx, sc->project);
    p->restore();

    if (isSelected()) {
        p->setPen(cosmetic_pen(QColor(theme::ACCENT), 1.4));
        p->setBrush(Qt::NoBrush);
        p->drawRect(r);
        if (sole_unlocked_selection()) {
            p->setPen(cosmetic_pen(QColor(theme::ACCENT), 1.2));
            p->setBrush(Qt::white);
            for (const auto& [name, square] : handle_rects())
                p->drawRect(square);
        }
    } else if (_hover || sc->show_outlines) {
        p->setPen(
            _hover ? cosmetic_pen(QColor(theme::ACCENT), 1) : cosmetic_pen(OUTLINE_COLOUR, 1, Qt::DotLine));
        p->setBrush(Qt::NoBrush);
        p->drawRect(r);
    }
    // A line carries no field mark: the dot would sit on the stroke itself.
    if ((el->source == u"field" || el->source == u"mixed") && el->type != u"line") {
        const double s = screen_mm(6, sc->px_per_mm);
        p->setPen(Qt::NoPen);
        p->setBrush(QColor(theme::TEAL));
        p->drawEllipse(QPointF(r.right() - 0.2 * s, r.top() + 0.2 * s), 0.35 * s, 0.35 * s);
    }
    if (sc->warn_ids.contains(el->id)) {
        const double s = screen_mm(10, sc->px_per_mm);
        p->setPen(Qt::NoPen);
        p->setBrush(QColor(theme::WARN));
        const QPointF corner[3] = { QPointF(0, 0), QPointF(s, 0), QPointF(0, s) };
        p->drawPolygon(corner, 3);
    }
}

std::vector<std::pair<QString, QRectF>> ElementItem::handle_rects() const
{
    return handle_squares(_box.width(), _box.height(), _zoom);
}

bool ElementItem::sole_unlocked_selection() const
{
    return isSelected() && !el->locked && scene() && scene()->selectedItems().size() == 1;
}

std::optional<QString> ElementItem::handle_at(const QPointF& local_pos) const
{
    if (!sole_unlocked_selection()) return std::nullopt;
    return handle_under(_box.width(), _box.height(), _zoom, local_pos);
}

void ElementItem::begin_resize(const QString& handle, const QPointF& scene_pos)
{
    _resize = handle;
    _start = std::make_pair(QRectF(el->x, el->y, el->w, el->h), scene_pos);
}

void ElementItem::refresh_geometry()
{
    take_geometry();
    update();
}

void ElementItem::hoverEnterEvent(QGraphicsSceneHoverEvent*)
{
    _hover = true;
    update();
}

void ElementItem::hoverLeaveEvent(QGraphicsSceneHoverEvent*)
{
    _hover = false;
    unsetCursor();
    update();
}

void ElementItem::hoverMoveEvent(QGraphicsSceneHoverEvent* e)
{
    if (const auto handle = handle_at(e->pos())) {
        setCursor(handle_cursor(*handle));
        return;
    }
    setCursor(el->locked ? Qt::ArrowCursor : Qt::SizeAllCursor);
}

void ElementItem::mousePressEvent(QGraphicsSceneMouseEvent* e)
{
    if (e->button() == Qt::LeftButton) {
        if (const auto handle = handle_at(e->pos())) {
            begin_resize(*handle, e->scenePos());
            e->accept();
            return;
        }
    }
    sc->begin_move();
    QGraphicsObject::mousePressEvent(e);
}

void ElementItem::mouseMoveEvent(QGraphicsSceneMouseEvent* e)
{
    if (!_resize) {
        QGraphicsObject::mouseMoveEvent(e);
        return;
    }
    const auto& [r0, p0] = *_start;
    const Qt::KeyboardModifiers mods = e->modifiers() | sc->modifiers();
    const bool snap = !mods.testFlag(Qt::AltModifier);
    const QRectF box = resize_box(r0, *_resize, e->scenePos() - p0, mods.testFlag(Qt::ShiftModifier),
        [&](double v, const QString& axis) { return sc->snap_value(v, axis, this, snap); });
    el->x = box.x();
    el->y = box.y();
    el->w = box.width();
    el->h = box.height();
    take_geometry();
    setPos(box.topLeft());
    emit sc->geometry_live(el);
    update();
}

void ElementItem::end_resize(bool release_grab)
{
    _resize.reset();
    if (release_grab && scene() && scene()->mouseGrabberItem() == this) ungrabMouse();
    sc->clear_guides();
    emit sc->changed(std::nullopt);
}

void ElementItem::mouseReleaseEvent(QGraphicsSceneMouseEvent* e)
{
    if (_resize) {
        end_resize(true);
        e->accept();
        return;
    }
    QGraphicsObject::mouseReleaseEvent(e);
    sc->end_move();
}

void ElementItem::mouseDoubleClickEvent(QGraphicsSceneMouseEvent* e)
{
    // The base handler would treat the second click as a new press.
    emit sc->edit_requested(el->id);
    e->accept();
}

QVariant ElementItem::itemChange(GraphicsItemChange change, const QVariant& value)
{
    if (change == ItemPositionChange && sc->moving) return sc->snap_pos(this, value.toPointF());
    if (change == ItemPositionHasChanged && sc->moving) {
        el->x = round_to(pos().x(), 3);
        el->y = round_to(pos().y(), 3);
        emit sc->geometry_live(el);
    }
    if (change == ItemSelectedHasChanged) prepareGeometryChange();
    return QGraphicsObject::itemChange(change, value);
}

void ElementItem::contextMenuEvent(QGraphicsSceneContextMenuEvent* e)
{
    // Where the menu opens on the press, that press started a move and gave this item the mouse
    // grab; the menu takes the release, so without this the next click anywhere would reach this
    // item and the move would go on snapping nudges and typed positions.
    sc->cancel_move();
    if (QGraphicsItem* grabber = scene() ? scene()->mouseGrabberItem() : nullptr) grabber->ungrabMouse();
    if (!isSelected()) {
        scene()->clearSelection();
        setSelected(true);
    }
    emit sc->context_requested(e->screenPos());
    e->accept();
}

bool ElementItem::sceneEvent(QEvent* e)
{
    // A resize whose grab is taken away (another window, the item leaving the scene) ends here
    // as if released, so it is reported once and the item does not stay in resize mode. The grab
    // is being released already: releasing it again from inside would unbalance the scene.
    if (e->type() == QEvent::UngrabMouse && _resize) end_resize(false);
    return QGraphicsObject::sceneEvent(e);
}

} // namespace orvanta
