/*
 * Follows a cell value through the barcode encoder: clean turns it into text, encode picks or
 * obeys a symbology key and returns an Encoded, and ZXing reads the drawn bars back as a second
 * opinion. Most tests are tables of rows run by one loop, and a failing row is reported by its
 * index, which the numbered comments in the tables repeat. error_of turns a thrown BarcodeError
 * into a string, so accepted and rejected values can be compared in the same way. code128_values
 * looks bars up in the encoder's own table C128, so that table has a test of its own, and the
 * decoding tests do not depend on it.
 */
#include "core/barcode/barcode.h"
#include "core/barcode/barcode_code128.h"
#include "core/barcode/barcode_ean.h"

#include "tests/core/barcode/barcode_raster.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <gtest/gtest.h>
#include <limits>
#include <map>
#include <string>
#include <vector>

using namespace orvanta;

namespace {

// Stands for a call that threw nothing. It differs from the messages expected below, so a value
// accepted by mistake shows up as a plain mismatch.
const std::string kNoError = "<no error>";

// The message of the BarcodeError that f throws, as UTF-8.
template <class F> std::string error_of(F f)
{
    // Only BarcodeError is caught. Another exception type leaves the helper and fails the test
    // through GoogleTest instead of passing for a message.
    try {
        f();
    } catch (const BarcodeError& error) {
        // Both ways of reading the error must give the same UTF-8 bytes, which is checked here on
        // each throw that passes through this helper.
        EXPECT_EQ(error.message().toStdString(), std::string(error.what()));
        return error.message().toStdString();
    }
    return kNoError;
}

// Lets the layout tables write bars in groups, one per guard or digit: "101 0001101" becomes
// "1010001101". The parameter is a copy, so the table's own string stays as written.
std::string without_blanks(std::string text)
{
    std::erase(text, ' ');
    return text;
}

// Symbol values of a Code 128 pattern read back through the table: start, data, check (the stop is cut).
std::vector<int> code128_values(const std::string& bars)
{
    // Expects a pattern that ends with the stop, which is cut off by length without being looked
    // at. For the 46 modules of "0", the 13 of the stop leave 33, read at 0, 11 and 22.
    std::vector<int> values;
    for (size_t at = 0; at + 11 <= bars.size() - C128_STOP.size(); at += 11) {
        const std::string symbol = bars.substr(at, 11);
        // A window that matches no pattern stays -1 and is still pushed, so the later values keep
        // their positions and the mismatch points at the bad symbol.
        int found = -1;
        // The search does not stop at a match, so a repeated pattern would yield its last index.
        // PatternTableIsWellFormed rules out repeats.
        for (size_t v = 0; v < C128.size(); ++v)
            if (std::string(C128[v].data(), 11) == symbol) found = int(v);
        values.push_back(found);
    }
    return values;
}

const double kInf = std::numeric_limits<double>::infinity();

} // namespace

