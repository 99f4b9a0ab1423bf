#include "ui/widgets/elided_label.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QStyle>
#include <algorithm>
#include <cmath>

namespace orvanta {

ElidedLabel::ElidedLabel(Qt::TextElideMode mode, int widest_px)
    : mode_(mode)
    , widest_px_(widest_px)
{
    setTextFormat(Qt::PlainText);
}

void ElidedLabel::set_whole_text(const QString& text)
{
    whole_ = text;
    setToolTip(text);
    setText(fontMetrics().elidedText(text, mode_, widest_px_));
}

QString ElidedLabel::shown_text() const
{
    const int room_px = contentsRect().width() - 2 * margin() - indent();
    if (room_px >= widest_px_) return text();
    return fontMetrics().elidedText(whole_, mode_, std::max(0, room_px));
}

QSize ElidedLabel::sizeHint() const
{
    // Rounded up: the cut is decided on the exact width, and a width rounded down cuts a whole text.
    const int text_px = int(std::ceil(QFontMetricsF(font()).horizontalAdvance(whole_)));
    const QMargins margins = contentsMargins();
    return QSize(std::min(text_px, widest_px_) + margins.left() + margins.right() + 2 * margin(),
        QLabel::sizeHint().height());
}

QSize ElidedLabel::minimumSizeHint() const
{
    return QSize(0, QLabel::minimumSizeHint().height());
}

void ElidedLabel::paintEvent(QPaintEvent* e)
{
    const QString shown = shown_text();
    if (shown == text()) {
        QLabel::paintEvent(e);
        return;
    }
    QPainter p(this);
    const QRect room = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    style()->drawItemText(&p, room, int(QStyle::visualAlignment(layoutDirection(), alignment())), palette(),
        isEnabled(), shown, foregroundRole());
}

} // namespace orvanta
