/*
 * Draws a push button's text shortened to the room its style leaves, and passes the bar's folding
 * of names on to fold_names_to_icons.
 */
#include "ui/mainwindow/top_bar_fit.h"

#include "ui/widgets/fold_names.h"

#include <QStyleOptionButton>
#include <QStylePainter>

namespace orvanta {

QSize ElidingButton::minimumSizeHint() const
{
    const QSize whole = sizeHint();
    return QSize(std::min(whole.width(), 60), whole.height());
}

void ElidingButton::paintEvent(QPaintEvent*)
{
    QStylePainter p(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    const QRect room = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    const int icon = option.icon.isNull() ? 0 : option.iconSize.width() + 4;
    // The icon and 4 pixels more come off first: 100 pixels of room with a 16 pixel icon leave 80
    // for the text.
    option.text = fontMetrics().elidedText(text(), Qt::ElideRight, std::max(0, room.width() - icon));
    p.drawControl(QStyle::CE_PushButton, option);
}

void keep_top_bar_whole(QWidget* bar, QBoxLayout* row, std::vector<QToolButton*> named)
{
    fold_names_to_icons(bar, row, std::move(named));
}

} // namespace orvanta