// Outer blanks go, including no-break, ideographic and control ones, while inner spaces stay. A
// text loses ".0" only when nothing but digits stands before it: "12.0" becomes "12", but "12.00",
// "-5.0" and ".0" stay. The numeric cell -5.0 does become "-5". A positive exponent is refused,
// because digits are already lost, while "1.5E-7" and the comma form "7,29E+12" pass. The duration
// 93784 s is 26 * 3600 + 3 * 60 + 4, hence "26:03:04" with hours running past 24.
TEST(BarcodeClean, TextFormsOfCellValues)
{
    const std::string empty = "ערך ברקוד ריק";
    // Follows the quoted text in the message. The quote shows the trimmed value, as row 26 checks
    // with blanks around the number.
    const std::string exponent_tail = "' הגיע בסימון מדעי - המספר המקורי אבד. עצב את העמודה באקסל כטקסט";
    struct Case {
        Value raw;
        std::string expected; // the cleaned text, or the message when error is set
        bool error = false;
    } cases[] = {
        /*0*/ { Value(), empty, true },
        /*1*/ { "", empty, true },
        /*2*/ { " \t\u00a0\u3000\x1c ", empty, true },
        /*3*/ { 7290000000015.0, "7290000000015" },
        /*4*/ { "7290000000015.0", "7290000000015" },
        /*5*/ { "12.0", "12" },
        /*6*/ { "12.00", "12.00" },
        /*7*/ { "-5.0", "-5.0" },
        /*8*/ { ".0", ".0" },
        /*9*/ { "\u0661\u0662.0", "\u0661\u0662" },
        /*10*/ { 12.5, "12.5" },
        /*11*/ { -0.25, "-0.25" },
        /*12*/ { 0.00001, "1e-05" },
        /*13*/ { -5.0, "-5" },
        /*14*/ { -0.0, "0" },
        /*15*/ { 1e20, "100000000000000000000" },
        /*16*/ { kInf, "inf" },
        /*17*/ { -kInf, "-inf" },
        /*18*/ { std::numeric_limits<double>::quiet_NaN(), "nan" },
        /*19*/ { Value(-5), "-5" },
        /*20*/ { Value(std::int64_t(7290000000015)), "7290000000015" },
        /*21*/ { true, "True" },
        /*22*/ { false, "False" },
        /*23*/ { "\u00a0 729 0000 00001\t\u2028", "729 0000 00001" },
        /*24*/ { "7.29E+12", "'7.29E+12" + exponent_tail, true },
        /*25*/ { "7.29e+12", "'7.29e+12" + exponent_tail, true },
        /*26*/ { " 7.29E+12 ", "'7.29E+12" + exponent_tail, true },
        /*27*/ { "7,29E+12", "7,29E+12" },
        /*28*/ { "1.5E-7", "1.5E-7" },
        /*29*/ { "E+", "E+" },
        /*30*/ { Value::date_time(QDate(2024, 3, 5), QTime(7, 8, 9)), "2024-03-05 07:08:09" },
        /*31*/ { Value::date_time(QDate(2024, 3, 5), QTime(7, 8, 9, 250)), "2024-03-05 07:08:09.250000" },
        /*32*/ { QDate(2024, 3, 5), "2024-03-05" },
        /*33*/ { QTime(7, 8, 9), "07:08:09" },
        /*34*/ { CellError { "#N/A" }, "#N/A" },
        /*35*/ { Duration { 93784 }, "26:03:04" },
        /*36*/ { Duration { -1.5 }, "-0:00:01.500000" },
        /*37*/ { Duration { 1e300 }, "'1e+300" + exponent_tail, true },
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        std::string got;
        // The lambda writes the cleaned text to got by reference, while error_of returns the
        // message. If clean throws, got stays empty, and a row that expected text prints the
        // message beside the mismatch.
        const std::string message = error_of([&] { got = clean(c.raw).toStdString(); });
        if (c.error)
            EXPECT_EQ(message, c.expected) << "row " << i;
        else
            EXPECT_EQ(got, c.expected) << "row " << i << " " << message;
    }
}

// The count of digits without spaces decides: 12 or 13 give EAN-13, 7 or 8 give EAN-8, and other
// counts or other characters give Code 128. "729 0000 00001" has 3 + 4 + 5 = 12 digits and loses
// its spaces, while "1 2 3" becomes Code 128 and keeps them.
TEST(BarcodeEncode, AutomaticChoiceBySymbolDigits)
{
    struct Case {
        Value raw;
        const char* kind;
        std::string text;
    } cases[] = {
        /*0*/ { "729000000001", "ean13", "7290000000015" },
        /*1*/ { "729 0000 00001", "ean13", "7290000000015" },
        /*2*/ { 7290000000015.0, "ean13", "7290000000015" },
        /*3*/ { "7290000000015.0", "ean13", "7290000000015" },
        /*4*/ { "4006381333931", "ean13", "4006381333931" },
        /*5*/ { "7290000000017", "ean13", "7290000000017" }, // a wrong 13th digit is kept
        /*6*/ { "9638507", "ean8", "96385074" },
        /*7*/ { "96385070", "ean8", "96385070" }, // a wrong 8th digit is kept
        /*8*/ { Value(9638507), "ean8", "96385074" },
        /*9*/ { "10122", "code128", "10122" },
        /*10*/ { "123456789", "code128", "123456789" },
        /*11*/ { "12345678901234", "code128", "12345678901234" },
        /*12*/ { "72900000000A", "code128", "72900000000A" },
        /*13*/ { "1 2 3", "code128", "1 2 3" },
        /*14*/ { 12.5, "code128", "12.5" },
        /*15*/ { Value(-5), "code128", "-5" },
        /*16*/ { true, "code128", "True" },
        /*17*/ { "7,29E+12", "code128", "7,29E+12" },
        /*18*/ { "1.5E-7", "code128", "1.5E-7" },
        // Digits of other scripts keep their glyphs; the check digit is ASCII.
        /*19*/
        { "\u0667\u0662\u0669\u0660\u0660\u0660\u0660\u0660\u0660\u0660\u0660\u0661", "ean13",
            "\u0667\u0662\u0669\u0660\u0660\u0660\u0660\u0660\u0660\u0660\u0660\u06615" },
        // Digits outside the BMP count once each: seven mathematical bold digits make an EAN-8.
        /*20*/
        { "\U0001D7D7\U0001D7D4\U0001D7D1\U0001D7D6\U0001D7D3\U0001D7CE\U0001D7D5", "ean8",
            "\U0001D7D7\U0001D7D4\U0001D7D1\U0001D7D6\U0001D7D3\U0001D7CE\U0001D7D54" },
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        // A default-constructed key must choose just as "auto" does, so each row runs under the
        // different forms and expects one result.
        for (const QString& key : { QStringLiteral("auto"), QString(), QStringLiteral("") }) {
            Encoded encoded;
            const std::string message = error_of([&] { encoded = encode(c.raw, key); });
            // Stops the test on an unexpected error, since encoded would still be
            // default-constructed and the comparisons after it would say nothing useful.
            ASSERT_EQ(message, kNoError) << "row " << i;
            EXPECT_EQ(encoded.kind.toStdString(), c.kind) << "row " << i;
            EXPECT_EQ(encoded.text.toStdString(), c.text) << "row " << i;
        }
    }
    // Other scripts give the same bars as their ASCII digits.
    EXPECT_EQ(encode(cases[19].raw).bars, encode("729000000001").bars);
    // Rows 19 and 20 are addressed by index here, so a row inserted above them means changing
    // these indices too.
    EXPECT_EQ(encode(cases[20].raw).bars, encode("9638507").bars);
}

