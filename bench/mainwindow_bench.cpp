// The main window's hot paths: the welcome page with its thumbnails, the commit that follows every
// edit, the edit-to-preview road, the memory of the undo history and the table load that follows
// every field change.
#include "core/model/model.h"
#include "ui/mainwindow/mainwindow.h"
#include "ui/mainwindow/project_preview.h"
#include "ui/mainwindow/refresh_scheduler.h"
#include "ui/mainwindow/welcome_page.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUndoStack>
#include <benchmark/benchmark.h>
#include <zip.h>

namespace orvanta {
namespace {

// A template of `n` text elements with a token each, spread over the label.
std::shared_ptr<Template> busy_template(int n)
{
    auto t = std::make_shared<Template>();
    t->width = 100;
    t->height = 60;
    // The grid has ten columns 9 apart and ten rows 5.5 apart, so element 37 lands in column 7,
    // row 3, at x 63, y 16.5. The last cell ends at 89 by 54.5, inside the 100 by 60 label. From
    // element 100 on the places repeat: 500 elements lie five deep in each cell.
    for (int i = 0; i < n; ++i)
        t->elements.push_back(std::make_shared<Element>(Element { .type = "text",
            .x = double(i % 10) * 9,
            .y = double(i / 10 % 10) * 5.5,
            .w = 8,
            .h = 5,
            .source = "mixed",
            .text = QStringLiteral("מחיר {{מחיר}}") }));
    return t;
}

QString write_project(const QString& folder, const QString& name, int n_elements)
{
    Project p;
    p.name = name;
    // The field carries the name used by the token in busy_template; renaming one means renaming
    // the other. No data source is set here, unlike in BM_LoadData.
    p.fields = { { "מחיר", "", "12.90" } };
    p.templates.push_back(busy_template(n_elements));
    const QString path = QDir(folder).filePath(name + FILE_EXT);
    p.save(path);
    return path;
}

// Ten recent projects; the first refresh renders every thumbnail, later ones come from the cache
// until the files change. Cold rewrites each file first so its modification time moves on.
void BM_WelcomeRefresh(benchmark::State& state)
{
    const bool cold = state.range(0) == 1;
    QTemporaryDir dir;
    QStringList recent;
    for (int i = 0; i < 10; ++i)
        recent << write_project(dir.path(), QStringLiteral("חנות %1").arg(i), 20);
    MainWindow window;
    int round = 0;
    for (auto _ : state) {
        if (cold) {
            state.PauseTiming();
            // The offset grows each round, so two rounds within the same second still get
            // different times: now + 1 s, then now + 2 s.
            ++round;
            for (const QString& path : recent) {
                QFile file(path);
                // setFileTime works only on an open file. ReadWrite keeps the content, whereas
                // WriteOnly alone would truncate the project to nothing.
                file.open(QIODevice::ReadWrite);
                file.setFileTime(QDateTime::currentDateTime().addSecs(round), QFileDevice::FileModificationTime);
            }
            state.ResumeTiming();
        }
        window.welcome->refresh(recent);
    }
}
BENCHMARK(BM_WelcomeRefresh)->Arg(1)->Arg(0)->ArgName("cold")->Unit(benchmark::kMillisecond);

// A window with a project of one template holding `n` elements, on the designer page.
std::unique_ptr<MainWindow> window_with(const QString& folder, int n)
{
    // A QWidget can be neither copied nor moved, hence the pointer. Callers declare their
    // QTemporaryDir before the window, so the window is destroyed while the folder of its project
    // still exists.
    auto window = std::make_unique<MainWindow>();
    window->open_project(write_project(folder, QStringLiteral("מדד"), n));
    return window;
}

// One keyed edit and its commit: snapshot, compare, merge into the open step.
void BM_Commit(benchmark::State& state)
{
    QTemporaryDir dir;
    const auto window = window_with(dir.path(), int(state.range(0)));
    // This is the element of the window's own template, held by shared pointer: writing to it
    // changes the model directly, and the commit is told afterwards.
    const ElementPtr el = window->current_template()->elements.front();
    double x = 0;
    for (auto _ : state) {
        // x has to differ from the last committed value each round, or the compare would find
        // nothing to record. The key stays the same throughout, which lets the edits merge.
        el->x = (x += 0.001);
        window->commit(QStringLiteral("geo:") + el->id + QStringLiteral(":x"));
    }
    state.counters["elements"] = double(state.range(0));
}
BENCHMARK(BM_Commit)->Arg(10)->Arg(100)->Arg(500)->Unit(benchmark::kMicrosecond);

// From an edit to the refreshed preview: commit, then the debounced refresh run at once
// (render, warnings, thumbnail, thermal off).
void BM_EditToPreview(benchmark::State& state)
{
    QTemporaryDir dir;
    const auto window = window_with(dir.path(), int(state.range(0)));
    const ElementPtr el = window->current_template()->elements.front();
    double x = 0;
    for (auto _ : state) {
        el->x = (x += 0.001);
        window->elements_edited({ el }, QStringLiteral("geo:") + el->id + QStringLiteral(":x"));
        // Without this call the refresh would still be waiting on its delay when the round ends,
        // and the loop would time little more than the commit.
        window->_refresh_timer->fire_now();
    }
}
BENCHMARK(BM_EditToPreview)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

std::int64_t resident_bytes()
{
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly)) return 0;
    // A line such as "VmRSS:   2048 kB" loses its six-character label, then the blanks around it;
    // the first word, 2048, is in KiB and gives 2,097,152 bytes. Where the file or the line is
    // absent the result is 0, so a difference of two readings is 0 as well.
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').first().toLongLong() * 1024;
    return 0;
}

