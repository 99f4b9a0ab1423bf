/*
 * Runs a callback once requests have paused for the set delay, using a single-shot QTimer that
 * each new request starts over.
 */
#include "ui/mainwindow/refresh_scheduler.h"

#include <QTimer>

namespace orvanta {

RefreshScheduler::RefreshScheduler(int delay_ms, std::function<void()> run, QObject* parent)
    : QObject(parent)
    , timer_(new QTimer(this))
    , run_(std::move(run))
{
    timer_->setSingleShot(true);
    timer_->setInterval(delay_ms);
    connect(timer_, &QTimer::timeout, this, [this] { run_(); });
}

void RefreshScheduler::schedule()
{
    timer_->start();
}

bool RefreshScheduler::pending() const
{
    return timer_->isActive();
}

int RefreshScheduler::delay_ms() const
{
    return timer_->interval();
}

void RefreshScheduler::fire_now()
{
    if (!timer_->isActive()) return;
    // Stopped first, so the timeout cannot run the callback again.
    timer_->stop();
    run_();
}

} // namespace orvanta