// The rows also fix the order of the checks. An empty value comes first, then the key, which must
// match exactly, without trimming or case folding. For EAN, foreign characters come before length:
// "12A" is reported for its letter, not for having three characters. The length in a message
// counts digits without spaces, but the quoted value keeps them, so '12 345' is reported with
// length 5. Superscript digits do not count as digits.
TEST(BarcodeEncode, FailuresCarryTheUsersSentence)
{
    const std::string no_code128 = "' מכיל תווים שלא נתמכים ב-Code 128 (רק אנגלית, ספרות וסימנים)";
    struct Case {
        Value raw;
        QString key;
        std::string message;
    } cases[] = {
        /*0*/ { Value(), "auto", "ערך ברקוד ריק" },
        /*1*/ { "  ", "EAN13", "ערך ברקוד ריק" }, // an empty value is reported before the key
        /*2*/ { "123", "EAN13", "סוג ברקוד לא מוכר: EAN13" },
        /*3*/ { "123", " ean13", "סוג ברקוד לא מוכר:  ean13" },
        /*4*/ { "123", "qr", "סוג ברקוד לא מוכר: qr" },
        /*5*/ { "12345", "ean13", "'12345' באורך 5 - EAN-13 דורש 12 או 13 ספרות" },
        /*6*/ { "12 345", "ean13", "'12 345' באורך 5 - EAN-13 דורש 12 או 13 ספרות" },
        /*7*/ { "12345678901234", "ean13", "'12345678901234' באורך 14 - EAN-13 דורש 12 או 13 ספרות" },
        /*8*/ { Value(-5), "ean13", "'-5' מכיל תווים שאינם ספרות (EAN-13)" },
        /*9*/
        { "\u00b9\u00b2\u00b3456789012", "ean13",
            "'\u00b9\u00b2\u00b3456789012' מכיל תווים שאינם ספרות (EAN-13)" },
        /*10*/ { "12A", "ean8", "'12A' מכיל תווים שאינם ספרות (EAN-8)" },
        /*11*/ { "123456", "ean8", "'123456' באורך 6 - EAN-8 דורש 7 או 8 ספרות" },
        /*12*/ { "963 8507 4 1", "ean8", "'963 8507 4 1' באורך 9 - EAN-8 דורש 7 או 8 ספרות" },
        /*13*/
        { "7.29E+12", "code128",
            "'7.29E+12' הגיע בסימון מדעי - המספר המקורי אבד. עצב את העמודה באקסל כטקסט" },
        // Only U+0020 separates digits: tabs and no-break spaces make a Code 128 value it cannot carry.
        /*14*/ { "729\t0000\t00001", "auto", "'729\t0000\t00001" + no_code128 },
        /*15*/ { "729\u00a00000\u00a000001", "auto", "'729\u00a00000\u00a000001" + no_code128 },
        /*16*/ { "\u00b9\u00b2\u00b3456789012", "auto", "'\u00b9\u00b2\u00b3456789012" + no_code128 },
        /*17*/ { "חלב 3%", "auto", "'חלב 3%" + no_code128 },
        /*18*/ { "caf\u00e9", "code128", "'caf\u00e9" + no_code128 },
        /*19*/ { "\u20aa5", "auto", "'\u20aa5" + no_code128 },
        /*20*/ { "\u201cA\u201d", "auto", "'\u201cA\u201d" + no_code128 },
        /*21*/ { "A\x7f", "auto", "'A\x7f" + no_code128 },
        /*22*/ { "\U0001F600", "auto", "'\U0001F600" + no_code128 },
    };
    // The result of encode is dropped, as only the message matters. A row that encodes after all
    // yields kNoError and fails the comparison.
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(error_of([&] { encode(cases[i].raw, cases[i].key); }), cases[i].message) << "row " << i;

    // Nothing but spaces is not a number, whichever EAN is asked for.
    EXPECT_EQ(error_of([] { _ean13(" "); }), "' ' מכיל תווים שאינם ספרות (EAN-13)");
    // These call the EAN functions directly, because encode would report a blank value as empty
    // before reaching them.
    EXPECT_EQ(error_of([] { _ean8("  "); }), "'  ' מכיל תווים שאינם ספרות (EAN-8)");
}

