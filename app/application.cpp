#include "app/application.h"

#include "app/error_log.h"
#include "platform/fonts.h"

#include <QPainter>
#include <QPixmap>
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

QString display_name()
{
    return QStringLiteral("אורבנטה");
}

QIcon placeholder_icon()
{
    QIcon icon;
    for (const int size_px : { 16, 24, 32, 48, 64, 128, 256 }) {
        QPixmap pixmap(size_px, size_px);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0x1f, 0x6f, 0x5c));
        painter.drawRoundedRect(QRectF(0, 0, size_px, size_px), size_px * 0.22, size_px * 0.22);
        painter.setBrush(Qt::white);
        const double inset = size_px * 0.26;
        painter.drawRoundedRect(
            QRectF(inset, inset, size_px - 2 * inset, size_px - 2 * inset), size_px * 0.06, size_px * 0.06);
        icon.addPixmap(pixmap);
    }
    return icon;
}

void configure_application(QApplication& app)
{
    app.setApplicationName(QString::fromLatin1(APPLICATION_NAME));
    app.setApplicationDisplayName(display_name());
    app.setOrganizationName(QString::fromLatin1(ORGANISATION_NAME));
    app.setLayoutDirection(Qt::RightToLeft);
    app.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    app.setWindowIcon(placeholder_icon());
    install_font_substitutions();
}

} // namespace orvanta
