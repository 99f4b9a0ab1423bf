/*
 * Checks reading a CSV file layer by layer: bytes become text and an encoding name, a sample of
 * the text gives a dialect, text and dialect give a table, and a path goes in at one end and the
 * table comes out at the other. Most tests walk an array of cases and put the case index in the
 * failure message, matching the numbers beside the entries. Tables are reduced to plain nested
 * texts before they are compared. The later tests go through real files, either stored fixtures or
 * ones written to a temporary folder.
 */
#include "core/datasource/data_error.h"
#include "core/datasource/reader_csv.h"
#include "tests/core/printing/qt_printers.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace orvanta;

namespace {

using Rows = std::vector<std::vector<QString>>;

// Keeps the table's shape: a row without cells becomes an empty inner vector, which differs from a
// row holding one empty text. The parser tests depend on that difference.
Rows texts_of(const Table& table)
{
    Rows rows;
    for (const TableRow& row : table) {
        std::vector<QString> texts;
        for (const Value& cell : row) {
            // An EXPECT and not an ASSERT, because gtest's fatal assertions return without a value
            // and cannot stand in a function that returns Rows.
            EXPECT_TRUE(cell.is_text()) << "CSV cells are always texts";
            // A cell of another type has already failed the check above; the empty text holds its
            // place so the later columns still line up.
            texts.push_back(cell.is_text() ? cell.text() : QString());
        }
        rows.push_back(texts);
    }
    return rows;
}

QString fixture(const char* name)
{
    // The two literals are joined at compile time, so ORVANTA_FIXTURES has to be defined as a
    // string literal and not as a variable.
    return QStringLiteral(ORVANTA_FIXTURES "/csv/") + QString::fromUtf8(name);
}

} // namespace

// The encoding name shows which attempt won: UTF-8 with an optional byte order mark, then
// Windows-1255, then ISO-8859-8, and last UTF-8 with U+FFFD in place of bad bytes. Plain and empty
// input also report utf-8-sig.
TEST(DecodeCsv, TriesEachEncodingStrictlyInTurn)
{
    struct Case {
        QByteArray bytes;
        const char* text;
        const char* encoding;
    } cases[] = {
        /*0*/ { "", "", "utf-8-sig" },
        /*1*/ { "\xEF\xBB\xBF", "", "utf-8-sig" },
        /*2*/ { "\xEF\xBB\xBF\xD7\xA9,a", "ש,a", "utf-8-sig" },
        /*3*/
        { "\xEF\xBB\xBF\xEF\xBB\xBF"
          "a",
            "\uFEFF"
            "a",
            "utf-8-sig" }, // only one mark goes
        /*4*/ { "\xF9\xEC\xE5\xED", "שלום", "cp1255" },
        // one code point a byte: bet and dagesh stay two, never the composed U+FB31
        /*5*/ { "\xE1\xCC", "\u05D1\u05BC", "cp1255" },
        /*6*/ { "\xA4\x80\xFD", "\u20AA\u20AC\u200E", "cp1255" },
        // an overlong form and an encoded surrogate are no UTF-8
        /*7*/ { "\xC0\x80", "\u05B0\u20AC", "cp1255" },
        /*8*/ { "\xED\xA0\x80", "\u05DD\u00A0\u20AC", "cp1255" },
        /*9*/ { "\xF4\x90\x80\x80", "\u05E4\u0090\u0080\u0080", "iso8859-8" },
        // bytes Windows-1255 leaves undefined go to ISO-8859-8
        /*10*/ { "\xDF\xE0", "\u2017\u05D0", "iso8859-8" },
        /*11*/ { "\x81\xE0", "\u0081\u05D0", "iso8859-8" },
        /*12*/ { "\xCA", "\uFFFD", "utf-8-replace" },
        /*13*/ { "a\xFF\xE0", "a\uFFFD\uFFFD", "utf-8-replace" },
        /*14*/ { QByteArray("a\0b", 3), "a", "utf-8-sig" },
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        const DecodedText decoded = decode_csv(c.bytes);
        QString expected = QString::fromUtf8(c.text);
        // Case 14 has a NUL in the middle, and a const char* ends there, so its table entry says
        // only "a". The real expectation of three characters is built here with an explicit
        // length. Inserting a case before it means changing this index.
        if (i == 14) expected = QString(u"a\0b"_qs.data(), 3);
        EXPECT_EQ(decoded.text, expected) << "case " << i;
        EXPECT_EQ(decoded.encoding, QString::fromUtf8(c.encoding)) << "case " << i;
    }
}