// Weights 3 and 1 alternate from the rightmost digit, so one rule serves both 7 and 12 digits. For
// "9638507" the sum is 7*3 + 0 + 5*3 + 8 + 3*3 + 6 + 9*3 = 86, and 4 completes it to 90. A sum
// that is already a multiple of ten gives "0", not "10", and the empty input falls under the same
// case.
TEST(BarcodeEncode, CheckDigit)
{
    struct Case {
        QString digits;
        const char* expected;
    } cases[] = {
        /*0*/ { "", "0" },
        /*1*/ { "729000000001", "5" },
        /*2*/ { "400638133393", "1" },
        /*3*/ { "9638507", "4" },
        /*4*/ { "0", "0" },
        /*5*/ { "1", "7" },
        /*6*/ { "\u0664\u0660\u0660\u0666\u0663\u0668\u0661\u0663\u0663\u0663\u0669\u0663", "1" },
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(check_digit(cases[i].digits).toStdString(), cases[i].expected) << "row " << i;
}

// EAN-13 is 3 + 42 + 5 + 42 + 3 = 95 modules, and quiet zones of 11 and 7 make 113. EAN-8 is 3 +
// 28 + 5 + 28 + 3 = 67, and 7 on both sides make 81. The leading 4 of row 0 has no bars of its
// own: it selects which left-hand patterns the next six digits use, which is why the two zeros
// after it appear as 0001101 and 0100111.
TEST(BarcodeEncode, EanSymbolLayout)
{
    struct Case {
        const char* value;
        const char* kind;
        std::string bars;
        int quiet_left, quiet_right, total;
        // Module indices counted from the first bar, not from the edge of the quiet zone.
        std::set<int> guards;
        // Start module, width in modules and text. The start may be negative: the leading EAN-13
        // digit at -9 lies in the left quiet zone.
        std::vector<TextGroup> groups;
    } cases[] = {
        /*0*/ { "4006381333931", "ean13",
            "101 0001101 0100111 0101111 0111101 0001001 0110011 01010 1000010 1000010 1000010 1110100 "
            "1000010 "
            "1100110 101",
            11, 7, 113, { 0, 1, 2, 45, 46, 47, 48, 49, 92, 93, 94 },
            { { -9, 7, "4" }, { 3, 42, "006381" }, { 50, 42, "333931" } } },
        /*1*/
        { "96385074", "ean8", "101 0001011 0101111 0111101 0110111 01010 1001110 1110010 1000100 1011100 101",
            7, 7, 81, { 0, 1, 2, 31, 32, 33, 34, 35, 64, 65, 66 },
            { { 3, 28, "9638" }, { 36, 28, "5074" } } },
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const Encoded encoded = encode(c.value);
        EXPECT_EQ(encoded.kind.toStdString(), c.kind) << "row " << i;
        EXPECT_EQ(encoded.bars, without_blanks(c.bars)) << "row " << i;
        EXPECT_EQ(encoded.quiet_left, c.quiet_left) << "row " << i;
        EXPECT_EQ(encoded.quiet_right, c.quiet_right) << "row " << i;
        EXPECT_EQ(encoded.total(), c.total) << "row " << i;
        EXPECT_EQ(encoded.guards, c.guards) << "row " << i;
        EXPECT_EQ(encoded.groups, c.groups) << "row " << i;
    }
    // The lower-level functions must agree with encode: modules completes 12 digits with their
    // check digit, and normalize drops spaces and does the same. Normalize knows EAN-13 lengths
    // only, so a valid EAN-8 number is an error there.
    EXPECT_EQ(modules("400638133393"), without_blanks(cases[0].bars));
    EXPECT_EQ(normalize("4006 3813 3393").toStdString(), "4006381333931");
    EXPECT_EQ(error_of([] { normalize("96385074"); }), "'96385074' באורך 8 - EAN-13 דורש 12 או 13 ספרות");
    EXPECT_EQ(TOTAL_MODULES, 113);

    // Each result owns its guard set: changing one touches neither another result nor the table.
    Encoded first = encode("4006381333931");
    const Encoded second = encode("4006381333931");
    EXPECT_EQ(first, second);
    // Module 50 is the first one after the centre guard 45 to 49, so the insertion really changes
    // the set. The inequality that follows also proves that comparing two results takes guards
    // into account.
    first.guards.insert(50);
    EXPECT_NE(first, second);
    EXPECT_EQ(second.guards, GUARDS);
    EXPECT_EQ(GUARDS.count(50), 0u);
}

// Values 104 and 105 start in set B or C, and 99 and 100 switch to C or B. B holds one character
// as its ASCII code less 32, C two digits. An odd run gives its first digit to B: "12345" is 104,
// 17, 99, 23, 45. The check value adds the start and each later value times its position: 104 +
// 1*17 + 2*99 + 3*23 + 4*45 = 568, and 568 mod 103 = 53.
TEST(BarcodeCode128, SymbolValuesCheckValueAndWidth)
{
    struct Case {
        const char* text;
        // Start and data values without the check value, which the loop appends from chk before
        // comparing.
        std::vector<int> vals;
        int chk;
        // Eleven per value, check included, plus 13 for the stop: "12345" has 6 values, so 66 + 13
        // = 79. Quiet zones are not counted.
        size_t modules;
    } cases[] = {
        /*0*/ { "0", { 104, 16 }, 17, 46 },
        /*1*/ { "00", { 105, 0 }, 2, 46 },
        /*2*/ { "12", { 105, 12 }, 14, 46 },
        /*3*/ { "123", { 104, 17, 18, 19 }, 8, 68 },
        /*4*/ { "1234", { 105, 12, 34 }, 82, 57 },
        /*5*/ { "12345", { 104, 17, 99, 23, 45 }, 53, 79 },
        /*6*/ { "123456", { 105, 12, 34, 56 }, 44, 68 },
        /*7*/ { "A123", { 104, 33, 17, 18, 19 }, 95, 79 },
        /*8*/ { "A1234", { 104, 33, 99, 12, 34 }, 95, 79 },
        /*9*/ { "A12345", { 104, 33, 17, 99, 23, 45 }, 64, 90 },
        /*10*/ { "A12345B", { 104, 33, 17, 99, 23, 45, 100, 34 }, 78, 112 },
        /*11*/ { "1234AB", { 105, 12, 34, 100, 33, 34 }, 66, 90 },
        /*12*/ { "a b", { 104, 65, 0, 66 }, 58, 68 },
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const Encoded encoded = encode(c.text, "code128");
        std::vector<int> expected = c.vals;
        expected.push_back(c.chk);
        EXPECT_EQ(code128_values(encoded.bars), expected) << "row " << i;
        EXPECT_EQ(encoded.bars.size(), c.modules) << "row " << i;
        // code128_values ignores the stop, so its pattern has to be checked separately.
        EXPECT_TRUE(encoded.bars.ends_with(C128_STOP)) << "row " << i;
        EXPECT_EQ(encoded.kind.toStdString(), "code128");
        EXPECT_EQ(encoded.text.toStdString(), c.text) << "row " << i;
        EXPECT_EQ(encoded.quiet_left, 10);
        EXPECT_EQ(encoded.quiet_right, 10);
        EXPECT_EQ(encoded.total(), int(c.modules) + 20) << "row " << i;
        EXPECT_TRUE(encoded.guards.empty());
        // Unlike EAN, the text forms a single group across the full width of the bars.
        EXPECT_EQ(encoded.groups, (std::vector<TextGroup> { { 0, int(c.modules), c.text } })) << "row " << i;
    }
}

TEST(BarcodeCode128, PatternTableIsWellFormed)
{
    // Three fixed entries anchor the table, since the structural checks below would still pass if
    // two rows were swapped.
    EXPECT_EQ(std::string(C128[0].data(), 11), "11011001100");
    EXPECT_EQ(std::string(C128[START_B].data(), 11), "11010010000");
    EXPECT_EQ(std::string(C128[START_C].data(), 11), "11010011100");
    std::set<std::string> seen;
    for (size_t value = 0; value < C128.size(); ++value) {
        const std::string pattern(C128[value].data(), 11);
        // Three bars and three spaces, bar first, and an even number of bar modules (the parity rule).
        int edges = 0, dark = 0;
        for (size_t m = 0; m < 11; ++m) {
            dark += pattern[m] == '1';
            // Counts colour changes inside the pattern; m > 0 keeps the look back within the
            // string. Five changes make six runs, and with a bar first and a space last these are
            // three bars and three spaces. Value 0, 11011001100, has runs of 2, 1, 2, 2, 2, 2 and
            // six dark modules.
            edges += m > 0 && pattern[m] != pattern[m - 1];
        }
        EXPECT_EQ(pattern.front(), '1') << value;
        EXPECT_EQ(pattern.back(), '0') << value;
        EXPECT_EQ(edges, 5) << value;
        EXPECT_EQ(dark % 2, 0) << value;
        // insert reports false for a pattern already in the set. Uniqueness is what lets
        // code128_values map bars back to one value.
        EXPECT_TRUE(seen.insert(pattern).second) << "duplicate pattern at " << value;
    }
}

// The independent judge: every symbol drawn at three dots a module must read back through ZXing with
// the same text and symbology, and a Code 128 symbol as plain text, never as GS1.
TEST(BarcodeDecode, SymbolsReadBackThroughZXing)
{
    struct Case {
        Value raw;
        const char* key;
        ZXing::BarcodeFormat format;
        // Can differ from the input: a missing check digit is added, and Arabic-Indic digits come
        // back as ASCII, because bars carry only the digit's value.
        std::string decoded;
    } cases[] = {
        /*0*/ { "4006381333931", "auto", ZXing::BarcodeFormat::EAN13, "4006381333931" },
        /*1*/ { "729000000001", "auto", ZXing::BarcodeFormat::EAN13, "7290000000015" },
        /*2*/ { "0012345678905", "ean13", ZXing::BarcodeFormat::EAN13, "0012345678905" },
        /*3*/
        { "\u0667\u0662\u0669\u0660\u0660\u0660\u0660\u0660\u0660\u0660\u0660\u0661", "auto",
            ZXing::BarcodeFormat::EAN13, "7290000000015" },
        /*4*/ { "9638507", "auto", ZXing::BarcodeFormat::EAN8, "96385074" },
        /*5*/ { "0", "code128", ZXing::BarcodeFormat::Code128, "0" },
        /*6*/ { "00", "code128", ZXing::BarcodeFormat::Code128, "00" },
        /*7*/ { "12", "code128", ZXing::BarcodeFormat::Code128, "12" },
        /*8*/ { "123", "code128", ZXing::BarcodeFormat::Code128, "123" },
        /*9*/ { "1234", "code128", ZXing::BarcodeFormat::Code128, "1234" },
        /*10*/ { "12345", "code128", ZXing::BarcodeFormat::Code128, "12345" },
        /*11*/ { "123456", "code128", ZXing::BarcodeFormat::Code128, "123456" },
        /*12*/ { "A123", "code128", ZXing::BarcodeFormat::Code128, "A123" },
        /*13*/ { "A1234", "code128", ZXing::BarcodeFormat::Code128, "A1234" },
        /*14*/ { "A12345", "code128", ZXing::BarcodeFormat::Code128, "A12345" },
        /*15*/ { "A12345B", "code128", ZXing::BarcodeFormat::Code128, "A12345B" },
        /*16*/ { "1234AB", "code128", ZXing::BarcodeFormat::Code128, "1234AB" },
        /*17*/ { "a b", "code128", ZXing::BarcodeFormat::Code128, "a b" },
        /*18*/ { "10122", "auto", ZXing::BarcodeFormat::Code128, "10122" },
        /*19*/ { "4006381333931", "code128", ZXing::BarcodeFormat::Code128, "4006381333931" },
        /*20*/ { "X12345678Y123456789", "auto", ZXing::BarcodeFormat::Code128, "X12345678Y123456789" },
        /*21*/
        { "!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~", "auto", ZXing::BarcodeFormat::Code128,
            "!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~" },
        /*22*/
        { "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", "auto", ZXing::BarcodeFormat::Code128,
            "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz" },
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const auto results = test::decode_all(test::draw_modules(encode(c.raw, c.key)));
        // Exactly one symbol is required before results[0] is touched. It also catches a drawing
        // in which the decoder sees a second, false symbol.
        ASSERT_EQ(results.size(), 1u) << "row " << i;
        EXPECT_EQ(results[0].text.toStdString(), c.decoded) << "row " << i;
        EXPECT_EQ(test::format_name(results[0].format), test::format_name(c.format)) << "row " << i;
        if (c.format == ZXing::BarcodeFormat::Code128) {
            EXPECT_EQ(results[0].symbology_identifier, "]C0") << "row " << i;
            EXPECT_NE(results[0].content_type, ZXing::ContentType::GS1) << "row " << i;
        }
    }
}

// A wrong 13th digit is printed as given; a scanner sees a checksum error on that very text.
TEST(BarcodeDecode, KeptWrongCheckDigitReadsAsChecksumError)
{
    const Encoded encoded = encode("7290000000017");
    // By default the decoder leaves out symbols that fail their check, so the same drawing gives
    // nothing here and one result once errors are requested. The right digit would be 5, as
    // CheckDigit shows for 729000000001.
    EXPECT_TRUE(test::decode_all(test::draw_modules(encoded)).empty());
    const auto results = test::decode_all(test::draw_modules(encoded), true);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].text.toStdString(), "7290000000017");
    EXPECT_EQ(results[0].format, ZXing::BarcodeFormat::EAN13);
    EXPECT_EQ(results[0].error, ZXing::Error::Type::Checksum);
}

