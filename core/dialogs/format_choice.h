#pragma once
// Making a new template from a starting format at the size and roll layout the user chose: the
// automatic layout of the project's fields, or one of the built-in formats brought to that size.
#include "core/model/library.h"
#include "core/model/model.h"

#include <QImage>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace orvanta {

struct FormatEntry {
    QString key;
    QString name;
    QString subtitle;
    bool operator==(const FormatEntry&) const = default;
};

// The automatic layout's key and entry.
inline const QString AUTO_FORMAT = QStringLiteral("auto");

// The formats offered: "auto" first when the project has (or will have) a data table, then every
// built-in format in table order.
std::vector<FormatEntry> format_list(bool has_data);

// A throw-away project holding copies of fields, completed by samples' names it lacks.
std::unique_ptr<Project> temp_project(const std::vector<FieldDef>& fields, const Samples& samples);

// A made template and the project whose fields it shows: the given one, or a throw-away project
// that `owned` keeps alive.
struct MadeFormat {
    TemplatePtr t;
    Project* project = nullptr;
    std::unique_ptr<Project> owned;
};

// The template of format `key` at the working template's size, roll layout, resolution and safe
// margin, fitted into its safe area. A given project gains the fields a built-in format shows and
// it lacks (bound to same-named headers); without a project nothing real changes.
MadeFormat make_format(const QString& key, const Template& working, const std::vector<FieldDef>& ctx_fields,
    Project* project = nullptr, const QStringList& headers = {});

// The template as a thermal printer prints it with the project's sample values.
QImage format_thumbnail(const Template& t, const Project& p);

} // namespace orvanta
