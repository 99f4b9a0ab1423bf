/*
 * Runs a blocking send call on a worker thread while a local event loop keeps the calling thread
 * handling events. A timer polls an atomic flag that the worker sets last; once it is seen the
 * loop ends, the worker is joined, and its result or exception goes on to the caller. If the wait
 * drags on, a one-shot timer opens a progress window whose cancel sets a flag in the watch that
 * send was given.
 */
#include "ui/printing/hand_over.h"

#include <QEventLoop>
#include <QPointer>
#include <QProgressDialog>
#include <QTimer>
#include <atomic>
#include <exception>
#include <memory>
#include <thread>

namespace orvanta {

namespace {

// A hand-over shows its window only when the print system keeps it waiting this long.
constexpr int SHOWN_AFTER_MS = 300;

} // namespace

bool hand_over(QWidget* parent, const std::function<bool(const HandOverWatch*)>& send)
{
    // result and error need no lock: the worker writes them before it stores done, and they are
    // read here only after the join.
    struct Shared {
        HandOverWatch watch;
        std::atomic<bool> done { false };
        bool result = false;
        std::exception_ptr error;
    };
    auto shared = std::make_shared<Shared>();
    std::thread worker([shared, send] {
        try {
            shared->result = send(&shared->watch);
        } catch (...) {
            shared->error = std::current_exception();
        }
        shared->done.store(true);
    });

    QEventLoop waiting;
    QTimer look;
    look.setInterval(10);
    QObject::connect(&look, &QTimer::timeout, &waiting, [&] {
        if (shared->done.load()) waiting.quit();
    });
    QPointer<QProgressDialog> window;
    QTimer::singleShot(SHOWN_AFTER_MS, &waiting, [&] {
        if (shared->done.load()) return;
        window = new QProgressDialog(QStringLiteral("מוסר את העבודה לשירות ההדפסה…\n"
                                                    "אם שירות ההדפסה לא יגיב תוך 30 שניות, ההדפסה תבוטל."),
            QStringLiteral("ביטול"), 0, 0, parent);
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->setWindowModality(Qt::WindowModal);
        window->setAutoClose(false);
        window->setAutoReset(false);
        QObject::connect(
            window, &QProgressDialog::canceled, [shared] { shared->watch.cancelling.store(true); });
        window->show();
    });
    look.start();
    waiting.exec();
    worker.join(); // it has finished: done is its last step
    if (window) {
        // The signals are cut first because closing a QProgressDialog emits canceled, which would
        // set the cancel flag.
        QObject::disconnect(window, nullptr, nullptr, nullptr);
        window->close();
    }
    if (shared->error) std::rethrow_exception(shared->error);
    return shared->result;
}

} // namespace orvanta
