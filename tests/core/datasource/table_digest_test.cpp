// Every fixture table, and large generated ones, read and bound cell for cell as the readers did
// when tests/fixtures/table_digests.txt was written: a faster reader must give the same table.
// ORVANTA_WRITE_TABLE_DIGESTS=FILE writes the digests of the build at hand instead of comparing;
// ORVANTA_TABLE_DIGEST_FILES=A:B adds other tables (the benchmarks' large files) by their path, and
// ORVANTA_TABLE_DIGESTS_FROM=FILE compares against such a written file instead of the stored one.
#include "core/datasource/data_error.h"
#include "core/datasource/datasource.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRandomGenerator>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTextStream>
#include <bit>
#include <gtest/gtest.h>
#include <map>

namespace orvanta {
namespace {

const QString FIXTURES = QStringLiteral(ORVANTA_FIXTURES);

// A cell with all it holds: its kind and its exact value (a float's bits, a date-time's milliseconds).
QString cell_text(const Value& value)
{
    const QString kind = QString::number(int(value.kind()));
    switch (value.kind()) {
    case Value::Kind::Float:
        return kind + u':' + QString::number(std::bit_cast<quint64>(value.number()), 16);
    case Value::Kind::Duration:
        return kind + u':' + QString::number(std::bit_cast<quint64>(value.duration().seconds), 16);
    case Value::Kind::DateTime:
        return kind + u':' + value.date_time().toString(Qt::ISODateWithMs);
    case Value::Kind::Text:
        // A text's length tells "" from none and keeps neighbouring cells apart.
        return kind + u':' + QString::number(value.text().size()) + u':' + value.text();
    default:
        return kind + u':' + display(value);
    }
}

class Digest {
public:
    void add(const QString& text)
    {
        hash_.addData(text.toUtf8());
        hash_.addData(QByteArrayView("\x1f", 1));
    }
    QByteArray hex() { return hash_.result().toHex(); }

private:
    QCryptographicHash hash_ { QCryptographicHash::Sha256 };
};

// The table as read_table gives it and the data rows load_table makes of it (header on row 1).
QByteArray table_digest(const QString& path)
{
    Digest digest;
    try {
        const Table table = read_table(path);
        digest.add(u"rows "_qs + QString::number(table.size()));
        for (const TableRow& row : table) {
            digest.add(u"row "_qs + QString::number(row.size()));
            for (const Value& cell : row)
                digest.add(cell_text(cell));
        }
    } catch (const DataError& error) {
        digest.add(u"read failed: "_qs + QString::fromUtf8(error.what()));
    }
    try {
        const LoadedTable loaded = load_table(path, QString(), 1);
        digest.add(u"headers "_qs + loaded.headers.join(u'\x1e'));
        for (const DataRow& row : loaded.rows) {
            digest.add(u"data row "_qs + QString::number(row.size()));
            for (const auto& [key, value] : row) {
                digest.add(key);
                digest.add(cell_text(value));
            }
        }
    } catch (const DataError& error) {
        digest.add(u"load failed: "_qs + QString::fromUtf8(error.what()));
    }
    return digest.hex();
}

// A shop table of `rows` rows in the shapes that cut a file badly: Hebrew and Latin text, quoted
// fields with delimiters, doubled quotes and line breaks, CR LF and LF ends, blank lines, short and
// long rows, blanks to trim, repeated and unique texts. The same bytes on every run.
QString generated_table(int rows, std::uint32_t seed)
{
    QRandomGenerator random(seed);
    const QStringList names = { u"גבינה צהובה"_qs, u"חומוס \"ביתי\""_qs, u"לחם, מחמצת"_qs, u"Olive oil"_qs,
        u"קפה\nטחון"_qs, u"  טחינה  "_qs, u"\u00A0יוגורט\u2003"_qs, QString() };
    QString text = u"ברקוד,שם,מחיר,מחלקה,תאריך,הערות\r\n"_qs;
    auto field = [](const QString& value) {
        if (value.contains(u',') || value.contains(u'"') || value.contains(u'\n'))
            return u'"' + QString(value).replace(u"\""_qs, u"\"\""_qs) + u'"';
        return value;
    };
    for (int i = 0; i < rows; ++i) {
        const quint32 r = random.generate();
        if (r % 97 == 0) {
            text += u"\r\n"_qs;
            continue;
        }
        QStringList cells = { QString::number(7290000000000LL + i), field(names[r % names.size()]),
            u"₪"_qs + QString::number(r % 20000 / 100.0, 'f', 2), field(names[(r >> 8) % names.size()]),
            QStringLiteral("%1/%2/2026").arg(r % 28 + 1).arg((r >> 4) % 12 + 1),
            QString::number(r) + (r % 5 == 0 ? u" ,\"x\""_qs : QString()) };
        cells.last() = field(cells.last());
        if (r % 13 == 0) cells.removeLast();
        if (r % 17 == 0) cells << u"נוסף"_qs;
        text += cells.join(u',') + ((r >> 3) % 2 ? u"\r\n"_qs : u"\n"_qs);
    }
    return text;
}

// The tables compared: every listed fixture, and generated tables large enough to be read in many
// pieces on several threads, in UTF-8 and in Windows-1255.
std::map<QString, QByteArray> current_digests(const QTemporaryDir& dir)
{
    std::map<QString, QByteArray> digests;
    QDirIterator it(FIXTURES, { u"*.csv"_qs, u"*.txt"_qs, u"*.xlsx"_qs, u"*.xls"_qs }, QDir::Files,
        QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString name = QDir(FIXTURES).relativeFilePath(path);
        if (name.startsWith(u"csv/") || name.startsWith(u"workbooks/")) digests[name] = table_digest(path);
    }
    const QString text = generated_table(60000, 35);
    QStringEncoder cp1255("windows-1255");
    const std::map<QString, QByteArray> generated = { { u"generated/large_utf8.csv"_qs, text.toUtf8() },
        { u"generated/large_cp1255.csv"_qs, cp1255.encode(text) } };
    for (const auto& [name, bytes] : generated) {
        const QString path = dir.filePath(QString(name).replace(u'/', u'_'));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            ADD_FAILURE() << "cannot write " << path.toStdString();
        file.close();
        digests[name] = table_digest(path);
    }
    for (const QString& path :
        qEnvironmentVariable("ORVANTA_TABLE_DIGEST_FILES").split(u':', Qt::SkipEmptyParts))
        digests[path] = table_digest(path);
    return digests;
}

TEST(TableDigest, EveryTableReadsAsBefore)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::map<QString, QByteArray> digests = current_digests(dir);
    if (const QByteArray out = qgetenv("ORVANTA_WRITE_TABLE_DIGESTS"); !out.isEmpty()) {
        QFile file(QString::fromLocal8Bit(out));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Text));
        QTextStream stream(&file);
        for (const auto& [name, digest] : digests)
            stream << name << u' ' << digest << u'\n';
        return;
    }
    QFile stored(qEnvironmentVariable("ORVANTA_TABLE_DIGESTS_FROM", FIXTURES + u"/table_digests.txt"_qs));
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly | QIODevice::Text));
    int compared = 0;
    while (!stored.atEnd()) {
        const QList<QByteArray> line = stored.readLine().trimmed().split(' ');
        if (line.size() != 2) continue;
        const QString name = QString::fromUtf8(line[0]);
        const auto found = digests.find(name);
        ASSERT_NE(found, digests.end()) << name.toStdString() << " is gone";
        EXPECT_EQ(found->second, line[1]) << name.toStdString() << " reads differently";
        ++compared;
    }
    EXPECT_GT(compared, 0);
}

} // namespace
} // namespace orvanta
