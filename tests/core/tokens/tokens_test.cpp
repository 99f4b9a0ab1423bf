/*
 * Table-driven checks of three linked jobs: turning values into label text, reading numbers out of
 * text, and replacing {{name}} tokens with record fields or system names. Small helpers build the
 * formats, sources and records, and rows pass through format_value, to_number, tokens_in or
 * resolve, with the row index printed on failure. Resolved tokens are judged by their text, by the
 * list of missing names and, in some tests, by the all_empty flag. Tests that resolve tokens share
 * the fixed clock kNow, so day arithmetic has constant answers. Expected strings are UTF-8
 * literals because they hold ₪ and Hebrew.
 */
#include "core/model/model.h"
#include "core/tokens/tokens.h"
#include "tests/core/printing/qt_printers.h"

#include <gtest/gtest.h>
#include <limits>

using namespace orvanta;

namespace {

// Day and month differ, so swapping them shows up in the output. The 59 seconds catch rounding:
// {{time}} must give 14:07, not 14:08.
const QDateTime kNow(QDate(2025, 3, 5), QTime(14, 7, 59));

ValueFormat numbers(const char* key)
{
    ValueFormat format;
    format.number_format = QString::fromUtf8(key);
    return format;
}

ValueFormat dates(const char* key)
{
    ValueFormat format;
    format.date_format = QString::fromUtf8(key);
    return format;
}

// The members are, in order, the kind of source, the field name, the text and the format. The
// field stays empty because a mixed source takes its names from the text.
TokenSource mixed(const char* text)
{
    return TokenSource { "mixed", "", QString::fromUtf8(text), ValueFormat() };
}

// The C++ type of each entry decides the kind of Value stored, so 12.5, "12.5" and true are
// different inputs to the formatting. Keys are case-sensitive when tokens look them up.
Record record_of(std::initializer_list<std::pair<const char*, Value>> entries)
{
    Record record;
    for (const auto& [key, value] : entries)
        record.set(QString::fromUtf8(key), value);
    return record;
}

} // namespace

// Text that reads as a number is rewritten by "int", "dec2" and "price", while other text comes
// back unchanged: "₪ 1,234.5" becomes "₪1234.50" but "14:30" stays. Under "none" text keeps even
// its outer spaces. Booleans are not treated as 1 or 0; they print as "True" and "False".
TEST(FormatValue, NumberFormats)
{
    const double inf = std::numeric_limits<double>::infinity();
    // Exact halves round to even, so 2.5 gives 2, 3.5 gives 4 and 0.125 gives 0.12. Other rows
    // follow the stored binary value: 2.675 lies slightly below its decimal form and gives 2.67,
    // while 12.345 lies slightly above and gives 12.35. Under "none" whole numbers such as 1e20
    // print in full, but fractions keep six significant digits, so 1234567.5 becomes 1.23457e+06.
    struct Case {
        const char* format;
        Value value;
        const char* expected;
    } cases[] = {
        /*0*/ { "price", 12.5, "₪12.50" },
        /*1*/ { "price", "₪ 1,234.5", "₪1234.50" },
        /*2*/ { "price", "abc", "abc" },
        /*3*/ { "price", "", "" },
        /*4*/ { "price", 7, "₪7.00" },
        /*5*/ { "price", true, "True" },
        /*6*/ { "price", -0.001, "₪-0.00" },
        /*7*/ { "price", -3.5, "₪-3.50" },
        /*8*/ { "int", "12,5", "125" },
        /*9*/ { "int", 2.5, "2" },
        /*10*/ { "int", 3.5, "4" },
        /*11*/ { "int", "14:30", "14:30" },
        /*12*/ { "int", -0.4, "-0" },
        /*13*/ { "int", false, "False" },
        /*14*/ { "dec2", 1.005, "1.00" },
        /*15*/ { "dec2", 0.125, "0.12" },
        /*16*/ { "dec2", 12.345, "12.35" },
        /*17*/ { "dec2", 2.675, "2.67" },
        /*18*/ { "dec2", -0.001, "-0.00" },
        /*19*/ { "dec2", 1234567.0, "1234567.00" },
        /*20*/ { "none", 5.0, "5" },
        /*21*/ { "none", 1e20, "100000000000000000000" },
        /*22*/ { "none", 0.1 + 0.2, "0.3" },
        /*23*/ { "none", 7, "7" },
        /*24*/ { "none", " 12.50 ", " 12.50 " },
        /*25*/ { "none", -0.0, "0" },
        /*26*/ { "none", 1234567.5, "1.23457e+06" },
        /*27*/ { "none", 1e15 + 0.5, "1e+15" },
        /*28*/ { "none", inf, "inf" },
        /*29*/ { "none", Value(), "" },
        // text that reads as infinity or not-a-number
        /*30*/ { "int", "inf", "inf" },
        /*31*/ { "dec2", "-Infinity", "-inf" },
        /*32*/ { "price", "NaN", "₪nan" },
        /*33*/ { "none", "inf", "inf" },
        /*34*/ { "dec2", "1e400", "inf" },
        // keys outside the table write like "none"
        /*35*/ { "", 5.0, "5" },
        /*36*/ { "bogus", "₪ 1,234.5", "₪ 1,234.5" },
        /*37*/ { "bogus", 2.5, "2.5" },
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        EXPECT_EQ(format_value(c.value, numbers(c.format)), QString::fromUtf8(c.expected)) << "case " << i;
    }
}

