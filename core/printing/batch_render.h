#pragma once
// A print's labels rendered on every core the process may use. Labels are independent until they
// are laid out in rows, so each one is painted whole by one thread of the painter pool.
#include "core/model/model.h"
#include "core/printing/raw_job_layout.h"
#include "core/printing/label_rows.h"
#include "core/printing/pool_work.h"
#include "core/tokens/tokens.h"

#include <QImage>
#include <cstddef>
#include <functional>
#include <vector>

namespace orvanta {

// Called on the calling thread with the number of labels finished so far, each time it grows;
// returning false cancels the batch.
using BatchProgress = WorkProgress;

// The label of every context, as render_template(t, project, contexts[i], printing) gives it, in
// the order of the contexts; each context receives its own warnings in the order one render gives
// them. `threads` 0 uses as many threads as the process has cores. A cancelled batch skips the
// labels not yet started and returns an empty list. An error of any label reaches the caller
// after the threads have stopped: the one of the earliest label that failed.
std::vector<QImage> render_labels(const Template& t, const Project* project, std::vector<Context>& contexts,
    bool printing = true, const BatchProgress& progress = {}, int threads = 0);

// A print of one label for every context, straight to the rows a raw job sends: the very rows
// that render_labels, compose_rows, prepare and to_mono_rows give one after the other, while only
// the packed rows are kept. Each row is rendered, laid out, turned, shifted and packed by one
// thread; progress counts labels. Warnings, errors and cancelling as render_labels.
std::vector<PackedRow> render_packed_rows(const Template& t, const Project* project,
    std::vector<Context>& contexts, const BatchProgress& progress = {}, int threads = 0);

// The same print straight into the bytes of a raw job (tspl_layout(t) or zpl_layout(t)): the job
// that build_tspl_packed or build_zpl_packed makes of render_packed_rows, each row's bitmap
// written into the job by the thread that rendered it, so no row is kept but in the job. Empty
// when cancelled.
QByteArray render_raw_job(const Template& t, const Project* project, std::vector<Context>& contexts,
    const JobLayout& layout, const BatchProgress& progress = {}, int threads = 0);

} // namespace orvanta
