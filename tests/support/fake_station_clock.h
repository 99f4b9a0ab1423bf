#pragma once
// A station clock for tests: time stands still until advance() moves it, firing every timer that
// falls due on the way, in time order (ties in the order the timers were started). step_wall()
// moves the local clock alone, as time synchronisation does: the monotonic clock and the timers,
// which run on it, do not see the step.
#include "core/remote/station_clock.h"

#include <algorithm>
#include <vector>

namespace orvanta::testing {

class FakeStationClock final : public StationClock {
public:
    explicit FakeStationClock(QDateTime start = QDateTime(QDate(2026, 12, 17), QTime(9, 30, 0)))
        : start_(std::move(start))
    {
    }

    QDateTime now() const override { return start_.addMSecs(wall_step_ms_ + elapsed_ms_); }
    qint64 elapsed_ms() const override { return elapsed_ms_; }

    std::unique_ptr<StationTimer> timer(QObject*) override { return std::make_unique<Timer>(this); }

    // Moves the clock by ms, firing what falls due meanwhile.
    void advance(qint64 ms)
    {
        const qint64 target = elapsed_ms_ + ms;
        while (true) {
            Timer* next = nullptr;
            for (Timer* timer : timers_)
                if (timer->active_ && timer->due_ <= target
                    && (!next || timer->due_ < next->due_
                        || (timer->due_ == next->due_ && timer->order_ < next->order_)))
                    next = timer;
            if (!next) break;
            elapsed_ms_ = next->due_;
            if (next->single_)
                next->active_ = false;
            else
                next->due_ += std::max(1, next->interval_);
            if (next->timeout) next->timeout();
        }
        elapsed_ms_ = target;
    }

    // Steps the local clock by ms (back when negative); nothing falls due.
    void step_wall(qint64 ms) { wall_step_ms_ += ms; }

private:
    class Timer final : public StationTimer {
    public:
        explicit Timer(FakeStationClock* clock)
            : clock_(clock)
        {
            clock_->timers_.push_back(this);
        }
        ~Timer() override { std::erase(clock_->timers_, this); }
        void start(int ms) override
        {
            interval_ = ms;
            due_ = clock_->elapsed_ms_ + ms;
            order_ = ++clock_->starts_;
            active_ = true;
        }
        void stop() override { active_ = false; }
        bool active() const override { return active_; }
        int interval() const override { return interval_; }
        void set_single_shot(bool single) override { single_ = single; }

        FakeStationClock* clock_;
        int interval_ = 0;
        qint64 due_ = 0;
        qint64 order_ = 0;
        bool active_ = false;
        bool single_ = false;
    };

    QDateTime start_;
    qint64 wall_step_ms_ = 0;
    qint64 elapsed_ms_ = 0;
    qint64 starts_ = 0;
    std::vector<Timer*> timers_;
};

} // namespace orvanta::testing
