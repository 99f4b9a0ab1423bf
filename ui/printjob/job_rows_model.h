#pragma once
// The rows of the print job dialog's table as a model over the loaded rows themselves. A view asks
// only for the cells it paints, so a table of 50,000 rows opens as fast as one of fifty; the ticks
// and copies are the model's own, every other cell is read from its data row when it is asked for.
#include "core/datasource/value_map.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

namespace orvanta {

// Columns of the rows table.
inline constexpr int COL_CHECK = 0;
inline constexpr int COL_ROW = 1;
inline constexpr int COL_NAME = 2;
inline constexpr int COL_COPIES = 3;
inline constexpr int FIRST_OTHER = 4;
// At most this many further data columns are shown.
inline constexpr int MAX_OTHER_COLUMNS = 4;

// A row's tick and copies, kept across a rebuild under the row's source row number.
using RowMark = std::pair<bool, int>;
using RowMarks = QHash<QString, RowMark>;

class JobRowsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // rows: the window's loaded rows, which outlive the model and do not change under it.
    explicit JobRowsModel(const std::vector<DataRow>& rows, QObject* parent = nullptr);

    // Fills the table anew: one row a data row, the product name from name_column, the further
    // columns after the copies; each row ticked and given copies as marks hold for its number.
    void fill(const QString& name_column, const QStringList& further, const RowMarks& marks);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // The view's edits: a tick box clicked, a copies editor closed. A write that changes nothing
    // tells nobody, as a table item does.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    bool ticked(int row) const { return ticks_[size_t(row)] != 0; }
    QString copies_text(int row) const { return copies_[size_t(row)]; }
    void set_ticked(int row, bool on);
    void set_copies_text(int row, const QString& text);
    // The text of a row's product-name cell. The first call reads every row's name once, for the
    // search; painting a row alone never needs that.
    const QString& name_text(int row) const;
    // The text of a row's number cell: its source row number.
    QString key_text(int row) const;

private:
    QString cell_text(int row, int column) const;

    const std::vector<DataRow>& rows_;
    int row_count_ = 0;
    QString name_column_;
    QStringList further_;
    std::vector<char> ticks_;
    std::vector<QString> copies_;
    mutable std::vector<QString> names_; // filled on first use
};

} // namespace orvanta
