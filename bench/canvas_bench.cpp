// The label canvas at mouse rate: a drag of one element across a busy label, the snapping it runs
// on every step, and one full repaint of the view at the zooms the designer uses.
#include "core/model/model.h"
#include "core/render/render.h"
#include "platform/fonts.h"
#include "ui/canvas/element_item.h"
#include "ui/canvas/label_scene.h"
#include "ui/canvas/label_view.h"

#include <QApplication>
#include <QMouseEvent>
#include <benchmark/benchmark.h>
#include <memory>

namespace orvanta {
namespace {

// n elements of every kind laid out on a grid over a 100 x 60 mm label, half bound to fields.
TemplatePtr busy_label(int n, int columns)
{
    auto t = std::make_shared<Template>();
    t->width = 100;
    t->height = 60;
    t->columns = columns;
    t->side_margin = columns > 1 ? 1.0 : 0.0;
    const char* types[] = { "text", "text", "barcode", "rect", "line", "text" };
    const int per_row = 6;
    for (int i = 0; i < n; ++i) {
        auto el = std::make_shared<Element>(Element { .type = QString::fromLatin1(types[i % 6]) });
        el->x = 2 + (i % per_row) * 16.0;
        el->y = 2 + (i / per_row % 6) * 9.5;
        el->w = 14;
        el->h = el->type == u"line" ? 0.4 : 8;
        el->text = QStringLiteral("מחיר 12.90");
        if (i % 2) {
            el->source = QStringLiteral("field");
            el->field = el->type == u"barcode" ? QStringLiteral("ברקוד") : QStringLiteral("שם");
        }
        t->elements.push_back(el);
    }
    return t;
}

Context bench_context()
{
    Record record;
    record.set(QStringLiteral("שם"), Value(QStringLiteral("גבינה צהובה")));
    record.set(QStringLiteral("ברקוד"), Value(QStringLiteral("7290000000015")));
    return Context(record);
}

struct Canvas {
    Project project;
    LabelScene scene { bench_context };
    LabelView view { &scene };

    Canvas(TemplatePtr t, QSize size = QSize(1200, 800))
    {
        install_font_substitutions();
        scene.set_template(&project, std::move(t));
        view.resize(size);
        view.show();
        QCoreApplication::processEvents();
    }
    void mouse(QEvent::Type type, QPoint at, Qt::MouseButtons buttons)
    {
        QMouseEvent e(type, at, view.viewport()->mapToGlobal(at),
            type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(view.viewport(), &e);
    }
};

// 100 mouse steps dragging one element of a 30-element label; arg: 1 repaints the view after
// every step as the event loop would.
void BM_CanvasDrag100Steps(benchmark::State& state)
{
    Canvas c(busy_label(30, 1));
    c.view.fit();
    const bool repaint = state.range(0) != 0;
    const QPoint start = c.view.mapFromScene(QPointF(9, 6));
    for (auto _ : state) {
        c.mouse(QEvent::MouseButtonPress, start, Qt::LeftButton);
        for (int step = 1; step <= 100; ++step) {
            c.mouse(QEvent::MouseMove, start + QPoint(step * 3, step), Qt::LeftButton);
            if (repaint) c.view.viewport()->repaint();
        }
        c.mouse(QEvent::MouseButtonRelease, start + QPoint(300, 100), Qt::NoButton);
        // Back to the start for the next round, outside the timing.
        state.PauseTiming();
        c.scene.tpl->elements[0]->x = 2;
        c.scene.tpl->elements[0]->y = 2;
        c.scene.rebuild({});
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["per_step"] = benchmark::Counter(
        double(state.iterations()) * 100, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CanvasDrag100Steps)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The snapping of one drag step alone: targets of 29 other elements, two searches.
void BM_CanvasSnapPos(benchmark::State& state)
{
    Canvas c(busy_label(30, 1));
    ElementItem* item = c.scene.items_by_id.front().second;
    item->setSelected(true);
    double x = 0;
    for (auto _ : state) {
        x = x > 90 ? 0 : x + 0.37;
        benchmark::DoNotOptimize(c.scene.snap_pos(item, QPointF(x, x / 2)));
    }
}
BENCHMARK(BM_CanvasSnapPos)->Unit(benchmark::kMicrosecond);

// One full repaint of the viewport: args are the number of elements, the zoom (0 for a fit) and
// the number of liner columns (3 draws the neighbours with the ghost).
void BM_CanvasRepaint(benchmark::State& state)
{
    const int columns = int(state.range(2));
    Canvas c(busy_label(int(state.range(0)), columns));
    if (columns > 1) {
        Context ctx = bench_context();
        c.scene.ghost = render_template(*c.scene.tpl, &c.project, ctx);
    }
    if (state.range(1) == 0)
        c.view.fit();
    else {
        c.view.set_zoom(double(state.range(1)));
        c.view.centerOn(50, 30);
    }
    c.scene.select_ids({ c.scene.items_by_id.front().first });
    for (auto _ : state)
        c.view.viewport()->repaint();
    state.counters["px_per_mm"] = c.view.px_per_mm();
}
BENCHMARK(BM_CanvasRepaint)
    ->ArgsProduct({ { 5, 30, 100 }, { 0, 8, 40 }, { 1, 3 } })
    ->ArgNames({ "elements", "zoom", "columns" })
    ->Unit(benchmark::kMillisecond);

} // namespace
} // namespace orvanta
