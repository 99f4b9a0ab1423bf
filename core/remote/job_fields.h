#pragma once
// What the phones see of a project's templates and table: the inputs a template asks for, the
// column that names a product, and the row a phone job's product names.
#include "core/datasource/datasource.h"
#include "core/model/model.h"
#include "core/remote/station_config.h"

#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <utility>
#include <vector>

namespace orvanta {

// Words that mark a header naming products, in the order they are searched.
inline const std::array<QString, 8> NAME_HINTS = { QStringLiteral("שם מוצר"), QStringLiteral("שם פריט"),
    QStringLiteral("תיאור"), QStringLiteral("שם"), QStringLiteral("מוצר"), QStringLiteral("פריט"),
    QStringLiteral("name"), QStringLiteral("description") };

// A field a template needs from a phone: "text", "barcode" (the whole value of a barcode) or
// "days" (added to today's date by a "today+" token).
struct TemplateField {
    QString name;
    QString kind;
    bool operator==(const TemplateField&) const = default;
};

// The project fields template t uses, each once, in the order of first use.
std::vector<TemplateField> template_fields(const Project& project, const Template& t);

// The header that names products: the project's choice when the table has it, else the first
// header holding a hint, else the first column of mostly words, else the first header.
QString guess_name_column(
    const Project& project, const QStringList& headers, const std::vector<DataRow>& rows);

// The row a phone job's product names: by row number and displayed name, else by name alone.
// Throws std::invalid_argument for a "name" that is neither text nor an empty value.
const DataRow* resolve_row(const std::vector<DataRow>& rows, const QString& name_col, const Json& product);

// The data file of the project: none without a data source or path; relative paths lie in the
// project file's folder.
std::optional<QString> ds_path(const Project& project);

// The project's table read again from its file; empty without a data file. Throws DataError.
LoadedTable load_rows(const Project& project);

} // namespace orvanta