TEST(DecodeCsv, SingleByteTablesMapEveryHebrewLetter)
{
    QByteArray letters;
    // The counter is an int because a signed char could never reach 0xFA. The range E0 to FA gives
    // 27 bytes, matching the 27 code points from U+05D0 to U+05EA below.
    for (int b = 0xE0; b <= 0xFA; ++b)
        letters += char(b);
    QString expected;
    for (char16_t c = 0x05D0; c <= 0x05EA; ++c)
        expected += QChar(c);
    EXPECT_EQ(decode_csv(letters).text, expected);
    // Windows-1255 leaves DF undefined, so this one byte sends the whole input to ISO-8859-8. The
    // same letters are thereby checked against the second table too.
    EXPECT_EQ(decode_csv(letters + "\xDF").text, expected + QChar(0x2017));
}

TEST(SniffCsv, GuessesDelimiterQuoteAndSpacing)
{
    struct Case {
        const char* sample;
        // Empty when no dialect can be guessed. In case 17 one line of eleven lacks the comma, and
        // that is enough for no guess.
        std::optional<CsvDialect> expected;
    } cases[] = {
        /*0*/ { "a,b,c\n1,2,3\n", CsvDialect { u',', u'"', false, false } },
        /*1*/ { "a;b;c\n1;2;3\n", CsvDialect { u';', u'"', false, false } },
        /*2*/ { "a\tb\n1\t2\n", CsvDialect { u'\t', u'"', false, false } },
        /*3*/ { "a|b\n1|2\n", CsvDialect { u'|', u'"', false, false } },
        /*4*/ { "a\nb\nc\n", std::nullopt },
        /*5*/ { "", std::nullopt },
        /*6*/ { "\"a\",\"b\"\n\"1\",\"2\"\n", CsvDialect { u',', u'"', false, false } },
        /*7*/ { "a; b; c\n1; 2; 3", CsvDialect { u';', u'"', false, true } },
        // a delimiter next to quoted fields beats one that occurs on every line
        /*8*/ { "1,\"a;b\",2\n3,\"c;d\",4\n", CsvDialect { u',', u'"', false, false } },
        /*9*/ { "name;price\nmilk;12,5\nbread;8,9\n", CsvDialect { u';', u'"', false, false } },
        /*10*/ { "a,\"he said \"\"hi\"\"\",c\n", CsvDialect { u',', u'"', true, false } },
        /*11*/ { "a|b,c\nd|e,f\ng|h\n", CsvDialect { u'|', u'"', false, false } },
        /*12*/ { "x;y\n1;2\n3;4,5\n6;7\n", CsvDialect { u';', u'"', false, false } },
        // equally good: comma before tab before semicolon
        /*13*/ { "a,b\tc\n1,2\t3\n", CsvDialect { u',', u'"', false, false } },
        /*14*/ { "a;b|c\nd;e|f\n", CsvDialect { u';', u'"', false, false } },
        /*15*/ { "'a';'b'\n'c';'d'\n", CsvDialect { u';', u'\'', false, false } },
        /*16*/ { "a, \"b,c\"\n", CsvDialect { u',', u'"', false, true } },
        /*17*/ { "a,b\n1\n2,3\n4,5\n6,7\n8,9\n10,11\n12,13\n14,15\n16,17\n18,19\n", std::nullopt },
        /*18*/ { "name\n\"Cohen, Dan\"\n\"Levi, Ron\"\n", std::nullopt },
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        const auto dialect = sniff_csv_dialect(QString::fromUtf8(c.sample));
        // Must stop the test on a mismatch, since the lines below dereference both optionals. When
        // both are empty there is nothing more to compare.
        ASSERT_EQ(dialect.has_value(), c.expected.has_value()) << "case " << i;
        if (!dialect) continue;
        EXPECT_EQ(dialect->delimiter, c.expected->delimiter) << "case " << i;
        EXPECT_EQ(dialect->quote, c.expected->quote) << "case " << i;
        EXPECT_EQ(dialect->double_quote, c.expected->double_quote) << "case " << i;
        EXPECT_EQ(dialect->skip_initial_space, c.expected->skip_initial_space) << "case " << i;
    }
}

