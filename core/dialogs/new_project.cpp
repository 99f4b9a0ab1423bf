/*
 * Derives a new project's file path, fields and copies field from the typed name and the data
 * file's headers. The functions only compute values: no file is created or checked for here.
 */
#include "core/dialogs/new_project.h"

#include "core/datasource/datasource.h"
#include "core/model/unicode_text.h"

#include <QDir>
#include <array>

namespace orvanta {

namespace {

// Characters no file name may hold on the system the format comes from; removed on every system
// so that a project moves between them.
constexpr char16_t REMOVED[] = u"\\/:*?\"<>|";

QString cleaned_file_base(const QString& typed_name)
{
    QString name = trim_unicode(typed_name);
    if (name.isEmpty()) name = NEW_PROJECT_NAME;
    // The view ends at the array's terminating null, so the loop sees only the listed characters.
    for (char16_t c : std::u16string_view(REMOVED))
        name.remove(QChar(c));
    name = trim_unicode(name);
    return name.isEmpty() ? NEW_PROJECT_NAME : name;
}

} // namespace

QString project_file_name(const QString& folder, const QString& typed_name)
{
    return QDir(folder).filePath(cleaned_file_base(typed_name) + FILE_EXT);
}

std::vector<FieldDef> fields_from_headers(const QStringList& headers, const Record& first)
{
    std::vector<FieldDef> fields;
    for (const QString& h : headers)
        fields.push_back(FieldDef { h, h, display(first.get(h)) });
    return fields;
}

QString copies_field_of(const std::vector<FieldDef>& fields)
{
    static const std::array<QString, 6> words { QStringLiteral("כמות"), QStringLiteral("עותקים"),
        QStringLiteral("qty"), QStringLiteral("copies"), QStringLiteral("Qty"), QStringLiteral("Copies") };
    QString found;
    for (const FieldDef& f : fields) {
        const QString trimmed = trim_unicode(f.name);
        // The search goes on after a match, so "qty" followed by "copies" gives "copies". Case
        // counts: "QTY" is not found.
        for (const QString& word : words)
            if (trimmed == word) found = f.name;
    }
    return found;
}

} // namespace orvanta
