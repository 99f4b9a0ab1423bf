// Whole jobs as one process each, for timing side by side with other programs (bench/side_by_side.sh):
//   orvanta_jobs read-table FILE            read_table as the designer reads a data file
//   orvanta_jobs load-table FILE            load_table (header on row 1) as the designer binds a table
//   orvanta_jobs read-csv-plain FILE        the CSV read through the whole-text decoder and parser
//   orvanta_jobs price-roll CSV DPI OUT [THREADS|here]
//                                           the shelf-price format on a two-column roll, one label
//                                           per data row, to a TSPL file; THREADS 0 (default) uses
//                                           every core the process may use, each row rendered,
//                                           laid out, packed and written into the job by one
//                                           thread; "here" paints one
//                                           label at a time on the main thread and lays out and
//                                           packs them all afterwards
// Prints the job's own time and the process's peak resident memory on standard error. The table
// is not freed before the process ends, as the designer keeps it.
#include "core/datasource/datasource.h"
#include "core/datasource/reader_csv.h"
#include "core/designer/records.h"
#include "core/model/library.h"
#include "core/printing/batch_render.h"
#include "core/printing/job_tspl.h"
#include "core/printing/label_rows.h"
#include "core/render/render.h"
#include "platform/fonts.h"
#include "platform/process_memory.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

using namespace orvanta;

namespace {

void report(const char* job, const QElapsedTimer& timer, const QString& what)
{
    std::fprintf(stderr, "%s: %.3f s, peak %.0f MB, %s\n", job, double(timer.nsecsElapsed()) / 1e9,
        double(peak_resident_bytes()) / (1024.0 * 1024.0), what.toUtf8().constData());
}

QString shape(const Table& table)
{
    size_t cells = 0;
    for (const TableRow& row : table)
        cells += row.size();
    return QStringLiteral("%1 rows, %2 cells").arg(table.size()).arg(cells);
}

int read_table_job(const QString& path)
{
    QElapsedTimer timer;
    timer.start();
    auto* table = new Table(read_table(path)); // kept to the end, as the designer keeps it
    report("read-table", timer, shape(*table));
    return 0;
}

int load_table_job(const QString& path)
{
    QElapsedTimer timer;
    timer.start();
    auto* table = new LoadedTable(load_table(path, QString(), 1)); // kept, as the designer keeps it
    report("load-table", timer, QStringLiteral("%1 data rows").arg(table->rows.size()));
    return 0;
}

int read_csv_plain_job(const QString& path)
{
    QElapsedTimer timer;
    timer.start();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return 2;
    QString text = decode_csv(file.readAll()).text;
    auto* table = new Table(parse_csv(text, csv_dialect_of(text)));
    text.clear();
    report("read-csv-plain", timer, shape(*table));
    return 0;
}

int price_roll_job(const QString& csv, int dpi, const QString& out, const QString& threads)
{
    install_font_substitutions();
    QElapsedTimer timer;
    timer.start();
    const auto [tpl, samples] = build(QStringLiteral("price"));
    tpl->dpi = dpi;
    tpl->columns = 2;
    tpl->offset_x = 0.5; // a shop's usual correction, so every row is shifted on its way out
    std::vector<FieldDef> fields;
    for (const auto& [name, sample] : samples)
        fields.push_back(FieldDef { name, name, sample });

    const LoadedTable table = load_table(csv, QString(), 1);
    std::vector<Context> contexts;
    contexts.reserve(table.rows.size());
    std::int64_t counter = tpl->counter_start;
    for (const DataRow& row : table.rows) {
        contexts.emplace_back(record_from_row(fields, row), counter);
        counter += tpl->counter_step;
    }
    QByteArray payload;
    std::size_t row_count = 0;
    if (threads == u"here") {
        LabelBatch batch;
        batch.reserve(contexts.size());
        for (Context& ctx : contexts)
            batch.push_back({ render_template_here(*tpl, nullptr, ctx, true), 1 });
        std::vector<PrintRow> rows = compose_rows(*tpl, batch);
        for (PrintRow& row : rows)
            row.image = prepare(std::move(row.image), *tpl);
        payload = build_tspl(*tpl, rows);
        row_count = rows.size();
    } else {
        payload = render_raw_job(*tpl, nullptr, contexts, tspl_layout(*tpl), {}, threads.toInt());
        row_count = (contexts.size() + std::size_t(tpl->columns) - 1) / std::size_t(tpl->columns);
    }
    QFile file(out);
    if (!file.open(QIODevice::WriteOnly) || file.write(payload) != payload.size()) return 2;
    file.close();
    report("price-roll", timer,
        QStringLiteral("%1 labels at %2 dpi, %3 rows, %4 bytes")
            .arg(contexts.size())
            .arg(dpi)
            .arg(row_count)
            .arg(payload.size()));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Reading a table needs no fonts nor a platform plugin (a tenth of a second to start), which
    // the designer has loaded long before it reads one.
    const bool reads_table
        = argc > 1
        && (std::strcmp(argv[1], "read-table") == 0 || std::strcmp(argv[1], "read-csv-plain") == 0
            || std::strcmp(argv[1], "load-table") == 0);
    const std::unique_ptr<QCoreApplication> app = reads_table
        ? std::make_unique<QCoreApplication>(argc, argv)
        : std::make_unique<QGuiApplication>(argc, argv);
    const QStringList args = app->arguments().mid(1);
    int status = 1;
    if (args.size() == 2 && args[0] == u"read-table")
        status = read_table_job(args[1]);
    else if (args.size() == 2 && args[0] == u"load-table")
        status = load_table_job(args[1]);
    else if (args.size() == 2 && args[0] == u"read-csv-plain")
        status = read_csv_plain_job(args[1]);
    else if ((args.size() == 4 || args.size() == 5) && args[0] == u"price-roll")
        status = price_roll_job(args[1], args[2].toInt(), args[3], args.value(4, QStringLiteral("0")));
    else
        std::fprintf(stderr, "usage: see the head of bench/tools/orvanta_jobs.cpp\n");
    std::fflush(stderr);
    std::_Exit(status);
}
