#pragma once
// Small templates and a shown view for the canvas tests.
#include "core/model/model.h"
#include "ui/canvas/element_item.h"
#include "ui/canvas/label_scene.h"

#include <QGraphicsView>
#include <QPointF>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace orvanta::canvas_test {

inline ElementPtr element(const char* id, double x, double y, double w, double h, const char* type = "rect")
{
    auto el = std::make_shared<Element>(Element { .type = QString::fromLatin1(type) });
    el->id = QString::fromLatin1(id);
    el->x = x;
    el->y = y;
    el->w = w;
    el->h = h;
    return el;
}

inline TemplatePtr label(
    double width, double height, double safe_margin, std::vector<ElementPtr> elements = {})
{
    auto t = std::make_shared<Template>();
    t->width = width;
    t->height = height;
    t->safe_margin = safe_margin;
    t->elements = std::move(elements);
    return t;
}

// A scene whose Alt key is read from a flag the test sets.
struct SceneFixture {
    Qt::KeyboardModifiers mods;
    Project project;
    LabelScene scene { [] { return Context(); } };

    explicit SceneFixture(TemplatePtr t)
    {
        scene.modifiers_source = [this] { return mods; };
        scene.set_template(&project, std::move(t));
    }
    ElementItem* item(const char* id) const { return scene.item(QString::fromLatin1(id)); }
};

// A plain view at a fixed zoom with the label's origin at a known viewport pixel, so tests can
// press at millimetre positions.
struct ViewFixture : SceneFixture {
    QGraphicsView view;

    ViewFixture(TemplatePtr t, double ppm = 8.0)
        : SceneFixture(std::move(t))
    {
        view.setScene(&scene);
        view.setFrameShape(QFrame::NoFrame);
        view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.resize(800, 600);
        view.setTransform(QTransform::fromScale(ppm, ppm));
        scene.zoom_changed(ppm);
        view.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&view));
        view.centerOn(scene.tpl->width / 2, scene.tpl->height / 2);
    }
    QPoint at(double x_mm, double y_mm) const { return view.mapFromScene(QPointF(x_mm, y_mm)); }
    QWidget* viewport() const { return view.viewport(); }
};

} // namespace orvanta::canvas_test
