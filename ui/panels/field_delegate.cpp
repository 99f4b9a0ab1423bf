#include "ui/panels/field_delegate.h"

#include "core/panels/field_rows.h"
#include "ui/panels/field_list.h"
#include "ui/theme/theme.h"

#include <QPainter>

namespace orvanta {

QSize FieldDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    return QSize(option.rect.width(), 40);
}

void FieldDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const QRect r = option.rect.adjusted(2, 1, -2, -1);

    // A selected row under the pointer keeps the selection colour.
    if (option.state & QStyle::State_Selected)
        p->setBrush(QColor(theme::ACCENT_SOFT));
    else if (option.state & QStyle::State_MouseOver)
        p->setBrush(QColor("#F5F6FA"));
    else
        p->setBrush(Qt::NoBrush);
    p->setPen(Qt::NoPen);
    p->drawRoundedRect(r, 7, 7);

    const FieldCardText card = field_card_text(index.data(FIELD_NAME_ROLE).toString(),
        index.data(FIELD_SECOND_LINE_ROLE).toString(), index.data(FIELD_WARNING_ROLE).toString(),
        index.data(FIELD_COPIES_ROLE).toBool());

    // The grip stands at the card's right end by absolute coordinates: it is not mirrored.
    p->setPen(QColor(theme::FAINT));
    p->setBrush(QColor(theme::FAINT));
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 2; ++j)
            p->drawEllipse(r.right() - 12 + 4 * j, r.top() + 13 + 5 * i, 2, 2);

    QFont font(QString::fromLatin1(theme::UI_FONT));
    font.setPixelSize(12);
    font.setBold(true);
    p->setFont(font);
    p->setPen(QColor(card.warned ? theme::WARN : theme::TEAL));
    // The text stops 22 pixels before the card's right edge, so it never reaches the grip.
    const QRect text_r = r.adjusted(10, 3, -22, 0);
    const int half = text_r.height() / 2;
    p->drawText(text_r.adjusted(0, 0, 0, -half), Qt::AlignRight | Qt::AlignVCenter, card.name_line);

    font.setBold(false);
    font.setPixelSize(11);
    p->setFont(font);
    p->setPen(QColor(theme::MUTED));
    const QString second = p->fontMetrics().elidedText(card.second_line, Qt::ElideLeft, text_r.width());
    p->drawText(text_r.adjusted(0, half, 0, 0), Qt::AlignRight | Qt::AlignVCenter, second);
    p->restore();
}

} // namespace orvanta
