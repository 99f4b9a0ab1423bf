// The random user on the real window for as long as asked, for runs by hand:
//   random_user EXAMPLE_PROJECT [--seconds N] [--seed S] [--trace]
// Runs seed after seed (from S up) on a fresh copy of the project, 400 actions a seed, until the
// time is up or a fault is found; prints the seeds and actions done. Exit 0: no fault, 1: a fault
// (its seed and action are printed; a crash names its last action with --trace).
#include "platform/fonts.h"
#include "tests/support/random_user.h"
#include "ui/theme/theme.h"
#include "ui/widgets/prompts.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <cstdio>

using namespace orvanta;

namespace {

QString copy_project(const QString& project, const QString& folder)
{
    const QFileInfo source(project);
    for (const QFileInfo& f : source.dir().entryInfoList(QDir::Files))
        QFile::copy(f.filePath(), QDir(folder).filePath(f.fileName()));
    return QDir(folder).filePath(source.fileName());
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    QApplication app(argc, argv);
    QApplication::setLayoutDirection(Qt::RightToLeft);
    app.setStyleSheet(theme::QSS);
    install_font_substitutions();
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, home.path());
    const QStringList args = QApplication::arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: random_user PROJECT [--seconds N] [--seed S] [--trace]\n");
        return 2;
    }
    int seconds = 60;
    unsigned seed = 1;
    bool trace = false;
    for (int i = 2; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--seconds") && i + 1 < args.size()) seconds = args[++i].toInt();
        else if (args[i] == QLatin1String("--seed") && i + 1 < args.size()) seed = args[++i].toUInt();
        else if (args[i] == QLatin1String("--trace")) trace = true;
    }

    prompts::ScopedWarnings warnings([](const prompts::Warning&) {});
    prompts::ScopedInformation information([](const prompts::Warning&) {});
    prompts::ScopedChoices choices([](const prompts::Choice&) { return prompts::Answer::Cancel; });
    prompts::ScopedQuestions questions([](const prompts::Question&) { return false; });
    prompts::ScopedConfirms confirms([](const prompts::Confirm&) { return false; });
    prompts::ScopedOpenFiles open_files([](const prompts::FileRequest&) { return QString(); });
    prompts::ScopedSaveFiles save_files([](const prompts::FileRequest&) { return QString(); });
    prompts::ScopedDirectories directories([](const prompts::FileRequest&) { return QString(); });
    prompts::ScopedDialogs dialogs([](QDialog&) { return 0; });
    prompts::ScopedMenus menus([](QMenu&, const QPoint&) -> QAction* { return nullptr; });

    QElapsedTimer clock;
    clock.start();
    long long total_actions = 0;
    long long total_steps = 0;
    int seeds = 0;
    for (; clock.elapsed() < seconds * 1000LL; ++seed, ++seeds) {
        QTemporaryDir folder;
        const QString path = copy_project(args[1], folder.path());
        QSettings(QStringLiteral("Tarvel Nimbrel"), QStringLiteral("Mirelune")).clear();
        MainWindow win;
        win.show();
        win.activateWindow();
        win.open_project(path);
        if (!win._in_designer()) {
            std::fprintf(stderr, "the project did not open: %s\n", qPrintable(path));
            return 2;
        }
        testing::RandomUser user(&win, seed);
        user.trace = trace;
        const bool clean = user.run(400);
        total_actions += user.actions;
        total_steps += user.steps_checked;
        if (!clean) {
            std::printf("seed %u, action %d: %s\n", seed, user.actions, user.fault.c_str());
            return 1;
        }
        win.dirty = false;
    }
    std::printf("%d seeds, %lld actions, %lld undo steps checked, no fault, %.0f s\n", seeds, total_actions,
        total_steps, clock.elapsed() / 1000.0);
    return 0;
}
