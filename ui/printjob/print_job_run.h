#pragma once
// A press of print in the print job dialog while it runs; shared by the dialog's two halves.
#include "core/printjob/batch_job.h"
#include "ui/printjob/print_job_dialog.h"

#include <QObject>
#include <QPointer>
#include <QProgressBar>
#include <QProgressDialog>
#include <memory>
#include <vector>

namespace orvanta {

// A print in the making: its choices, held for the whole run. Every batch is made by a worker
// (rendered on every core, handed over from there on every path) while this thread keeps the
// window and the progress window alive, so no wait on the print system ever reaches the window;
// the worker tells of its progress through queued calls, never by a loop nested inside _print,
// so nothing else (a phone job, a second press of print) runs in the middle of the press.
struct PrintJobDialog::Run {
    TemplatePtr t;
    QString printer;
    QString route;
    std::vector<BatchRow> rows; // handed to the job of a long batch
    QStringList issues;
    QPointer<QProgressDialog> prog;
    QProgressBar* bar = nullptr; // owned by prog
    bool hand_over_timed = false; // a short batch's hand-over window is on its way
    std::unique_ptr<BatchJob> job; // last: stopped and joined before anything above goes

    void close_progress()
    {
        bar = nullptr;
        if (!prog) return;
        QObject::disconnect(prog, nullptr, nullptr, nullptr); // closing it would say "cancelled"
        prog->close();
        prog->deleteLater();
    }

    ~Run()
    {
        job.reset();
        close_progress();
    }
};

} // namespace orvanta
