#include "core/datasource/reader_csv_stream.h"

#include "core/datasource/data_error.h"
#include "core/datasource/reader_csv.h"
#include "platform/process_memory.h"
#include "tests/support/second_program.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace orvanta {
namespace {

// The reading the piecewise reader must agree with: the whole file decoded, the dialect guessed
// from the text, the text parsed.
Table whole_text_table(const QByteArray& bytes, long max_rows = 0)
{
    const QString text = decode_csv(bytes).text;
    return parse_csv(text, csv_dialect_of(text), max_rows);
}

QString write_file(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) ADD_FAILURE() << "cannot write " << path.toStdString();
    return path;
}

// One mismatch is enough to tell which row differs.
void expect_same_table(const Table& got, const Table& expected, const std::string& where)
{
    ASSERT_EQ(got.size(), expected.size()) << where;
    for (size_t r = 0; r < got.size(); ++r)
        ASSERT_EQ(got[r], expected[r]) << where << ", row " << r;
}

QByteArray file_bytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(ReadCsvInPieces, FixturesGiveTheWholeTextTables)
{
    const QDir folder(QStringLiteral(ORVANTA_FIXTURES "/csv"));
    const QStringList files = folder.entryList(QDir::Files);
    ASSERT_GE(files.size(), 5);
    for (const QString& name : files) {
        if (name.endsWith(QLatin1String(".md"))) continue;
        const QByteArray bytes = file_bytes(folder.filePath(name));
        const std::optional<Table> table = read_csv_in_pieces(folder.filePath(name));
        ASSERT_TRUE(table.has_value()) << name.toStdString();
        expect_same_table(*table, whole_text_table(bytes), name.toStdString());
        for (const long max_rows : { 1L, 2L })
            expect_same_table(*read_csv_in_pieces(folder.filePath(name), max_rows), whole_text_table(bytes, max_rows),
                name.toStdString() + " max " + std::to_string(max_rows));
    }
}

// Files of more than one piece (1 MiB, a multiple of the piece size), with what a cut could break placed right at the
// cut: a CR LF, a Hebrew letter, an emoji, a doubled quote, a quoted line break; then files whose
// encoding is decided by a byte far behind the rows asked for.
TEST(ReadCsvInPieces, PieceBoundariesAndLateEncodingBytes)
{
    const qsizetype piece = qsizetype(1) << 20;
    auto filler_to = [](qsizetype size) {
        QByteArray rows;
        for (int i = 0; rows.size() < size; ++i)
            rows += "7290000" + QByteArray::number(i) + ",name " + QByteArray::number(i % 7) + ",12.50\n";
        rows.truncate(size - 1);
        rows += '\n';
        return rows;
    };
    struct Case {
        const char* name;
        qsizetype cut_offset; // where the tail starts, counted back from the first piece's end
        QByteArray tail;
        long max_rows;
        QByteArray head = {}; // the first row; its letters read apart in each encoding
    };
    const Case cases[] = {
        /* 0 */ { "crlf", 4, "a,b\r\nc,d\r\n", 0 },
        /* 1 */ { "lone_cr", 4, "a,b\rc,d\r\r", 0 },
        /* 2 */ { "hebrew_letter", 5, "x,\xD7\x97\xD7\x9C\xD7\x91\xD7\x94,\xE2\x82\xAA" "5\n", 0 },
        /* 3 */ { "emoji", 4, "x,\xF0\x9F\x8D\x9E,y\n", 0 },
        /* 4 */ { "doubled_quote", 5, "x,\"a\"\"b\",c\n", 0 },
        /* 5 */ { "quoted_break", 5, "x,\"a\r\nb\",c\n", 0 },
        /* 6 */ { "plain_run_across", 2, "abcdefgh,\xC2\xA0 ijk \xC2\xA0\n", 0 },
        /* 7 */ { "late_cp1255_byte", 2, "x,\xF9\xED\n", 3, "\xD7\xA9,b,c\n" },
        /* 8 */ { "late_bad_utf8_max_rows", 2, "x,\xD7\n", 5, "\xD7\xA9,b,c\n" },
        /* 9 */ { "late_iso_byte", 2, "x,\xDF\xE0\n", 4, "\xDF\xA2,b,c\n" },
        /* 10 */ { "unclosed_quote_at_end", 2, "x,\"abc\ndef", 0 },
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        const QByteArray first_piece = (c.head + filler_to(piece)).left(piece - c.cut_offset);
        const QByteArray bytes = first_piece + c.tail + filler_to(piece / 2);
        const QString path = write_file(dir, QString::fromUtf8(c.name) + QStringLiteral(".csv"), bytes);
        const std::optional<Table> table = read_csv_in_pieces(path, c.max_rows);
        ASSERT_TRUE(table.has_value()) << c.name;
        expect_same_table(*table, whole_text_table(bytes, c.max_rows), c.name);
    }
}