// What 1,000 steps that never merge keep alive on a 100-element template.
void BM_UndoHistoryMemory(benchmark::State& state)
{
    QTemporaryDir dir;
    for (auto _ : state) {
        state.PauseTiming();
        const auto window = window_with(dir.path(), 100);
        const ElementPtr el = window->current_template()->elements.front();
        // Read after the project is open, so the window and its template are not counted as
        // history.
        const std::int64_t before = resident_bytes();
        state.ResumeTiming();
        for (int i = 0; i < 1000; ++i) {
            // Starts at 1.0 because busy_template puts the first element at 0: even the first
            // commit sees a change. The last step leaves x at 1.999.
            el->x = 1.0 + i * 0.001;
            // No key, so nothing merges and each pass adds a step of its own, the opposite of
            // BM_Commit.
            window->commit(std::nullopt);
        }
        state.PauseTiming();
        // The count comes from the undo stack itself, so a limit on its length would show here.
        // The window must still be alive at this point, since it holds the history being measured.
        state.counters["steps"] = double(window->undo->count());
        state.counters["MiB_per_1000_steps"] = double(resident_bytes() - before) / (1024.0 * 1024.0);
        state.ResumeTiming();
    }
}
// One round only: a second could reuse heap memory freed with the first window and show less
// growth.
BENCHMARK(BM_UndoHistoryMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

// The parts that stay the same for every table. They form a chain: the root relationships lead to
// the workbook, whose sheet refers to rId1, and the workbook's relationships resolve that to
// worksheets/sheet1.xml, relative to xl/. The sheet itself is generated in write_table and must be
// stored under exactly that path.
const char* XLSX_PARTS[][2] = {
    { "[Content_Types].xml",
        R"(<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/><Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/><Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/></Types>)" },
    { "_rels/.rels",
        R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>)" },
    { "xl/workbook.xml",
        R"(<?xml version="1.0" encoding="UTF-8"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets><sheet name="מוצרים" sheetId="1" r:id="rId1"/></sheets></workbook>)" },
    { "xl/_rels/workbook.xml.rels",
        R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/></Relationships>)" },
};

// A product table of `rows` rows and four columns (barcode, name, price, unit), as CSV or .xlsx.
QString write_table(const QString& folder, int rows, bool xlsx)
{
    const QString path = QDir(folder).filePath(QStringLiteral("table_%1.%2").arg(rows).arg(xlsx ? "xlsx" : "csv"));
    if (!xlsx) {
        QByteArray csv = "ברקוד,שם מוצר,מחיר,יחידה\n";
        for (int r = 0; r < rows; ++r)
            csv += QByteArray::number(7290000000000LL + r) + ",מוצר " + QByteArray::number(r) + ","
                + QByteArray::number(r % 100) + ".90,ק\"ג\n";
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(csv);
        return path;
    }
    std::string sheet = R"(<?xml version="1.0" encoding="UTF-8"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)";
    // Inline strings keep the text in the cell, so the package needs no shared strings part. The
    // text goes in unescaped: it must not contain & or <.
    const auto text_cell = [](const std::string& ref, const std::string& text) {
        return "<c r=\"" + ref + "\" t=\"inlineStr\"><is><t>" + text + "</t></is></c>";
    };
    sheet += "<row r=\"1\">" + text_cell("A1", "ברקוד") + text_cell("B1", "שם מוצר") + text_cell("C1", "מחיר")
        + text_cell("D1", "יחידה") + "</row>";
    for (int r = 0; r < rows; ++r) {
        // Sheet rows count from 1 and the headings take row 1, so record 0 goes to row 2, with
        // cells A2 to D2.
        const std::string n = std::to_string(r + 2);
        // Barcode and price are written as numeric cells, name and unit as text. Record 107 gets
        // the price 7.9 here and 7.90 in the CSV.
        sheet += "<row r=\"" + n + "\"><c r=\"A" + n + "\"><v>" + std::to_string(7290000000000LL + r) + "</v></c>"
            + text_cell("B" + n, "מוצר " + std::to_string(r)) + "<c r=\"C" + n + "\"><v>" + std::to_string(r % 100)
            + ".9</v></c>" + text_cell("D" + n, "ק\"ג") + "</row>";
    }
    sheet += "</sheetData></worksheet>";
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    // The final 0 tells libzip not to free the buffer. It doesn't copy it either, and reads it
    // only in zip_close, so the parts and the sheet string must live until then.
    for (const auto& [name, content] : XLSX_PARTS)
        zip_file_add(archive, name, zip_source_buffer(archive, content, strlen(content), 0), ZIP_FL_OVERWRITE);
    zip_file_add(archive, "xl/worksheets/sheet1.xml", zip_source_buffer(archive, sheet.data(), sheet.size(), 0),
        ZIP_FL_OVERWRITE);
    // The archive is written to disk here; until this call the added files are only pending.
    zip_close(archive);
    return path;
}

// The table load that follows every field change: read, records, fields panel, row numbers.
void BM_LoadData(benchmark::State& state)
{
    const int rows = int(state.range(0));
    const bool xlsx = state.range(1) == 1;
    QTemporaryDir dir;
    const QString table = write_table(dir.path(), rows, xlsx);
    Project p;
    p.name = "טבלה";
    // The second entry of each field repeats a heading from write_table, so the two must be
    // changed together. The unit column has no field.
    p.fields = { { "ברקוד", "ברקוד", "" }, { "שם", "שם מוצר", "" }, { "מחיר", "מחיר", "" } };
    p.datasource = DataSource { table };
    p.templates.push_back(busy_template(10));
    const QString path = QDir(dir.path()).filePath(QStringLiteral("טבלה") + FILE_EXT);
    p.save(path);
    MainWindow window;
    window.open_project(path);
    // Opening the project has already loaded the table once. After SkipWithError the loop below
    // runs no rounds, so a partly read table never yields a time.
    if (window.records.size() != size_t(rows)) state.SkipWithError("the table did not load whole");
    for (auto _ : state)
        window.load_data();
    state.counters["rows"] = double(window.records.size());
}
// Three sizes times two formats make six runs; xlsx 0 is the CSV table.
BENCHMARK(BM_LoadData)
    ->ArgsProduct({ { 1000, 10000, 100000 }, { 0, 1 } })
    ->ArgNames({ "rows", "xlsx" })
    ->Unit(benchmark::kMillisecond);

} // namespace
} // namespace orvanta