// Any of the 103 check values may end a symbol, so each pattern must read correctly in that place:
// two-character texts are chosen to reach every check value once, and each must decode.
TEST(BarcodeDecode, EveryCheckValuePatternReads)
{
    std::map<int, std::string> text_for_check;
    for (char first = ' '; first <= '~'; ++first)
        for (char second = ' '; second <= '~'; ++second) {
            // The check formula for two set B characters at positions 1 and 2: "!!" gives (104 + 1
            // + 2) mod 103 = 4. It would not hold for two digits, which encode in set C, but none
            // are picked: '!' as first character yields 94 different values and '"' supplies the
            // other nine.
            const int chk = (START_B + (first - 32) + 2 * (second - 32)) % 103;
            // The first pair found for a value is kept. Pairs with a space are skipped, because
            // clean would trim it and the encoded text would no longer match the computed value.
            if (!text_for_check.count(chk) && first != ' ' && second != ' ')
                text_for_check[chk] = std::string { first, second };
        }
    // Proves that the search reached the full range 0 to 102; otherwise the loop below would
    // quietly test fewer patterns.
    ASSERT_EQ(text_for_check.size(), 103u);
    for (const auto& [chk, text] : text_for_check) {
        const auto results
            = test::decode_all(test::draw_modules(encode(QString::fromLatin1(text), "code128")));
        ASSERT_EQ(results.size(), 1u) << "check value " << chk;
        EXPECT_EQ(results[0].text.toStdString(), text) << "check value " << chk;
    }
}

TEST(BarcodeEncode, SymbologyTableOrder)
{
    const std::vector<std::pair<std::string, std::string>> expected {
        { "auto", "אוטומטי" },
        { "ean13", "EAN-13" },
        { "ean8", "EAN-8" },
        { "code128", "Code 128" },
    };
    // The sizes must agree before the loop indexes both lists with the same i. Position matters as
    // well as content, so reordering the table fails this test.
    ASSERT_EQ(SYMBOLOGIES.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(SYMBOLOGIES[i].key, expected[i].first);
        EXPECT_EQ(SYMBOLOGIES[i].display_name, expected[i].second);
    }
}
