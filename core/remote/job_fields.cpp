/*
 * Links a template's fields to the project's table, for the catalogue and for phone jobs alike.
 * ds_path and load_rows fetch the table, template_fields tells which project fields a template
 * uses, guess_name_column picks the column that names products, and resolve_row finds the row
 * again from the name and number a phone sends back. Nothing is stored between calls, so the same
 * project and table give the same answers on both sides.
 */
#include "core/remote/job_fields.h"

#include "core/model/unicode_text.h"
#include "core/tokens/tokens.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace orvanta {

namespace {

constexpr int NAME_SAMPLE_ROWS = 30;
const QString DAYS_PREFIX = QStringLiteral("today+");

// A text of digits (any Unicode digit) once every "." is taken out; white space alone is not.
bool numeric_text(const QString& text)
{
    // With the dots gone "12.50" and also "1.2.3" count as numbers, while "-5" and "12 kg" count
    // as words.
    QString digits = text;
    digits.remove(QLatin1Char('.'));
    if (digits.isEmpty()) return false;
    for (const QChar ch : digits)
        if (!ch.isDigit()) return false;
    return true;
}

// Trimmed exactly as build_catalog trims the names it publishes; if the two differed, resolve_row
// would miss products whose cells have blanks at the ends.
QString displayed_name(const DataRow& row, const QString& name_col)
{
    return trim_unicode(display(row.get(name_col)));
}

} // namespace

std::vector<TemplateField> template_fields(const Project& project, const Template& t)
{
    QSet<QString> names;
    for (const FieldDef& field : project.fields)
        names.insert(field.name);
    std::vector<TemplateField> result;
    // Names that are not project fields are dropped. A repeated name keeps its first place, and
    // its kind changes only from "text": text then barcode gives "barcode", barcode then days
    // stays "barcode".
    auto enter = [&](const QString& name, const QString& kind) {
        if (!names.contains(name)) return;
        for (TemplateField& known : result) {
            if (known.name != name) continue;
            if (known.kind == QLatin1String("text")) known.kind = kind;
            return;
        }
        result.push_back({ name, kind });
    };
    for (const ElementPtr& el : t.elements) {
        if (el->source == QLatin1String("field") && !el->field.isEmpty()) {
            enter(el->field,
                el->type == QLatin1String("barcode") ? QStringLiteral("barcode") : QStringLiteral("text"));
        } else if (el->source == QLatin1String("mixed")) {
            for (const QString& token : tokens_in(el->text)) {
                // A field whose own name begins with "today+" wins over the date reading.
                // Otherwise "today+shelf" asks for the field shelf as "days", and "today+7" adds
                // nothing unless a field is named "7".
                if (names.contains(token))
                    enter(token, QStringLiteral("text"));
                else if (token.startsWith(DAYS_PREFIX))
                    enter(trim_unicode(token.mid(DAYS_PREFIX.size())), QStringLiteral("days"));
            }
        }
    }
    return result;
}

QString guess_name_column(
    const Project& project, const QStringList& headers, const std::vector<DataRow>& rows)
{
    if (headers.contains(project.name_column)) return project.name_column;
    // The order of the hints outweighs the order of the columns: with the headers "description"
    // and "name" the second is chosen, as "name" is searched first.
    for (const QString& hint : NAME_HINTS) {
        const QString wanted = hint.toLower();
        for (const QString& header : headers)
            if (header.toLower().contains(wanted)) return header;
    }
    const size_t sampled = std::min(rows.size(), size_t(NAME_SAMPLE_ROWS));
    for (const QString& header : headers) {
        int taken = 0;
        int words = 0;
        for (size_t i = 0; i < sampled; ++i) {
            const Value value = rows[i].get(header);
            // Empty cells are left out of the share, so a sparsely filled name column can still
            // qualify.
            if (value.is_none() || (value.is_text() && value.text().isEmpty())) continue;
            ++taken;
            if (value.is_text() && !numeric_text(value.text())) ++words;
        }
        // Strictly more than 70 % words: seven of ten are not enough.
        if (taken > 0 && words * 10 > taken * 7) return header;
    }
    return headers.isEmpty() ? QString() : headers.first();
}

const DataRow* resolve_row(const std::vector<DataRow>& rows, const QString& name_col, const Json& product)
{
    QString wanted_name;
    const auto name = product.find("name");
    if (name != product.end() && truthy(*name)) {
        if (!name->is_string()) throw std::invalid_argument("product name is not a text");
        wanted_name = trim_unicode(QString::fromStdString(name->get<std::string>()));
    }
    std::optional<double> wanted_row;
    const auto row = product.find("row");
    if (row != product.end() && row->is_number()) wanted_row = row->get<double>();

    if (wanted_row) {
        // Number and name must both match. If row 12 was "Milk" and now holds "Bread", the search
        // falls through to the first row named "Milk"; with two rows of that name the number tells
        // them apart. The result points into rows and lives no longer than they do.
        for (const DataRow& candidate : rows) {
            const Value key = candidate.get(ROW_KEY);
            const std::optional<double> number = key.is_integer()
                ? std::optional<double>(double(key.integer()))
                : key.is_float() ? std::optional<double>(key.number())
                                 : std::nullopt;
            if (number && *number == *wanted_row && displayed_name(candidate, name_col) == wanted_name)
                return &candidate;
        }
    }
    for (const DataRow& candidate : rows)
        if (displayed_name(candidate, name_col) == wanted_name) return &candidate;
    return nullptr;
}

std::optional<QString> ds_path(const Project& project)
{
    if (!project.datasource || project.datasource->path.isEmpty()) return std::nullopt;
    const QString& path = project.datasource->path;
    if (QDir::isAbsolutePath(path) || project.path.isEmpty()) return path;
    return QDir(QFileInfo(project.path).path()).filePath(path);
}

LoadedTable load_rows(const Project& project)
{
    const std::optional<QString> path = ds_path(project);
    if (!path) return {};
    // A path from ds_path means the project has a data source, so it can be dereferenced here.
    return load(DataSource { *path, project.datasource->sheet, project.datasource->header_row });
}

} // namespace orvanta
