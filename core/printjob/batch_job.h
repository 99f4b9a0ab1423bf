#pragma once
// A print made off the interface thread, so that the window keeps repainting and its cancel
// button answers, however long the print system takes: the labels are rendered on every core the
// process may use, then laid out and handed over from the same worker thread, which alone ever
// waits on the print system, on a raw path (TSPL, ZPL) and on the printer's driver alike.
#include "core/model/model.h"
#include "core/printing/printing.h"
#include "core/printjob/batch.h"

#include <QDateTime>
#include <QString>
#include <atomic>
#include <cstddef>
#include <exception>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

namespace orvanta {

class BatchJob {
public:
    struct Order {
        TemplatePtr t;
        const Project* project = nullptr; // must outlive the job
        std::vector<BatchRow> rows; // the job's own copies: the table may change meanwhile
        QString printer;
        QString route; // a key of MODES, or empty for the template's own path
        int threads = 0; // painter threads; 0 uses every core the process may use
        // A raw path renders and lays out this many rows at a time, keeping only their packed rows.
        std::size_t piece_rows = 256;
        // The hand-over gives up after this long without any progress from the print system.
        int stall_ms = 30000;
        // Read once, when the job starts: every label, of every piece and route, carries that
        // moment in its date and time tokens. Empty: the system's clock.
        WallClock clock {};
    };

    // How far the job is. Sending is the wait on the print system (on the driver path, also the
    // painting of its pages); a cancel then withdraws the job unless the print system took it whole.
    enum class Stage { rendering, cancelled, sending, finished };

    // Starts the worker at once. changed runs on the worker each time rendered() grows or the
    // stage moves on; after_label (may be empty) runs there too, after each finished label, with
    // the cancel flag: tests hold the worker in the middle of a batch with it.
    BatchJob(Order order, std::function<void()> changed,
        std::function<void(const std::atomic<bool>& cancelling)> after_label = {});
    // Cancels a job that is still rendering and waits for the worker.
    ~BatchJob();
    BatchJob(const BatchJob&) = delete;
    BatchJob& operator=(const BatchJob&) = delete;

    // Asks the worker to stop; true when the job will send and count nothing for sure. Once
    // sending has begun the hand-over is withdrawn if the print system has not yet taken the
    // whole job (then cancelled() comes true), and this gives false.
    bool cancel();
    // Labels rendered so far.
    std::size_t rendered() const { return rendered_.load(); }
    Stage stage() const { return stage_.load(); }
    // Waits for the worker; after it the results below may be read.
    void wait();

    // The print path the labels go through (the template's own when the order named none).
    const QString& path() const { return path_; }
    // The moment the job started, which every label carries.
    const QDateTime& now() const { return now_; }

    // Results, read after wait().
    bool cancelled() const { return was_cancelled_; }
    // What the worker's print did, when it sent and succeeded.
    const std::optional<PrintResult>& result() const { return result_; }
    // The printing error's own message, when the worker's print failed.
    const std::optional<QString>& failure() const { return failure_; }
    // An error that no print should raise (of rendering, or not an exception class); it belongs to
    // the program's handler for unexpected errors. After one of rendering nothing was sent.
    std::exception_ptr unexpected_error() const { return unexpected_error_; }

private:
    void run();
    void render_driver_labels();
    std::optional<std::vector<PackedRow>> render_raw_rows(std::int64_t& labels);

    Order order_;
    QString path_;
    QDateTime now_;
    std::function<void()> changed_;
    std::function<void(const std::atomic<bool>&)> after_label_;
    std::atomic<bool> cancelling_ { false };
    std::atomic<std::size_t> rendered_ { 0 };
    std::atomic<Stage> stage_ { Stage::rendering };
    HandOverWatch watch_;

    LabelBatch labels_; // the driver path's labels, until they are printed
    bool was_cancelled_ = false;
    std::optional<PrintResult> result_;
    std::optional<QString> failure_;
    std::exception_ptr unexpected_error_;
    std::thread worker_; // last: started once every member above is ready
};

} // namespace orvanta
