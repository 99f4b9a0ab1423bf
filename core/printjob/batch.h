#pragma once
// A print job's batch: the rows checked before anything is sent, and one label rendered per row
// with a running counter, its copies travelling as a count.
#include "core/datasource/value_map.h"
#include "core/printing/batch_render.h"
#include "core/printing/label_rows.h"

#include <QDateTime>
#include <QStringList>
#include <cstdint>
#include <vector>

namespace orvanta {

struct Project;
struct Template;

// One row of a batch: the record its label is made of and its copies.
struct BatchRow {
    Record record;
    int copies = 1;
};

// The counter of the k-th row (from 0): start + k * step, held at the int64 limits instead of
// wrapping when a hand-edited template asks for more.
std::int64_t batch_counter(std::int64_t start, std::int64_t step, std::int64_t k);

// The report lines of the rows whose records have problems, in row order.
QStringList check_rows(const Template& t, const std::vector<BatchRow>& rows);

// The label of one row in printing mode with the given counter, its date and time tokens taken
// from `now`.
QImage render_row(const Template& t, const Project* project, const Record& record, std::int64_t counter,
    const QDateTime& now);

// One (label, copies) pair per row, in order, the first counter at the template's counter_start;
// every label carries the one moment `now`, read when the print started.
LabelBatch render_batch(
    const Template& t, const Project* project, const std::vector<BatchRow>& rows, const QDateTime& now);

// The same batch painted on `threads` painter threads (0: every core the process may use) while
// progress reports on the calling thread; empty when progress cancels it.
LabelBatch render_batch_on_cores(const Template& t, const Project* project, const std::vector<BatchRow>& rows,
    const QDateTime& now, const BatchProgress& progress = {}, int threads = 0);

} // namespace orvanta
