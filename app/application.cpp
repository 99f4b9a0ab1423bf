#include "app/application.h"

#include "app/error_log.h"
#include "app/toolkit_texts.h"
#include "platform/fonts.h"
#include "ui/printing/driver_printer.h"
#include "ui/theme/icons.h"
#include "ui/theme/theme.h"

#include <QStyleFactory>

namespace orvanta {

Application::Application(int& argc, char** argv)
    : QApplication(argc, argv)
{
}

bool Application::notify(QObject* receiver, QEvent* event)
{
    return notify_guarded(
        receiver, event, [this](QObject* r, QEvent* e) { return QApplication::notify(r, e); });
}

void configure_application(QApplication& app)
{
    app.setApplicationName(QString::fromLatin1(APPLICATION_NAME));
    // No display name: the toolkit would add it to every window's title, and the window titles
    // already name the product where they should ("אורבנטה · מבית Tarvel" would read it twice).
    app.setOrganizationName(QString::fromLatin1(ORGANISATION_NAME));
    app.setLayoutDirection(Qt::RightToLeft);
    app.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    // Before the style sheet, so its font families resolve to the stand-ins from the start.
    install_font_substitutions();
    app.setStyleSheet(theme::QSS);
    app.setWindowIcon(theme::app_icon());
    // Driver printing needs Qt Print Support, which only this layer links; core reaches it through the factory.
    install_driver_printing();
    // Before any window exists, so the toolkit's own dialogs, menus and buttons speak Hebrew too.
    install_toolkit_texts(app);
}

} // namespace orvanta
