#include "ui/dialogs/dialog_kit.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>
#include <algorithm>
#include <cmath>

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

namespace {

bool is_field(const QWidget* w)
{
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w)
        || qobject_cast<const QComboBox*>(w) || qobject_cast<const QTextEdit*>(w)
        || qobject_cast<const QPlainTextEdit*>(w);
}

} // namespace

void focus_first_field(QWidget& page)
{
    for (QWidget* w = page.nextInFocusChain(); w != &page; w = w->nextInFocusChain()) {
        // A widget that hands the keyboard on (a spin box's text box) is no field of its own.
        if (!page.isAncestorOf(w) || w->focusProxy() || !(w->focusPolicy() & Qt::TabFocus)) continue;
        if (w->isVisibleTo(&page) && w->isEnabled() && is_field(w)) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

QPixmap label_pixmap(const QImage& img, int max_w, int max_h, bool border, double device_pixel_ratio)
{
    const double dpr = device_pixel_ratio > 0 ? device_pixel_ratio : 1.0;
    int w = 0;
    int h = 0;
    // An image without pixels has no scale factor; a box of no room draws nothing.
    if (img.width() > 0 && img.height() > 0) {
        const double s = std::min(double(max_w) / img.width(), double(max_h) / img.height());
        w = std::max(0, int(img.width() * s));
        h = std::max(0, int(img.height() * s));
    }
    QPixmap pixmap(int(std::ceil((w + 8) * dpr)), int(std::ceil((h + 8) * dpr)));
    pixmap.setDevicePixelRatio(dpr);
    pixmap.fill(Qt::transparent);
    if (w == 0 || h == 0) return pixmap;
    QPainter p(&pixmap);
    // Enlarged, every printer dot stays a sharp block as on the canvas; only a reduction blends.
    p.setRenderHint(QPainter::SmoothPixmapTransform, w * dpr < img.width());
    p.fillRect(QRect(4, 6, w, h), QColor(30, 40, 60, 25));
    p.drawImage(QRectF(3, 3, w, h), img);
    if (border) {
        // Filled strips, one logical pixel wide, fall on whole device pixels at any ratio.
        const QColor line(QStringLiteral("#C9CFDA"));
        p.fillRect(QRectF(3, 3, w, 1), line);
        p.fillRect(QRectF(3, 3 + h - 1, w, 1), line);
        p.fillRect(QRectF(3, 3, 1, h), line);
        p.fillRect(QRectF(3 + w - 1, 3, 1, h), line);
    }
    p.end();
    return pixmap;
}

} // namespace orvanta
