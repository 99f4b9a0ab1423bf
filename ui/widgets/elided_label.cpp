/*
 * Shows a text cut to the room it gets while keeping the whole text aside. Setting a text cuts it
 * once to the widest width and stores that as the label's own text; painting cuts again, from the
 * whole text, to the width the layout really gave. The size hints steer that layout: the preferred
 * width is the whole text up to the limit, the minimum a few letters, and both are zero while
 * folded.
 */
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
    // The cut measures the characters as they stand, so none may be read as markup.
    setTextFormat(Qt::PlainText);
}

void ElidedLabel::set_whole_text(const QString& text)
{
    whole_ = text;
    setToolTip(text);
    setText(fontMetrics().elidedText(text, mode_, widest_px_));
}

int ElidedLabel::text_room_px() const
{
    return contentsRect().width() - 2 * margin() - indent();
}

int ElidedLabel::frame_px() const
{
    const QMargins margins = contentsMargins();
    return margins.left() + margins.right() + 2 * margin();
}

QString ElidedLabel::shown_text() const
{
    if (folded_) return QString();
    const int room_px = text_room_px();
    // With full room the stored text already is the right cut. Below that the cut starts again
    // from whole_, so an earlier ellipsis is never cut a second time.
    if (room_px >= widest_px_) return text();
    return fontMetrics().elidedText(whole_, mode_, std::max(0, room_px));
}

void ElidedLabel::set_folded(bool folded)
{
    // The early return matters: updateGeometry asks for a new layout, and a caller that refits on
    // each layout request would otherwise keep itself running.
    if (folded == folded_) return;
    folded_ = folded;
    updateGeometry();
    update();
}

int ElidedLabel::whole_width() const
{
    // Rounded up: the cut is decided on the exact width, and a width rounded down cuts a whole text.
    const int text_px = int(std::ceil(QFontMetricsF(font()).horizontalAdvance(whole_)));
    return std::min(text_px, widest_px_) + frame_px();
}

int ElidedLabel::least_width() const
{
    // Up to five letters are asked for whole, since an ellipsis would replace one letter at most.
    if (whole_.size() <= FEW_LETTERS + 1) return whole_width();
    QString kept;
    switch (mode_) {
    case Qt::ElideLeft:
        kept = whole_.right(FEW_LETTERS);
        break;
    case Qt::ElideMiddle:
        // With FEW_LETTERS at 4 this keeps two letters from each end.
        kept = whole_.left(FEW_LETTERS / 2) + whole_.right(FEW_LETTERS - FEW_LETTERS / 2);
        break;
    default:
        kept = whole_.left(FEW_LETTERS);
        break;
    }
    const QFontMetricsF metrics(font());
    // One pixel more than the sum: the cut measures the letters in their place in the text.
    const int few_px
        = int(std::ceil(metrics.horizontalAdvance(QChar(0x2026)) + metrics.horizontalAdvance(kept))) + 1;
    // The minimum never passes the preferred width, even when widest_px_ is smaller than the few
    // letters need.
    return std::min(few_px + frame_px(), whole_width());
}

QSize ElidedLabel::sizeHint() const
{
    return QSize(folded_ ? 0 : whole_width(), QLabel::sizeHint().height());
}

QSize ElidedLabel::minimumSizeHint() const
{
    return QSize(folded_ ? 0 : least_width(), QLabel::minimumSizeHint().height());
}

void ElidedLabel::paintEvent(QPaintEvent* e)
{
    if (folded_) return;
    const QString shown = shown_text();
    // An uncut text is left to QLabel. A cut one is drawn by hand, because setText during painting
    // would change the stored text and ask for a new layout.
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
