/*
 * Shows the data file's line and the project's fields, and turns the user's clicks into signals.
 * load fills it: it empties the list, sets the link's text and colour, and writes each field row
 * into item data that the delegate paints and the edit and delete handlers read back. Those
 * signals carry the field's name, so a receiver needs no pointer to an item. ElidedLink keeps the
 * whole line apart from the text it displays and shortens it afresh at each resize.
 */
#include "ui/panels/fields_panel.h"

#include "core/model/model.h"
#include "core/panels/field_rows.h"
#include "core/panels/preview_texts.h"
#include "ui/panels/field_delegate.h"
#include "ui/panels/field_list.h"
#include "ui/panels/panel_frame.h"
#include "ui/theme/icons.h"
#include "ui/widgets/prompts.h"
#include "ui/widgets/widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QVBoxLayout>

namespace orvanta {

namespace {

const char* tone_colour(DataLineTone tone)
{
    switch (tone) {
    case DataLineTone::Connect:
        return theme::ACCENT;
    case DataLineTone::Error:
        return theme::WARN;
    case DataLineTone::Normal:
        break;
    }
    return theme::MUTED;
}

// Room the link's style leaves around its text.
constexpr int LINK_TEXT_MARGIN = 8;

} // namespace

// line_ keeps the text as given, while shown_ may gain the invisible marks U+2068 and U+2069
// around the first occurrence of `isolated`. An empty `isolated` is ruled out separately, since
// indexOf finds an empty text at 0 and a bare pair of marks would be inserted there. A part that
// is not found leaves the line unmarked.
void ElidedLink::set_line(const QString& text, const QString& isolated)
{
    line_ = text;
    shown_ = text;
    // "מוצרים.csv · 5 שורות" would otherwise show as "מוצרים.5 · csv שורות": the extension and the
    // count join into one left-to-right run.
    if (const qsizetype at = isolated.isEmpty() ? -1 : text.indexOf(isolated); at >= 0)
        shown_.replace(at, isolated.size(), QChar(0x2068) + isolated + QChar(0x2069));
    setToolTip(text);
    show_line();
}

QSize ElidedLink::sizeHint() const
{
    // With a width of 0 the text has no say in the layout, so show_line can change it during a
    // resize without asking for a different width. Only the height comes from the button.
    return QSize(0, QPushButton::sizeHint().height());
}

QSize ElidedLink::minimumSizeHint() const
{
    return QSize(0, QPushButton::minimumSizeHint().height());
}

void ElidedLink::resizeEvent(QResizeEvent* e)
{
    QPushButton::resizeEvent(e);
    show_line();
}

void ElidedLink::show_line()
{
    // A link 200 pixels wide has 192 for its text; one narrower than the margin gets 0, not a
    // negative width.
    const int room = std::max(0, width() - LINK_TEXT_MARGIN);
    // A "&" of a file name is shown as written, not taken as a keyboard shortcut.
    setText(escape_ampersands(fontMetrics().elidedText(shown_, Qt::ElideRight, room)));
}

FieldsPanel::FieldsPanel()
    : source(new ElidedLink)
    , list(new FieldList)
{
    const auto [column, header] = panel_frame(this, QStringLiteral("שדות נתונים"));
    btn_reload
        = tool("refresh", QStringLiteral("טען מחדש את קובץ הנתונים"), [this] { emit reload_requested(); });
    header->addWidget(btn_reload);
    header->addWidget(
        tool("data", QStringLiteral("חבר / החלף קובץ נתונים"), [this] { emit connect_requested(); }));
    header->addWidget(tool("plus", QStringLiteral("הוסף שדה ידני"), [this] { emit add_requested(); }));

    source->setObjectName("Link");
    source->setCursor(Qt::PointingHandCursor);
    source->setStyleSheet(QStringLiteral("text-align: right;"));
    connect(source, &QPushButton::clicked, this, [this] { emit connect_requested(); });
    column->addWidget(source);

    // Owned by the list, so it lives exactly as long as the list it paints.
    list->setItemDelegate(new FieldDelegate(list));
    list->setMouseTracking(true);
    connect(list, &QListWidget::itemDoubleClicked, this,
        [this](QListWidgetItem* item) { emit edit_requested(item->data(FIELD_NAME_ROLE).toString()); });
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(list, &QListWidget::customContextMenuRequested, this, &FieldsPanel::_menu);
    column->addWidget(list, 1);

    column->addWidget(muted(QStringLiteral("גרור שדה אל המדבקה, או אל אלמנט קיים כדי לקשר אותו"), "Faint"));
}

void FieldsPanel::load(
    const Project& project, const QStringList& headers, int n_rows, const std::optional<QString>& error)
{
    // The old items are deleted here, and the current row goes with them.
    list->clear();
    const DataFileLine line = data_file_line(project, n_rows, error);
    // Without a data source the second argument is empty and no part of the line is isolated.
    source->set_line(line.text, project.datasource ? path_file_name(project.datasource->path) : QString());
    // A new style sheet replaces the old one whole, so the alignment from the constructor is
    // repeated beside the colour.
    source->setStyleSheet(
        QStringLiteral("text-align: right; color: ") + QString::fromLatin1(tone_colour(line.tone)) + u';');
    btn_reload->setEnabled(line.reload_enabled);

    for (const FieldRow& row : field_rows(project, headers, error)) {
        auto* item = new QListWidgetItem;
        item->setData(FIELD_NAME_ROLE, row.name);
        item->setData(FIELD_SECOND_LINE_ROLE, row.second_line);
        item->setData(FIELD_WARNING_ROLE, row.warning);
        item->setData(FIELD_COPIES_ROLE, row.copies);
        item->setToolTip(row.tooltip);
        list->addItem(item);
    }
}

void FieldsPanel::_menu(const QPoint& pos)
{
    const QListWidgetItem* item = list->itemAt(pos);
    // A right click on the empty space below the rows finds no item and opens no menu.
    if (!item) return;
    // The actions hold their own copy of the name, not the item, so they stay valid even if a load
    // deletes the item while the menu is open.
    const QString name = item->data(FIELD_NAME_ROLE).toString();
    QMenu menu(this);
    connect(menu.addAction(QStringLiteral("ערוך שדה…")), &QAction::triggered, this,
        [this, name] { emit edit_requested(name); });
    menu.addSeparator();
    connect(menu.addAction(theme::icon("trash", theme::DANGER), QStringLiteral("מחק שדה")),
        &QAction::triggered, this, [this, name] { emit delete_requested(name); });
    prompts::popup_menu(menu, list->viewport()->mapToGlobal(pos));
}

} // namespace orvanta
