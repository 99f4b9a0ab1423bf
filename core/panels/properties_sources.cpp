/*
 * Builds the lists and texts with which an element is tied to its content, from the project's
 * fields, the table's headers and the shown record. A field counts as reached through a column
 * when its column is among the headers, and the chooser, the insert menu and the source switch
 * each sort fields by their column. Everything is computed anew from the arguments and nothing is
 * changed; the caller applies the result.
 */
#include "core/panels/properties_sources.h"

#include "core/datasource/datasource.h"
#include "core/model/unicode_text.h"
#include "core/tokens/tokens.h"

namespace orvanta {

ColumnChoices column_choices(const Project& project, const QStringList& headers, const QString& current_field)
{
    ColumnChoices choices;
    choices.entries.push_back({ ColumnEntry::Kind::Placeholder, QStringLiteral("— בחר עמודה —"), {} });
    // Null both for an unbound element and for a name the project lacks; the last block tells the
    // two apart by `current_field`.
    const FieldDef* current = current_field.isEmpty() ? nullptr : project.get_field(current_field);

    for (qsizetype i = 0; i < headers.size(); ++i) {
        choices.entries.push_back(
            { ColumnEntry::Kind::Column, column_letter(long(i)) + QStringLiteral(" · ") + headers[i], headers[i] });
        // The index counts all entries so far, placeholder included. If two headers are equal, the
        // later one ends up selected.
        if (current && current->column == headers[i]) choices.current = int(choices.entries.size()) - 1;
    }

    // Pointers into project.fields, valid because the project is not changed here. With no headers
    // every field is listed.
    std::vector<const FieldDef*> listed;
    for (const FieldDef& f : project.fields)
        if (f.column.isEmpty() || !headers.contains(f.column)) listed.push_back(&f);
    if (!listed.empty() && !headers.isEmpty()) choices.entries.push_back({ ColumnEntry::Kind::Separator, {}, {} });

    for (const FieldDef* f : listed) {
        // The missing-column warning needs headers to compare with. Without them a field bound to
        // a column gets the same text as a manual one.
        const QString text = !f->column.isEmpty() && !headers.isEmpty()
            ? QStringLiteral("⚠ ") + f->name + QStringLiteral(" (העמודה \"") + f->column + QStringLiteral("\" לא נמצאה)")
            : QStringLiteral("שדה ידני · ") + f->name;
        choices.entries.push_back({ ColumnEntry::Kind::Field, text, f->name });
        // Compares addresses, so it relies on get_field pointing into project.fields; a copy would
        // never match.
        if (f == current) choices.current = int(choices.entries.size()) - 1;
    }

    if (!current_field.isEmpty() && !current) {
        choices.entries.push_back(
            { ColumnEntry::Kind::Field, QStringLiteral("⚠ ") + current_field + QStringLiteral(" (לא קיים)"), current_field });
        choices.current = int(choices.entries.size()) - 1;
    }
    return choices;
}

std::optional<QString> switched_text(
    const Element& el, const QString& kind, const Project& project, const QStringList& headers, const Record& record)
{
    if (kind == el.source) return std::nullopt;
    // A field called City becomes the text "{{City}}", so the mixed text starts out with the same
    // content.
    if (kind == QLatin1String("mixed") && el.source == QLatin1String("field") && !el.field.isEmpty())
        return QStringLiteral("{{") + el.field + QStringLiteral("}}");
    if (kind == QLatin1String("static") && el.type == QLatin1String("barcode") && trim_unicode(el.text).isEmpty()
        && !el.field.isEmpty()) {
        const FieldDef* f = project.get_field(el.field);
        // An empty display still returns a text, an empty one, which differs from the "no change"
        // of nullopt. A field without a column present in the headers carries nothing over.
        if (f && !f->column.isEmpty() && headers.contains(f->column)) return display(record.get(el.field));
    }
    return std::nullopt;
}

std::vector<InsertEntry> insert_entries(const Project& project, const QStringList& headers)
{
    std::vector<InsertEntry> entries;
    for (qsizetype i = 0; i < headers.size(); ++i)
        entries.push_back(
            { InsertEntry::Kind::Column, column_letter(long(i)) + QStringLiteral(" · ") + headers[i], headers[i] });
    // Only fields with no column at all are gathered. Unlike in column_choices, a field whose
    // column is missing from the headers is left out.
    std::vector<InsertEntry> manual;
    for (const FieldDef& f : project.fields)
        if (f.column.isEmpty())
            manual.push_back({ InsertEntry::Kind::ManualField, QStringLiteral("שדה ידני · ") + f.name, f.name });
    // A default entry is a separator. This one stands only between two non-empty groups, the next
    // one only when something precedes the tokens, so the menu never starts with a separator.
    if (!headers.isEmpty() && !manual.empty()) entries.push_back({});
    entries.insert(entries.end(), manual.begin(), manual.end());
    if (!headers.isEmpty() || !manual.empty()) entries.push_back({});
    for (const auto& [token, label] : SYSTEM_TOKENS)
        entries.push_back({ InsertEntry::Kind::Token,
            label + QStringLiteral("  ·  {{") + token + QStringLiteral("}}"), token });
    return entries;
}

QString record_value_line(const Record& record, const QString& field)
{
    QString shown = display(record.get(field));
    if (shown.isEmpty()) shown = QStringLiteral("(ריק)");
    return QStringLiteral("בשורה המוצגת: ") + shown;
}

QString asset_caption(const Project& project, const QString& asset)
{
    for (const auto& [key, entry] : project.assets)
        if (key == asset) {
            const QString name = entry.name();
            if (!name.isEmpty()) return name;
            // Stops at the matching key even when its name is empty, which then gives the same
            // caption as an unknown asset.
            break;
        }
    return QStringLiteral("לא נבחרה תמונה");
}

QString menu_text(const QString& text)
{
    // Works on a copy because replace changes the string in place. "R&D" becomes "R&&D".
    QString escaped = text;
    return escaped.replace('&', QStringLiteral("&&"));
}

} // namespace orvanta
