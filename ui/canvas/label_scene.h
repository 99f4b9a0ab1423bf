#pragma once
// The scene in which the current template is edited. One scene unit is one millimetre; the label
// occupies (0, 0) to (width, height) and each element stands as one ElementItem at its x, y.
// The main window owns the project, the template and its elements; the scene holds them by
// reference and writes element positions and sizes only during mouse edits.
#include "core/canvas/canvas_geometry.h"
#include "core/model/model.h"
#include "core/tokens/tokens.h"

#include <QGraphicsScene>
#include <QImage>
#include <QPoint>
#include <QPointF>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QGraphicsPixmapItem;

namespace orvanta {

class ElementItem;

// One snapping guide: axis "x" is a vertical line at x = value, "y" a horizontal one (mm).
using Guide = std::pair<QString, double>;

class LabelScene : public QGraphicsScene {
    Q_OBJECT
public:
    using ContextProvider = std::function<Context()>;

    explicit LabelScene(ContextProvider ctx_provider);
    ~LabelScene() override;

    // Called at every paint of an element for the context its texts resolve in.
    ContextProvider ctx;
    // The template shown and its project (embedded pictures); either may be null.
    TemplatePtr tpl;
    Project* project = nullptr;
    // One item per element, in the template's order (snapping ties are broken by it).
    std::vector<std::pair<QString, ElementItem*>> items_by_id;
    // The view's zoom in screen pixels per millimetre; 8 until the view first reports one.
    double px_per_mm = 8.0;
    // A move started by a press on an element is under way.
    bool moving = false;
    std::vector<Guide> guides;
    // Elements for which the last render reported a warning.
    QSet<QString> warn_ids;
    bool show_outlines = true;
    bool show_grid = true;
    bool show_stock = false;
    QGraphicsPixmapItem* thermal_item = nullptr;
    // The last rendered label, faded into the neighbouring positions of the liner; null: none.
    QImage ghost;
    // Where the keyboard modifiers are read (Alt turns snapping off); tests put their own here.
    std::function<Qt::KeyboardModifiers()> modifiers_source;
    // Element positions at the start of the current move, by element id.
    std::vector<std::pair<QString, QPointF>> _move_start;
    // Items taken out by a rebuild and not yet deleted.
    std::vector<ElementItem*> _retired;

    // The background draws the last rendered label into the other positions of the liner.
    bool shows_ghost() const;
    // Printer dots per millimetre of the template (203 dpi without one).
    double k() const;
    Qt::KeyboardModifiers modifiers() const;

    void set_template(Project* project, TemplatePtr tpl);
    // Replaces every element item; keep lists the ids to select, empty keeps the current selection.
    void rebuild(const QStringList& keep = {});
    void _flush_retired();
    void update_scene_rect();
    QRectF stock_rect() const;
    QRectF fit_rect() const;
    void refresh_items();
    std::vector<ElementPtr> selected_elements() const;
    void select_ids(const QStringList& ids);
    // The item of an element id, or nullptr.
    ElementItem* item(const QString& id) const;
    // Stores the view's zoom and refreshes the geometry of every item (sizes in screen pixels).
    void zoom_changed(double px_per_mm);
    // The thermal overlay from a label raster in printer dots; a null image removes it.
    void set_thermal(const QImage& img);
    void clear_guides();

    void begin_move();
    void end_move();
    // Ends a move without reporting it (a context menu took over the press).
    void cancel_move();

    SnapTargets _targets(const ElementItem* exclude) const;
    double snap_value(double v, const QString& axis, const ElementItem* item, bool snap = true);
    QPointF snap_pos(const ElementItem* item, const QPointF& pos);

signals:
    // A move or resize ended; the argument is the change key, always none from the canvas. It
    // hides QGraphicsScene::changed(QList<QRectF>), which nothing here connects to.
    void changed(const std::optional<QString>& key);
    void geometry_live(const ElementPtr& el);
    void edit_requested(const QString& element_id);
    void context_requested(const QPoint& screen_pos);
    void field_dropped(const QString& name, const QPointF& scene_pos, const ElementPtr& target);

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* e) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* e) override;
    void drawBackground(QPainter* p, const QRectF& rect) override;
    void drawForeground(QPainter* p, const QRectF& rect) override;

private:
    std::vector<ElementItem*> selected_element_items() const;
    void draw_liner(QPainter* p);
    void draw_shadow(QPainter* p);
};

} // namespace orvanta