TEST(FormatValue, DateFormats)
{
    // One second before midnight, so a format that rounded or shifted the time would print the
    // 6th.
    const Value date_time = Value::date_time(QDate(2025, 3, 5), QTime(23, 59, 59));
    // "MM/dd/yyyy" is not a key of DATE_FORMATS, so row 5 falls back to day first and gives
    // 05/03/2025. Short years are padded: 987 prints as 0987, and 2000 as 00.
    struct Case {
        const char* format;
        Value value;
        const char* expected;
    } cases[] = {
        /*0*/ { "dd/MM/yyyy", date_time, "05/03/2025" },
        /*1*/ { "dd.MM.yy", date_time, "05.03.25" },
        /*2*/ { "dd/MM/yy", date_time, "05/03/25" },
        /*3*/ { "dd/MM", date_time, "05/03" },
        /*4*/ { "yyyy-MM-dd", date_time, "2025-03-05" },
        /*5*/ { "MM/dd/yyyy", date_time, "05/03/2025" },
        /*6*/ { "dd.MM.yy", QDate(2007, 11, 9), "09.11.07" },
        /*7*/ { "dd/MM/yy", QDate(2000, 1, 31), "31/01/00" },
        /*8*/ { "yyyy-MM-dd", QDate(987, 6, 1), "0987-06-01" },
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        // A date format applies under every number format.
        ValueFormat format = dates(c.format);
        format.number_format = "price";
        EXPECT_EQ(format_value(c.value, format), QString::fromUtf8(c.expected)) << "case " << i;
    }
}

// Commas are dropped wherever they stand, so "12,5" reads as 125 and not as twelve and a half. The
// ₪ sign and outer spaces, including Unicode ones, are dropped too, but a space between digits
// makes the text no number. Booleans and dates are refused.
TEST(ToNumber, ReadsNumbersAndNumericTexts)
{
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        Value value;
        // An empty optional means "not a number" and is distinct from 0.0. Values out of range
        // still count as numbers: 1e400 becomes infinity and 1e-400 becomes 0.
        std::optional<double> expected;
    } cases[] = {
        /*0*/ { true, std::nullopt },
        /*1*/ { 7, 7.0 },
        /*2*/ { 2.5, 2.5 },
        /*3*/ { "1,234.5", 1234.5 },
        /*4*/ { "12,5", 125.0 },
        /*5*/ { " ₪ 12 ", 12.0 },
        /*6*/ { "12₪", 12.0 },
        /*7*/ { "-.5", -0.5 },
        /*8*/ { "+3e2", 300.0 },
        /*9*/ { "1e400", inf },
        /*10*/ { "-1e400", -inf },
        /*11*/ { "1e-400", 0.0 },
        /*12*/ { "0e999999999999", 0.0 },
        /*13*/ { "INFINITY", inf },
        /*14*/ { "abc", std::nullopt },
        /*15*/ { "", std::nullopt },
        /*16*/ { ".", std::nullopt },
        /*17*/ { "+-5", std::nullopt },
        /*18*/ { "nan(1)", std::nullopt },
        /*19*/ { "0x10", std::nullopt },
        /*20*/ { "12 5", std::nullopt },
        /*21*/ { QDate(2025, 3, 5), std::nullopt },
        /*22*/ { Value(), std::nullopt },
        /*23*/ { "\u00a012.5\u2003", 12.5 },
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        EXPECT_EQ(to_number(c.value), c.expected) << "case " << i;
    }
    // NaN is unequal to itself, so it cannot be a row of the table, which compares with EXPECT_EQ.
    const auto nan = to_number(Value("-nan"));
    // Must stop the test here, since the next line reads the optional's value.
    ASSERT_TRUE(nan.has_value());
    EXPECT_TRUE(std::isnan(*nan));
}

