/*
 * Derives the texts of the data-fields panel from the project, the headers of the loaded table and
 * the last read error. field_rows checks each field's column against the headers and uses
 * used_field_names to choose between a warning and a quiet note. field_card_text then turns such
 * values into the two lines of a card. Nothing is stored between calls.
 */
#include "core/panels/field_rows.h"

#include "core/model/model.h"
#include "core/model/unicode_text.h"
#include "core/tokens/tokens.h"

namespace orvanta {

namespace {

bool has_data_file(const Project& project)
{
    return project.datasource && !project.datasource->path.isEmpty();
}

// An error with an empty message counts as none.
bool has_error(const std::optional<QString>& error)
{
    return error && !error->isEmpty();
}

// A "today+N" token names a date N days on; when N is a field name, that field is in use.
QString token_field(const QString& token)
{
    static const QString today_plus = QStringLiteral("today+");
    // The prefix matches in any letter case, but the name after the plus keeps its own: "Today+
    // Days" gives "Days". A plain number such as "today+7" gives "7", which matters only if a
    // field has that name.
    if (!token.toLower().startsWith(today_plus)) return token;
    return trim_unicode(token.mid(token.indexOf(u'+') + 1));
}

QString field_tooltip(const QString& name, const QString& column)
{
    return QStringLiteral("{{") + name + QStringLiteral("}}\n") + QStringLiteral("עמודה: ")
        + (column.isEmpty() ? QStringLiteral("(ידני)") : column) + QStringLiteral("\nלחיצה כפולה לעריכה");
}

// An empty copies field means none, even for a field without a name.
bool is_copies_field(const Project& project, const QString& name)
{
    return !project.copies_field.isEmpty() && project.copies_field == name;
}

} // namespace

QString path_file_name(const QString& path)
{
    // With no separator both searches give -1, so the cut at 0 keeps the whole text; a path ending
    // in a separator gives an empty name.
    const qsizetype cut = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    return path.mid(cut + 1);
}

DataFileLine data_file_line(const Project& project, int n_rows, const std::optional<QString>& error)
{
    // Tested before the error, so a message left from an earlier file does not show once none is
    // connected.
    if (!has_data_file(project))
        return { QStringLiteral("+ חבר קובץ אקסל / CSV"), DataLineTone::Connect, false };
    const DataSource& ds = *project.datasource;
    const QString file = path_file_name(ds.path);
    if (has_error(error))
        return { QStringLiteral("⚠ ") + file + QStringLiteral(" · ") + *error, DataLineTone::Error, true };
    const QString sheet = ds.sheet.isEmpty() ? QString() : QStringLiteral(" · ") + ds.sheet;
    return { QStringLiteral("📄 ") + file + sheet + QStringLiteral(" · ") + QString::number(n_rows)
            + QStringLiteral(" שורות"),
        DataLineTone::Normal, true };
}

QSet<QString> used_field_names(const Project& project)
{
    QSet<QString> used;
    for (const TemplatePtr& t : project.templates) {
        for (const ElementPtr& el : t->elements) {
            if (el->source == QLatin1String("field")) {
                if (!el->field.isEmpty()) used.insert(el->field);
            } else if (el->source == QLatin1String("mixed")) {
                for (const QString& token : tokens_in(el->text))
                    used.insert(token_field(token));
            }
        }
    }
    return used;
}

QString missing_column_warning(const QString& column)
{
    return QStringLiteral("העמודה \"") + column + QStringLiteral("\" לא נמצאה בקובץ");
}

std::vector<FieldRow> field_rows(
    const Project& project, const QStringList& headers, const std::optional<QString>& error)
{
    // Without a successfully read file the headers say nothing about the columns, and every field
    // would seem to lack its own.
    const bool check_columns = has_data_file(project) && !has_error(error);
    const QSet<QString> header_set(headers.begin(), headers.end());
    const QSet<QString> used = check_columns ? used_field_names(project) : QSet<QString>();

    std::vector<FieldRow> rows;
    rows.reserve(project.fields.size());
    for (const FieldDef& f : project.fields) {
        FieldRow row { f.name, f.sample, {}, is_copies_field(project, f.name),
            field_tooltip(f.name, f.column) };
        // An empty column marks a field filled by hand, which has nothing to look up.
        if (check_columns && !f.column.isEmpty() && !header_set.contains(f.column)) {
            // A used field keeps its sample in second_line, and field_card_text shows the warning
            // in its place; an unused one loses the sample to the note and is not marked.
            if (used.contains(f.name))
                row.warning = missing_column_warning(f.column);
            else
                row.second_line = NOT_USED_NOTE;
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

FieldCardText field_card_text(const QString& name, const QString& sample, const QString& warning, bool copies)
{
    FieldCardText card;
    card.warned = !warning.isEmpty();
    card.name_line = (card.warned ? QStringLiteral("⚠ ") : QString()) + name
        + (copies ? QStringLiteral("  ·  עמודת עותקים") : QString());
    card.second_line = card.warned ? warning : !sample.isEmpty() ? sample : QStringLiteral("ללא ערך לדוגמה");
    return card;
}

} // namespace orvanta