// Short texts of the characters that steer a CSV parser, in random order: the piecewise reader
// must split and trim exactly as the whole-text parser does, in every encoding.
TEST(ReadCsvInPieces, RandomTextsAgreeWithTheWholeTextParser)
{
    const QByteArray plain[] = { "a", "bc", ",", ";", "\t", "|", "\"", "'", "\r", "\n", "\r\n", " ", "  ", "12.5" };
    // Every other text adds UTF-8 letters and spaces, or bytes of the single-byte code pages.
    const QByteArray utf8[] = { "\xD7\x90", "\xC2\xA0", "\xE2\x80\x83", "\xF0\x9F\x8D\x9E" };
    const QByteArray single_byte[] = { "\xE0", "\xF9", "\xDF", "\xA4", "\xA0" };
    QRandomGenerator random(20261217);
    QTemporaryDir dir;
    int decoded_in_pieces = 0;
    for (int round = 0; round < 400; ++round) {
        QByteArray bytes = round % 5 == 0 ? QByteArray("\xEF\xBB\xBF") : QByteArray();
        const int count = int(random.bounded(1, 60));
        for (int i = 0; i < count; ++i) {
            const int pick = int(random.bounded(int(std::size(plain)) + 4));
            if (pick < int(std::size(plain)))
                bytes += plain[pick];
            else if (round % 2 == 0)
                bytes += utf8[pick - int(std::size(plain))];
            else
                bytes += single_byte[random.bounded(int(std::size(single_byte)))];
        }
        const QString path = write_file(dir, QStringLiteral("r%1.csv").arg(round), bytes);
        const std::optional<Table> table = read_csv_in_pieces(path);
        if (!table) {
            EXPECT_EQ(decode_csv(bytes).encoding, QStringLiteral("utf-8-replace")) << bytes.toHex().toStdString();
            continue;
        }
        ++decoded_in_pieces;
        expect_same_table(*table, whole_text_table(bytes), bytes.toHex().toStdString());
        const long max_rows = long(random.bounded(1, 4));
        expect_same_table(*read_csv_in_pieces(path, max_rows), whole_text_table(bytes, max_rows),
            bytes.toHex().toStdString() + " max " + std::to_string(max_rows));
        // Pieces of a few bytes on several threads: most cuts fall inside quoted fields, line ends
        // and characters, so guessed record starts are often wrong and must be put right.
        const CsvPieces small { size_t(1 + round % 7), 1 + round % 4 };
        const std::string where = bytes.toHex().toStdString() + " pieces of " + std::to_string(small.piece_bytes);
        expect_same_table(*read_csv_in_pieces(path, 0, MAX_TABLE_CELLS, small), whole_text_table(bytes), where);
        expect_same_table(*read_csv_in_pieces(path, max_rows, MAX_TABLE_CELLS, small),
            whole_text_table(bytes, max_rows), where + " max " + std::to_string(max_rows));
    }
    EXPECT_GT(decoded_in_pieces, 350);
}

// Records of many lines (quoted line breaks, quotes inside) cut into pieces of every size on
// several threads: the table and the encoding decision are those of the whole text.
TEST(ReadCsvInPieces, SmallPiecesOnSeveralThreads)
{
    QByteArray utf8 = "\xEF\xBB\xBF\"\xD7\xA9\xD7\x9D\",\"price\"\r\n";
    for (int i = 0; i < 60; ++i) {
        utf8 += "\"line " + QByteArray::number(i) + "\nnext \"\"q\"\"\r\nend\",\xE2\x82\xAA" + QByteArray::number(i * 3);
        utf8 += i % 5 == 0 ? "\r" : i % 7 == 0 ? "\n\n" : "\r\n";
        if (i % 11 == 0) utf8 += "x,\"unclosed ,\nstill\",\"\"\n";
    }
    QByteArray cp1255 = utf8.mid(3);
    cp1255.replace("\xD7\xA9\xD7\x9D", "\xF9\xED").replace("\xE2\x82\xAA", "\xA4");
    QByteArray late_cp1255 = utf8.mid(3);
    late_cp1255.replace("\xD7\xA9\xD7\x9D", "name").replace("\xE2\x82\xAA", "NIS ");
    late_cp1255 += "a,\xF9\n";
    const QByteArray tail_quote = utf8 + "\"never closed,\n\n\r\nstill the same field";
    QTemporaryDir dir;
    const struct {
        const char* name;
        QByteArray bytes;
    } files[] = { { "utf8", utf8 }, { "cp1255", cp1255 }, { "late_cp1255", late_cp1255 }, { "tail_quote", tail_quote } };
    for (const auto& file : files) {
        const QString path = write_file(dir, QString::fromUtf8(file.name) + QStringLiteral(".csv"), file.bytes);
        for (const size_t piece_bytes : { size_t(1), size_t(2), size_t(3), size_t(5), size_t(8), size_t(13), size_t(64), size_t(1000) })
            for (const int threads : { 1, 2, 5 })
                for (const long max_rows : { 0L, 7L }) {
                    const std::string where = std::string(file.name) + " pieces of " + std::to_string(piece_bytes)
                        + " on " + std::to_string(threads) + " max " + std::to_string(max_rows);
                    const std::optional<Table> table
                        = read_csv_in_pieces(path, max_rows, MAX_TABLE_CELLS, CsvPieces { piece_bytes, threads });
                    ASSERT_TRUE(table.has_value()) << where;
                    expect_same_table(*table, whole_text_table(file.bytes, max_rows), where);
                }
    }
}