// A name is at least one character without braces, trimmed of outer whitespace. When there is
// nothing but whitespace the last character is kept as the name, so "{{ \t\n}}" gives "\n".
// Surplus braces outside the pair are ignored, a brace inside it spoils the token, and repeated
// names are listed again in text order.
TEST(Tokens, NamesInText)
{
    struct Case {
        const char* text;
        QStringList expected;
    } cases[] = {
        /*0*/ { "", {} },
        /*1*/ { "{{}}", {} },
        /*2*/ { "{{ price }} and {{price}}", { "price", "price" } },
        /*3*/ { "{{ first name }}", { "first name" } },
        /*4*/ { "{{{x}}}", { "x" } },
        /*5*/ { "{{a{b}}", {} },
        /*6*/ { "{ {a} } {{b}", {} },
        /*7*/ { "{{   }}", { " " } },
        /*8*/ { "{{a\nb}}", { "a\nb" } },
        /*9*/ { "{{a}}{{b}}{{a}}", { "a", "b", "a" } },
        /*10*/ { "{{\u00a0x\u2003}}", { "x" } },
        /*11*/ { "{{{{a}}", { "a" } },
        /*12*/ { "{{\u001fa b\u0085}}x{{ \t\n}}", { "a b", "\n" } },
        /*13*/ { "}}{{a}}}}{{", { "a" } },
        /*14*/ { "{{ today+ 7 }}", { "today+ 7" } },
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const QString text = QString::fromUtf8(cases[i].text);
        EXPECT_EQ(tokens_in(text), cases[i].expected) << "case " << i;
        // The published pattern finds the same names.
        QStringList by_pattern;
        // Group 1 of the pattern holds the name without braces or outer whitespace, so it can be
        // compared directly with the result of tokens_in.
        for (auto it = TOKEN_RE.globalMatch(text); it.hasNext();)
            by_pattern << it.next().captured(1);
        EXPECT_EQ(by_pattern, cases[i].expected) << "case " << i;
    }
}

// Field names must match exactly, system names in any case. A day offset is a whole number or the
// name of a field, whose value is cut towards zero: 2.9 adds two days and -2.9 takes two away.
// Spaces may follow the sign but not come before it.
TEST(Tokens, ResolvesFieldsAndSystemNames)
{
    // The field named "7.5" holds 2, so {{today+7.5}} is a field lookup giving 7 March, not a
    // fractional offset. "value" holds token text to show that a replacement is not scanned again.
    const Record record = record_of({
        { "price", 12.5 },
        { "name", "חלב" },
        { "days", "3" },
        { "fraction", 2.9 },
        { "minus", -2.9 },
        { "word", "abc" },
        { "empty", Value() },
        { "7.5", "2" },
        { "huge", 1e12 },
        { "infinite", "inf" },
        { "nan", "nan" },
        { "value", "{{price}}" },
    });
    const Context ctx(record, 42, kNow);
    struct Case {
        const char* text;
        const char* expected;
        QStringList missing;
    } cases[] = {
        /*0*/ { "{{ price }}|{{price}}", "12.5|12.5", {} },
        /*1*/ { "{{Price}}", "", { "Price" } },
        /*2*/ { "{{TODAY}} {{Time}} {{COUNTER}}", "05/03/2025 14:07 42", {} },
        /*3*/ { "{{today+7}}", "12/03/2025", {} },
        /*4*/ { "{{today-7}}", "26/02/2025", {} },
        /*5*/ { "{{today+ 7}}", "12/03/2025", {} },
        /*6*/ { "{{today+-3}}", "02/03/2025", {} },
        /*7*/ { "{{today--3}}", "08/03/2025", {} },
        /*8*/ { "{{today+7.5}}", "07/03/2025", {} },
        /*9*/ { "{{today + 7}}", "", { "today + 7" } },
        /*10*/ { "{{Today+days}}", "08/03/2025", {} },
        /*11*/ { "{{today+fraction}}", "07/03/2025", {} },
        /*12*/ { "{{today+minus}}", "03/03/2025", {} },
        /*13*/ { "{{today+word}}|{{today+empty}}", "|", {} },
        /*14*/ { "{{today+nothing}}", "", { "today+nothing" } },
        /*15*/ { "{{a}}{{name}}{{a}}", "חלב", { "a", "a" } },
        /*16*/ { "{{value}}", "{{price}}", {} },
        /*17*/ { "{{__row__}}", "", { "__row__" } },
        /*18*/ { "{{today+0029}}", "03/04/2025", {} },
        /*19*/ { "{{today-+1}}", "04/03/2025", {} },
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        const Resolved resolved = resolve(mixed(c.text), ctx);
        EXPECT_EQ(resolved.text, QString::fromUtf8(c.expected)) << "case " << i;
        // A field that exists but gives no number, as in {{today+word}}, prints empty without
        // being listed here. An unknown name is listed once for each time it occurs.
        EXPECT_EQ(resolved.missing, c.missing) << "case " << i;
    }
}

