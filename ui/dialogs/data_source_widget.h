#pragma once
// The data-file picker embedded by the connect-data dialog and the new-project wizard: a file, its
// sheet and header row, a preview of the first rows with the header row marked, and the counts.
// It only collects the choice; callers read it and apply it themselves.
#include "core/datasource/value.h"
#include "core/datasource/value_map.h"
#include "core/model/model.h"

#include <QWidget>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QTableWidget;

namespace orvanta {

class DataSourceWidget : public QWidget {
    Q_OBJECT
public:
    explicit DataSourceWidget(const std::optional<DataSource>& ds = std::nullopt);

    void browse();
    void _open(const QString& path, const QString& sheet, int header_row);
    void _reload();
    void _refresh();

    // The column names at the chosen header row; empty without rows.
    QStringList headers() const;
    // Column name to raw value of the first data row; empty when there is none.
    Record first_record() const;
    // The current choice, or none when no file is chosen.
    std::optional<DataSource> datasource() const;

    QLineEdit* path;
    QLabel* sheet_lbl;
    QComboBox* sheet;
    QSpinBox* header;
    QTableWidget* table;
    QLabel* status;
    // The whole table as read; callers may empty it together with `path` to drop the choice.
    Table rows;
    bool _loading = false;

signals:
    void changed();

private:
    void show_problem(const QString& message);
    // The last reading failed; its warning stays on the status line.
    bool read_failed_ = false;
};

} // namespace orvanta
