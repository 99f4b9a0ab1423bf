/*
 * Chooses between the self-test and the interactive program, and runs the start-up of the latter.
 * start() looks for the flag before any log or application object exists. run_program() installs
 * the logs, makes the application object and hands over to run_interactive(), which builds the
 * window behind the splash and enters the event loop. An exception caught on the way is reported
 * and becomes exit code 1.
 */
#include "app/startup.h"

#include "app/application.h"
#include "app/error_log.h"
#include "app/selftest.h"
#include "platform/data_folders.h"
#include "ui/mainwindow/mainwindow.h"
#include "ui/station/remote_station.h"
#include "ui/theme/splash.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QTimer>

namespace orvanta {

namespace {

void process_pending_events()
{
    QCoreApplication::processEvents();
}

int run_interactive(Application& app, const QStringList& arguments)
{
    try {
        configure_application(app);
        Splash splash(QString {});
        SteadyStartupClock clock;
        const std::unique_ptr<MainWindow> window = build_window_behind_splash(
            splash, [&splash](double value) { splash.progress(value); }, clock,
            [] {
                // Set before the window is made, so the factory is in place from its constructor
                // on.
                MainWindow::station_factory() = make_remote_station;
                return std::make_unique<MainWindow>();
            });
        if (const auto path = project_argument(arguments)) window->open_project(*path);
        return app.exec();
    } catch (...) {
        // The application object still lives here, so hook() can show a box as well as log; in the
        // handler of run_program() it is already gone.
        report_current_exception(QStringLiteral("escaped from start-up"));
        return 1;
    }
}

} // namespace

QStringList command_line(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

bool has_selftest_flag(const QStringList& arguments)
{
    return arguments.contains(QStringLiteral("--selftest"), Qt::CaseSensitive);
}

std::optional<QString> project_argument(const QStringList& arguments)
{
    if (arguments.size() < 2 || arguments.at(1).isEmpty() || !QFileInfo::exists(arguments.at(1)))
        return std::nullopt;
    return arguments.at(1);
}

void SteadyStartupClock::start()
{
    timer_.start();
}

qint64 SteadyStartupClock::elapsed_ms() const
{
    return timer_.elapsed();
}

void SteadyStartupClock::wait_ms(qint64 ms)
{
    QEventLoop loop;
    QTimer::singleShot(std::chrono::milliseconds(ms), &loop, &QEventLoop::quit);
    loop.exec();
}

std::unique_ptr<MainWindow> build_window_behind_splash(QSplashScreen& splash,
    const std::function<void(double)>& set_progress, StartupClock& clock,
    const std::function<std::unique_ptr<MainWindow>()>& make_window)
{
    splash.show();
    // The main event loop is not running yet, so events are dispatched by hand to let the splash
    // paint.
    process_pending_events();
    clock.start();
    set_progress(0.7);
    process_pending_events();
    std::unique_ptr<MainWindow> window = make_window();
    // With a minimum of 1800 ms, a 500 ms build leaves 1300 to wait; a 2500 ms build gives -700
    // and no wait.
    const qint64 rest_ms = SPLASH_MIN_MS - clock.elapsed_ms();
    if (rest_ms > 0) clock.wait_ms(rest_ms);
    set_progress(1.0);
    process_pending_events();
    window->show();
    // finish() waits for the window to appear before it closes the splash, so show() has to come
    // first.
    splash.finish(window.get());
    return window;
}

int run_program(int argc, char** argv)
{
    const QStringList arguments = command_line(argc, argv);
    install_crash_logging(log_dir());
    QGuiApplication::setDesktopFileName(QString::fromLatin1(APPLICATION_ID));
    try {
        Application app(argc, argv);
        return run_interactive(app, arguments);
    } catch (...) {
        report_current_exception(QStringLiteral("escaped before the application object existed"));
        return 1;
    }
}

int start(int argc, char** argv)
{
    if (has_selftest_flag(command_line(argc, argv))) return run_selftest();
    return run_program(argc, argv);
}

} // namespace orvanta
