// Reading a table as one process, for timing side by side with other programs (bench/side_by_side.sh):
//   orvanta_tables read-table FILE          read_table as the designer reads a data file
//   orvanta_tables load-table FILE          load_table (header on row 1) as the designer binds a table
//   orvanta_tables read-csv-plain FILE      the CSV decoded whole, then split
// A program of its own that loads none of the libraries of drawing and printing: the designer has
// them loaded long before it reads a table, so their start-up is no part of reading one.
// Prints the job's own time and the process's peak resident memory on standard error. The table
// is not freed before the process ends, as the designer keeps it.
#include "bench/tools/job_report.h"
#include "core/datasource/datasource.h"
#include "core/datasource/reader_csv.h"

#include <QCoreApplication>
#include <QFile>
#include <cstdio>
#include <cstdlib>

using namespace orvanta;

namespace {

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
    auto* table = new LoadedTable(load_table(path, QString(), 1));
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

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    int status = 1;
    if (args.size() == 2 && args[0] == u"read-table")
        status = read_table_job(args[1]);
    else if (args.size() == 2 && args[0] == u"load-table")
        status = load_table_job(args[1]);
    else if (args.size() == 2 && args[0] == u"read-csv-plain")
        status = read_csv_plain_job(args[1]);
    else
        std::fprintf(stderr, "usage: see the head of bench/tools/orvanta_tables.cpp\n");
    std::fflush(stderr);
    std::_Exit(status);
}
