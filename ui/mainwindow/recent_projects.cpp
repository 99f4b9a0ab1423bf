/*
 * Keeps the recent list in the settings; each push starts from what _recent returns, so the
 * existence check also shapes what is stored.
 */
#include "ui/mainwindow/mainwindow.h"

#include "core/designer/recent_list.h"

#include <QFileInfo>

namespace orvanta {

QStringList MainWindow::_recent() const
{
    return existing_recent(stored_recent(settings.value(QLatin1String(RECENT_KEY))),
        [](const QString& path) { return QFileInfo::exists(path); });
}

void MainWindow::_push_recent(const QString& path)
{
    settings.setValue(QLatin1String(RECENT_KEY), pushed_recent(_recent(), path));
}

} // namespace orvanta
