/*
 * Shows the templates as rows and turns selection, double clicks, edits and menu picks into
 * signals that carry a template id. Each row keeps its id under Qt::UserRole, and the handlers
 * read it from there, so a row's text or position never has to identify it. A rename takes two
 * steps: _rename cuts the row to its bare name and opens the editor, and _renamed reports what was
 * typed. Code that changes rows itself holds _loading set meanwhile, which makes _changed and
 * _renamed ignore the list's signals.
 */
#include "ui/panels/templates_panel.h"

#include "core/model/model.h"
#include "core/model/unicode_text.h"
#include "core/panels/template_rows.h"
#include "ui/panels/panel_frame.h"
#include "ui/theme/icons.h"
#include "ui/widgets/prompts.h"
#include "ui/widgets/widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QScopedValueRollback>
#include <QVBoxLayout>

namespace orvanta {

QIcon placeholder_thumb(const Template& t)
{
    // At a pixel ratio of 2, the 34 x 24 logical pixels take 68 x 48 real ones. The painter below
    // still works in logical units.
    QPixmap pixmap(PLACEHOLDER_W * 2, PLACEHOLDER_H * 2);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    const QRectF label = placeholder_label_rect(t.width, t.height);
    // An empty rectangle leaves the pixmap transparent, yet the icon is not null and the row keeps
    // its place for a picture. The painter ends with this block, before the pixmap is copied into
    // the icon.
    if (!label.isEmpty()) {
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QColor("#AEB5C2"));
        p.setBrush(QColor("white"));
        p.drawRoundedRect(label, 1.5, 1.5);
    }
    return QIcon(pixmap);
}

TemplatesPanel::TemplatesPanel()
    : list(new QListWidget)
{
    const auto [column, header] = panel_frame(this, QStringLiteral("תבניות"));
    btn_dup = tool("copy", QStringLiteral("שכפל תבנית"), [this] { _emit_dup(); });
    header->addWidget(btn_dup);
    header->addWidget(tool("plus", QStringLiteral("תבנית חדשה"), [this] { emit add_requested(); }));

    list->setIconSize(QSize(78, 52));
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    // The list must not open its editor by itself, as it would then show the full row text.
    // Editing starts through _rename, which calls editItem after shortening the text.
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(list, &QListWidget::customContextMenuRequested, this, &TemplatesPanel::_menu);
    connect(list, &QListWidget::currentItemChanged, this, &TemplatesPanel::_changed);
    connect(list, &QListWidget::itemDoubleClicked, this, &TemplatesPanel::_rename);
    connect(list, &QListWidget::itemChanged, this, &TemplatesPanel::_renamed);
    column->addWidget(list);
}

void TemplatesPanel::load(const Project& project, const QString& current_id)
{
    // Restored however the refill ends: a provider that throws must not leave the panel deaf.
    const QScopedValueRollback loading(_loading, true);
    list->clear();
    for (const TemplatePtr& t : project.templates) {
        QIcon thumb = thumb_provider ? thumb_provider(*t) : QIcon();
        if (thumb.isNull()) thumb = placeholder_thumb(*t);
        const QString text = template_row_text(*t);
        auto* item = new QListWidgetItem(thumb, text);
        item->setToolTip(text);
        item->setData(Qt::UserRole, t->id);
        // editItem opens nothing on a row without this flag.
        item->setFlags(item->flags() | Qt::ItemIsEditable);
        list->addItem(item);
        if (t->id == current_id) list->setCurrentItem(item);
    }
}

void TemplatesPanel::set_icon(const QString& tid, const QIcon& icon)
{
    for (int i = 0; i < list->count(); ++i) {
        QListWidgetItem* item = list->item(i);
        if (item->data(Qt::UserRole).toString() != tid) continue;
        // A new icon fires itemChanged just as a typed name does; without the flag it would leave
        // as a rename request.
        const QScopedValueRollback loading(_loading, true);
        item->setIcon(icon);
    }
}

void TemplatesPanel::_changed(QListWidgetItem* cur, QListWidgetItem*)
{
    // The current item is null when no row is current any more, and then there is no id to report.
    if (cur && !_loading) emit selected(cur->data(Qt::UserRole).toString());
}

std::optional<QString> TemplatesPanel::_current_id() const
{
    const QListWidgetItem* item = list->currentItem();
    if (!item) return std::nullopt;
    return item->data(Qt::UserRole).toString();
}

void TemplatesPanel::_emit_dup()
{
    const std::optional<QString> tid = _current_id();
    if (tid && !tid->isEmpty()) emit duplicate_requested(*tid);
}

void TemplatesPanel::_rename(QListWidgetItem* it)
{
    {
        // The flag covers only the shortening of the text. It is back to its former value before
        // the editor opens, so the user's own change reaches _renamed.
        const QScopedValueRollback loading(_loading, true);
        it->setText(row_text_name(it->text()));
    }
    list->editItem(it);
}

void TemplatesPanel::_renamed(QListWidgetItem* it)
{
    if (_loading) return;
    // The name is not checked here, so an empty one is sent as well.
    emit rename_requested(it->data(Qt::UserRole).toString(), trim_unicode(row_text_name(it->text())));
}

void TemplatesPanel::_menu(const QPoint& pos)
{
    QListWidgetItem* item = list->itemAt(pos);
    if (!item) return;
    // The id is copied now because the actions may run after the item is gone.
    const QString tid = item->data(Qt::UserRole).toString();
    QMenu menu(this);
    connect(menu.addAction(theme::icon("copy"), QStringLiteral("שכפל")), &QAction::triggered, this,
        [this, tid] { emit duplicate_requested(tid); });
    // The row may go while the menu runs (a refill from the window); the rename then has nothing to open.
    const int row = list->row(item);
    connect(menu.addAction(QStringLiteral("שנה שם")), &QAction::triggered, this, [this, row, tid] {
        // If the row was removed and the next template moved up into its number, the ids differ
        // and no editor opens; past the end of the list, item returns null.
        QListWidgetItem* target = list->item(row);
        if (target && target->data(Qt::UserRole).toString() == tid) _rename(target);
    });
    menu.addSeparator();
    connect(menu.addAction(theme::icon("trash", theme::DANGER), QStringLiteral("מחק")), &QAction::triggered,
        this, [this, tid] { emit delete_requested(tid); });
    // The position is relative to the viewport, not to the list's frame, so it is the viewport
    // that maps it to the screen.
    prompts::popup_menu(menu, list->viewport()->mapToGlobal(pos));
}

} // namespace orvanta