// Equal texts of a column are shared through a lookup that grows with the distinct texts seen: a
// column of more distinct texts than the lookup ever holds, a small set padded with blanks, codes
// that never repeat, texts too long to be looked up, and a short text that came in a long field of
// blanks. Every cell is the text it was written as, whatever the threads and pieces.
TEST(ReadCsvInPieces, SharedTextsKeepEveryCellItsOwnText)
{
    constexpr int ROWS = 60000;
    std::vector<std::vector<QString>> expected;
    QByteArray bytes;
    for (int i = 0; i < ROWS; ++i) {
        const int many = int((std::int64_t(i) * 7919) % 40000); // 40,000 texts, each met once or twice
        std::vector<QString> row {
            QStringLiteral("קוד-%1").arg(i),
            QStringLiteral("מוצר %1").arg(many),
            QStringLiteral("ערך %1").arg(i % 300),
            QStringLiteral(
                "רכיבים ארוכים מאוד: קמח מלא מים מלח ים שמרים סוכר חום שמן זית כתית מעולה ותבלינים %1")
                .arg(i % 50),
            QStringLiteral("ק"),
        };
        expected.push_back(row);
        QByteArray line = row[0].toUtf8() + ',' + row[1].toUtf8() + ",  " + row[2].toUtf8()
            + QByteArray(i % 3, ' ') + ',' + row[3].toUtf8() + ',';
        line
            += i % 997 == 0 ? QByteArray(9000, ' ') + row[4].toUtf8() + QByteArray(10, ' ') : row[4].toUtf8();
        bytes += line + '\n';
    }
    QTemporaryDir dir;
    const QString path = write_file(dir, QStringLiteral("shared.csv"), bytes);
    for (const CsvPieces pieces : { CsvPieces { size_t(1) << 20, 1 }, CsvPieces { size_t(64) << 10, 4 } }) {
        const std::string where = "pieces of " + std::to_string(pieces.piece_bytes) + " on "
            + std::to_string(pieces.threads) + " threads";
        const std::optional<Table> table = read_csv_in_pieces(path, 0, MAX_TABLE_CELLS, pieces);
        ASSERT_TRUE(table.has_value()) << where;
        ASSERT_EQ(table->size(), expected.size()) << where;
        for (size_t r = 0; r < expected.size(); ++r) {
            ASSERT_EQ((*table)[r].size(), expected[r].size()) << where << ", row " << r;
            for (size_t c = 0; c < expected[r].size(); ++c)
                ASSERT_EQ((*table)[r][c], Value(expected[r][c]))
                    << where << ", row " << r << ", column " << c;
        }
    }
}

TEST(ReadCsvInPieces, FailuresCarryTheCauseInHebrew)
{
    QTemporaryDir dir;
    EXPECT_THROW(read_csv_in_pieces(dir.filePath("missing.csv")), ReaderError);
    try {
        read_csv_in_pieces(dir.path());
        FAIL() << "no error";
    } catch (const ReaderError& error) {
        EXPECT_STREQ(error.what(), "זו תיקייה ולא קובץ");
    }
}


