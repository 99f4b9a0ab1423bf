#include "core/barcode/barcode.h"

#include "core/barcode/barcode_code128.h"
#include "core/barcode/barcode_ean.h"
#include "core/model/number_text.h"
#include "core/model/unicode_text.h"

#include <cmath>

namespace orvanta {

namespace {

QString empty_value_message()
{
    return QStringLiteral("ערך ברקוד ריק");
}

QString padded(qint64 number, int width)
{
    return QStringLiteral("%1").arg(number, width, 10, QLatin1Char('0'));
}

QString date_text(const QDate& date)
{
    if (!date.isValid()) return QString();
    return padded(date.year(), 4) + u'-' + padded(date.month(), 2) + u'-' + padded(date.day(), 2);
}

QString time_text(const QTime& time)
{
    if (!time.isValid()) return QString();
    return padded(time.hour(), 2) + u':' + padded(time.minute(), 2) + u':' + padded(time.second(), 2);
}

QString date_time_text(const QDateTime& date_time)
{
    if (!date_time.isValid()) return QString();
    QString text = date_text(date_time.date()) + u' ' + time_text(date_time.time());
    const int msec = date_time.time().msec();
    if (msec != 0) text += u'.' + padded(qint64(msec) * 1000, 6);
    return text;
}

// Hours without a day limit, as a long "[h]:mm:ss" cell shows them.
QString duration_text(const Duration& duration)
{
    const double magnitude = std::fabs(duration.seconds);
    // Beyond what whole microseconds in 64 bits hold (about 292,000 years), only the number is left.
    if (!(magnitude < 9e12)) return QString::fromStdString(shortest_text(duration.seconds));
    const qint64 micros = qint64(std::nearbyint(magnitude * 1e6));
    const qint64 whole = micros / 1000000;
    QString text = duration.seconds < 0 && micros != 0 ? QStringLiteral("-") : QString();
    text += QString::number(whole / 3600) + u':' + padded(whole / 60 % 60, 2) + u':' + padded(whole % 60, 2);
    if (micros % 1000000 != 0) text += u'.' + padded(micros % 1000000, 6);
    return text;
}

// A spreadsheet holds long article numbers as floats: a whole float is written with all its digits
// and no ".0"; other floats as the shortest text that reads back the same.
QString float_text(double v)
{
    if (std::isfinite(v) && v == std::trunc(v)) return QString::fromStdString(whole_text(v == 0 ? 0.0 : v));
    return QString::fromStdString(shortest_text(v));
}

QString text_form(const Value& raw)
{
    switch (raw.kind()) {
    case Value::Kind::None:
        return QString();
    case Value::Kind::Text:
        return raw.text();
    case Value::Kind::Integer:
        return QString::number(raw.integer());
    case Value::Kind::Float:
        return float_text(raw.number());
    case Value::Kind::Boolean:
        return raw.boolean() ? QStringLiteral("True") : QStringLiteral("False");
    case Value::Kind::Date:
        return date_text(raw.date());
    case Value::Kind::DateTime:
        return date_time_text(raw.date_time());
    case Value::Kind::Time:
        return time_text(raw.time());
    case Value::Kind::Duration:
        return duration_text(raw.duration());
    case Value::Kind::Error:
        return raw.error().code;
    }
    return QString();
}

// "7290000000015.0", the text a whole float became on its way through a text column.
QString without_point_zero(const QString& s)
{
    if (s.endsWith(QLatin1String(".0")) && is_all_digits(QStringView(s).chopped(2))) return s.chopped(2);
    return s;
}

// A number like "7.29E+12" has already lost its digits: refuse it rather than print a wrong code.
void refuse_exponent_form(const QString& s)
{
    if (!s.contains(QLatin1String("E+")) && !s.contains(QLatin1String("e+"))) return;
    QString rest = s;
    rest.remove(u'.').remove(QLatin1String("E+")).remove(QLatin1String("e+"));
    if (is_all_digits(rest))
        throw BarcodeError(QStringLiteral("'") + s
            + QStringLiteral("' הגיע בסימון מדעי - המספר המקורי אבד. עצב את העמודה באקסל כטקסט"));
}

Encoded encode_auto(const QString& s)
{
    const QString d = without_spaces(s);
    if (is_all_digits(d)) {
        const qsizetype length = code_point_length(d);
        if (length == 12 || length == 13) return _ean13(d);
        if (length == 7 || length == 8) return _ean8(d);
    }
    return _code128(s);
}

} // namespace

QString clean(const Value& raw)
{
    if (raw.is_none()) throw BarcodeError(empty_value_message());
    const QString s = without_point_zero(trim_unicode(text_form(raw)));
    if (s.isEmpty()) throw BarcodeError(empty_value_message());
    refuse_exponent_form(s);
    return s;
}

Encoded encode(const Value& raw, const QString& symbology)
{
    const QString s = clean(raw);
    if (symbology.isEmpty() || symbology == QLatin1String("auto")) return encode_auto(s);
    if (symbology == QLatin1String("ean13")) return _ean13(s);
    if (symbology == QLatin1String("ean8")) return _ean8(s);
    if (symbology == QLatin1String("code128")) return _code128(s);
    throw BarcodeError(QStringLiteral("סוג ברקוד לא מוכר: ") + symbology);
}

QString normalize(const Value& raw)
{
    return encode(raw, QStringLiteral("ean13")).text;
}

} // namespace orvanta