TEST(SniffCsv, LooksOnlyAtTheStartOfTheText)
{
    QString text;
    // Fills the whole sniffing window with semicolon lines, so the comma lines added next start at
    // or after its end. With less text here they would be sampled as well.
    while (text.size() < CSV_SNIFF_CHARS)
        text += u"a;b;c\n"_qs;
    for (int i = 0; i < 1000; ++i)
        text += u"a,b,c,d\n"_qs;
    EXPECT_EQ(csv_dialect_of(text).delimiter, u';');
    // Where sniffing finds no delimiter, csv_dialect_of falls back to the default dialect instead
    // of reporting a failure.
    EXPECT_EQ(csv_dialect_of(u"only\none\ncolumn"_qs), CsvDialect());
}

// Fields lose the white space around them, no-break and em spaces included. A blank line is a row
// without cells, while a line of spaces is a row with one empty cell. A final line break adds no
// row.
TEST(ParseCsv, RecordsAndFields)
{
    const CsvDialect standard;
    CsvDialect single_quotes = standard; // a quote inside a quoted field ends the quoted part
    // Case 14 uses this: in "a""b" the second quote closes the quoted part, and what follows is
    // read literally, giving a"b".
    single_quotes.double_quote = false;
    CsvDialect spaced = standard;
    // Cases 16 and 17 read the same text. With this flag the quote after the space opens a quoted
    // field, so b,c stays whole; without it the quote is an ordinary character and the comma
    // splits.
    spaced.skip_initial_space = true;
    struct Case {
        const char* text;
        CsvDialect dialect;
        Rows expected;
    } cases[] = {
        /*0*/ { "", standard, {} },
        /*1*/ { "a,b\n1,2", standard, { { "a", "b" }, { "1", "2" } } },
        /*2*/ { "a,b\r\n1,2\r\n", standard, { { "a", "b" }, { "1", "2" } } },
        /*3*/ { "a\n\nb\n\n\n", standard, { { "a" }, {}, { "b" }, {}, {} } },
        /*4*/ { "a\n   \nb", standard, { { "a" }, { "" }, { "b" } } },
        /*5*/ { " 12.50 ,\t\u00a0x\u2003", standard, { { "12.50", "x" } } },
        /*6*/ { "a,", standard, { { "a", "" } } },
        /*7*/ { ",,", standard, { { "", "", "" } } },
        /*8*/ { "\"a,b\",\"c\nd\"", standard, { { "a,b", "c\nd" } } },
        /*9*/ { "\"he said \"\"hi\"\"\",x", standard, { { "he said \"hi\"", "x" } } },
        /*10*/ { "\"\"", standard, { { "" } } },
        // malformed quoting reads on without losing text
        /*11*/ { "a\"b,c", standard, { { "a\"b", "c" } } },
        /*12*/ { "\"a\"b,c", standard, { { "ab", "c" } } },
        /*13*/ { "\"abc\ndef,g", standard, { { "abc\ndef,g" } } },
        /*14*/ { "\"a\"\"b\"", single_quotes, { { "a\"b\"" } } },
        // a bare carriage return ends a line like a line feed
        /*15*/ { "a\rb\r\rc", standard, { { "a" }, { "b" }, {}, { "c" } } },
        /*16*/ { "a, \"b,c\"", spaced, { { "a", "b,c" } } },
        /*17*/ { "a, \"b,c\"", standard, { { "a", "\"b", "c\"" } } },
        /*18*/ { "\"a\r\nb\"\r\n", standard, { { "a\r\nb" } } },
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        EXPECT_EQ(texts_of(parse_csv(QString::fromUtf8(c.text), c.dialect)), c.expected) << "case " << i;
    }
    // A NUL character is data like any other.
    const QString with_nul = QString(u"a\0b,c"_qs.data(), 5);
    // The length 5 is given explicitly because the cases above pass through const char*, which
    // would cut the text at the NUL.
    EXPECT_EQ(texts_of(parse_csv(with_nul, standard)), (Rows { { QString(u"a\0b"_qs.data(), 3), "c" } }));
}

