/*
 * Writes the texts of the label size page and the gallery from a template's measurements. Lengths
 * pass through short_number, so 50.0 reads "50" and 40.5 stays "40.5".
 */
#include "core/dialogs/label_setup.h"

#include "core/model/number_text.h"
#include "core/printing/printing.h"

namespace orvanta {

QString short_number(double value)
{
    return QString::fromStdString(general_text(value));
}

QString default_template_name(double width_mm, double height_mm)
{
    return QStringLiteral("מדבקה ") + short_number(width_mm) + u'×' + short_number(height_mm);
}

RowWidthLine row_width_line(const Template& t)
{
    const double limit = max_width(t);
    RowWidthLine line;
    // The warning is row_too_wide's own decision, not a comparison with the limit shown, so a row
    // slightly over that limit can appear without the sign.
    line.warn = row_too_wide(t);
    const QString per_row = t.columns == 1 ? QStringLiteral("מדבקה אחת בשורה")
                                           : QString::number(t.columns) + QStringLiteral(" מדבקות בשורה");
    line.text = (line.warn ? QStringLiteral("⚠ ") : QString()) + per_row + QStringLiteral(" · רוחב שורה ")
        + short_number(t.liner_width()) + QStringLiteral(" מ\"מ (מקסימום במדפסת ") + short_number(limit)
        + QStringLiteral(")");
    return line;
}

QString gallery_subtitle(const Template& t)
{
    QString text = QStringLiteral("הפורמטים מותאמים למדבקה ") + short_number(t.width) + u'×'
        + short_number(t.height) + QStringLiteral(" מ\"מ");
    // One label per row is the plain case and is left unmentioned; 2 columns add a part with the
    // number 2.
    if (t.columns > 1) text += QStringLiteral(" · ") + QString::number(t.columns) + QStringLiteral(" בשורה");
    return text + QStringLiteral(". בחר אחד והמשך לעריכה.");
}

} // namespace orvanta
