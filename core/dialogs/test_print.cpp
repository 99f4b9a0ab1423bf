/*
 * Words two notes of the test print; an empty string means there is nothing to show, as with no
 * problems or a single column.
 */
#include "core/dialogs/test_print.h"

namespace orvanta {

QString missing_values_warning(const QStringList& problems)
{
    if (problems.isEmpty()) return QString();
    return QStringLiteral("⚠ ") + problems.join(QStringLiteral(" · "))
        + QStringLiteral(" - המדבקה תודפס בלי הערכים האלה");
}

QString roll_note(int columns)
{
    if (columns <= 1) return QString();
    return QStringLiteral("גליל של ") + QString::number(columns)
        + QStringLiteral(" מדבקות לרוחב · כל שורה מודפסת בבת אחת");
}

} // namespace orvanta
