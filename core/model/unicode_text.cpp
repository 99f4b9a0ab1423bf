/*
 * Trims, counts and cuts text by Unicode rules. Counting and cutting step through the string with
 * code_point_at, which reports one or two UTF-16 units, so a surrogate pair is never split.
 * Trimming tests units against is_unicode_space, and the UTF-8 form goes through QString and back.
 */
#include "core/model/unicode_text.h"

#include <QStringView>

namespace orvanta {

bool is_unicode_space(char32_t c)
{
    if (c >= 0x09 && c <= 0x0D) return true;
    if (c >= 0x1C && c <= 0x20) return true;
    if (c < 0x80) return false;
    if (c == 0x85 || c == 0xA0 || c == 0x1680) return true;
    if (c >= 0x2000 && c <= 0x200A) return true;
    return c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

namespace {

// Code point that starts at index i, and its length in UTF-16 units.
char32_t code_point_at(const QString& text, qsizetype i, int& units)
{
    const QChar high = text.at(i);
    if (high.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
        units = 2;
        return QChar::surrogateToUcs4(high, text.at(i + 1));
    }
    // A surrogate without its partner counts as one code point, so the walk always moves on.
    units = 1;
    return high.unicode();
}

} // namespace

QString trim_unicode(const QString& text)
{
    // Every white-space code point lies in the BMP, so single units can be tested.
    qsizetype begin = 0;
    // One past the last kept unit; for all-blank text begin meets it and the result is empty.
    qsizetype end = text.size();
    while (begin < end && is_unicode_space(text.at(begin).unicode())) ++begin;
    while (end > begin && is_unicode_space(text.at(end - 1).unicode())) --end;
    if (begin == 0 && end == text.size()) return text;
    return text.mid(begin, end - begin);
}

std::string trim_unicode_utf8(std::string_view utf8)
{
    return trim_unicode(QString::fromUtf8(utf8.data(), qsizetype(utf8.size()))).toUtf8().toStdString();
}

qsizetype code_point_length(const QString& text)
{
    qsizetype count = 0;
    for (qsizetype i = 0; i < text.size();) {
        int units = 1;
        code_point_at(text, i, units);
        i += units;
        ++count;
    }
    return count;
}

// A count of zero or less gives an empty text, one beyond the end the whole text.
QString first_code_points(const QString& text, qsizetype count)
{
    qsizetype i = 0;
    for (qsizetype taken = 0; i < text.size() && taken < count; ++taken) {
        int units = 1;
        code_point_at(text, i, units);
        i += units;
    }
    return text.left(i);
}

} // namespace orvanta
