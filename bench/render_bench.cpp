// Label rendering speed: whole labels per second as printing renders them, and the designer's
// refresh of a large label. One core, one label at a time, as the interface thread renders.
#include "core/model/library.h"
#include "core/render/render.h"

#include "platform/fonts.h"

#include <benchmark/benchmark.h>
#include <memory>

namespace orvanta {
namespace {

// Takes the elements by value, so the loop below can move them out without touching the caller's
// list. Their order is kept, and sizes are in millimetres while dpi is stored separately.
std::shared_ptr<Template> make_template(
    double width_mm, double height_mm, int dpi, std::vector<Element> elements)
{
    auto tpl = std::make_shared<Template>();
    tpl->width = width_mm;
    tpl->height = height_mm;
    tpl->dpi = dpi;
    // The non-const reference is needed for the move: through a const one, std::move would quietly
    // copy. Each element ends up in its own shared_ptr, as the template's list holds them.
    for (Element& el : elements)
        tpl->elements.push_back(std::make_shared<Element>(std::move(el)));
    return tpl;
}

// A large product label as the designer shows it: texts in every fit mode, an inverted mark,
// frames, rules and two barcodes.
std::shared_ptr<Template> large_label(int dpi)
{
    // At 300 dpi, 100 x 150 mm comes to about 1181 x 1772 dots. The "field" elements below name
    // their columns by exact text, so a renamed field must also be renamed in sample_record.
    return make_template(100, 150, dpi,
        { Element { .type = "rect", .x = 3, .y = 3, .w = 94, .h = 144, .stroke = 0.5, .radius = 2 },
            Element { .type = "text",
                .x = 5,
                .y = 5,
                .w = 90,
                .h = 14,
                .source = "field",
                .field = "שם מוצר",
                .size = 28,
                .bold = true,
                .fit = "wrap",
                .min_size = 10 },
            Element { .type = "line", .x = 5, .y = 20, .w = 90, .h = 0.6 },
            Element { .type = "text",
                .x = 5,
                .y = 22,
                .w = 90,
                .h = 30,
                .source = "field",
                .field = "רכיבים",
                .size = 10,
                .fit = "wrap",
                .min_size = 6 },
            Element { .type = "text",
                .x = 40,
                .y = 54,
                .w = 55,
                .h = 20,
                .source = "field",
                .field = "מחיר",
                .size = 48,
                .bold = true,
                .number_format = "price" },
            Element { .type = "text",
                .x = 5,
                .y = 54,
                .w = 33,
                .h = 8,
                .source = "mixed",
                .text = "ייצור: {{today}}",
                .size = 9,
                .date_format = "dd/MM/yy" },
            Element { .type = "text",
                .x = 5,
                .y = 63,
                .w = 33,
                .h = 8,
                .source = "mixed",
                .text = "בתוקף עד: {{today+7}}",
                .size = 9,
                .bold = true,
                .date_format = "dd/MM/yy" },
            Element { .type = "text",
                .x = 5,
                .y = 76,
                .w = 42,
                .h = 9,
                .text = "עתיר נתרן",
                .size = 12,
                .bold = true,
                .align = "center",
                .radius = 1,
                .invert = true },
            Element { .type = "text",
                .x = 53,
                .y = 76,
                .w = 42,
                .h = 9,
                .text = "יש לשמור בקירור",
                .size = 10,
                .fit = "clip" },
            Element { .type = "line", .x = 5, .y = 88, .w = 90, .h = 0.6 },
            Element {
                .type = "barcode", .x = 10, .y = 92, .w = 80, .h = 25, .source = "field", .field = "ברקוד" },
            Element { .type = "barcode", .x = 10, .y = 120, .w = 80, .h = 18, .text = "LOT-2026-1217" },
            Element { .type = "text",
                .x = 5,
                .y = 139,
                .w = 90,
                .h = 6,
                .text = "Orvanta deli · 03-0000000",
                .size = 8,
                .align = "center" } });
}

// Supplies the four fields that large_label binds to, under the same keys.
Record sample_record()
{
    Record record;
    record.set("שם מוצר", "חומוס ביתי עם שמן זית וצנובר");
    record.set("מחיר", "12.9");
    // Thirteen digits with a correct EAN-13 check digit: the weighted sum of the first twelve is 7
    // + 6 + 9 + 1 = 23, and the final 7 brings it to 30.
    record.set("ברקוד", "7290001000007");
    record.set("רכיבים", "גרגרי חומוס מבושלים (60%), טחינה גולמית (25%), מים, מיץ לימון, שום, מלח, כמון.");
    return record;
}

// The timed loop shared by all the benchmarks here. One iteration renders one whole label, and
// everything before the loop stays out of the measured time.
void render_labels(benchmark::State& state, const Template& tpl, const Record& record, bool printing)
{
    install_font_substitutions();
    Context ctx(record);
    for (auto _ : state) {
        // The context is reused across iterations, so each label starts with an empty warning list
        // instead of the previous label's.
        ctx.warnings = std::vector<RenderWarning> {};
        // Keeps the compiler from discarding a render whose result nobody reads.
        benchmark::DoNotOptimize(render_template(tpl, nullptr, ctx, printing));
    }
    // kIsRate divides the count by the elapsed time: 500 iterations in 2 s show as 250 labels/s.
    // It is read after the loop, when the iteration count is final.
    state.counters["labels/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

// A built-in format printed with its own sample values.
void render_format(benchmark::State& state, const QString& key)
{
    const auto [tpl, samples] = build(key);
    // Replaces the format's own resolution with the benchmark's argument, which has to happen
    // before rendering.
    tpl->dpi = int(state.range(0));
    Record record;
    // Each sample is stored under its field name, so the format's bound elements find a value.
    for (const auto& [name, sample] : samples)
        record.set(name, sample);
    render_labels(state, *tpl, record, true);
}

void BM_RenderPrice(benchmark::State& state)
{
    render_format(state, "price");
}
// Each Arg registers a separate run, passed on as dpi. The same label has about 2.2 times as many
// dots at 300 as at 203.
BENCHMARK(BM_RenderPrice)->Arg(203)->Arg(300)->Unit(benchmark::kMicrosecond);

void BM_RenderFull(benchmark::State& state)
{
    render_format(state, "full");
}
BENCHMARK(BM_RenderFull)->Arg(203)->Arg(300)->Unit(benchmark::kMicrosecond);

void BM_RenderDesignerRefresh100x150(benchmark::State& state)
{
    // Both temporaries live until render_labels returns, so its references stay valid through the
    // loop, and building them is not timed.
    render_labels(state, *large_label(int(state.range(0))), sample_record(), false);
}
BENCHMARK(BM_RenderDesignerRefresh100x150)->Arg(300)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace orvanta
