// Opening a project bound to a large table in the real window, as one process (offscreen):
//   QT_QPA_PLATFORM=offscreen orvanta_open TABLE
// writes a project beside nothing of the user's (a temporary folder) whose three fields are bound
// to the shop table's "ברקוד", "שם מוצר" and "מחיר", shows the window, opens the project and
// paints it: the table read and bound, the records, the side panels, the preview rendered (its
// debounce ended at once) and the window drawn. Prints the open's time and the process's peak
// memory on standard error (bench/side_by_side.sh runs it).
#include "bench/tools/job_report.h"
#include "core/model/model.h"
#include "ui/mainwindow/mainwindow.h"
#include "ui/mainwindow/refresh_scheduler.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

using namespace orvanta;

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: see the head of bench/tools/orvanta_open.cpp\n");
        return 1;
    }
    QTemporaryDir dir;
    Project p;
    p.name = QStringLiteral("חנות");
    p.fields = { { "ברקוד", "ברקוד", "" }, { "שם", "שם מוצר", "" }, { "מחיר", "מחיר", "" } };
    p.datasource = DataSource { QFileInfo(args[0]).absoluteFilePath() };
    auto t = std::make_shared<Template>();
    t->width = 60;
    t->height = 40;
    t->elements.push_back(std::make_shared<Element>(
        Element { .type = "text", .x = 2, .y = 2, .w = 56, .h = 10, .source = "mixed", .text = "{{שם}}" }));
    t->elements.push_back(std::make_shared<Element>(Element {
        .type = "text", .x = 2, .y = 14, .w = 56, .h = 12, .source = "mixed", .text = "₪{{מחיר}}" }));
    p.templates.push_back(t);
    const QString path = QDir(dir.path()).filePath(QStringLiteral("חנות") + FILE_EXT);
    p.save(path);

    auto* window = new MainWindow; // kept to the end, as the designer keeps it
    window->resize(1400, 900);
    window->show();
    app.processEvents();
    QElapsedTimer timer;
    timer.start();
    window->open_project(path);
    if (window->_refresh_timer->pending()) window->_refresh_timer->fire_now();
    window->grab();
    app.processEvents();
    report("open-project", timer, QStringLiteral("%1 records").arg(window->records.size()));
    std::fflush(stderr);
    std::_Exit(window->records.empty() ? 2 : 0);
}