// A day count that no calendar date can follow must not stop the label: the token is reported
// as missing and prints empty.
TEST(Tokens, AbsurdDayCountsAreMissing)
{
    // Fields can hold counts that a literal cannot: infinity and NaN have no integer value, so
    // they must be ruled out before any conversion to a day count.
    const Record record = record_of({
        { "huge", 1e12 },
        { "infinite", "inf" },
        { "nan", "nan" },
        { "big_text", "99999999999999999999999999999" },
    });
    const Context ctx(record, 1, kNow);
    const char* names[] = {
        /*0*/ "today+1000000000000",
        /*1*/ "today-99999999999999999999999999999999999",
        /*2*/ "today+huge",
        /*3*/ "today-infinite",
        /*4*/ "today+nan",
        /*5*/ "today+big_text",
        /*6*/ "today+2912745", // past the year 9999
        /*7*/ "today-739315", // before the year 1
    };
    for (size_t i = 0; i < std::size(names); ++i) {
        const QString name = QString::fromUtf8(names[i]);
        // The angle brackets show that the text around a failed token survives. The temporary byte
        // array lives until the end of the full statement, so the pointer stays valid during the
        // call.
        const Resolved resolved = resolve(mixed(("<{{" + name + "}}>").toUtf8().constData()), ctx);
        EXPECT_EQ(resolved.text, "<>") << "case " << i;
        EXPECT_EQ(resolved.missing, QStringList { name }) << "case " << i;
    }
    // The edges of the calendar still resolve.
    EXPECT_EQ(resolve(mixed("{{today+2912744}}"), ctx).text, "31/12/9999");
    // Counting 1 January of year 1 as day 1, 5 March 2025 is day 739315. Going back 739314 days
    // lands on day 1, and one more would leave the calendar.
    EXPECT_EQ(resolve(mixed("{{today-739314}}"), ctx).text, "01/01/0001");
}

// The exact field name is tried before the system names, also for the whole of "today+7".
// {{TODAY}} matches no field because of its case, so it still gives the date.
TEST(Tokens, FieldsOfSystemNamesWin)
{
    const Record record
        = record_of({ { "today", "T" }, { "time", "X" }, { "counter", "C" }, { "today+7", "W" } });
    const Resolved resolved
        = resolve(mixed("{{today}}{{time}}{{counter}}{{today+7}}{{TODAY}}"), Context(record, 1, kNow));
    EXPECT_EQ(resolved.text, "TXCW05/03/2025");
}

// The number format reaches system values as well: the counter 7 prints as ₪7.00. The time follows
// neither format.
TEST(Tokens, ValuesFollowTheElementFormats)
{
    const Context ctx(record_of({ { "price", "₪ 1,234.5" } }), 7, kNow);
    TokenSource element = mixed("{{price}} {{counter}} {{today}} {{time}}");
    element.format.number_format = "price";
    element.format.date_format = "dd/MM";
    EXPECT_EQ(resolve(element, ctx).text, "₪1234.50 ₪7.00 05/03 14:07");
}

