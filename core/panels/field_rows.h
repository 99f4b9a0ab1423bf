#pragma once
// What the data-fields panel shows, worked out from the project and the last table load: the line
// naming the data file and one card per field with its second line, warning and copies mark.
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace orvanta {

struct Project;

// Which colour the data-file line takes: the accent while no file is connected, the warning colour
// when reading it failed, the muted colour otherwise.
enum class DataLineTone { Connect, Error, Normal };

struct DataFileLine {
    QString text;
    DataLineTone tone = DataLineTone::Connect;
    // Reloading needs a file to read again.
    bool reload_enabled = false;
};

// The line under the panel's header. `error` is the message of the last failed read, if any; it
// shows only while the project names a data file.
DataFileLine data_file_line(const Project& project, int n_rows, const std::optional<QString>& error);

// The last component of a path written with slashes or backslashes.
QString path_file_name(const QString& path);

// The field names that the templates refer to: bound fields of "field" elements and the tokens of
// "mixed" texts, where a "today+" token counts as a use of the field after the plus sign.
QSet<QString> used_field_names(const Project& project);

// Second line of a field whose column the loaded file lacks and that no template uses.
inline const QString NOT_USED_NOTE = QStringLiteral("לא בשימוש בתבניות · אין עמודה כזו בקובץ");

// The warning of a used field whose column the loaded file lacks.
QString missing_column_warning(const QString& column);

struct FieldRow {
    QString name;
    QString second_line; // the sample, or NOT_USED_NOTE
    QString warning; // empty: none
    bool copies = false;
    QString tooltip;
};

// One row per field definition in project order, duplicates included. Columns are checked against
// `headers` (compared exactly) only while a data file is named and read without error.
std::vector<FieldRow> field_rows(
    const Project& project, const QStringList& headers, const std::optional<QString>& error);

// The two lines of a field card. A warning replaces the second line and marks the name; the copies
// field says so after its name. Absent data are empty texts; a text of blanks is present.
struct FieldCardText {
    QString name_line;
    QString second_line;
    bool warned = false;
};
FieldCardText field_card_text(
    const QString& name, const QString& sample, const QString& warning, bool copies);

} // namespace orvanta
