/*
 * Works out row positions and short display texts for the preview, each from its arguments alone.
 */
#include "core/panels/preview_texts.h"

#include "core/model/number_text.h"

#include <algorithm>

namespace orvanta {

namespace {

// Screen pixels per millimetre at 96 pixels per inch (96 / 25.4): the 100 % zoom.
constexpr double PX_PER_MM_AT_100 = 3.7795275590551185;

} // namespace

// Needs row_numbers in ascending order. Picks the first row whose number is not below the one
// asked for, or else the last: with 2, 5, 9, asking for 6 gives index 2, and 20 also gives 2.
int row_index_for_number(const std::vector<int>& row_numbers, int number)
{
    if (row_numbers.empty()) return 0;
    const auto it = std::lower_bound(row_numbers.begin(), row_numbers.end(), number);
    return int(std::min<std::ptrdiff_t>(it - row_numbers.begin(), std::ptrdiff_t(row_numbers.size()) - 1));
}

int clamp_row_index(int index, size_t n_rows)
{
    // Without this the upper bound would be -1, below the lower one, which std::clamp does not
    // allow.
    if (n_rows == 0) return 0;
    return std::clamp<std::int64_t>(index, 0, std::int64_t(n_rows) - 1);
}

QString row_count_note(size_t n_rows)
{
    return QStringLiteral("באקסל · ") + QString::fromStdString(grouped_count(std::int64_t(n_rows)))
        + QStringLiteral(" שורות נתונים");
}

QString warnings_status_text(size_t n_warnings)
{
    if (n_warnings == 0) return QStringLiteral("אין בעיות");
    return QString::number(qulonglong(n_warnings)) + u' '
        + (n_warnings == 1 ? QStringLiteral("בעיה") : QStringLiteral("בעיות"));
}

// Qt labels and buttons take a single ampersand as a shortcut mark and show a doubled one as "&".
QString escape_ampersands(const QString& text)
{
    QString out = text;
    out.replace(u'&', QStringLiteral("&&"));
    return out;
}

QString zoom_percent_text(double px_per_mm)
{
    const double percent = px_per_mm / PX_PER_MM_AT_100 * 100;
    return QString::fromStdString(whole_text(round_half_even(percent))) + u'%';
}

} // namespace orvanta
