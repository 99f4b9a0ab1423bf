#include "core/layout/field_kinds.h"

#include <QStringView>

namespace orvanta {

namespace {

// Digits of any script, superscripts and the like: Unicode numeric types Decimal and Digit.
bool is_digit_code_point(char32_t code_point)
{
    const QChar::Category category = QChar::category(code_point);
    if (category != QChar::Number_DecimalDigit && category != QChar::Number_Other) return false;
    return QChar::digitValue(code_point) >= 0;
}

bool digits_of_barcode_length(const QString& sample)
{
    qsizetype length = 0;
    for (char32_t code_point : QStringView(sample).toUcs4()) {
        if (!is_digit_code_point(code_point)) return false;
        ++length;
    }
    return length == 7 || length == 8 || length == 12 || length == 13;
}

} // namespace

bool _looks_barcode(const FieldDef& f)
{
    const QString name = f.name.toLower();
    if (name.contains(u"ברקוד") || name.contains(u"barcode") || name.contains(u"ean")) return true;
    QString sample = f.sample;
    // Only the plain space: a tab or no-break space between digit groups is not a barcode.
    sample.remove(QChar(u' '));
    return !sample.isEmpty() && digits_of_barcode_length(sample);
}

bool _looks_price(const FieldDef& f)
{
    const QString name = f.name.toLower();
    return name.contains(u"מחיר") || name.contains(u"price");
}

} // namespace orvanta
