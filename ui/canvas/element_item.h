#pragma once
// One element on the canvas. Item coordinates are millimetres with the origin at the element's
// top-left corner; the item is never rotated (the renderer turns the content inside the box), so
// the frame, the handles and the hit area always follow the unrotated box.
#include "core/model/model.h"

#include <QGraphicsObject>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <optional>
#include <utility>
#include <vector>

namespace orvanta {

class LabelScene;

class ElementItem : public QGraphicsObject {
    Q_OBJECT
public:
    enum { Type = UserType + 1 };

    ElementItem(ElementPtr el, LabelScene* scene_ref);

    // The template's own element object, not a copy.
    ElementPtr el;
    LabelScene* sc;
    // The handle of a resize in progress, and the box and press point (scene mm) at its start.
    std::optional<QString> _resize;
    std::optional<std::pair<QRectF, QPointF>> _start;
    bool _hover = false;

    int type() const override { return Type; }

    // Re-reads position, movability and tooltip from the element.
    void sync();
    QString _tooltip() const;
    // The item margin: 9 screen pixels in millimetres.
    double _m() const;
    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter* p, const QStyleOptionGraphicsItem* opt, QWidget* widget = nullptr) override;
    std::vector<std::pair<QString, QRectF>> handle_rects() const;
    // The handle under a point in item coordinates; none unless this is the only selected item and
    // its element is not locked.
    std::optional<QString> handle_at(const QPointF& local_pos) const;
    void begin_resize(const QString& handle, const QPointF& scene_pos);
    // Announces that the bounds changed (zoom or size) and repaints.
    void refresh_geometry();

protected:
    void hoverEnterEvent(QGraphicsSceneHoverEvent* e) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent* e) override;
    void hoverMoveEvent(QGraphicsSceneHoverEvent* e) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* e) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* e) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* e) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent* e) override;
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;
    void contextMenuEvent(QGraphicsSceneContextMenuEvent* e) override;
    bool sceneEvent(QEvent* e) override;

private:
    // The size and zoom behind boundingRect() and shape(). The element is shared with the window
    // and the panel, which write into it before the item hears of it; the scene's index must only
    // ever see bounds that changed after prepareGeometryChange(), or it keeps places for an item
    // that no longer covers them and reaches it there after it was deleted.
    QSizeF _box;
    double _zoom = 8.0;
    // Announces the coming change of bounds, then takes the element's size and the scene's zoom.
    void take_geometry();
    bool sole_unlocked_selection() const;
    void end_resize(bool release_grab);
};

} // namespace orvanta
