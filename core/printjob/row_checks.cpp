/*
 * Walks a template's elements against one record and collects a problem text for each value that
 * is blank or can't be encoded. row_issues() sends each element to a check by its source: fixed
 * barcode text, a single field, or the tokens inside a mixed text. Both record checks share
 * is_empty_value(), so blank means the same in each.
 */
#include "core/printjob/row_checks.h"

#include "core/barcode/barcode.h"
#include "core/model/model.h"
#include "core/model/unicode_text.h"
#include "core/tokens/tokens.h"

namespace orvanta {

namespace {

QString empty_field_text(const QString& name)
{
    return QStringLiteral("\"") + name + QStringLiteral("\" ריק");
}

// A token "today+<name>" takes its day count from a field, so that field is the one to check.
QString token_key(const QString& name)
{
    static const QString prefix = QStringLiteral("today+");
    // The prefix is matched in any letter case, but the field name keeps its own: "Today+ Days"
    // gives "Days".
    if (name.toLower().startsWith(prefix)) return trim_unicode(name.mid(prefix.size()));
    return name;
}

void check_field_element(const Element& e, const Record& rec, QStringList& out)
{
    const Value v = rec.get(e.field);
    if (is_empty_value(v)) {
        // An element set to hide when empty is meant to vanish, so its blank value is no problem.
        // Either way the return keeps a blank value from reaching encode().
        if (!e.hide_empty) out << empty_field_text(e.field);
        return;
    }
    if (e.type != QLatin1String("barcode")) return;
    try {
        const Encoded enc = encode(v, e.symbology.isEmpty() ? QStringLiteral("auto") : e.symbology);
        // The value did encode here, but a check digit that differs from the needed one is still
        // reported.
        if (const std::optional<QString> needed = needed_check_digit(enc))
            out << wrong_check_digit_text(*needed);
    } catch (const BarcodeError& error) {
        out << QStringLiteral("ברקוד לא תקין (") + error.message() + QStringLiteral(")");
    }
}

void check_mixed_element(const Element& e, const Record& rec, QStringList& out)
{
    for (const QString& name : tokens_in(e.text)) {
        const QString key = token_key(name);
        const Value* v = rec.find(key);
        // A token that the record has no entry for is passed over; only an entry that is present
        // and blank is reported.
        if (v && is_empty_value(*v)) out << empty_field_text(key);
    }
}

} // namespace

bool is_empty_value(const Value& value)
{
    if (value.is_none()) return true;
    return value.is_text() && trim_unicode(value.text()).isEmpty();
}

QStringList row_issues(const Template& t, const Record& rec)
{
    QStringList found;
    for (const ElementPtr& element : t.elements) {
        const Element& e = *element;
        // A fixed barcode takes its text from the template, so this problem repeats for every
        // record.
        if (e.type == QLatin1String("barcode") && e.source == QLatin1String("static")) {
            if (trim_unicode(e.text).isEmpty()) found << QStringLiteral("ברקוד קבוע ריק");
        } else if (e.source == QLatin1String("field") && !e.field.isEmpty()) {
            check_field_element(e, rec, found);
        } else if (e.source == QLatin1String("mixed") && !e.hide_empty) {
            check_mixed_element(e, rec, found);
        }
    }
    // Two elements showing the same blank field give the same text; the first one stays, which
    // keeps element order.
    found.removeDuplicates();
    return found;
}

} // namespace orvanta