// With tokens in the text, all_empty looks at their values alone, so "Price: {{blank}}" is empty
// despite its literal words. Without tokens it asks whether the text itself is blank. A static
// source keeps its braces as they are, and an unknown kind of source acts like "mixed".
TEST(Tokens, SourcesAndEmptiness)
{
    // "blank" holds two spaces: they are printed, yet the value counts as empty.
    const Record record = record_of({ { "price", 12.5 }, { "blank", "  " }, { "none", Value() } });
    struct Case {
        TokenSource element;
        // When true, tokens are shown by name instead of value, and even an unknown name such as
        // {{gone}} is not reported as missing.
        bool show_tokens;
        const char* text;
        bool all_empty;
        QStringList missing;
    } cases[] = {
        /*0*/ { { "static", "", "{{price}}", {} }, false, "{{price}}", false, {} },
        /*1*/ { { "static", "", " \t", {} }, false, " \t", true, {} },
        /*2*/ { { "mixed", "", "Price: {{blank}}", {} }, false, "Price:   ", true, {} },
        /*3*/ { { "mixed", "", "Price: {{none}} {{price}}", {} }, false, "Price:  12.5", false, {} },
        /*4*/ { { "mixed", "", "no tokens", {} }, false, "no tokens", false, {} },
        /*5*/ { { "mixed", "", "\u00a0", {} }, false, "\u00a0", true, {} },
        /*6*/ { { "mixed", "", "{{gone}}", {} }, false, "", true, { "gone" } },
        /*7*/ { { "field", "", "ignored", {} }, false, "", true, {} },
        /*8*/ { { "field", "", "ignored", {} }, true, "", true, {} },
        /*9*/ { { "field", "price", "ignored", {} }, true, "{{price}}", false, {} },
        /*10*/ { { "field", "price", "ignored", {} }, false, "12.5", false, {} },
        /*11*/ { { "mixed", "", "{{gone}} {{price}}", {} }, true, "{{gone}} {{price}}", false, {} },
        /*12*/ { { "other", "", "{{price}}", {} }, false, "12.5", false, {} },
        // one token with a value keeps the text, wherever the blank ones stand
        /*13*/ { { "mixed", "", "{{price}} {{blank}}", {} }, false, "12.5   ", false, {} },
        /*14*/ { { "mixed", "", "{{price}}{{none}}", {} }, false, "12.5", false, {} },
        /*15*/ { { "mixed", "", "{{none}}{{price}}{{blank}}", {} }, false, "12.5  ", false, {} },
        /*16*/ { { "mixed", "", "{{blank}} - {{none}}", {} }, false, "   - ", true, {} },
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        const Resolved resolved = resolve(c.element, Context(record, 1, kNow, c.show_tokens));
        EXPECT_EQ(resolved.text, QString::fromUtf8(c.text)) << "case " << i;
        EXPECT_EQ(resolved.all_empty, c.all_empty) << "case " << i;
        EXPECT_EQ(resolved.missing, c.missing) << "case " << i;
    }
}

// "__row__" is no system name; it resolves only if the record carries it, and is otherwise
// reported as missing.
TEST(Tokens, RowKeyComesFromTheRecord)
{
    Record record = record_of({ { "__row__", 17 } });
    EXPECT_EQ(resolve(mixed("#{{__row__}}"), Context(record, 1, kNow)).text, "#17");
}

TEST(Context, Defaults)
{
    // Taken before the Context is built, because its default time comes from the running clock.
    // The test can only bracket that time between two readings.
    const QDateTime before = QDateTime::currentDateTime();
    const Context ctx;
    EXPECT_TRUE(ctx.record.empty());
    EXPECT_EQ(ctx.counter, 1);
    EXPECT_FALSE(ctx.show_tokens);
    EXPECT_FALSE(ctx.warnings.has_value());
    EXPECT_FALSE(ctx.printing);
    EXPECT_GE(ctx.now, before);
    EXPECT_LE(ctx.now, QDateTime::currentDateTime());
}

// The order of the entries is part of what is checked, and the lookup by index 3 below depends on
// it. SYSTEM_TOKENS is not the full set of accepted names: other offsets such as today-7 resolve
// too.
TEST(Tables, VocabularyOrder)
{
    QStringList number_keys, date_keys, system_tokens;
    for (const auto& entry : NUMBER_FORMATS)
        number_keys << entry.first;
    for (const auto& entry : DATE_FORMATS)
        date_keys << entry.first;
    for (const auto& entry : SYSTEM_TOKENS)
        system_tokens << entry.first;
    EXPECT_EQ(number_keys, QStringList({ "none", "int", "dec2", "price" }));
    EXPECT_EQ(date_keys, QStringList({ "dd/MM/yyyy", "dd.MM.yy", "dd/MM/yy", "dd/MM", "yyyy-MM-dd" }));
    EXPECT_EQ(system_tokens, QStringList({ "today", "today+7", "time", "counter" }));
    EXPECT_EQ(NUMBER_FORMATS[3].second, "₪0.00");
}

// A model Element can be passed straight to resolve and format_value, which take the source,
// field, text and both formats from it.
TEST(Tokens, ElementOfTheModel)
{
    Element element;
    element.source = "field";
    element.field = "price";
    element.number_format = "price";
    element.date_format = "yyyy-MM-dd";
    const Context ctx(record_of({ { "price", "12.5" }, { "made", QDate(2025, 3, 5) } }), 1, kNow);
    const Resolved resolved = resolve(element, ctx);
    EXPECT_EQ(resolved.text, "₪12.50");
    EXPECT_FALSE(resolved.all_empty);
    EXPECT_EQ(format_value(Value(QDate(2025, 3, 5)), element), "2025-03-05");
    // The field is still set, but a static source ignores it and prints the text with its braces.
    element.source = "static";
    element.text = "{{price}}";
    EXPECT_EQ(resolve(element, ctx).text, "{{price}}");
}
