// Printing from the print job dialog: a press of print makes a batch on a worker, follows it with
// the progress and hand-over windows, and ends it with the box or the sent note.
#include "ui/printjob/print_job_run.h"
#include "ui/printjob/print_job_dialog.h"

#include "core/printing/printing.h"
#include "core/printjob/batch_job.h"
#include "core/printjob/copies.h"
#include "core/printjob/job_texts.h"
#include "platform/print_error.h"
#include "ui/mainwindow/window_api.h"
#include "ui/widgets/prompts.h"

#include <QApplication>
#include <QComboBox>
#include <QEventLoop>
#include <QLabel>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QStatusBar>
#include <QThreadPool>
#include <QTimer>

namespace orvanta {

namespace {

// A short batch shows the hand-over only when the print system keeps it waiting this long.
constexpr int HAND_OVER_SHOWN_AFTER_MS = 300;
// The queue's state beside the choices is asked with this patience: it only informs.
constexpr int STATE_QUESTION_MS = 5000;

} // namespace

PrintJobDialog::~PrintJobDialog()
{
    run_.reset(); // the worker stops before the project and the window it reads from go
}

std::vector<BatchRow> PrintJobDialog::_batch_rows(const Template&, const std::vector<RowChoice>& sel) const
{
    std::vector<BatchRow> batch;
    batch.reserve(sel.size());
    for (const auto& [i, copies] : sel)
        batch.push_back({ main->record_from_row(rows[size_t(i)]), copies });
    return batch;
}

void PrintJobDialog::_print()
{
    if (run_) return; // a long batch is still being made
    const std::vector<RowChoice> sel = selected();
    if (sel.empty()) return;
    auto run = std::make_unique<Run>();
    run->t = chosen_template();
    if (!run->t) return;
    run->printer = pr->currentData().toString();
    run->route = mode->currentData().toString();
    const std::int64_t total = label_total(sel);
    if (total > LARGE_PRINT_LABELS
        && !prompts::question(this, QStringLiteral("הדפסה גדולה"), large_print_text(total)))
        return;
    run->rows = _batch_rows(*run->t, sel);
    run->issues = check_rows(*run->t, run->rows);
    if (!run->issues.isEmpty()
        && !prompts::confirm(
            { this, QStringLiteral("ערכים חסרים"), issues_text(run->issues.size(), qsizetype(sel.size())),
                issues_details(run->issues), QStringLiteral("הדפס בכל זאת"), QStringLiteral("ביטול") }))
        return;

    _start_job(std::move(run));
}

void PrintJobDialog::_start_job(std::unique_ptr<Run> run)
{
    const int row_count = int(run->rows.size());
    // A short batch shows no progress while its labels are made, only a hand-over that waits.
    if (row_count > PROGRESS_ROWS) {
        const auto cancel = [this] {
            if (run_ && run_->job) run_->job->cancel();
        };
        run->prog = new QProgressDialog(
            QStringLiteral("מכין מדבקות…"), QStringLiteral("ביטול"), 0, row_count, this);
        run->bar = new QProgressBar;
        run->prog->setBar(run->bar); // moved by value from here on: setValue of a modal one runs events
        run->bar->setRange(0, row_count);
        run->prog->setAutoClose(false);
        run->prog->setAutoReset(false);
        run->prog->setWindowModality(Qt::WindowModal);
        connect(run->prog, &QProgressDialog::canceled, this, cancel);
        connect(run->prog, &QDialog::rejected, this, cancel); // Escape
        run->prog->show();
    }
    BatchJob::Order order { run->t, p, std::move(run->rows), run->printer, run->route, render_threads };
    order.stall_ms = hand_over_stall_ms;
    order.clock = clock;
    run_ = std::move(run);
    go->setEnabled(false);
    run_->job = std::make_unique<BatchJob>(
        std::move(order), [this] { _job_moved(); }, batch_hook);
}

void PrintJobDialog::_show_hand_over()
{
    if (!run_ || !run_->job) return;
    Run& run = *run_;
    const BatchJob::Stage stage = run.job->stage();
    if (stage != BatchJob::Stage::sending) return;
    if (!run.prog) {
        run.prog = new QProgressDialog(QString(), QStringLiteral("ביטול"), 0, 0, this);
        run.bar = new QProgressBar;
        run.prog->setBar(run.bar);
        run.prog->setAutoClose(false);
        run.prog->setAutoReset(false);
        run.prog->setWindowModality(Qt::WindowModal);
        const auto cancel = [this] {
            if (run_ && run_->job) run_->job->cancel();
        };
        connect(run.prog, &QProgressDialog::canceled, this, cancel);
        connect(run.prog, &QDialog::rejected, this, cancel); // Escape
    }
    run.prog->setLabelText(QStringLiteral("מוסר את העבודה לשירות ההדפסה…\n"
                                          "אם שירות ההדפסה לא יגיב תוך 30 שניות, ההדפסה תבוטל."));
    if (run.bar) run.bar->setRange(0, 0); // a hand-over has no measure
    run.prog->show();
}

bool PrintJobDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == go && event->type() == QEvent::MouseButtonDblClick) return true;
    return QDialog::eventFilter(watched, event);
}

