// Rebuilding the properties panel as the window does on every selection change: the template body
// with the computer's real printer list, one element of each type, and multi-selections of 2, 20
// and 200 texts. The last benchmark rebuilds 1,000 times and reports the widgets left alive, which
// must not grow with the number of rebuilds.
#include "core/model/model.h"
#include "tests/ui/panels/properties_fake_window.h"
#include "ui/panels/properties_panel.h"

#include <QApplication>
#include <QWidget>
#include <benchmark/benchmark.h>

using namespace orvanta;

namespace {

void settle()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void BM_ShowForTemplate(benchmark::State& state)
{
    QApplication::setLayoutDirection(Qt::RightToLeft);
    testing::PropertiesWindow win;
    PropertiesPanel panel(&win); // the printer list of this computer
    for (auto _ : state) {
        panel.show_for(win.template_, {});
        settle();
    }
}
BENCHMARK(BM_ShowForTemplate)->Unit(benchmark::kMillisecond);

void BM_ShowForElement(benchmark::State& state)
{
    static const char* TYPES[] = { "text", "barcode", "image", "line", "rect" };
    const char* type = TYPES[state.range(0)];
    state.SetLabel(type);
    QApplication::setLayoutDirection(Qt::RightToLeft);
    testing::PropertiesWindow win;
    for (int i = 0; i < 12; ++i) win.headers_ << QStringLiteral("עמודה %1").arg(i);
    win.project_.fields.push_back({ QStringLiteral("מחיר"), QStringLiteral("עמודה 3"), QString() });
    PropertiesPanel panel(&win);
    auto el = std::make_shared<Element>(Element { .type = type,
        .source = state.range(1) ? QStringLiteral("field") : QStringLiteral("mixed"), .field = QStringLiteral("מחיר") });
    win.t().elements.push_back(el);
    for (auto _ : state) {
        panel.show_for(win.template_, { el });
        settle();
    }
}
BENCHMARK(BM_ShowForElement)
    ->ArgsProduct({ { 0, 1, 2, 3, 4 }, { 0, 1 } })
    ->ArgNames({ "type", "bound" })
    ->Unit(benchmark::kMillisecond);

void BM_ShowForMulti(benchmark::State& state)
{
    QApplication::setLayoutDirection(Qt::RightToLeft);
    testing::PropertiesWindow win;
    PropertiesPanel panel(&win);
    std::vector<ElementPtr> els;
    for (int i = 0; i < state.range(0); ++i) {
        els.push_back(std::make_shared<Element>(Element { .type = "text" }));
        win.t().elements.push_back(els.back());
    }
    for (auto _ : state) {
        panel.show_for(win.template_, els);
        settle();
    }
}
BENCHMARK(BM_ShowForMulti)->Arg(2)->Arg(20)->Arg(200)->Unit(benchmark::kMillisecond);

// Widgets alive after 1,000 rebuilds cycling through every body kind, against those after 12 (both end on the same body kind).
void BM_WidgetsAfterRebuilds(benchmark::State& state)
{
    QApplication::setLayoutDirection(Qt::RightToLeft);
    testing::PropertiesWindow win;
    PropertiesPanel panel(&win);
    panel.printers = [] { return PrinterList { { "TSC TE210", "Office" }, "Office" }; };
    std::vector<ElementPtr> els;
    for (const char* type : { "text", "barcode", "image", "line", "rect" }) {
        els.push_back(std::make_shared<Element>(Element { .type = type, .source = "field" }));
        win.t().elements.push_back(els.back());
    }
    auto rebuild = [&](int i) {
        switch (i % 4) {
        case 0: panel.show_for(win.template_, {}); break;
        case 1: panel.show_for(win.template_, { els[size_t(i / 4) % els.size()] }); break;
        case 2: panel.show_for(win.template_, els); break;
        default: panel.show_for(nullptr, {}); break;
        }
        settle();
    };
    auto count = [] { return double(QApplication::allWidgets().size()); };
    for (auto _ : state) {
        for (int i = 0; i < 12; ++i) rebuild(i);
        const double after_12 = count();
        for (int i = 12; i < 1000; ++i) rebuild(i);
        state.counters["widgets_after_12"] = after_12;
        state.counters["widgets_after_1000"] = count();
    }
}
BENCHMARK(BM_WidgetsAfterRebuilds)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
