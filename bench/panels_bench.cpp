// Refilling the side panels as the window does after every edit and preview refresh: the fields
// panel with 50 fields over 10 templates, the templates list of 10 templates with placeholder
// thumbnails, and one preview bar refresh (problems, summary and zoom).
#include "core/model/model.h"
#include "ui/panels/field_list.h"
#include "ui/panels/fields_panel.h"
#include "ui/panels/preview_bar.h"
#include "ui/panels/templates_panel.h"

#include <QListWidget>
#include <benchmark/benchmark.h>

using namespace orvanta;

namespace {

// The 30 elements of a template name fields by their own index, whatever n_fields is. With 50
// fields, the elements mention fields 0 to 30 and leave 31 to 49 unmentioned; with 10 fields, most
// of the names match no field of the project.
Project shop_project(int n_fields, int n_templates)
{
    Project p;
    p.datasource = DataSource { QStringLiteral("/data/מחירון.xlsx"), QStringLiteral("גיליון1") };
    for (int i = 0; i < n_fields; ++i)
        p.fields.push_back({ QStringLiteral("שדה %1").arg(i), QStringLiteral("Column %1").arg(i),
            QStringLiteral("ערך לדוגמה %1").arg(i) });
    for (int t = 0; t < n_templates; ++t) {
        auto tmpl = std::make_shared<Template>();
        tmpl->name = QStringLiteral("תבנית %1").arg(t);
        // Odd elements take the "field" source and even ones "mixed", but both carry a field and a
        // text. The text of element 3 names field 3 and, in its today+ placeholder, field 4.
        for (int j = 0; j < 30; ++j)
            tmpl->elements.push_back(std::make_shared<Element>(Element { .type = "text",
                .source = j % 2 ? QStringLiteral("field") : QStringLiteral("mixed"),
                .field = QStringLiteral("שדה %1").arg(j),
                .text = QStringLiteral("{{שדה %1}} · {{today+שדה %2}}").arg(j).arg(j + 1) }));
        p.templates.push_back(tmpl);
    }
    return p;
}

// Every other column is missing from the file, so half the rows get a warning or the note.
QStringList half_the_headers(int n_fields)
{
    QStringList headers;
    // For 50 fields this gives 25 headers, Column 0, Column 2 and so on to Column 48, spelled as
    // shop_project spells them so that they match.
    for (int i = 0; i < n_fields; i += 2)
        headers << QStringLiteral("Column %1").arg(i);
    return headers;
}

// One panel serves all passes, so from the second pass on a load replaces the rows of the one
// before. The panel is neither shown nor grabbed, which leaves painting to the next benchmark.
void BM_FieldsPanelLoad50(benchmark::State& state)
{
    const Project project = shop_project(50, 10);
    const QStringList headers = half_the_headers(50);
    FieldsPanel panel;
    panel.resize(280, 600);
    for (auto _ : state) {
        panel.load(project, headers, 1200);
        benchmark::DoNotOptimize(panel.list->count());
    }
}
BENCHMARK(BM_FieldsPanelLoad50)->Unit(benchmark::kMicrosecond);

void BM_FieldsPanelLoadAndPaint50(benchmark::State& state)
{
    const Project project = shop_project(50, 10);
    const QStringList headers = half_the_headers(50);
    FieldsPanel panel;
    panel.resize(280, 2200); // tall enough to paint every card
    for (auto _ : state) {
        panel.load(project, headers, 1200);
        // Grabbing renders the panel into a pixmap without showing it, so the time covers the
        // refill and the drawing together.
        benchmark::DoNotOptimize(panel.grab());
    }
}
BENCHMARK(BM_FieldsPanelLoadAndPaint50)->Unit(benchmark::kMicrosecond);

void BM_TemplatesPanelLoad10(benchmark::State& state)
{
    const Project project = shop_project(10, 10);
    TemplatesPanel panel;
    // Index 4 is the fifth of the ten templates made above; a project with fewer than five would
    // be read out of bounds.
    const QString current = project.templates[4]->id;
    for (auto _ : state) {
        panel.load(project, current);
        benchmark::DoNotOptimize(panel.list->count());
    }
}
BENCHMARK(BM_TemplatesPanelLoad10)->Unit(benchmark::kMicrosecond);

void BM_PreviewBarRefresh(benchmark::State& state)
{
    PreviewBar bar;
    std::vector<int> rows(5000);
    // Row numbers run from 2 to 5001, while set_index below takes positions from 0 to 4999.
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i] = int(i) + 2;
    bar.set_rows(rows);
    bar.set_mode("data");
    const std::vector<RenderWarning> warnings { { QStringLiteral("a1"),
                                                    QStringLiteral("הטקסט חורג מהמסגרת") },
        { QStringLiteral("b2"), QStringLiteral("קרוב לקצה המדבקה") },
        { std::nullopt, QStringLiteral("שדה חסר") } };
    // Counts passes so that each refresh differs from the last and the bar can't be handed the
    // same state twice running.
    int i = 0;
    for (auto _ : state) {
        // Even passes give one warning and odd passes all three. Either way a new vector is built,
        // and that small copy is part of the measured time.
        bar.set_warnings(
            i % 2 ? warnings : std::vector<RenderWarning>(warnings.begin(), warnings.begin() + 1));
        bar.set_summary(QStringLiteral("חלב תנובה 3% בקרטון של ליטר · שורה %1").arg(i));
        bar.set_index(i % 5000);
        // Zoom steps from 4.0 to 10.0 and starts over every seven passes: pass 8 gives 5.0.
        bar.set_zoom(4.0 + (i % 7));
        ++i;
    }
}
BENCHMARK(BM_PreviewBarRefresh)->Unit(benchmark::kMicrosecond);

} // namespace
