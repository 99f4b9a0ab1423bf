#include "core/tokens/tokens.h"

#include "core/datasource/datasource.h"
#include "core/model/model.h"
#include "core/model/number_text.h"
#include "core/model/unicode_text.h"

#include <cmath>

namespace orvanta {

namespace {

// Dates beyond these years have no four-digit form; a token that lands there counts as unknown.
constexpr int kFirstYear = 1;
constexpr int kLastYear = 9999;
// More days than lie between those years: larger counts never give a date.
constexpr double kMostDays = 3660000;

bool is_blank(const QString& text)
{
    return trim_unicode(text).isEmpty();
}

QString two_digits(int number)
{
    return QString::number(number).rightJustified(2, u'0');
}

QString date_pattern(const QString& key)
{
    for (const auto& [format_key, pattern] : DATE_FORMATS)
        if (format_key == key) return pattern;
    return DATE_FORMATS.front().second;
}

// Writes %d, %m, %Y and %y of a pattern; other characters are copied.
QString format_date(const QDate& date, const QString& pattern)
{
    QString out;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        if (pattern.at(i) != u'%' || i + 1 == pattern.size()) {
            out += pattern.at(i);
            continue;
        }
        const QChar code = pattern.at(++i);
        if (code == u'd')
            out += two_digits(date.day());
        else if (code == u'm')
            out += two_digits(date.month());
        else if (code == u'Y')
            out += QString::number(date.year()).rightJustified(4, u'0');
        else if (code == u'y')
            out += two_digits(((date.year() % 100) + 100) % 100);
        else
            out += u'%' + QString(code);
    }
    return out;
}

// A whole float in plain digits however large; minus zero is plain zero.
QString whole_float_text(double v)
{
    if (v == 0) return QStringLiteral("0");
    return QString::fromStdString(whole_text(v));
}

// A day count written as a whole number: an optional sign and ASCII digits.
std::optional<double> whole_number(const QString& text)
{
    qsizetype i = 0;
    if (i < text.size() && (text.at(i) == u'+' || text.at(i) == u'-')) ++i;
    if (i == text.size()) return std::nullopt;
    for (qsizetype k = i; k < text.size(); ++k)
        if (text.at(k) < u'0' || text.at(k) > u'9') return std::nullopt;
    double value = 0;
    // Digits past what a date can use only make the value larger; a double holds that much.
    if (!parse_double(text.toStdString(), value)) return std::nullopt;
    return value;
}

// The date `days` days away from `from`, or none when it leaves the years 1 to 9999.
std::optional<QDate> date_after(const QDate& from, double days)
{
    if (!std::isfinite(days) || std::fabs(days) > kMostDays) return std::nullopt;
    const QDate date = from.addDays(qint64(days));
    if (!date.isValid() || date.year() < kFirstYear || date.year() > kLastYear) return std::nullopt;
    return date;
}

std::pair<Value, bool> relative_date(const QString& name, const Context& ctx)
{
    const double sign = name.at(5) == u'+' ? 1.0 : -1.0;
    const QString argument = trim_unicode(name.mid(6));
    double days = 0;
    if (auto count = whole_number(argument)) {
        days = *count;
    } else {
        const Value* field = ctx.record.find(argument);
        if (!field) return { Value(), false };
        const std::optional<double> number = to_number(*field);
        if (!number) return { Value(), true };
        days = std::trunc(*number);
    }
    // A count no date can follow (1e12, inf, nan) is reported like an unknown name rather than
    // stopping the label.
    const std::optional<QDate> date = date_after(ctx.now.date(), sign * days);
    if (!date) return { Value(), false };
    return { Value(*date), true };
}

// One token found in a text: where it starts and ends, and its name.
struct TokenMatch {
    qsizetype begin = 0;
    qsizetype end = 0;
    QString name;
};

// The next token at or after `from`: "{{", a run without braces, "}}". The name is the run
// without white space at either end, or its last character when the run is all white space.
std::optional<TokenMatch> next_token(const QString& text, qsizetype from)
{
    const qsizetype size = text.size();
    for (qsizetype p = text.indexOf(u"{{"_qs, from); p >= 0; p = text.indexOf(u"{{"_qs, p + 1)) {
        qsizetype q = p + 2;
        while (q < size && text.at(q) != u'{' && text.at(q) != u'}')
            ++q;
        if (q == p + 2 || q + 1 >= size || text.at(q) != u'}' || text.at(q + 1) != u'}') continue;
        qsizetype begin = p + 2;
        qsizetype end = q;
        while (begin < end && is_unicode_space(text.at(begin).unicode()))
            ++begin;
        while (end > begin && is_unicode_space(text.at(end - 1).unicode()))
            --end;
        if (begin == end) begin = q - 1, end = q;
        return TokenMatch { p, q + 2, text.mid(begin, end - begin) };
    }
    return std::nullopt;
}

} // namespace

