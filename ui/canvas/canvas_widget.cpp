/*
 * Puts a label view into a grid with a ruler above it, a ruler to its left and a blank corner
 * where the two meet. Both rulers read from the view, so it is created before them. They are
 * repainted whenever the zoom, the selection or an element's live geometry changes.
 */
#include "ui/canvas/canvas_widget.h"

#include "ui/canvas/label_scene.h"
#include "ui/canvas/label_view.h"
#include "ui/canvas/ruler.h"
#include "ui/theme/theme.h"

#include <QGridLayout>

namespace orvanta {

CanvasWidget::CanvasWidget(LabelScene* scene)
{
    // Fixed left to right, because a right-to-left application would mirror the grid and move the
    // left ruler to the other side.
    setLayoutDirection(Qt::LeftToRight);
    view = new LabelView(scene);
    view->setParent(this);
    top = new Ruler(view, true);
    left = new Ruler(view, false);
    auto* corner = new QWidget;
    corner->setFixedSize(Ruler::BREADTH_LEFT, Ruler::BREADTH_TOP);
    corner->setStyleSheet(QStringLiteral("background:") + QLatin1String(theme::PANEL)
        + QStringLiteral("; border-bottom:1px solid ") + QLatin1String(theme::LINE) + QStringLiteral(";"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    grid->addWidget(corner, 0, 0);
    grid->addWidget(top, 0, 1);
    grid->addWidget(left, 1, 0);
    grid->addWidget(view, 1, 1);
    connect(view, &LabelView::zoom_changed, this, [this](double) { update_rulers(); });
    connect(scene, &QGraphicsScene::selectionChanged, this, &CanvasWidget::update_rulers);
    connect(scene, &LabelScene::geometry_live, this, [this](const ElementPtr&) { update_rulers(); });
}

void CanvasWidget::update_rulers()
{
    top->update();
    left->update();
}

} // namespace orvanta
