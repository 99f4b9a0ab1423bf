#pragma once
// The list of data fields, the program's only source of field drags. Its rows are made by the
// fields panel and painted by the field cards; the list itself only starts the drags.
#include <QListWidget>
#include <QPixmap>
#include <QPoint>
#include <QString>

class QDrag;

namespace orvanta {

// Item data of a field row, written by the fields panel and read by the drag and the card painter.
inline constexpr int FIELD_NAME_ROLE = Qt::UserRole;
inline constexpr int FIELD_SECOND_LINE_ROLE = Qt::UserRole + 1; // the sample, or a note in its place
inline constexpr int FIELD_WARNING_ROLE = Qt::UserRole + 2; // empty: none
inline constexpr int FIELD_COPIES_ROLE = Qt::UserRole + 3; // true for the project's copies field

// The drag image: the name in white on a teal pill, drawn at device pixel ratio 2 whatever the
// screen, grabbed at its middle.
struct FieldPill {
    QPixmap pixmap;
    QPoint hot_spot;
};
FieldPill field_pill(const QString& name);

class FieldList : public QListWidget {
    Q_OBJECT
public:
    FieldList();

protected:
    // Drags the current row's field as a copy, whatever actions the view proposes.
    void startDrag(Qt::DropActions actions) override;
    // Runs the drag to its end; tests stand in for the modal loop here.
    virtual Qt::DropAction run_drag(QDrag& drag, Qt::DropActions actions);
};

} // namespace orvanta