// Blank records count towards the limit: with 4, the rows are 1, the empty one, 3 and 4. Zero
// means no limit, and a limit above the row count changes nothing.
TEST(ParseCsv, StopsAfterMaxRows)
{
    const QString text = u"1\n\n3\n4\n5"_qs;
    EXPECT_EQ(parse_csv(text, CsvDialect(), 2).size(), 2u);
    EXPECT_EQ(parse_csv(text, CsvDialect(), 4).size(), 4u);
    EXPECT_EQ(parse_csv(text, CsvDialect(), 0).size(), 5u);
    EXPECT_EQ(parse_csv(text, CsvDialect(), 99).size(), 5u);
}

// The workbooks' cell limit, here with a small limit: a record without fields takes a row's place
// and counts as one cell, so a file of nothing but line breaks is bounded too.
TEST(ParseCsv, RefusesMoreCellsThanTheLimit)
{
    struct Case {
        const char* text;
        // Exactly four cells are still accepted; the fifth is refused. Case 2 adds up to four as
        // two texts and two empty records.
        bool refused;
    } cases[] = {
        /*0*/ { "a,b\nc,d", false },
        /*1*/ { "a,b\nc,d,e", true },
        /*2*/ { "a\n\nb\n\n", false }, // two empty records
        /*3*/ { "\n\n\n\n\n", true },
        /*4*/ { ",,,,", true }, // one record of five empty fields
        /*5*/ { "\"a,b,c,d,e\"", false },
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        try {
            const Table table = parse_csv(QString::fromUtf8(cases[i].text), CsvDialect(), 0, 4);
            // Reached only when nothing was thrown, so it fails for a case that should have been
            // refused.
            EXPECT_FALSE(cases[i].refused) << "case " << i << " read " << table.size() << " rows";
        } catch (const ReaderError& error) {
            EXPECT_TRUE(cases[i].refused) << "case " << i;
            EXPECT_STREQ(error.what(), "the file holds more than 4 cells") << "case " << i;
        }
    }
    // max_rows stops the reading before the limit is reached
    EXPECT_EQ(parse_csv(u"a,b\nc,d\ne,f"_qs, CsvDialect(), 2, 4).size(), 2u);
}

