#pragma once
// Paints a field row as a two-line card: the name with its marks, and under it the sample, a note
// in its place, or the field's warning; a grip of six dots at the card's right end.
#include <QStyledItemDelegate>

namespace orvanta {

class FieldDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Every card is 40 pixels high, whatever it holds.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(
        QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

} // namespace orvanta
