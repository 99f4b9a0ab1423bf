#pragma once
// The rules of a new project that need no window: the file its name gives, the fields its data
// file gives, and which of them holds the number of copies.
#include "core/datasource/value_map.h"
#include "core/model/model.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace orvanta {

// The name a project gets when none is typed.
inline const QString NEW_PROJECT_NAME = QStringLiteral("פרויקט חדש");

// The path of the project file for a typed name in folder: the name without white space at its
// ends and without the characters \ / : * ? " < > |, plus FILE_EXT. A name that leaves nothing
// (blank, or only those characters) gives NEW_PROJECT_NAME, never a bare hidden ".tvlx".
QString project_file_name(const QString& folder, const QString& typed_name);

// One field a header, named and bound after it, with the display text of the first record's value.
std::vector<FieldDef> fields_from_headers(const QStringList& headers, const Record& first);

// The name of the last field whose trimmed name is a copies word ("כמות", "עותקים", "qty",
// "copies", "Qty", "Copies"), untrimmed; empty when none is.
QString copies_field_of(const std::vector<FieldDef>& fields);

} // namespace orvanta
