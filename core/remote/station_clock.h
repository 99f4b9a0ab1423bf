#pragma once
// The station's sense of time: the local clock, a monotonic clock and timers. The service and the
// station window take all three from here, so that tests advance time instead of waiting for it.
#include <QDateTime>
#include <functional>
#include <memory>

class QObject;

namespace orvanta {

class StationTimer {
public:
    virtual ~StationTimer() = default;
    // (Re)starts the timer: it fires ms from now, and again every ms unless single-shot.
    virtual void start(int ms) = 0;
    virtual void stop() = 0;
    virtual bool active() const = 0;
    virtual int interval() const = 0;
    virtual void set_single_shot(bool single) = 0;
    // Called on the interface thread at every time-out.
    std::function<void()> timeout;
};

class StationClock {
public:
    virtual ~StationClock() = default;
    // The local date and time, for what is shown or stored as a moment of the day. Time
    // synchronisation may step it either way at any moment, so it never measures a span.
    virtual QDateTime now() const = 0;
    // Milliseconds on a clock that moves only forward, at the pace of real time, whatever is done
    // to the local clock (its zero is arbitrary): for spans and deadlines. Timers run on it too.
    virtual qint64 elapsed_ms() const = 0;
    // A stopped timer; with a parent it ends no later than the parent.
    virtual std::unique_ptr<StationTimer> timer(QObject* parent) = 0;
};

// The wall clock, the system's monotonic clock and Qt's timers.
std::shared_ptr<StationClock> system_station_clock();

} // namespace orvanta
