#pragma once
// Text rules that count and trim by Unicode code points, as users see characters.
#include <QString>
#include <string>
#include <string_view>

namespace orvanta {

// White space as Unicode defines it for trimming: tab to carriage return, U+001C-U+001F, space,
// U+0085, the no-break space, U+1680, U+2000-U+200A, U+2028, U+2029, U+202F, U+205F, U+3000.
bool is_unicode_space(char32_t code_point);

// The text without white space at either end (QString::trimmed misses U+001C-U+001F and others).
QString trim_unicode(const QString& text);
std::string trim_unicode_utf8(std::string_view utf8);

// Number of code points (a Hebrew letter or an emoji counts once).
qsizetype code_point_length(const QString& text);

// The first `count` code points of the text.
QString first_code_points(const QString& text, qsizetype count);

} // namespace orvanta
