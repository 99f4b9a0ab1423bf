/*
 * Starts a copy drag for the list's current row and draws the pill that follows the pointer.
 * startDrag reads the field's name from the row's data, gives it to both the mime data and the
 * pill, and hands the drag to run_drag, which returns when the drag is over.
 */
#include "ui/panels/field_list.h"

#include "ui/canvas/canvas.h"
#include "ui/theme/theme.h"

#include <QDrag>
#include <QFontMetrics>
#include <QMimeData>
#include <QPainter>
#include <QPointer>

namespace orvanta {

FieldPill field_pill(const QString& name)
{
    QFont font(QString::fromLatin1(theme::UI_FONT));
    font.setPixelSize(12);
    font.setBold(true);
    // A long name widens the pill without limit: the name is the whole point of the image.
    const int w = QFontMetrics(font).horizontalAdvance(name) + 26;
    QPixmap pixmap(2 * w, 52);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(theme::TEAL));
    p.drawRoundedRect(QRectF(0, 0, w, 26), 13, 13);
    p.setPen(QColor("white"));
    p.setFont(font);
    p.drawText(QRect(0, 0, w, 26), Qt::AlignCenter, name);
    p.end();
    // The pixmap's rectangle counts device pixels, twice the logical size, so its centre is
    // halved: a w of 100 gives a 200 by 52 pixmap, centre (99, 25), hot spot (50, 13).
    return { pixmap, pixmap.rect().center() / 2 };
}

FieldList::FieldList()
{
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    setSelectionMode(QAbstractItemView::SingleSelection);
}

void FieldList::startDrag(Qt::DropActions)
{
    const QListWidgetItem* item = currentItem();
    if (!item) return;
    const QString name = item->data(FIELD_NAME_ROLE).toString();
    // The list is the drag's parent and could be destroyed while the drag runs; the guarded
    // pointer then turns null and the deletion below is skipped.
    QPointer<QDrag> drag = new QDrag(this);
    drag->setMimeData(field_mime_data(name));
    FieldPill pill = field_pill(name);
    drag->setPixmap(pill.pixmap);
    drag->setHotSpot(pill.hot_spot);
    run_drag(*drag, Qt::CopyAction);
    if (drag) drag->deleteLater();
}

Qt::DropAction FieldList::run_drag(QDrag& drag, Qt::DropActions actions)
{
    return drag.exec(actions);
}

} // namespace orvanta
