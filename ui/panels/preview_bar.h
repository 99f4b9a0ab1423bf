#pragma once
// The bar under the canvas: sample values or one data row, the row navigation by the rows' numbers
// in the source file, the search box, the field-names and thermal views, the problems of the label
// and the zoom. The window feeds it; its own refills (`set_rows`, `set_index`, `set_mode`,
// `set_summary`, `set_warnings`, `set_zoom`) emit nothing, so every signal is a user's action.
#include "core/render/render_warning.h"
#include "ui/widgets/elided_label.h"

#include <QFrame>
#include <QString>
#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QMenu;
class QSpinBox;
class QToolButton;

namespace orvanta {

class Segmented;

class PreviewBar : public QFrame {
    Q_OBJECT
public:
    PreviewBar();

    // The source row number of every loaded record, ascending, in table order; empty without a table.
    void set_rows(std::vector<int> row_numbers);
    // Makes row i current; an index outside the rows is brought to the nearest row.
    void set_index(int i);
    // "sample" or "data"; another key changes nothing.
    void set_mode(const QString& mode);
    // Shows the row controls only in data mode. The window calls it after handling `mode_changed`.
    void _update_nav();

    void set_summary(const QString& text);
    void set_warnings(const std::vector<RenderWarning>& warnings);
    void set_zoom(double px_per_mm);

    std::vector<int> row_numbers;
    int idx = 0;

    Segmented* seg;
    QWidget* nav;
    QToolButton* btn_prev;
    QSpinBox* row;
    // The row count note: whole before the views show their names, cut at its end when the
    // bar is narrower still, folded away last.
    ElidedLabel* of;
    QToolButton* btn_next;
    QLineEdit* find;
    // The record, at most 240 px; in a bar short of room it gives way first, cut at its start,
    // and folds away first.
    ElidedLabel* summary;
    QToolButton* tok;
    QToolButton* th;
    QToolButton* warn;
    QLabel* zoom_lbl;

signals:
    void mode_changed(const QString& mode);
    void row_changed(int index);
    void search(const QString& text);
    void tokens_toggled(bool on);
    void thermal_toggled(bool on);
    void zoom_in();
    void zoom_out();
    void zoom_fit();
    // The element id of the chosen problem, none for a problem of the whole label.
    void warning_clicked(const std::optional<QString>& element_id);

private:
    void _step(int d);
    void _typed(int v);
    void fill_warn_menu(const std::vector<RenderWarning>& warnings);

    // One problems menu for the bar's life, refilled at each refresh; a refresh that arrives while
    // it is open waits until it closes, so the entries never change under the pointer.
    QMenu* warn_menu;
    std::optional<std::vector<RenderWarning>> pending_warn_entries;
};

} // namespace orvanta
