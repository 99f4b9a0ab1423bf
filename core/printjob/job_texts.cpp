/*
 * Turns counts, names and check results into the Hebrew sentences of the print dialog, with the
 * arithmetic and name matching behind them. The functions keep no state and work only from their
 * arguments and constants. Row choices are summed into a label total, which the summary, button
 * and result texts take as a plain number, and roll_rows() converts it to liner rows for stock
 * with several columns.
 */
#include "core/printjob/job_texts.h"

#include "core/model/number_text.h"
#include "core/model/unicode_text.h"
#include "core/printing/printing.h"

namespace orvanta {

namespace {

QString number(std::int64_t n)
{
    return QString::number(n);
}

} // namespace

QString subtitle_text(const QString& data_path, std::int64_t row_count)
{
    // The later of the two separators counts, so a path mixing both still yields its last part.
    // With neither, both searches give -1 and the whole text is kept from position 0.
    const qsizetype cut = std::max(data_path.lastIndexOf(u'/'), data_path.lastIndexOf(u'\\'));
    return data_path.mid(cut + 1) + QStringLiteral(" · ") + QString::fromStdString(grouped_count(row_count))
        + QStringLiteral(" שורות נתונים");
}

QString copies_note(const QString& copies_column)
{
    if (copies_column.isEmpty())
        return QStringLiteral("כמות ברירת מחדל: 1. הקלד כמות בעמודה \"עותקים\" כדי לסמן שורה.");
    return QStringLiteral("כמות ברירת מחדל: מעמודת \"") + copies_column + QStringLiteral("\"");
}

bool name_matches(const QString& name, const QString& query)
{
    // Trims the query on each call; a loop over many names should call search_query() once and
    // then query_matches().
    return query_matches(name, search_query(query));
}

QString search_query(const QString& typed)
{
    return trim_unicode(typed);
}

bool query_matches(const QString& name, const QString& trimmed_query)
{
    return trimmed_query.isEmpty() || name.contains(trimmed_query, Qt::CaseSensitive);
}

std::int64_t label_total(const std::vector<RowChoice>& chosen)
{
    // Summed in 64 bits: 3,000 rows of 1,000,000 copies make 3,000,000,000, more than an int
    // holds.
    std::int64_t total = 0;
    for (const auto& [row, copies] : chosen)
        total += copies;
    return total;
}

std::int64_t roll_rows(std::int64_t labels, int columns)
{
    if (labels <= 0) return 0;
    // A column count of 0 or below is taken as 1, which also keeps the division valid.
    const std::int64_t across = std::max(1, columns);
    // Adding across - 1 rounds up: 7 labels on 3 columns give (7 + 2) / 3 = 3 rows, the last one
    // partly filled.
    return (labels + across - 1) / across;
}

QString summary_text(std::int64_t products, std::int64_t labels, int columns)
{
    QString text = QStringLiteral("נבחרו ") + number(products) + QStringLiteral(" מוצרים · ") + number(labels)
        + QStringLiteral(" מדבקות");
    // With a single column the liner rows equal the labels, so the extra part would only repeat
    // the number.
    if (columns > 1)
        text += QStringLiteral(" · ") + number(roll_rows(labels, columns)) + QStringLiteral(" שורות בגליל");
    return text;
}

QString print_button_text(std::int64_t labels)
{
    // Without labels the text drops the number instead of showing 0.
    if (labels <= 0) return QStringLiteral("  הדפס");
    return QStringLiteral("  הדפס ") + number(labels) + QStringLiteral(" מדבקות");
}

QString range_error_text(const QString& item)
{
    return QStringLiteral("לא הבנתי את \"") + item + QStringLiteral("\". כתוב למשל: 2-15, 20");
}

QString missing_rows_note(std::int64_t missing)
{
    if (missing <= 0) return QString();
    return number(missing) + QStringLiteral(" מספרי שורות לא נמצאו (ריקות או מחוץ לטווח)");
}

QString large_print_text(std::int64_t labels)
{
    return QStringLiteral("להדפיס ") + number(labels) + QStringLiteral(" מדבקות?");
}

QString issue_line(const QString& row_key, const QStringList& problems)
{
    return QStringLiteral("שורה ") + row_key + QStringLiteral(": ") + problems.join(QStringLiteral(", "));
}

QString issues_text(qsizetype rows_with_issues, qsizetype chosen_rows)
{
    return QStringLiteral("ב-") + number(rows_with_issues) + QStringLiteral(" מתוך ") + number(chosen_rows)
        + QStringLiteral(" השורות שנבחרו יש ערכים ריקים או לא תקינים.\nהמדבקות שלהן יודפסו בלי הערכים האלה.");
}

QString issues_details(const QStringList& lines)
{
    // mid() stops at the end of a shorter list. With 15 lines and REPORT_LINES at 12, twelve are
    // shown and the next step adds a count of 3.
    QString text = lines.mid(0, REPORT_LINES).join(u'\n');
    if (lines.size() > REPORT_LINES)
        text += QStringLiteral("\n…ועוד ") + number(lines.size() - REPORT_LINES) + QStringLiteral(" שורות");
    return text;
}

QString sent_note(
    std::int64_t labels, const QString& printer, const QString& route_label, qsizetype issue_rows)
{
    QString note = QStringLiteral("✓ נשלחו ") + number(labels) + QStringLiteral(" מדבקות ל-") + printer
        + QStringLiteral(" · ") + route_label;
    // issue_rows counts rows, not labels, so it can't be compared with the label count before it.
    if (issue_rows > 0)
        note += QStringLiteral(" · ") + number(issue_rows) + QStringLiteral(" שורות עם ערכים חסרים");
    return note;
}

QString route_label(const QString& key)
{
    // The table holds few routes, so a linear search is enough, and an unlisted key is still shown
    // as it stands.
    for (const auto& [mode, label] : MODES)
        if (mode == key) return label;
    return key;
}

} // namespace orvanta
