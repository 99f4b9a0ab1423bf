#pragma once

#include <QElapsedTimer>
#include <QSplashScreen>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace orvanta {

class MainWindow;

// The splash stays up at least this long, counted from before the window is built, so a slow
// build shortens the extra wait instead of adding to it.
inline constexpr qint64 SPLASH_MIN_MS = 1800;

// The process's arguments, the program first, read before any application object exists.
QStringList command_line(int argc, char** argv);

// "--selftest" anywhere among the arguments, written exactly so.
bool has_selftest_flag(const QStringList& arguments);

// The first argument after the program when it names an existing file or folder; later
// arguments are never looked at.
std::optional<QString> project_argument(const QStringList& arguments);

// The elapsed-time clock of start-up and its wait; tests put a fake clock in its place.
class StartupClock {
public:
    virtual ~StartupClock() = default;
    virtual void start() = 0;
    virtual qint64 elapsed_ms() const = 0;
    // Waits while events go on being dispatched, so the splash keeps painting.
    virtual void wait_ms(qint64 ms) = 0;
};

// A monotonic clock; the wait is a nested event loop that a single-shot timer quits.
class SteadyStartupClock : public StartupClock {
public:
    void start() override;
    qint64 elapsed_ms() const override;
    void wait_ms(qint64 ms) override;

private:
    QElapsedTimer timer_;
};

// Shows the splash, builds the window behind it with make_window, keeps the splash up to
// SPLASH_MIN_MS in all, then shows the window and lets the splash close once it is on screen.
// `set_progress` moves the card's bar.
std::unique_ptr<MainWindow> build_window_behind_splash(QSplashScreen& splash,
    const std::function<void(double)>& set_progress, StartupClock& clock,
    const std::function<std::unique_ptr<MainWindow>()>& make_window);

// The interactive program after the self-test check: logs, application object, splash, window,
// the project named on the command line, then the event loop. Returns the exit code.
int run_program(int argc, char** argv);

// The program's entry: the self-test or the interactive program. Returns the exit code.
int start(int argc, char** argv);

} // namespace orvanta
