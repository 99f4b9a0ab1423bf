#include "ui/widgets/elided_label.h"

#include <QFontMetricsF>
#include <QResizeEvent>
#include <algorithm>
#include <cmath>

namespace orvanta {

ElidedLabel::ElidedLabel(Qt::TextElideMode mode, int widest_px)
    : mode_(mode)
    , widest_px_(widest_px)
{
    setTextFormat(Qt::PlainText);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void ElidedLabel::set_whole_text(const QString& text)
{
    whole_ = text;
    setToolTip(text);
    updateGeometry();
    show_cut();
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

void ElidedLabel::resizeEvent(QResizeEvent* e)
{
    QLabel::resizeEvent(e);
    show_cut();
}

void ElidedLabel::show_cut()
{
    // Before its first layout the label has no width of its own yet: the widest it may take.
    const int room_px = testAttribute(Qt::WA_Resized) || isVisible()
        ? std::min(widest_px_, contentsRect().width() - 2 * margin())
        : widest_px_;
    const QString shown = fontMetrics().elidedText(whole_, mode_, std::max(0, room_px));
    if (shown != text()) setText(shown);
}

} // namespace orvanta
