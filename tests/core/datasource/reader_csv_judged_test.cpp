// How a CSV text splits into records and fields is Python's csv module's: shops' tables were read
// by it before, and it is the independent judge here. Each field is then trimmed of Unicode white
// space, as str.strip() trims it.
#include "core/datasource/reader_csv.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <gtest/gtest.h>

using namespace orvanta;

namespace {

// `newline=""` stops Python from translating line ends, so the csv module meets each CR, LF and CR
// LF as generated. `strict=False` makes it accept malformed quoting instead of raising an error,
// which random texts would often cause.
const char* const PYTHON_READER = R"(
import csv, io, json, sys
cases = json.load(sys.stdin)
out = []
for case in cases:
    reader = csv.reader(io.StringIO(case["text"], newline=""), delimiter=case["delimiter"],
        quotechar=case["quote"], doublequote=case["double_quote"],
        skipinitialspace=case["skip_initial_space"], strict=False)
    out.append([[field.strip() for field in row] for row in reader])
json.dump(out, sys.stdout)
)";

// A cell that is not a text becomes a marker, so a wrong cell type shows up as a mismatch instead
// of passing for some field's text.
QJsonArray rows_as_json(const Table& table)
{
    QJsonArray rows;
    for (const TableRow& row : table) {
        QJsonArray fields;
        for (const Value& cell : row)
            fields.append(cell.is_text() ? cell.text() : QStringLiteral("<not a text>"));
        rows.append(fields);
    }
    return rows;
}

} // namespace

TEST(CsvAgainstPython, RandomTextsSplitAsPythonsCsvReaderSplitsThem)
{
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"), { QStringLiteral("/usr/bin") });
    if (python.isEmpty()) GTEST_SKIP() << "python3 is not installed";

    // The characters that steer a parser, and texts around them: Hebrew, a shekel sign, a no-break
    // space and an em space (white space to trim), a NUL.
    const QString pieces[] = { QStringLiteral("a"), QStringLiteral("מחיר"), QStringLiteral("12.90 ₪"),
        QStringLiteral(","), QStringLiteral(";"), QStringLiteral("\t"), QStringLiteral("|"), QStringLiteral("\""),
        QStringLiteral("'"), QStringLiteral("\r"), QStringLiteral("\n"), QStringLiteral("\r\n"), QStringLiteral(" "),
        QStringLiteral("\u00A0"), QStringLiteral("\u2003"), QString(QChar(0)) };
    const CsvDialect dialects[] = {
        { QChar(u','), QChar(u'"'), true, false },
        { QChar(u';'), QChar(u'"'), true, true },
        { QChar(u'\t'), QChar(u'\''), true, false },
        { QChar(u'|'), QChar(u'"'), false, true },
    };

    // A fixed seed gives the same texts on each run, so a mismatch can be reproduced.
    QRandomGenerator random(20261217);
    QJsonArray cases;
    // Filled in step with `cases`: the same index has to mean the same text in both, and in
    // Python's answer.
    std::vector<Table> ours;
    for (int round = 0; round < 600; ++round) {
        QString text;
        // The upper bound is exclusive, so a text has 0 to 39 pieces and the empty text can occur.
        const int count = int(random.bounded(0, 40));
        for (int i = 0; i < count; ++i)
            text += pieces[random.bounded(int(std::size(pieces)))];
        // The four dialects take turns, 150 of the 600 texts each.
        const CsvDialect& dialect = dialects[round % std::size(dialects)];
        ours.push_back(parse_csv(text, dialect));
        cases.append(QJsonObject { { QStringLiteral("text"), text },
            { QStringLiteral("delimiter"), QString(dialect.delimiter) }, { QStringLiteral("quote"), QString(dialect.quote) },
            { QStringLiteral("double_quote"), dialect.double_quote },
            { QStringLiteral("skip_initial_space"), dialect.skip_initial_space } });
    }

    // All the cases go to a single Python process, which avoids starting an interpreter for each
    // text. The script travels as an argument, leaving standard input free for the cases.
    QProcess process;
    process.start(python, { QStringLiteral("-c"), QString::fromUtf8(PYTHON_READER) });
    ASSERT_TRUE(process.waitForStarted());
    process.write(QJsonDocument(cases).toJson(QJsonDocument::Compact));
    // `json.load` reads to the end of its input, so without this Python would keep waiting and the
    // wait below would time out.
    process.closeWriteChannel();
    ASSERT_TRUE(process.waitForFinished(60000));
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    const QJsonArray expected = QJsonDocument::fromJson(process.readAllStandardOutput()).array();
    // Stops here if the answer is short or was not valid JSON, which parses to an empty array,
    // before the loop pairs results by index.
    ASSERT_EQ(expected.size(), cases.size());

    for (qsizetype i = 0; i < cases.size(); ++i) {
        const QJsonArray got = rows_as_json(ours[size_t(i)]);
        EXPECT_EQ(got, expected[i].toArray())
            << "text " << QJsonDocument(QJsonArray { cases[i] }).toJson(QJsonDocument::Compact).toStdString()
            << "\nours   " << QJsonDocument(got).toJson(QJsonDocument::Compact).toStdString() << "\npython "
            << QJsonDocument(expected[i].toArray()).toJson(QJsonDocument::Compact).toStdString();
    }
}