Context::Context(Record record_, std::int64_t counter_, std::optional<QDateTime> now_, bool show_tokens_)
    : record(std::move(record_))
    , counter(counter_)
    , now(now_ ? *now_ : QDateTime::currentDateTime())
    , show_tokens(show_tokens_)
{
}

QDateTime read_clock(const WallClock& clock)
{
    return clock ? clock() : QDateTime::currentDateTime();
}

QStringList tokens_in(const QString& text)
{
    QStringList names;
    for (auto match = next_token(text, 0); match; match = next_token(text, match->end))
        names << match->name;
    return names;
}

std::pair<Value, bool> resolve_token(const QString& name, const Context& ctx)
{
    if (const Value* value = ctx.record.find(name)) return { *value, true };
    const QString lowered = name.toLower();
    if (lowered == u"today") return { Value(ctx.now.date()), true };
    if (lowered.startsWith(u"today+") || lowered.startsWith(u"today-")) return relative_date(name, ctx);
    if (lowered == u"time") {
        const QTime time = ctx.now.time();
        return { Value(two_digits(time.hour()) + u':' + two_digits(time.minute())), true };
    }
    if (lowered == u"counter") return { Value(ctx.counter), true };
    return { Value(), false };
}

Resolved resolve(const Element& element, const Context& ctx)
{
    return resolve(TokenSource { element.source, element.field, element.text,
                       ValueFormat { element.number_format, element.date_format } },
        ctx);
}

Resolved resolve(const TokenSource& element, const Context& ctx)
{
    if (element.source == u"static") return { element.text, is_blank(element.text), {} };
    const bool bound = element.source == u"field";
    if (bound && element.field.isEmpty()) return { QString(), true, {} };
    const QString raw = bound ? u"{{"_qs + element.field + u"}}"_qs : element.text;
    if (ctx.show_tokens) return { raw, false, {} };

    Resolved result;
    bool any_token = false;
    bool all_blank = true;
    qsizetype copied = 0;
    for (auto match = next_token(raw, 0); match; match = next_token(raw, match->end)) {
        const auto [value, known] = resolve_token(match->name, ctx);
        if (!known) result.missing << match->name;
        const QString text = format_value(value, element.format);
        result.text += QStringView(raw).mid(copied, match->begin - copied);
        result.text += text;
        copied = match->end;
        any_token = true;
        all_blank = all_blank && is_blank(text);
    }
    result.text += QStringView(raw).mid(copied);
    result.all_empty = any_token ? all_blank : is_blank(result.text);
    return result;
}

QString format_value(const Value& value, const Element& element)
{
    return format_value(value, ValueFormat { element.number_format, element.date_format });
}

QString format_value(const Value& value, const ValueFormat& format)
{
    if (value.is_none()) return QString();
    if (value.is_date_time()) return format_date(value.date_time().date(), date_pattern(format.date_format));
    if (value.is_date()) return format_date(value.date(), date_pattern(format.date_format));
    const QString& key = format.number_format;
    if (key == u"int" || key == u"dec2" || key == u"price") {
        if (const std::optional<double> number = to_number(value)) {
            if (key == u"int") return QString::fromStdString(fixed_text(*number, 0));
            const QString two_decimals = QString::fromStdString(fixed_text(*number, 2));
            return key == u"price" ? u"₪"_qs + two_decimals : two_decimals;
        }
    }
    if (value.is_float()) {
        const double v = value.number();
        if (std::isfinite(v) && v == std::trunc(v)) return whole_float_text(v);
        return QString::fromStdString(general_text(v));
    }
    return display(value);
}

std::optional<double> to_number(const Value& value)
{
    switch (value.kind()) {
    case Value::Kind::Integer:
        return double(value.integer());
    case Value::Kind::Float:
        return value.number();
    case Value::Kind::Text: {
        QString text = trim_unicode(value.text());
        text.remove(u',');
        text.remove(u"₪"_qs);
        text = trim_unicode(text);
        for (QChar c : text)
            if (c.unicode() >= 0x80) return std::nullopt;
        double number = 0;
        if (!parse_double(text.toStdString(), number)) return std::nullopt;
        return number;
    }
    default:
        return std::nullopt;
    }
}

} // namespace orvanta
