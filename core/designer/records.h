#pragma once
// How the designer turns the bound table into label records, names a row by its product, finds a
// row by its content and locates the data file of a project.
#include "core/datasource/value_map.h"
#include "core/model/model.h"
#include "core/render/render_warning.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace orvanta {

// Header keys that name a product, tried in this order before any header order.
inline const QStringList NAME_KEYS { QStringLiteral("שם מוצר"), QStringLiteral("שם פריט"),
    QStringLiteral("תיאור"), QStringLiteral("שם"), QStringLiteral("מוצר"), QStringLiteral("פריט"),
    QStringLiteral("name"), QStringLiteral("description") };
// The name-column guess looks at no more rows than this.
inline constexpr int NAME_GUESS_ROWS = 30;

// A path that names its root: a slash or backslash first, or a drive letter, colon and separator.
// Project files carry Windows paths too, so both forms count wherever the program runs.
bool is_rooted_path(const QString& path);

// The file a data source reads: none without a source or with an empty path; a rooted path as it
// is; else joined to the folder of the project file (unchanged when the project has no folder).
std::optional<QString> data_file_path(const QString& project_path, const std::optional<DataSource>& ds);

// The header that names a product: the first header containing a key of NAME_KEYS (key order
// first, case ignored); else the first whose values in the first rows are mostly texts that are
// not plain numbers; else the first header; the empty text without headers.
QString guess_name_column(const QStringList& headers, const std::vector<DataRow>& rows);

// The user's choice while it is a loaded header, else the guess.
QString name_column(const QString& chosen, const QStringList& headers, const std::vector<DataRow>& rows);

// One label record from a data row: each field in field order with the cell of its column (none
// when the row lacks it) or, unbound, its sample; then ROW_KEY with the row's number.
Record record_from_row(const std::vector<FieldDef>& fields, const DataRow& row);

// The label records of a loaded table: record_from_row of each row, in order, with the fields as
// they were at the load. A record is made when it is asked for: kept for every row, records would
// only repeat the rows' cells (20 MB for 176,000 rows). Records follow the rows they are bound to,
// so their owner binds the two together; they cannot be copied, so no copy outlives the rows.
class TableRecords {
public:
    TableRecords() = default;
    TableRecords(const TableRecords&) = delete;
    TableRecords& operator=(const TableRecords&) = delete;

    // One record a row of `rows` (kept by the caller for as long as this is bound), of `fields`.
    void bind(const std::vector<FieldDef>& fields, const std::vector<DataRow>& rows);
    void bind(const std::vector<FieldDef>& fields, const std::vector<DataRow>&& rows) = delete;
    void clear();

    std::size_t size() const { return rows_ ? rows_->size() : 0; }
    bool empty() const { return size() == 0; }
    // The record of row i (i < size()); every record shares one list of keys.
    Record operator[](std::size_t i) const;

private:
    const std::vector<DataRow>* rows_ = nullptr;
    std::vector<FieldDef> fields_;
    Record shape_; // the keys in record order, every value none
    std::vector<qsizetype> places_; // each field's place in shape_
    qsizetype row_key_place_ = -1;
};

// The next row after `shown` (wrapping, the shown row last) that has a cell whose displayed text
// contains `text` stripped of white space; the row number is not searched. None for a blank text,
// no rows, or no match.
std::optional<int> find_row(const std::vector<DataRow>& rows, int shown, const QString& text);

// Uses of fields bound to a column the loaded table lacks, one warning a use, in element order and
// token order. Empty when no table is loaded (no headers).
std::vector<RenderWarning> unmapped_warnings(
    const Template& t, const Project& project, const QStringList& headers);

// `first` then `second`, each (element id, message) pair once, in the order first seen.
std::vector<RenderWarning> distinct_warnings(
    const std::vector<RenderWarning>& first, const std::vector<RenderWarning>& second);

} // namespace orvanta
