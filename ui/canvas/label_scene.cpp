/*
 * Keeps one ElementItem per template element in step with the template, snaps positions and sizes
 * while the mouse edits them, and paints what lies behind and over the items. The template must be
 * set before rebuild creates the items; mouse edits then write straight into the shared elements,
 * and changed is emitted once at the end of the edit. Items call back into the scene for zoom,
 * snapping and move state, so the moving flag decides whether a position change is snapped or
 * taken as it is. Items replaced by a rebuild are deleted later, because one of them may still be
 * handling an event.
 */
#include "ui/canvas/label_scene.h"

#include "core/model/number_text.h"
#include "ui/canvas/element_item.h"
#include "ui/theme/theme.h"

#include <QGraphicsPixmapItem>
#include <QGraphicsSceneMouseEvent>
#include <QGuiApplication>
#include <QLineF>
#include <QPainter>
#include <QPixmap>
#include <QTimer>
#include <QVector>
#include <algorithm>

namespace orvanta {

namespace {

// Liner and neighbouring-label colours of the background.
const QColor LINER_FILL(QStringLiteral("#F4F1E8"));
const QColor LINER_EDGE(QStringLiteral("#D8D2C2"));
const QColor NEIGHBOUR_OUTLINE(QStringLiteral("#CBC4B2"));
const QColor GRID_COLOUR(232, 235, 242);
const QColor SINGLE_OUTLINE(QStringLiteral("#C9CFDA"));
const QColor MARGIN_COLOUR(QStringLiteral("#F0A3BC"));
const QColor GUIDE_COLOUR(QStringLiteral("#E0457B"));
constexpr double GHOST_OPACITY = 0.32;
constexpr double NEIGHBOUR_RADIUS_MM = 1.0;
// Element items get z values counting up from 0, so this keeps the overlay above them.
constexpr double THERMAL_Z = 10000;

// A cosmetic pen keeps its width in screen pixels at every zoom; otherwise a width of 1 would mean
// one scene unit, a whole millimetre.
QPen cosmetic_pen(const QColor& colour, double width, Qt::PenStyle style = Qt::SolidLine)
{
    QPen pen(colour, width, style);
    pen.setCosmetic(true);
    return pen;
}

} // namespace

LabelScene::LabelScene(ContextProvider ctx_provider)
    : ctx(std::move(ctx_provider))
    , modifiers_source([] { return QGuiApplication::keyboardModifiers(); })
{
}

LabelScene::~LabelScene()
{
    // Retired items are no longer in the scene, so the scene would not delete them.
    for (ElementItem* item : _retired)
        delete item;
}

bool LabelScene::shows_ghost() const
{
    return tpl && (tpl->columns > 1 || tpl->side_margin > 0 || show_stock);
}

double LabelScene::k() const
{
    return canvas_dots_per_mm(tpl ? tpl->dpi : 203);
}

Qt::KeyboardModifiers LabelScene::modifiers() const
{
    return modifiers_source ? modifiers_source() : Qt::KeyboardModifiers();
}

// Both members are stored before the rebuild, which reads tpl. Called without ids, the rebuild
// carries the selection over to elements of the new template that have the same ids.
void LabelScene::set_template(Project* p, TemplatePtr t)
{
    project = p;
    tpl = std::move(t);
    rebuild();
}

void LabelScene::rebuild(const QStringList& keep)
{
    // The ids are collected while the old items are still in the scene, since the selection goes
    // with them. An empty keep therefore cannot be used to clear the selection.
    QSet<QString> select;
    if (!keep.isEmpty())
        select = QSet<QString>(keep.begin(), keep.end());
    else
        for (const ElementPtr& el : selected_elements())
            select.insert(el->id);

    // Without the block, each removal and reselection below would announce a half-built selection.
    // The earlier state is restored afterwards, so a caller's own block stays in force.
    const bool was_blocked = blockSignals(true);
    const QRectF rect_before = sceneRect();
    // A move whose release never reaches its item (a context menu, an item removed mid-press)
    // must not go on snapping the positions the window sets afterwards.
    moving = false;
    guides.clear();
    for (const auto& [id, old] : items_by_id) {
        old->setToolTip(QString());
        // The grab is released while the item is still in the scene; the UngrabMouse event this
        // sends also ends a resize in progress.
        if (mouseGrabberItem() == old) old->ungrabMouse();
        removeItem(old);
        // Deletion waits because a slot may rebuild in answer to a signal emitted from inside one
        // of these items' own mouse handlers, which still uses the item when the slot returns.
        _retired.push_back(old);
    }
    // The scene is the timer's context, so the call is dropped if the scene is destroyed first,
    // and the destructor deletes what is left. After two rebuilds in one turn the first flush
    // takes all items and the second finds none.
    QTimer::singleShot(0, this, &LabelScene::_flush_retired);
    items_by_id.clear();
    // The overlay is not recreated here; it stays away until set_thermal is called again.
    if (thermal_item) {
        removeItem(thermal_item);
        delete thermal_item;
        thermal_item = nullptr;
    }
    if (tpl) {
        // Stacking follows the template's order: the first element lies at the bottom and later
        // ones cover it.
        int z = 0;
        for (const ElementPtr& el : tpl->elements) {
            auto* item = new ElementItem(el, this);
            item->setZValue(z++);
            addItem(item);
            items_by_id.emplace_back(el->id, item);
            if (select.contains(el->id)) item->setSelected(true);
        }
        update_scene_rect();
    }
    blockSignals(was_blocked);
    // The view follows the scene rectangle through this signal, which the block swallowed.
    if (sceneRect() != rect_before) emit sceneRectChanged(sceneRect());
    // Emitted once for the whole rebuild, even if the same ids are selected again.
    emit selectionChanged();
    update();
}

void LabelScene::_flush_retired()
{
    // Swapping empties the list first, so neither a later flush nor the destructor can delete the
    // same items again.
    std::vector<ElementItem*> taken;
    taken.swap(_retired);
    for (ElementItem* item : taken)
        item->deleteLater();
}

void LabelScene::update_scene_rect()
{
    if (!tpl) return;
    setSceneRect(canvas_scene_rect(*tpl));
}

QRectF LabelScene::stock_rect() const
{
    // The qualified name is needed because the member function hides the free function of the same
    // name.
    return tpl ? orvanta::stock_rect(*tpl) : QRectF();
}

QRectF LabelScene::fit_rect() const
{
    return tpl ? orvanta::fit_rect(*tpl) : QRectF();
}

void LabelScene::refresh_items()
{
    for (const auto& [id, item] : items_by_id)
        item->update();
}

std::vector<ElementItem*> LabelScene::selected_element_items() const
{
    // Qt returns the selected items in no particular order, so callers must not take this for the
    // template's order.
    std::vector<ElementItem*> found;
    for (QGraphicsItem* item : selectedItems())
        if (auto* element_item = qgraphicsitem_cast<ElementItem*>(item)) found.push_back(element_item);
    return found;
}

std::vector<ElementPtr> LabelScene::selected_elements() const
{
    std::vector<ElementPtr> found;
    for (ElementItem* item : selected_element_items())
        found.push_back(item->el);
    return found;
}

void LabelScene::select_ids(const QStringList& ids)
{
    // Ids without an item are skipped. Listeners may get selectionChanged for the steps in
    // between, not just for the final selection.
    clearSelection();
    for (const QString& id : ids)
        if (ElementItem* found = item(id)) found->setSelected(true);
}

ElementItem* LabelScene::item(const QString& id) const
{
    // If two elements share an id, the first in template order is returned.
    for (const auto& [item_id, item] : items_by_id)
        if (item_id == id) return item;
    return nullptr;
}

void LabelScene::zoom_changed(double ppm)
{
    // The zoom must be stored before the loop, because refresh_geometry copies it from the scene
    // into each item's bounds.
    px_per_mm = ppm;
    for (const auto& [id, item] : items_by_id)
        item->refresh_geometry();
}

void LabelScene::set_thermal(const QImage& img)
{
    if (thermal_item) {
        removeItem(thermal_item);
        delete thermal_item;
        thermal_item = nullptr;
    }
    if (img.isNull()) return;
    thermal_item = new QGraphicsPixmapItem(QPixmap::fromImage(img));
    // Nearest-neighbour scaling shows each printer dot as a square at high zoom.
    thermal_item->setTransformationMode(Qt::FastTransformation);
    // One raster pixel is one printer dot, so at k = 8 an image 400 pixels wide covers 50 mm.
    thermal_item->setScale(1.0 / k());
    thermal_item->setZValue(THERMAL_Z);
    // Presses pass through the overlay to the elements beneath it, which stay editable.
    thermal_item->setAcceptedMouseButtons(Qt::NoButton);
    addItem(thermal_item);
    thermal_item->setPos(0, 0);
}

void LabelScene::clear_guides()
{
    if (guides.empty()) return;
    guides.clear();
    update();
}

void LabelScene::begin_move()
{
    moving = true;
    // Positions come from the elements, not the items, and are what end_move compares against to
    // decide whether to report.
    _move_start.clear();
    for (ElementItem* item : selected_element_items())
        _move_start.emplace_back(item->el->id, QPointF(item->el->x, item->el->y));
}

void LabelScene::end_move()
{
    // After cancel_move or a rebuild, a release that still arrives ends here and reports nothing.
    if (!moving) return;
    moving = false;
    clear_guides();
    bool moved = false;
    for (ElementItem* item : selected_element_items()) {
        // Positions are kept to three decimals, so 12.34567 becomes 12.346.
        const double x = round_to(item->pos().x(), 3);
        const double y = round_to(item->pos().y(), 3);
        item->el->x = x;
        item->el->y = y;
        const auto start = std::find_if(_move_start.begin(), _move_start.end(),
            [&](const auto& entry) { return entry.first == item->el->id; });
        if (start == _move_start.end() || start->second != QPointF(x, y)) moved = true;
    }
    // Emitted after the loop, once for the whole selection, since a slot may rebuild and replace
    // the items the loop walks over.
    if (moved) emit changed(std::nullopt);
}

void LabelScene::cancel_move()
{
    // Positions already written into the elements during the move stay as they are.
    moving = false;
    clear_guides();
}

SnapTargets LabelScene::_targets(const ElementItem* exclude) const
{
    SnapTargets targets = tpl ? label_targets(tpl->width, tpl->height, tpl->safe_margin) : SnapTargets();
    for (const auto& [id, item] : items_by_id) {
        // Selected items move along with the dragged one, so their edges would be targets that
        // never hold still.
        if (item == exclude || item->isSelected()) continue;
        add_box_targets(targets, QRectF(item->el->x, item->el->y, item->el->w, item->el->h));
    }
    return targets;
}

double LabelScene::snap_value(double v, const QString& axis, const ElementItem* item, bool snap)
{
    if (!snap) return v;
    // The reach is fixed in screen pixels: 6 pixels are 0.75 mm at a zoom of 8 pixels per
    // millimetre.
    const double tol = screen_mm(6.0, px_per_mm);
    const SnapTargets targets = _targets(item);
    const std::optional<double> best = nearest_target(v, axis == u"x" ? targets.xs : targets.ys, tol);
    // Only this axis loses its guide, so dragging a corner, which snaps x and y in separate calls,
    // can show both.
    std::erase_if(guides, [&](const Guide& guide) { return guide.first == axis; });
    update();
    if (best) {
        guides.emplace_back(axis, *best);
        return *best;
    }
    return snap_grid(v);
}

QPointF LabelScene::snap_pos(const ElementItem* item, const QPointF& pos)
{
    if (modifiers().testFlag(Qt::AltModifier)) {
        guides.clear();
        return pos;
    }
    double x = pos.x(), y = pos.y();
    // Several items are each rounded to the grid on their own, without targets or guides.
    if (selected_element_items().size() > 1) return QPointF(snap_grid(x), snap_grid(y));
    const Element& e = *item->el;
    const double tol = screen_mm(6.0, px_per_mm);
    const SnapTargets targets = _targets(item);
    guides.clear();
    // The left edge, centre and right edge compete for the nearest target. With x = 19.7, width 10
    // and a single target at 25, the centre at 24.7 wins: the offset 0.3 moves x to 20 and the
    // guide stands at 25.
    const auto bx = best_offset({ x, x + e.w / 2, x + e.w }, targets.xs, tol);
    const auto by = best_offset({ y, y + e.h / 2, y + e.h }, targets.ys, tol);
    if (bx) {
        x += bx->offset;
        guides.emplace_back(QStringLiteral("x"), bx->target);
    } else {
        x = snap_grid(x);
    }
    if (by) {
        y += by->offset;
        guides.emplace_back(QStringLiteral("y"), by->target);
    } else {
        y = snap_grid(y);
    }
    update();
    return QPointF(x, y);
}

void LabelScene::mousePressEvent(QGraphicsSceneMouseEvent* e)
{
    if (e->button() == Qt::LeftButton) {
        const std::vector<ElementItem*> selected = selected_element_items();
        if (selected.size() == 1) {
            ElementItem* it = selected.front();
            // Handles are tested before any item sees the press, so an element lying over a handle
            // does not take it.
            if (const auto h = it->handle_at(it->mapFromScene(e->scenePos()))) {
                // This path does not go through begin_move, so the resize's own setPos calls are
                // not snapped a second time by itemChange. The explicit grab sends the following
                // mouse moves to the item even when another element lies on top.
                it->begin_resize(*h, e->scenePos());
                it->grabMouse();
                e->accept();
                return;
            }
        }
    }
    QGraphicsScene::mousePressEvent(e);
}

void LabelScene::mouseReleaseEvent(QGraphicsSceneMouseEvent* e)
{
    // The grabber is read first because the base handler may release it. A rebuild triggered in
    // there only retires items, which keeps the pointer usable until the event loop runs again.
    QGraphicsItem* grabber = mouseGrabberItem();
    QGraphicsScene::mouseReleaseEvent(e);
    auto* item = qgraphicsitem_cast<ElementItem*>(grabber);
    if (item && !item->_resize && mouseGrabberItem() == item) item->ungrabMouse();
}

void LabelScene::drawBackground(QPainter* p, const QRectF& rect)
{
    p->fillRect(rect, QColor(theme::CANVAS));
    if (!tpl) return;
    const double W = tpl->width, H = tpl->height;
    // Unlike shows_ghost, this ignores show_stock: switching the stock view on does not change the
    // outline colour.
    const bool multi = tpl->columns > 1 || tpl->side_margin > 0;
    if (shows_ghost())
        draw_liner(p);
    else
        draw_shadow(p);
    // The white label covers the part of the liner or shadow that lies under it, so it has to come
    // after them.
    p->fillRect(QRectF(0, 0, W, H), Qt::white);
    if (show_grid) {
        const double step = grid_step(px_per_mm);
        QVector<QLineF> lines;
        for (double x : grid_lines(W, step))
            lines.append(QLineF(x, 0, x, H));
        for (double y : grid_lines(H, step))
            lines.append(QLineF(0, y, W, y));
        // One call for all lines, drawn on whole pixels: antialiased hairlines cost as much as the
        // rest of the background together and look blurred.
        p->save();
        p->setRenderHint(QPainter::Antialiasing, false);
        p->setPen(cosmetic_pen(GRID_COLOUR, 1));
        p->drawLines(lines);
        p->restore();
    }
    p->setBrush(Qt::NoBrush);
    p->setPen(cosmetic_pen(multi ? QColor(theme::ACCENT_LINE) : SINGLE_OUTLINE, 1.2));
    p->drawRect(QRectF(0, 0, W, H));
    const double m = tpl->safe_margin;
    if (m > 0) {
        p->setPen(cosmetic_pen(MARGIN_COLOUR, 1, Qt::DashLine));
        p->drawRect(QRectF(m, m, W - 2 * m, H - 2 * m));
    }
}

void LabelScene::draw_liner(QPainter* p)
{
    const double W = tpl->width, H = tpl->height;
    const QRectF strip = stock_rect();
    p->fillRect(strip, LINER_FILL);
    p->setPen(cosmetic_pen(LINER_EDGE, 1));
    p->drawLine(strip.topLeft(), strip.bottomLeft());
    p->drawLine(strip.topRight(), strip.bottomRight());
    // Subtracting the first column's position puts that column at x = 0, where the edited label
    // lies.
    const double x0 = tpl->column_x(0);
    const int columns = std::max(1, tpl->columns);
    p->save();
    p->setClipRect(strip);
    // One row above and one below are drawn, and the clip cuts them to the strip. With H = 30 and
    // a gap of 3 the rows start at -33, 0 and 33.
    for (int row = -1; row <= 1; ++row) {
        const double y = row * (H + tpl->row_gap);
        for (int i = 0; i < columns; ++i) {
            // This position is the edited label itself, which drawBackground fills afterwards.
            if (row == 0 && i == 0) continue;
            const QRectF position(tpl->column_x(i) - x0, y, W, H);
            p->setPen(Qt::NoPen);
            p->setBrush(Qt::white);
            p->drawRoundedRect(position, NEIGHBOUR_RADIUS_MM, NEIGHBOUR_RADIUS_MM);
            if (!ghost.isNull()) {
                p->setOpacity(GHOST_OPACITY);
                p->drawImage(position, ghost);
                p->setOpacity(1.0);
            }
            p->setPen(cosmetic_pen(NEIGHBOUR_OUTLINE, 1, Qt::DashLine));
            p->setBrush(Qt::NoBrush);
            p->drawRoundedRect(position, NEIGHBOUR_RADIUS_MM, NEIGHBOUR_RADIUS_MM);
        }
    }
    p->restore();
}

void LabelScene::draw_shadow(QPainter* p)
{
    const double W = tpl->width, H = tpl->height;
    // The lower limit keeps the division below from failing at a zoom of zero.
    const double s = std::max(px_per_mm, 0.1);
    // Three translucent layers, darkest nearest the label; offsets are screen pixels.
    const std::array<std::pair<int, int>, 3> layers = { { { 3, 10 }, { 2, 16 }, { 1, 22 } } };
    for (const auto& [distance, alpha] : layers) {
        // At 8 pixels per millimetre the outermost layer, distance 3, is shifted by 3 * 1.2 / 8 =
        // 0.45 mm.
        const double o = distance * 1.2 / s;
        p->fillRect(QRectF(-0.2 * o, o, W + o, H + 0.5 * o), QColor(30, 40, 60, alpha));
    }
}

void LabelScene::drawForeground(QPainter* p, const QRectF&)
{
    // Guides are painted in the foreground, so elements and the thermal overlay cannot hide them;
    // they reach 4 mm past the label on both sides.
    if (guides.empty() || !tpl) return;
    p->setPen(cosmetic_pen(GUIDE_COLOUR, 1, Qt::DashLine));
    const double W = tpl->width, H = tpl->height;
    for (const auto& [axis, v] : guides) {
        if (axis == u"x")
            p->drawLine(QPointF(v, -4), QPointF(v, H + 4));
        else
            p->drawLine(QPointF(-4, v), QPointF(W + 4, v));
    }
}

} // namespace orvanta
