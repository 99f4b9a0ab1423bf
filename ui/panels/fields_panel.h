#pragma once
// The data-fields panel: the data file's line, the project's fields as cards that drag onto the
// label, and the actions on fields and on the file. It changes nothing itself: it reports requests
// as signals and is refilled as a whole by the window's `load`, which emits none of them.
#include <QString>
#include <QStringList>
#include <QWidget>
#include <optional>

class QPushButton;
class QToolButton;

namespace orvanta {

struct Project;
class FieldList;

class FieldsPanel : public QWidget {
    Q_OBJECT
public:
    FieldsPanel();

    // `headers` are the loaded table's columns (empty when none is loaded), `n_rows` its records,
    // `error` the message of the last failed read.
    void load(const Project& project, const QStringList& headers, int n_rows,
        const std::optional<QString>& error = std::nullopt);

    QPushButton* source;
    QToolButton* btn_reload;
    FieldList* list;

signals:
    void connect_requested();
    void reload_requested();
    void add_requested();
    void edit_requested(const QString& name);
    void delete_requested(const QString& name);

private:
    void _menu(const QPoint& pos);
};

} // namespace orvanta
