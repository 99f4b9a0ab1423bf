/*
 * Adapts Qt's timers and clocks to the station's clock interfaces, so that code written against
 * those interfaces runs on real time. The one shared clock hands out timers, each wrapping its own
 * QTimer and passing a time-out to whatever callback is set at that moment.
 */
#include "core/remote/station_clock.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

namespace orvanta {

namespace {

class QtStationTimer final : public StationTimer {
public:
    explicit QtStationTimer(QObject* parent)
        : timer_(new QTimer(parent))
    {
        QObject::connect(timer_, &QTimer::timeout, timer_, [this] {
            if (timeout) timeout();
        });
    }
    ~QtStationTimer() override { delete timer_.data(); }
    void start(int ms) override { timer_->start(ms); }
    void stop() override { timer_->stop(); }
    bool active() const override { return timer_->isActive(); }
    int interval() const override { return timer_->interval(); }
    void set_single_shot(bool single) override { timer_->setSingleShot(single); }

private:
    // A parent deletes its QTimer children, possibly before this wrapper goes. The pointer then
    // turns null and the destructor deletes nothing, where a plain pointer would be freed twice.
    QPointer<QTimer> timer_;
};

class SystemClock final : public StationClock {
public:
    SystemClock() { monotonic_.start(); }
    QDateTime now() const override { return QDateTime::currentDateTime(); }
    qint64 elapsed_ms() const override { return monotonic_.elapsed(); }
    std::unique_ptr<StationTimer> timer(QObject* parent) override
    {
        return std::make_unique<QtStationTimer>(parent);
    }

private:
    QElapsedTimer monotonic_;
};

} // namespace

std::shared_ptr<StationClock> system_station_clock()
{
    static const auto clock = std::make_shared<SystemClock>();
    return clock;
}

} // namespace orvanta
