// Whole jobs as one process each, for timing side by side with other programs (bench/side_by_side.sh):
//   orvanta_jobs price-roll CSV DPI OUT [THREADS|here]
//                                           the shelf-price format on a two-column roll, one label
//                                           per data row, to a TSPL file; THREADS 0 (default) uses
//                                           every core the process may use, each row rendered,
//                                           laid out, packed and written into the job by one
//                                           thread; "here" paints one
//                                           label at a time on the main thread and lays out and
//                                           packs them all afterwards
// Prints the job's own time and the process's peak resident memory on standard error. Reading
// tables alone is orvanta_tables' job.
#include "core/datasource/datasource.h"
#include "core/designer/records.h"
#include "core/model/library.h"
#include "core/printing/batch_render.h"
#include "core/printing/job_tspl.h"
#include "core/printing/label_rows.h"
#include "core/render/render.h"
#include "platform/fonts.h"
#include "bench/tools/job_report.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

using namespace orvanta;

namespace {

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
    const QDateTime now = QDateTime::currentDateTime(); // one moment for the whole print
    for (const DataRow& row : table.rows) {
        contexts.emplace_back(record_from_row(fields, row), counter, now);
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
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    int status = 1;
    if ((args.size() == 4 || args.size() == 5) && args[0] == u"price-roll")
        status = price_roll_job(args[1], args[2].toInt(), args[3], args.value(4, QStringLiteral("0")));
    else
        std::fprintf(stderr, "usage: see the head of bench/tools/orvanta_jobs.cpp\n");
    std::fflush(stderr);
    std::_Exit(status);
}
