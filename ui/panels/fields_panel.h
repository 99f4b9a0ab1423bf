#pragma once
// The data-fields panel: the data file's line, the project's fields as cards that drag onto the
// label, and the actions on fields and on the file. It changes nothing itself: it reports requests
// as signals and is refilled as a whole by the window's `load`, which emits none of them.
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <optional>

class QToolButton;

namespace orvanta {

struct Project;
class FieldList;

// A one-line link that never widens its panel: a text longer than the link gives way at its end to an
// ellipsis, so the mark and the file name at its start stay in sight; the whole text is the tooltip.
class ElidedLink : public QPushButton {
    Q_OBJECT
public:
    ElidedLink() = default;

    // `isolated`: a part of the line (the file name) shown apart from its neighbours, so that a Latin
    // extension beside the row count keeps its place in the right-to-left line.
    void set_line(const QString& text, const QString& isolated = QString());
    const QString& line() const { return line_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void show_line();

    QString line_;
    QString shown_; // the line with its isolated part marked
};

class FieldsPanel : public QWidget {
    Q_OBJECT
public:
    FieldsPanel();

    // `headers` are the loaded table's columns (empty when none is loaded), `n_rows` its records,
    // `error` the message of the last failed read.
    void load(const Project& project, const QStringList& headers, int n_rows,
        const std::optional<QString>& error = std::nullopt);

    ElidedLink* source;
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
