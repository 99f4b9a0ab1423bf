#include "ui/station/station_setup.h"

#include "ui/mainwindow/window_api.h"
#include "ui/theme/theme.h"

#include <QPointer>
#include <QStatusBar>
#include <QWidget>

namespace orvanta {

StationSetup station_setup(WindowApi& window)
{
    StationSetup setup;
    // The window outlives its service, but a pointer guard costs nothing.
    QPointer<QWidget> widget = window.window_widget();
    WindowApi* api = &window;
    setup.show_note = [widget, api](const QString& text, int ms) {
        if (widget) api->status_bar()->showMessage(text, ms);
    };
    setup.version = QString::fromLatin1(theme::VERSION);
    return setup;
}

} // namespace orvanta
