#include "ui/mainwindow/mainwindow.h"

#include "ui/widgets/prompts.h"

#include <QWidget>

namespace orvanta {

MainWindow::MainWindow()
{
    setMinimumSize(MIN_WIDTH, MIN_HEIGHT);
    resize(OPEN_WIDTH, OPEN_HEIGHT);
    setCentralWidget(new QWidget(this));
}

void MainWindow::open_project(const QString& path)
{
    Q_UNUSED(path);
    // Project files are not read yet: every open fails the way a damaged file would.
    prompts::warning(this, QStringLiteral("פתיחה נכשלה"),
        QStringLiteral("לא ניתן לפתוח את הפרויקט:") + QLatin1Char('\n')
            + QStringLiteral("קבצי פרויקט עדיין אינם נתמכים בגרסה זו."));
}

} // namespace orvanta