void PrintJobDialog::_ask_printer_state()
{
    const QString name = pr->currentData().toString();
    printer_state->hide();
    printer_state->clear();
    const int asked = ++*state_asked_;
    if (name.isEmpty()) return;
    QPointer<PrintJobDialog> self(this);
    std::weak_ptr<int> latest = state_asked_;
    QThreadPool::globalInstance()->start([self, latest, asked, name] {
        HandOverWatch watch;
        watch.stall_ms = STATE_QUESTION_MS;
        const std::optional<PrintCause> state = printer_queue_state(name, &watch);
        QMetaObject::invokeMethod(
            qApp,
            [self, latest, asked, state] {
                const std::shared_ptr<int> current = latest.lock();
                if (!self || !current || *current != asked) return;
                const QString line = state ? queue_state_line(*state) : QString();
                self->printer_state->setText(line);
                self->printer_state->setVisible(!line.isEmpty());
            },
            Qt::QueuedConnection);
    });
}

void PrintJobDialog::_job_moved()
{
    // On the worker: one queued look at a time, however fast the labels come.
    if (job_news_.exchange(true)) return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            job_news_.store(false);
            _follow_job();
        },
        Qt::QueuedConnection);
}

void PrintJobDialog::_follow_job()
{
    if (!run_ || !run_->job) return; // a look queued before the job ended
    Run& run = *run_;
    const BatchJob::Stage stage = run.job->stage();
    if (run.bar && run.bar->maximum() > 0) run.bar->setValue(int(run.job->rendered()));
    // A long batch's window turns into the hand-over's, its cancel still withdrawing the job; a
    // short batch shows one only when the print system keeps it waiting.
    if (stage == BatchJob::Stage::sending && run.prog) _show_hand_over();
    if (stage == BatchJob::Stage::sending && !run.prog && !run.hand_over_timed) {
        run.hand_over_timed = true;
        QTimer::singleShot(HAND_OVER_SHOWN_AFTER_MS, this, [this, job = run.job.get()] {
            if (run_ && run_->job.get() == job) _show_hand_over();
        });
    }
    if (stage == BatchJob::Stage::finished) _finish_job();
}

void PrintJobDialog::_finish_job()
{
    std::unique_ptr<Run> done = std::move(run_);
    done->job->wait();
    done->close_progress();
    _summary(); // the print button answers again
    const BatchJob& job = *done->job;
    if (job.unexpected_error()) std::rethrow_exception(job.unexpected_error());
    if (job.cancelled()) return;
    if (job.failure()) {
        prompts::warning(this, QStringLiteral("ההדפסה נכשלה"), *job.failure());
        return;
    }
    if (job.result()) _sent_note(*done, *job.result());
}

void PrintJobDialog::done(int result)
{
    if (run_ && run_->job) {
        run_->job->cancel();
        // The worker answers within a moment, or within the few seconds it gives a silent print
        // system to withdraw a started job; the window keeps turning meanwhile.
        const auto ended
            = [this] { return !run_ || !run_->job || run_->job->stage() == BatchJob::Stage::finished; };
        if (!ended()) {
            QEventLoop waiting;
            QTimer look;
            look.setInterval(10);
            connect(&look, &QTimer::timeout, &waiting, [&] {
                if (ended()) waiting.quit();
            });
            look.start();
            waiting.exec();
        }
        if (run_) _finish_job();
    }
    QDialog::done(result);
}

void PrintJobDialog::_sent_note(const Run& run, const PrintResult& result)
{
    QString note = sent_note(result.labels, run.printer, route_label(result.mode), run.issues.size());
    if (result.queue_paused) note += QStringLiteral(" · ") + paused_queue_note();
    if (QStatusBar* bar = main->status_bar()) bar->showMessage(note, 8000);
}

} // namespace orvanta