TEST(ReadCsv, Fixtures)
{
    struct Case {
        const char* file;
        const char* encoding;
        Rows expected;
    } cases[] = {
        /*0*/ { "utf8_comma.csv", "utf-8-sig",
            { { "שם", "מחיר", "ברקוד" }, { "חלב 3%", "12.50", "7290000000001" },
                { "לחם אחיד", "8.90", "" } } },
        /*1*/
        { "utf8_bom_semicolon.csv", "utf-8-sig",
            { { "שם", "מחיר" }, { "מלח", "3,5" }, { "סוכר", "" }, {}, { "קמח", "4,9" } } },
        /*2*/
        { "cp1255_tab.txt", "cp1255",
            { { "שם", "מחיר", "הערה" }, { "גבינה צהובה", "₪21.90", "בְּרָכָה" }, { "יוגורט", "5", "" } } },
        /*3*/
        { "iso8859_8_pipe.csv", "iso8859-8", { { "קוד", "שם" }, { "1", "‗מבצע‗" }, { "2", "שמן זית" } } },
        /*4*/ { "one_column.csv", "utf-8-sig", { { "מוצר" }, { "חלב" }, { "Cohen, Dan" }, { "לחם" } } },
        /*5*/
        { "quoted.csv", "utf-8-sig",
            { { "name", "remark" }, { "Olive oil, 1 l", "said \"extra virgin\"" }, { "two\nlines", "x" } } },
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const QString path = fixture(cases[i].file);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "case " << i;
        // Decoded separately because the table from read_csv does not tell which encoding was
        // used.
        EXPECT_EQ(decode_csv(file.readAll()).encoding, QString::fromUtf8(cases[i].encoding)) << "case " << i;
        // No dialect is passed, so read_csv has to find the semicolon, tab or pipe itself; a price
        // such as 3,5 must stay one cell.
        EXPECT_EQ(texts_of(read_csv(path)), cases[i].expected) << "case " << i;
    }
}

TEST(ReadCsv, FailuresCarryTheCauseInHebrew)
{
    QTemporaryDir dir;
    try {
        // filePath only builds the name and creates nothing, so the file is truly absent.
        read_csv(dir.filePath("missing.csv"));
        FAIL() << "no error";
    } catch (const ReaderError& error) {
        EXPECT_STREQ(error.what(), "הקובץ או התיקייה לא נמצאו");
    }
    try {
        read_csv(dir.path());
        FAIL() << "no error";
    } catch (const ReaderError& error) {
        EXPECT_STREQ(error.what(), "זו תיקייה ולא קובץ");
    }
}

// Large and hostile inputs must finish with some table, never crash or hang.
TEST(ReadCsv, LargeAndHostileInputs)
{
    QTemporaryDir dir;
    struct Case {
        const char* name;
        QByteArray bytes;
        // An unclosed quote takes in all later line breaks, hence one row in case 1. In case 4
        // each repeat ends by opening a quote after its comma, so its line break falls inside a
        // field and the record runs on.
        size_t rows;
    } cases[] = {
        /*0*/ { "long_line.csv", QByteArray("abcdefghi,").repeated(1024 * 1024), 1 }, // one 10 MB line
        /*1*/ { "open_quote.csv", "\"" + QByteArray("abc,def\n").repeated(1024 * 1024), 1 },
        /*2*/ { "nul.csv", QByteArray("a\0b,c\n", 6).repeated(256 * 1024), 256 * 1024 },
        /*3*/ { "cr.csv", QByteArray("a;b\r").repeated(256 * 1024), 256 * 1024 },
        /*4*/ { "quotes.csv", QByteArray("\"\"\"a\"b\"\",\"\n").repeated(256 * 1024), 1 },
        /*5*/ { "cp1255.csv", QByteArray("\xF9\xED,\xEE\xE7\xE9\xF8\n").repeated(256 * 1024), 256 * 1024 },
#if !defined(__SANITIZE_ADDRESS__)
        // 20 MB of ordinary rows (too slow for the sanitizer build; the benchmark reads 50 MB)
        /*6*/
        { "big.csv", QByteArray("7290000000001,\xD7\x97\xD7\x9C\xD7\x91 3%,12.50\n").repeated(640 * 1024),
            640 * 1024 },
#endif
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        const QString path = dir.filePath(c.name);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.bytes);
        // Closing flushes the buffered bytes; read_csv opens the path anew and could otherwise see
        // a shorter file.
        file.close();
        EXPECT_EQ(read_csv(path).size(), c.rows) << "case " << i;
    }
}