// The piecewise road keeps the whole-text road's cell limit, with its message, in every encoding.
TEST(ReadCsvInPieces, RefusesMoreCellsThanTheLimit)
{
    struct Case {
        const char* bytes;
        bool refused;
    } cases[] = {
        /*0*/ { "a,b\nc,d", false },
        /*1*/ { "a,b\nc,d,e", true },
        /*2*/ { "a\n\nb\n\n", false }, // two empty records
        /*3*/ { "\n\n\n\n\n", true },
        /*4*/ { ",,,,", true }, // one record of five empty fields
        /*5*/ { "\"a,b,c,d,e\"", false },
        /*6*/ { "\xF9,\xED\n\xF9,\xED,\xF9\n", true }, // Windows-1255
    };
    QTemporaryDir dir;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const QString path = write_file(dir, QStringLiteral("c%1.csv").arg(i), QByteArray(cases[i].bytes));
        // whole, and in pieces of one and two bytes on several threads
        for (const CsvPieces pieces : { CsvPieces {}, CsvPieces { 1, 3 }, CsvPieces { 2, 2 } }) {
            try {
                const std::optional<Table> table = read_csv_in_pieces(path, 0, 4, pieces);
                ASSERT_TRUE(table.has_value()) << "case " << i;
                EXPECT_FALSE(cases[i].refused) << "case " << i << " read " << table->size() << " rows";
            } catch (const ReaderError& error) {
                EXPECT_TRUE(cases[i].refused) << "case " << i;
                EXPECT_STREQ(error.what(), "the file holds more than 4 cells") << "case " << i;
            }
        }
    }
    // max_rows stops the reading before the limit is reached
    const QString three_rows = write_file(dir, QStringLiteral("rows.csv"), QByteArray("a,b\nc,d\ne,f"));
    EXPECT_EQ(read_csv_in_pieces(three_rows, 2, 4)->size(), 2u);
    EXPECT_EQ(read_csv_in_pieces(three_rows, 2, 4, CsvPieces { 1, 3 })->size(), 2u);
    // A limit crossed in a file that is no UTF-8 after all is judged in the encoding it is in.
    const QString late_byte = write_file(dir, QStringLiteral("late.csv"), QByteArray("a,b,c,d,e\n\xF9"));
    for (const CsvPieces pieces : { CsvPieces {}, CsvPieces { 2, 3 } })
        EXPECT_THROW(read_csv_in_pieces(late_byte, 0, 4, pieces), ReaderError);
}

// Records of many fields are kept whole below the limit and judged while they are split: a line
// of 200,000 fields reads as it is; two of them pass a limit of 300,000 cells only together.
TEST(ReadCsvInPieces, LongRecordsAreKeptWholeAndJudgedWhileSplit)
{
    QByteArray line;
    for (int i = 0; i < 200'000; ++i) line += QByteArray::number(i) + ',';
    line.chop(1);
    QTemporaryDir dir;
    const QString one = write_file(dir, QStringLiteral("one.csv"), "name\n" + line + "\nend");
    const QString two = write_file(dir, QStringLiteral("two.csv"), line + '\n' + line);
    for (const CsvPieces pieces : { CsvPieces {}, CsvPieces { 64 << 10, 3 }, CsvPieces { 4096, 1 } }) {
        const std::optional<Table> table = read_csv_in_pieces(one, 0, 300'000, pieces);
        ASSERT_TRUE(table.has_value());
        ASSERT_EQ(table->size(), 3u);
        ASSERT_EQ((*table)[1].size(), 200'000u);
        for (int i = 0; i < 200'000; i += 997) EXPECT_EQ((*table)[1][size_t(i)].text(), QString::number(i)) << i;
        EXPECT_EQ((*table)[1].back().text(), QStringLiteral("199999"));
        EXPECT_EQ((*table)[2][0].text(), QStringLiteral("end"));
        try {
            read_csv_in_pieces(two, 0, 300'000, pieces);
            ADD_FAILURE() << "two long records were read";
        } catch (const ReaderError& error) {
            EXPECT_STREQ(error.what(), "the file holds more than 300000 cells");
        }
    }
}

// A line of nothing but delimiters is refused at the limit, before the rest of it is split: the
// read takes less than four times the file. Measured in a program of its own (below), whose peak
// memory is its own.
TEST(ReadCsvInPieces, LineOfDelimitersIsRefusedWithinFourTimesTheFile)
{
    QTemporaryDir dir;
    constexpr qsizetype FILE_BYTES = 16'000'000;
    const QString path = write_file(dir, QStringLiteral("commas.csv"), QByteArray(FILE_BYTES, ','));
    auto program = orvanta::testing::start_second_program(QStringLiteral("ReadCsvInPieces.DISABLED_RefusesTheLine"),
        { { "ORVANTA_COMMAS_FILE", path } });
    ASSERT_TRUE(program->waitForFinished(120'000));
    EXPECT_EQ(program->exitCode(), 0) << "see the second program's output above";
}

TEST(ReadCsvInPieces, DISABLED_RefusesTheLine)
{
    const QString path = qEnvironmentVariable("ORVANTA_COMMAS_FILE");
    ASSERT_FALSE(path.isEmpty());
    const std::int64_t before = peak_resident_bytes();
    try {
        read_csv_in_pieces(path, 0, 1'000'000);
        ADD_FAILURE() << "the line was read";
    } catch (const ReaderError& error) {
        EXPECT_STREQ(error.what(), "the file holds more than 1000000 cells");
    }
    EXPECT_LT(peak_resident_bytes() - before, 4 * QFileInfo(path).size());
}

} // namespace
} // namespace orvanta
