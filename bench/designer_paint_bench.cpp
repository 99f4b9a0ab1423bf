// What a shop waits for in the designer, through the real window shown offscreen: from the click or
// key to the end of the paint it causes (canvas, panels, preview bar). A template switch from the
// templates list, one undo step, an element edit to its refreshed preview, and the example project
// opened from the welcome page in a fresh process.
#include "core/model/model.h"
#include "platform/fonts.h"
#include "ui/canvas/canvas_widget.h"
#include "ui/canvas/label_view.h"
#include "ui/mainwindow/mainwindow.h"
#include "ui/mainwindow/refresh_scheduler.h"
#include "ui/mainwindow/welcome_page.h"
#include "ui/panels/templates_panel.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QUndoStack>
#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>

namespace orvanta {
namespace {

// A home, settings and projects folder of the benchmark's own, so the user's recent list stays.
class OwnHome {
public:
    OwnHome()
        : old_home_(qgetenv("HOME"))
        , old_config_(qgetenv("XDG_CONFIG_HOME"))
    {
        qputenv("HOME", dir_.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", QDir(dir_.path()).filePath(".config").toUtf8());
    }
    ~OwnHome()
    {
        qputenv("HOME", old_home_);
        if (old_config_.isEmpty())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", old_config_);
    }
    QString path() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
    QByteArray old_home_;
    QByteArray old_config_;
};

// Counts the paint events of every widget; the window is painted when a turn of the event loop
// paints nothing more.
class PaintCount : public QObject {
public:
    PaintCount() { qApp->installEventFilter(this); }
    ~PaintCount() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::Paint) {
            ++paints;
            if (watched == canvas_viewport) ++canvas_paints;
        }
        return false;
    }
    int paints = 0;
    int canvas_paints = 0;
    QObject* canvas_viewport = nullptr;
};

// Turns the event loop, without waiting, until the canvas has painted and a turn paints nothing.
// Zero-delay work (the canvas fit, retired items) runs in these turns as it would on screen.
void until_painted(PaintCount& count)
{
    const int canvas_before = count.canvas_paints;
    for (int turn = 0; turn < 200; ++turn) {
        const int before = count.paints;
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        if (count.paints == before && count.canvas_paints > canvas_before) return;
    }
}

// Settles everything pending outside the timing: the refresh, its paint, deferred deletions.
void settle(MainWindow& window, PaintCount& count)
{
    window._refresh_timer->fire_now();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    until_painted(count);
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// A label of `n` elements of every kind a shop uses: names and prices from fields, mixed texts
// with tokens, barcodes from the barcode column, frames and lines.
TemplatePtr shop_template(const QString& name, int n)
{
    auto t = std::make_shared<Template>();
    t->name = name;
    t->width = 100;
    t->height = 60;
    for (int i = 0; i < n; ++i) {
        auto el = std::make_shared<Element>();
        const int kind = i % 6;
        el->type = kind == 2 ? "barcode" : kind == 3 ? "rect" : kind == 4 ? "line" : "text";
        el->x = 1 + (i % 8) * 12.2;
        el->y = 1 + (i / 8 % 7) * 8.4;
        el->w = 11;
        el->h = el->type == u"line" ? 0.4 : 7.5;
        if (kind == 0) {
            el->source = "field";
            el->field = "שם";
        } else if (kind == 1) {
            el->source = "mixed";
            el->text = QStringLiteral("₪ {{מחיר}} לק\"ג");
        } else if (kind == 2) {
            el->source = "field";
            el->field = "ברקוד";
        } else if (kind == 5) {
            el->text = QStringLiteral("מבצע השבוע");
        }
        t->elements.push_back(el);
    }
    return t;
}

// A project of `templates` templates of `n` elements each, bound to a table of 40 products.
QString write_shop(const QString& folder, int templates, int n)
{
    QByteArray csv = "שם,מחיר,ברקוד\n";
    for (int r = 0; r < 40; ++r)
        csv += "מוצר " + QByteArray::number(r) + "," + QByteArray::number(r % 50) + ".90,7290000000015\n";
    QFile table(QDir(folder).filePath("מוצרים.csv"));
    table.open(QIODevice::WriteOnly);
    table.write(csv);
    table.close();
    Project p;
    p.name = "מעדנייה";
    p.fields
        = { { "שם", "שם", "גבינה" }, { "מחיר", "מחיר", "12.90" }, { "ברקוד", "ברקוד", "7290000000015" } };
    p.datasource = DataSource { "מוצרים.csv" };
    for (int i = 0; i < templates; ++i)
        p.templates.push_back(shop_template(QStringLiteral("תבנית %1").arg(i + 1), n));
    const QString path = QDir(folder).filePath(QStringLiteral("מעדנייה") + FILE_EXT);
    p.save(path);
    return path;
}

// The window at its opening size, shown and active, with the shop's project open and painted.
struct ShownWindow {
    OwnHome home;
    PaintCount count;
    MainWindow window;

    explicit ShownWindow(int templates, int n)
    {
        install_font_substitutions();
        window.show();
        window.activateWindow();
        if (!QTest::qWaitForWindowActive(&window)) qWarning("the window never became active");
        count.canvas_viewport = window.canvas->view->viewport();
        window.open_project(write_shop(home.path(), templates, n));
        settle(window, count);
    }
};

double ms_since(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

// A click on another row of the templates list until canvas, panels and preview bar are painted.
// Args: templates in the project, elements per template.
void BM_SwitchTemplatePainted(benchmark::State& state)
{
    ShownWindow shown(int(state.range(0)), int(state.range(1)));
    QListWidget* list = shown.window.templates_panel->list;
    int row = 0;
    for (auto _ : state) {
        row = (row + 1) % list->count();
        const QPoint at = list->visualItemRect(list->item(row)).center();
        QElapsedTimer timer;
        timer.start();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        until_painted(shown.count);
        state.SetIterationTime(ms_since(timer) / 1000);
        state.PauseTiming();
        if (shown.window.current_template() != shown.window.project()->templates[size_t(row)])
            state.SkipWithError("the click did not switch the template");
        settle(shown.window, shown.count);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SwitchTemplatePainted)
    ->Args({ 4, 50 })
    ->ArgNames({ "templates", "elements" })
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Ctrl+Z after a move of one element until painted; the key's own handling (the undo call) is
// counted apart.
void BM_UndoStepPainted(benchmark::State& state)
{
    ShownWindow shown(2, int(state.range(0)));
    MainWindow& window = shown.window;
    double undo_call_ms = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const ElementPtr el = window.current_template()->elements[3];
        el->x += 0.5;
        window.elements_edited({ el }, std::nullopt);
        settle(window, shown.count);
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        QTest::keyClick(&window, Qt::Key_Z, Qt::ControlModifier);
        undo_call_ms += ms_since(timer);
        until_painted(shown.count);
        state.SetIterationTime(ms_since(timer) / 1000);
        state.PauseTiming();
        if (window.undo->canRedo() == false) state.SkipWithError("Ctrl+Z undid nothing");
        settle(window, shown.count);
        state.ResumeTiming();
    }
    state.counters["undo_key_ms"] = undo_call_ms / double(state.iterations());
}
BENCHMARK(BM_UndoStepPainted)->Arg(100)->ArgName("elements")->UseManualTime()->Unit(benchmark::kMillisecond);

// A property edit of one element (as the properties panel reports it) painted on the canvas, then
// the debounced refresh, let run at once instead of after its 60 ms, until the preview bar, the
// thumbnail and the canvas are painted: the edit-to-preview time past the delay.
void BM_EditToPreviewPainted(benchmark::State& state)
{
    ShownWindow shown(2, int(state.range(0)));
    MainWindow& window = shown.window;
    double refresh_ms = 0;
    for (auto _ : state) {
        const ElementPtr el = window.current_template()->elements[1];
        QElapsedTimer timer;
        timer.start();
        el->x = el->x > 50 ? 1 : el->x + 0.25;
        window.elements_edited({ el }, QStringLiteral("geo:") + el->id + QStringLiteral(":x"));
        until_painted(shown.count);
        QElapsedTimer refresh;
        refresh.start();
        window._refresh_timer->fire_now();
        until_painted(shown.count);
        refresh_ms += ms_since(refresh);
        state.SetIterationTime(ms_since(timer) / 1000);
    }
    state.counters["refresh_ms"] = refresh_ms / double(state.iterations());
}
BENCHMARK(BM_EditToPreviewPainted)
    ->Arg(50)
    ->Arg(100)
    ->ArgName("elements")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The link "open the example project" on the welcome page until the label is painted on the canvas,
// then its first refresh painted. Only the first open of a process is timed, as a shop meets it:
// run this benchmark alone, in a process of its own, several times.
void BM_OpenExamplePainted(benchmark::State& state)
{
    OwnHome home;
    install_font_substitutions();
    set_app_dir_for_tests(QStringLiteral(ORVANTA_SOURCE_DIR));
    PaintCount count;
    double refresh_ms = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto window = std::make_unique<MainWindow>();
        window->show();
        window->activateWindow();
        if (!QTest::qWaitForWindowActive(window.get())) state.SkipWithError("the window never became active");
        count.canvas_viewport = window->canvas->view->viewport();
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        window->open_example();
        until_painted(count);
        state.SetIterationTime(ms_since(timer) / 1000);
        QElapsedTimer refresh;
        refresh.start();
        window->_refresh_timer->fire_now();
        until_painted(count);
        refresh_ms += ms_since(refresh);
        state.PauseTiming();
        if (!window->_in_designer()) state.SkipWithError("the example did not open");
        window.reset();
        state.ResumeTiming();
    }
    state.counters["then_refresh_ms"] = refresh_ms / double(state.iterations());
    set_app_dir_for_tests(QString());
}
BENCHMARK(BM_OpenExamplePainted)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
} // namespace orvanta
