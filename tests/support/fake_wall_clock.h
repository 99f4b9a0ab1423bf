#pragma once
// A wall clock for print tests. Like a real one it has moved on a little by its next reading (tick
// milliseconds a reading), and a test steps it as time passes during a print, from any thread:
// across midnight between two pieces of a batch, say. It counts its readings.
#include "core/tokens/tokens.h"

#include <QDateTime>
#include <atomic>
#include <memory>

namespace orvanta::testing {

class FakeWallClock {
public:
    explicit FakeWallClock(const QDateTime& start, qint64 tick_ms = 1)
        : state_(std::make_shared<State>())
    {
        state_->ms.store(start.toMSecsSinceEpoch());
        state_->tick_ms = tick_ms;
    }

    // The clock a print is handed; it reads this one.
    WallClock clock() const
    {
        return [state = state_] {
            state->readings.fetch_add(1);
            return QDateTime::fromMSecsSinceEpoch(state->ms.fetch_add(state->tick_ms));
        };
    }

    void set(const QDateTime& at) { state_->ms.store(at.toMSecsSinceEpoch()); }
    int readings() const { return state_->readings.load(); }

private:
    struct State {
        std::atomic<qint64> ms { 0 };
        qint64 tick_ms = 1;
        std::atomic<int> readings { 0 };
    };
    std::shared_ptr<State> state_;
};

// Seconds before midnight at the end of a year, and just after it: a print pressed at the first
// must carry the evening's date on every label.
inline QDateTime before_midnight()
{
    return QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59, 900));
}

inline QDateTime after_midnight()
{
    return QDateTime(QDate(2027, 1, 1), QTime(0, 0, 0, 100));
}

} // namespace orvanta::testing
