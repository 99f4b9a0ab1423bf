#pragma once
// Texts of the test-print dialog that depend only on the template and the record's problems.
#include <QString>
#include <QStringList>

namespace orvanta {

// "⚠ p1 · p2 - המדבקה תודפס בלי הערכים האלה"; empty when there are no problems.
QString missing_values_warning(const QStringList& problems);

// "גליל של 3 מדבקות לרוחב · כל שורה מודפסת בבת אחת"; empty for single-column stock.
QString roll_note(int columns);

} // namespace orvanta
