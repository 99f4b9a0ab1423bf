#pragma once
// The templates list of the designer page: one row per template with its thumbnail, name and size.
// It decides nothing: the user's choices leave as signals, and the window refills it with `load`
// and `set_icon`, which emit none of them.
#include <QIcon>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class QListWidget;
class QListWidgetItem;
class QToolButton;

namespace orvanta {

struct Project;
struct Template;

class TemplatesPanel : public QWidget {
    Q_OBJECT
public:
    TemplatesPanel();

    // Rebuilds every row and makes the row of `current_id` current; no row is current when no
    // template has that id. A thumbnail provider that throws leaves the panel usable and the
    // exception with the caller.
    void load(const Project& project, const QString& current_id);
    // Replaces the thumbnail of every row of `tid`; nothing else changes.
    void set_icon(const QString& tid, const QIcon& icon);

    QListWidget* list;
    QToolButton* btn_dup;
    // The thumbnail of a template's row; unset, or a null icon, gives the placeholder.
    std::function<QIcon(const Template&)> thumb_provider;

signals:
    void selected(const QString& tid);
    void add_requested();
    void duplicate_requested(const QString& tid);
    void delete_requested(const QString& tid);
    void rename_requested(const QString& tid, const QString& name);

private:
    void _changed(QListWidgetItem* cur, QListWidgetItem* prev);
    std::optional<QString> _current_id() const;
    void _emit_dup();
    // Opens the list's editor on the row with its bare name.
    void _rename(QListWidgetItem* it);
    void _renamed(QListWidgetItem* it);
    void _menu(const QPoint& pos);

    // Set while the panel itself changes rows, whose every change the list reports as an edit.
    bool _loading = false;
};

// The placeholder thumbnail: the label's outline in its proportions, 34 x 24 logical pixels.
QIcon placeholder_thumb(const Template& t);

} // namespace orvanta
