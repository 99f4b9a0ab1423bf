/*
 * Turns table rows into label records and answers the designer's questions about them, such as
 * which column names a product, which row holds a text and which bindings the table lacks. Records
 * can be built one at a time by record_from_row or on demand by TableRecords, which works out the
 * key layout once in bind and then fills a copy of it for each request. Both routes must give the
 * same record, so a change to one belongs in the other.
 */
#include "core/designer/records.h"

#include "core/datasource/datasource.h"
#include "core/model/unicode_text.h"
#include "core/render/render_warning.h"
#include "core/tokens/tokens.h"

#include <QDir>
#include <QSet>

namespace orvanta {

namespace {

bool is_separator(QChar c)
{
    return c == QLatin1Char('/') || c == QLatin1Char('\\');
}

// `at` stops just past the last separator: "labels/a.x" gives "labels", "/a.x" gives "/", and a
// bare "a.x" gives the empty string.
QString folder_part(const QString& path)
{
    qsizetype at = path.size();
    while (at > 0 && !is_separator(path.at(at - 1)))
        --at;
    if (at == 0) return QString();
    // The root keeps its separator; any other folder loses it.
    return at == 1 ? path.left(1) : path.left(at - 1);
}

// A cell counts as a product name when it is text and not only digits once points are removed.
bool is_name_text(const Value& value)
{
    if (!value.is_text()) return false;
    QString digits = value.text();
    digits.remove(QLatin1Char('.'));
    // Text made of points alone, such as "...", counts as a name, while "1.5" becomes "15" and
    // does not. A comma is not removed, so "1,5" counts as a name.
    if (digits.isEmpty()) return true;
    for (QChar c : digits)
        if (!c.isDigit()) return true;
    return false;
}

bool mostly_names(const QString& header, const std::vector<DataRow>& rows)
{
    int values = 0;
    int names = 0;
    const size_t n = std::min<size_t>(rows.size(), NAME_GUESS_ROWS);
    for (size_t i = 0; i < n; ++i) {
        const Value* cell = rows[i].find(header);
        // Missing and empty cells are left out of both counts, so a sparsely filled column is
        // judged by the values it has.
        if (!cell || cell->is_none() || (cell->is_text() && cell->text().isEmpty())) continue;
        ++values;
        if (is_name_text(*cell)) ++names;
    }
    // The share must exceed 70 percent: of 10 values, 8 names pass and 7 do not. A column without
    // values fails.
    return values > 0 && names > 0.7 * values;
}

// For sources other than these two, a leftover `field` or token in the text is not a use.
QStringList used_names(const Element& el)
{
    if (el.source == QLatin1String("field")) return { el.field };
    if (el.source == QLatin1String("mixed")) return tokens_in(el.text);
    return {};
}

} // namespace

bool is_rooted_path(const QString& path)
{
    if (path.isEmpty()) return false;
    if (is_separator(path.at(0))) return true;
    // "C:/x" passes, but "C:x" does not, as it has no separator after the colon. The limit of 128
    // keeps the drive letter to ASCII.
    return path.size() >= 3 && path.at(0).isLetter() && path.at(0).unicode() < 128
        && path.at(1) == QLatin1Char(':') && is_separator(path.at(2));
}

std::optional<QString> data_file_path(const QString& project_path, const std::optional<DataSource>& ds)
{
    if (!ds || ds->path.isEmpty()) return std::nullopt;
    if (is_rooted_path(ds->path)) return ds->path;
    const QString folder = folder_part(project_path);
    if (folder.isEmpty()) return ds->path;
    return QDir(folder).filePath(ds->path);
}

QString guess_name_column(const QStringList& headers, const std::vector<DataRow>& rows)
{
    // Keys form the outer loop so that a stronger key in a late header beats a weaker one in an
    // early header: "description", "product name" gives "product name".
    for (const QString& key : NAME_KEYS) {
        const QString key_lower = key.toLower();
        for (const QString& header : headers)
            if (header.toLower().contains(key_lower)) return header;
    }
    for (const QString& header : headers)
        if (mostly_names(header, rows)) return header;
    return headers.isEmpty() ? QString() : headers.first();
}

QString name_column(const QString& chosen, const QStringList& headers, const std::vector<DataRow>& rows)
{
    if (headers.contains(chosen)) return chosen;
    return guess_name_column(headers, rows);
}

Record record_from_row(const std::vector<FieldDef>& fields, const DataRow& row)
{
    Record record;
    for (const FieldDef& field : fields)
        record.set(field.name, field.column.isEmpty() ? Value(field.sample) : row.get(field.column));
    record.set(ROW_KEY, row.get(ROW_KEY));
    return record;
}

void TableRecords::bind(const std::vector<FieldDef>& fields, const std::vector<DataRow>& rows)
{
    // Only the address is kept, so the rows must stay alive and in place; the fields are copied,
    // so later edits to the caller's list cannot put `places_` out of step.
    rows_ = &rows;
    fields_ = fields;
    // The keys in record_from_row's order: a repeated name keeps its first place, the row key last.
    shape_ = Record();
    for (const FieldDef& field : fields_)
        shape_.set(field.name, Value());
    shape_.set(ROW_KEY, Value());
    places_.clear();
    for (const FieldDef& field : fields_)
        places_.push_back(shape_.index_of(field.name));
    row_key_place_ = shape_.index_of(ROW_KEY);
}

void TableRecords::clear()
{
    rows_ = nullptr;
    fields_.clear();
    shape_ = Record();
    places_.clear();
    row_key_place_ = -1;
}

Record TableRecords::operator[](std::size_t i) const
{
    Q_ASSERT(i < size());
    const DataRow& row = (*rows_)[i];
    Record record = shape_;
    for (size_t f = 0; f < fields_.size(); ++f) {
        const FieldDef& field = fields_[f];
        // Fields sharing a name share a place, so the later one overwrites the earlier, as set
        // does in record_from_row.
        record.set_at(places_[f], field.column.isEmpty() ? Value(field.sample) : row.get(field.column));
    }
    record.set_at(row_key_place_, row.get(ROW_KEY));
    return record;
}

std::optional<int> find_row(const std::vector<DataRow>& rows, int shown, const QString& text)
{
    const QString needle = trim_unicode(text);
    const int n = int(rows.size());
    if (needle.isEmpty() || n == 0) return std::nullopt;
    // Steps run to n inclusive, so the shown row is tried last: with 3 rows and row 2 shown the
    // order is 0, 1, 2. A `shown` of -1 starts at row 0.
    for (int step = 1; step <= n; ++step) {
        // Python-style modulo: a shown row outside the list still walks every row once.
        const int i = ((shown + step) % n + n) % n;
        for (const auto& [header, value] : rows[size_t(i)]) {
            if (header == ROW_KEY) continue;
            if (display(value).contains(needle, Qt::CaseSensitive)) return i;
        }
    }
    return std::nullopt;
}

std::vector<RenderWarning> unmapped_warnings(
    const Template& t, const Project& project, const QStringList& headers)
{
    std::vector<RenderWarning> out;
    if (headers.isEmpty()) return out;
    const QSet<QString> known(headers.begin(), headers.end());
    for (const ElementPtr& el : t.elements) {
        for (const QString& name : used_names(*el)) {
            const FieldDef* field = project.get_field(name);
            // Names without a project field and fields without a column are passed over; the
            // latter print their sample and need no column.
            if (!field || field->column.isEmpty() || known.contains(field->column)) continue;
            out.push_back({ el->id,
                QLatin1Char('"') + name
                    + QStringLiteral("\" לא מקושר לעמודה בקובץ - בחר עמודה בפאנל המאפיינים") });
        }
    }
    return out;
}

std::vector<RenderWarning> distinct_warnings(
    const std::vector<RenderWarning>& first, const std::vector<RenderWarning>& second)
{
    std::vector<RenderWarning> out;
    // The search covers everything gathered so far, so repeats within one list are dropped as well
    // as those across the two.
    for (const auto* list : { &first, &second })
        for (const RenderWarning& w : *list)
            if (std::find(out.begin(), out.end(), w) == out.end()) out.push_back(w);
    return out;
}

} // namespace orvanta
