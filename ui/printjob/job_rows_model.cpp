/*
 * Serves a table over a borrowed vector of data rows and stores only a tick, a copies text and,
 * once asked for, a name text for each row. fill() sizes these stores and has to run before a row
 * is addressed, since until then the row count is zero and the vectors are empty. Edits from the
 * view pass through setData into set_ticked and set_copies_text, the same setters that other code
 * calls, and these emit dataChanged for the one cell only when its value differs.
 */
#include "ui/printjob/job_rows_model.h"

#include "core/datasource/datasource.h"
#include "core/printjob/copies.h"
#include "ui/theme/theme.h"

#include <QBrush>
#include <QColor>
#include <QFont>

namespace orvanta {

JobRowsModel::JobRowsModel(const std::vector<DataRow>& rows, QObject* parent)
    : QAbstractTableModel(parent)
    , rows_(rows)
{
}

void JobRowsModel::fill(const QString& name_column, const QStringList& further, const RowMarks& marks)
{
    // Row count, columns and stores all change between begin and end of the reset, after which an
    // attached view drops its old indexes and asks again.
    beginResetModel();
    name_column_ = name_column;
    further_ = further;
    // The count is fixed here and not read from rows_ later, so ticks_ and copies_ have as many
    // entries as rowCount() reports.
    row_count_ = int(rows_.size());
    ticks_.assign(size_t(row_count_), 0);
    copies_.assign(size_t(row_count_), QString());
    // The cached names came from the previous name column; the next name_text() call reads them
    // again.
    names_.clear();
    if (!marks.isEmpty()) {
        for (int i = 0; i < row_count_; ++i) {
            // Marks are found by the row's number text, so rows that share a number get the same
            // mark, and a row without one stays unticked with empty copies.
            const auto mark = marks.constFind(key_text(i));
            if (mark == marks.constEnd()) continue;
            ticks_[size_t(i)] = mark->first;
            copies_[size_t(i)] = orvanta::copies_text(mark->second);
        }
    }
    endResetModel();
}

int JobRowsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : row_count_;
}

int JobRowsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : FIRST_OTHER + int(further_.size());
}

QString JobRowsModel::cell_text(int row, int column) const
{
    const DataRow& r = rows_[size_t(row)];
    if (column == COL_ROW) return key_text(row);
    if (column == COL_NAME) return names_.empty() ? display(r.get(name_column_)) : names_[size_t(row)];
    if (column == COL_COPIES) return copies_[size_t(row)];
    // Further columns are counted from FIRST_OTHER: table column 5 reads further_[1].
    if (column >= FIRST_OTHER) return display(r.get(further_[column - FIRST_OTHER]));
    return QString();
}

QVariant JobRowsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= row_count_ || index.column() >= columnCount()) return {};
    const int row = index.row();
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        if (column == COL_CHECK) return {}; // the tick cell shows its box alone
        return cell_text(row, column);
    case Qt::CheckStateRole:
        if (column == COL_CHECK) return int(ticks_[size_t(row)] ? Qt::Checked : Qt::Unchecked);
        return {};
    case Qt::ForegroundRole:
        if (column == COL_ROW) return QBrush(QColor(theme::MUTED));
        return {};
    case Qt::BackgroundRole:
        if (column == COL_COPIES) return QBrush(QColor(theme::ACCENT_SOFT));
        return {};
    case Qt::TextAlignmentRole:
        if (column == COL_ROW || column == COL_COPIES) return int(Qt::AlignCenter);
        return {};
    case Qt::FontRole:
        if (column == COL_NAME) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        return {};
    default:
        return {};
    }
}

QVariant JobRowsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    switch (section) {
    case COL_CHECK:
        return QString();
    case COL_ROW:
        return QStringLiteral("שורה");
    case COL_NAME:
        return QStringLiteral("שם המוצר");
    case COL_COPIES:
        return QStringLiteral("עותקים");
    default:
        if (section >= FIRST_OTHER && section < columnCount()) return further_[section - FIRST_OTHER];
        return {};
    }
}

Qt::ItemFlags JobRowsModel::flags(const QModelIndex& index) const
{
    if (!index.isValid()) return Qt::NoItemFlags;
    const Qt::ItemFlags shown = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == COL_CHECK) return shown | Qt::ItemIsUserCheckable;
    if (index.column() == COL_COPIES) return shown | Qt::ItemIsEditable;
    return shown;
}

bool JobRowsModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.row() >= row_count_) return false;
    if (index.column() == COL_CHECK && role == Qt::CheckStateRole) {
        set_ticked(index.row(), value.toInt() == Qt::Checked);
        return true;
    }
    if (index.column() == COL_COPIES && (role == Qt::EditRole || role == Qt::DisplayRole)) {
        // The text is stored as it comes, unparsed; PrintJobDialog::_copies turns it into a number
        // when one is needed.
        set_copies_text(index.row(), value.toString());
        return true;
    }
    return false;
}

void JobRowsModel::set_ticked(int row, bool on)
{
    char& tick = ticks_[size_t(row)];
    if (bool(tick) == on) return;
    tick = on;
    const QModelIndex cell = index(row, COL_CHECK);
    emit dataChanged(cell, cell, { Qt::CheckStateRole });
}

void JobRowsModel::set_copies_text(int row, const QString& text)
{
    QString& copies = copies_[size_t(row)];
    if (copies == text) return;
    copies = text;
    const QModelIndex cell = index(row, COL_COPIES);
    emit dataChanged(cell, cell, { Qt::DisplayRole, Qt::EditRole });
}

const QString& JobRowsModel::name_text(int row) const
{
    // An empty cache with rows present means the names were not read yet. The row is not checked,
    // so it must lie below row_count_.
    if (names_.empty() && row_count_ > 0) {
        names_.reserve(size_t(row_count_));
        for (int i = 0; i < row_count_; ++i)
            names_.push_back(display(rows_[size_t(i)].get(name_column_)));
    }
    return names_[size_t(row)];
}

QString JobRowsModel::key_text(int row) const
{
    return display(rows_[size_t(row)].get(ROW_KEY));
}

} // namespace orvanta
