#include "ui/dialogs/dialog_kit.h"

#include <QDialog>
#include <QPainter>
#include <QPushButton>
#include <algorithm>

namespace orvanta {

QPushButton* _btn(const QString& text, bool primary, std::function<void()> cb)
{
    auto* button = new QPushButton(text);
    if (primary) button->setObjectName(QStringLiteral("Primary"));
    if (cb) QObject::connect(button, &QPushButton::clicked, button, [cb = std::move(cb)] { cb(); });
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

void make_main_action(QDialog& dialog, QPushButton* main)
{
    for (QPushButton* button : dialog.findChildren<QPushButton*>())
        if (button != main) button->setAutoDefault(false);
    main->setDefault(true);
}

QPixmap label_pixmap(const QImage& img, int max_w, int max_h, bool border)
{
    int w = 0;
    int h = 0;
    // An image without pixels has no scale factor; a box of no room draws nothing.
    if (img.width() > 0 && img.height() > 0) {
        const double s = std::min(double(max_w) / img.width(), double(max_h) / img.height());
        w = std::max(0, int(img.width() * s));
        h = std::max(0, int(img.height() * s));
    }
    QPixmap pixmap(w + 8, h + 8);
    pixmap.fill(Qt::transparent);
    if (w == 0 || h == 0) return pixmap;
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.fillRect(QRect(4, 6, w, h), QColor(30, 40, 60, 25));
    p.drawImage(QRect(3, 3, w, h), img);
    if (border) {
        p.setPen(QPen(QColor(QStringLiteral("#C9CFDA")), 1));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRect(3, 3, w - 1, h - 1));
    }
    p.end();
    return pixmap;
}

} // namespace orvanta
