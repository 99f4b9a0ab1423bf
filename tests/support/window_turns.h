#pragma once
// How long the interface thread goes without a turn while a print fails, and a hand that breaks
// the print system the moment a job's document starts to arrive at its spool. The print failure
// tests hold the window to a bound that only a frozen window misses; the benchmark of the same
// failures reports the figure itself.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QRegularExpression>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace orvanta::testing {

// The longest time the interface thread went without running a timer set to tick every 10 ms,
// less the time it stood ready on the run queue while other programs had the cores (the kernel's
// own count, /proc/thread-self/schedstat): what is left is the program's own work or wait, and
// the little that a busy machine still adds (the cores' caches, the other threads of this
// program), which is why a test bounds it far above what the window takes and far below a freeze.
class Lateness {
public:
    Lateness()
    {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
        clock_.start();
        queued_ = queued_ms();
        timer_.start();
    }
    qint64 worst_gap_ms()
    {
        tick();
        return worst_;
    }

private:
    static qint64 queued_ms()
    {
        QFile stat(QStringLiteral("/proc/thread-self/schedstat"));
        if (!stat.open(QIODevice::ReadOnly)) return 0;
        const QList<QByteArray> fields = stat.readAll().simplified().split(' ');
        return fields.size() >= 2 ? fields[1].toLongLong() / 1000000 : 0;
    }
    void tick()
    {
        const qint64 now = clock_.elapsed();
        const qint64 queued = queued_ms();
        worst_ = std::max(worst_, (now - last_) - (queued - queued_));
        last_ = now;
        queued_ = queued;
    }
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 last_ = 0;
    qint64 queued_ = 0;
    qint64 worst_ = 0;
};

// A window that keeps turning is late by a few milliseconds; the window frozen on a print system
// that does not answer stood still for many seconds (15 to 45 in the faults seen). A bound between
// the two tells them apart on a machine whose every core is busy with other work.
inline constexpr qint64 FROZEN_WINDOW_MS = 1000;

// Watches the scheduler's spool folder from a thread of its own and acts on the scheduler the
// moment a job's document starts to arrive there: the job is then on its way, half sent.
class WhileSending {
public:
    WhileSending(QString spool, std::function<void()> act)
        : thread_([this, spool = std::move(spool), act = std::move(act)] {
            const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (!stop_.load() && std::chrono::steady_clock::now() < give_up) {
                // The scheduler keeps a document it is still taking under a hexadecimal number.
                const QStringList files = QDir(spool).entryList(QDir::Files | QDir::System);
                const bool taking = std::any_of(files.begin(), files.end(), [](const QString& name) {
                    static const QRegularExpression number(QStringLiteral("^[0-9a-f]{8}$"));
                    return number.match(name).hasMatch() || name.startsWith(u'd');
                });
                if (taking) {
                    // Told before the act: a kill ends the print at once, and the test may ask
                    // while the scheduler's end is still being waited for here.
                    acted_.store(true);
                    act();
                    return;
                }
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        })
    {
    }
    ~WhileSending()
    {
        stop_.store(true);
        thread_.join();
    }
    bool acted() const { return acted_.load(); }

private:
    std::atomic<bool> stop_ { false };
    std::atomic<bool> acted_ { false };
    std::thread thread_;
};

} // namespace orvanta::testing
