/*
 * Joins fixed Hebrew wording with the values it is given, one function for each title, question or
 * note. The functions keep no state and only format, so trimming, counting and choosing when to
 * show a text are left to the caller. Row counts of a load are grouped by grouped_count, while the
 * other numbers are written plain.
 */
#include "core/designer/window_text.h"

#include "core/model/number_text.h"

namespace orvanta {

QString project_window_title(const QString& project_name, bool dirty, const QString& app_name)
{
    // DIRTY_MARK brings its own leading blank, so "Shop" with changes in "App" gives "Shop • —
    // App" and without them "Shop — App".
    return project_name + (dirty ? DIRTY_MARK : QString()) + QStringLiteral(" — ") + app_name;
}

QString project_button_text(const QString& project_name, bool dirty)
{
    return QStringLiteral("‹ ") + project_name + (dirty ? DIRTY_MARK : QString());
}

QString welcome_window_title(const QString& app_name, const QString& app_sub)
{
    return app_name + QStringLiteral(" · ") + app_sub;
}

QString discard_question_text(const QString& project_name)
{
    return QStringLiteral("לשמור את השינויים בפרויקט \"") + project_name + QStringLiteral("\"?");
}

QString open_failed_text(const QString& error_message)
{
    return QStringLiteral("לא ניתן לפתוח את הפרויקט:\n") + error_message;
}

QString load_note(const std::optional<QString>& data_error, long long n_records)
{
    // An error with an empty text is treated as no error and gives the row count, so the note
    // never consists of the warning sign alone.
    if (data_error && !data_error->isEmpty()) return QStringLiteral("⚠ ") + *data_error;
    return QStringLiteral("נטענו ") + QString::fromStdString(grouped_count(n_records))
        + QStringLiteral(" שורות");
}

QString search_not_found_note(const QString& stripped_text)
{
    return QLatin1Char('"') + stripped_text + QStringLiteral("\" לא נמצא בנתונים");
}

QString preview_description(const QString& size_label, int n_templates)
{
    // Blank, mem, straight double quote, mem, blank, middle dot, blank.
    static const QString separator = QStringLiteral(" \u05DE\"\u05DE \u00B7 ");
    // Only exactly 1 takes the singular, so 0 templates are written with the plural word.
    return size_label + separator + QString::number(n_templates) + QLatin1Char(' ')
        + (n_templates == 1 ? QStringLiteral("תבנית") : QStringLiteral("תבניות"));
}

QString calibration_question(long long n_labels, const QString& printer)
{
    // The row count is fixed at 5 in this text and n_labels is not checked against it. For a roll
    // three labels wide the matching count is 15.
    return QStringLiteral("להדפיס ") + QString::number(n_labels) + QStringLiteral(" מדבקות כיול (")
        + QString::number(5) + QStringLiteral(" שורות) ל-") + printer
        + QStringLiteral("?\n\nבדוק: המסגרת צריכה להיות במרכז כל מדבקה, ובאותו מקום בכל השורות.\n"
                         "זזה לצד → תקן \"שוליים\" או היסט X.   זזה בהדרגה למטה/למעלה → כייל חיישן ובדוק "
                         "את \"רווח בין שורות\".");
}

QString test_print_note(const QString& printer, const QString& route_name, int copies, int columns, long long rows)
{
    QString note = QStringLiteral("✓ נשלח ל-") + printer + QStringLiteral(" · ") + route_name + QStringLiteral(" · ")
        + QString::number(copies) + QStringLiteral(" מדבקות");
    // With one column each label is its own row, so a row count would only repeat the copies. With
    // 2 columns, 10 copies and 5 rows the note ends with both numbers.
    if (columns > 1) note += QStringLiteral(" · ") + QString::number(rows) + QStringLiteral(" שורות");
    return note;
}

QString print_without_rows_question(const std::optional<QString>& data_error)
{
    // A given error selects the text about an unreadable file, and its absence the one about a
    // project with no file connected.
    const QString message = data_error ? QStringLiteral("לא ניתן לקרוא את קובץ הנתונים:\n") + *data_error
                                       : QStringLiteral("לפרויקט עדיין לא מחובר קובץ אקסל / CSV.");
    return message + QStringLiteral("\n\nלחבר קובץ עכשיו?");
}

} // namespace orvanta
