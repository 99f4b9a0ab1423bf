/*
 * Checks how stats::add, try_add and get keep the counters in stats.json, mostly by comparing the
 * file's exact text before and after a call. The in-process tests first set up a temporary home,
 * then may plant a prepared file, count into it and read the raw bytes back. The moving "last"
 * time is checked against the clock and swapped for a fixed word so the rest can be compared
 * literally. The last tests count from several threads and from two child processes, which run the
 * disabled test at the end with their source and number of counts taken from the environment.
 */
#include "core/printing/stats.h"
#include "tests/support/second_program.h"
#include "tests/support/temp_environment.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

using namespace orvanta;
using orvanta::testing::TempHome;

namespace {

QString stats_file(const TempHome& home)
{
    return QDir(home.file(QStringLiteral(".tarvel-mirelune"))).filePath(QStringLiteral("stats.json"));
}

void write_stats(const TempHome& home, const QByteArray& bytes)
{
    // QFile creates a missing file but not a missing folder, so the folder has to come first.
    QDir().mkpath(home.file(QStringLiteral(".tarvel-mirelune")));
    QFile file(stats_file(home));
    // A failed ASSERT leaves only this helper; the calling test carries on with the failure
    // recorded.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray read_stats(const TempHome& home)
{
    QFile file(stats_file(home));
    // A missing file and an empty one both read as empty bytes, so tests that care about the
    // difference ask QFile::exists.
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

QByteArray today()
{
    return QDate::currentDate().toString(Qt::ISODate).toUtf8();
}

// The file with its "last" member replaced by a fixed word, after checking that it is now.
QByteArray without_last(const QByteArray& text)
{
    // The closing quote right after the seconds means a fraction or a zone suffix does not match;
    // the time is then parsed as local time.
    static const QRegularExpression last(
        QStringLiteral("\"last\": \"(\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d)\""));
    const QString s = QString::fromUtf8(text);
    const QRegularExpressionMatch match = last.match(s);
    // Text without such a time comes back unchanged, so a comparison expecting NOW fails and shows
    // the real contents.
    if (!match.hasMatch()) return text;
    const QDateTime when = QDateTime::fromString(match.captured(1), Qt::ISODate);
    EXPECT_LE(std::abs(when.secsTo(QDateTime::currentDateTime())), 5);
    QString replaced = s;
    // The capture leaves out the quotes, so one character before it and two more in length take
    // them along: 21 characters, quotes included, become the bare word NOW.
    replaced.replace(match.capturedStart(1) - 1, match.capturedLength(1) + 2, QStringLiteral("NOW"));
    return replaced.toUtf8();
}

} // namespace

TEST(Stats, CountsBuildUpInOneLineInFileOrder)
{
    TempHome home;
    stats::add(3);
    EXPECT_EQ(without_last(read_stats(home)),
        "{\"total\": 3, \"by_source\": {\"desktop\": 3}, \"since\": \"" + today() + "\", \"last\": NOW}");
    stats::add(2, QStringLiteral("phone"));
    stats::add(2.7, QStringLiteral("קופה")); // a fraction counts by its whole part
    // 3 + 2 + 2 makes 7. New sources follow the earlier ones, and the Hebrew key is stored as
    // plain UTF-8, not as escapes.
    EXPECT_EQ(without_last(read_stats(home)),
        "{\"total\": 7, \"by_source\": {\"desktop\": 3, \"phone\": 2, \"קופה\": 2}, \"since\": \"" + today()
            + "\", \"last\": NOW}");
    EXPECT_FALSE(QFile::exists(stats_file(home) + ".tmp"));
}

TEST(Stats, NothingToCountTouchesNothing)
{
    TempHome home;
    for (double n : { 0.0, -3.0 })
        stats::add(n);
    EXPECT_FALSE(QFile::exists(stats_file(home)));

    // This file lacks "by_source" and "since" and has an old "last", so any rewrite would show in
    // the bytes.
    write_stats(home, "{\"total\": 1, \"last\": \"2020-01-01T00:00:00\"}");
    stats::add(0);
    EXPECT_EQ(read_stats(home), "{\"total\": 1, \"last\": \"2020-01-01T00:00:00\"}");
}

TEST(Stats, ExistingFilesAreRaisedInPlace)
{
    struct Case {
        QByteArray before;
        double n;
        QByteArray after; // "last" shown as NOW
    };
    const QByteArray day = today();
    // In case 0 the 4 goes to the default source: desktop 3 + 4 = 7 and total 5 + 4 = 9, with
    // "phone" and "since" kept. Cases 3 to 6 are a cut-off text, invalid UTF-8, a byte order mark
    // and an empty file; the old 12 is dropped, giving 2 and not 14.
    const std::vector<Case> cases = {
        /*0*/ { "{\"total\": 5, \"by_source\": {\"desktop\": 3, \"phone\": 2}, \"since\": \"2024-02-01\", "
                "\"last\": \"2024-03-01T10:00:00\"}",
            4,
            "{\"total\": 9, \"by_source\": {\"desktop\": 7, \"phone\": 2}, \"since\": \"2024-02-01\", "
            "\"last\": NOW}" },
        // members of our own stay where they were; missing ones come last, in the order added
        /*1*/
        { "{\"note\": \"קופה 2\", \"total\": 4, \"extra\": [1, 2.5, {}], \"by_source\": {}}", 3,
            "{\"note\": \"קופה 2\", \"total\": 7, \"extra\": [1, 2.5, {}], \"by_source\": {\"desktop\": 3}, "
            "\"since\": \""
                + day + "\", \"last\": NOW}" },
        // a hand-edited total that is a float stays one
        /*2*/
        { "{\"total\": 2.5, \"since\": \"2024-02-01\"}", 3,
            "{\"total\": 5.5, \"since\": \"2024-02-01\", \"by_source\": {\"desktop\": 3}, \"last\": NOW}" },
        // damaged files start again from scratch
        /*3*/
        { "{\"total\": 12,", 2,
            "{\"total\": 2, \"by_source\": {\"desktop\": 2}, \"since\": \"" + day + "\", \"last\": NOW}" },
        /*4*/
        { "{\"total\": \"\xFF\xFE\"}", 2,
            "{\"total\": 2, \"by_source\": {\"desktop\": 2}, \"since\": \"" + day + "\", \"last\": NOW}" },
        /*5*/
        { "\xEF\xBB\xBF{\"total\": 12}", 2,
            "{\"total\": 2, \"by_source\": {\"desktop\": 2}, \"since\": \"" + day + "\", \"last\": NOW}" },
        /*6*/
        { "", 2,
            "{\"total\": 2, \"by_source\": {\"desktop\": 2}, \"since\": \"" + day + "\", \"last\": NOW}" },
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        TempHome home;
        write_stats(home, cases[i].before);
        stats::add(cases[i].n);
        EXPECT_EQ(without_last(read_stats(home)), cases[i].after) << "case " << i;
    }
}

TEST(Stats, WrongShapesFailAndLeaveTheFileAlone)
{
    // Unlike the damaged files above, these parse as JSON, so they are refused instead of being
    // started afresh. In case 4 the total is usable and only the source's count is wrong, yet the
    // total must not be raised on disk either.
    const std::vector<QByteArray> cases = {
        /*0*/ "[]",
        /*1*/ "null",
        /*2*/ "{\"total\": \"many\"}",
        /*3*/ "{\"total\": 1, \"by_source\": [1]}",
        /*4*/ "{\"total\": 1, \"by_source\": {\"desktop\": \"x\"}}",
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        TempHome home;
        write_stats(home, cases[i]);
        EXPECT_THROW(stats::add(1), std::exception) << "case " << i;
        EXPECT_FALSE(stats::try_add(1)) << "case " << i;
        EXPECT_EQ(read_stats(home), cases[i]) << "case " << i;
    }
    TempHome home;
    write_stats(home, "[]");
    EXPECT_THROW(stats::get(), stats::StatsError);
}

TEST(Stats, GetFillsDefaultsWithoutWriting)
{
    TempHome home;
    // ordered_json keeps members in insertion order, so the dump also pins their order; "last" is
    // not among the defaults.
    const nlohmann::ordered_json fresh = stats::get();
    EXPECT_EQ(fresh.dump(), "{\"total\":0,\"by_source\":{},\"since\":\"" + today().toStdString() + "\"}");
    EXPECT_FALSE(QFile::exists(stats_file(home)));

    write_stats(home, "{\"by_source\": {\"phone\": 1}, \"total\": 1}");
    EXPECT_EQ(stats::get().dump(),
        "{\"by_source\":{\"phone\":1},\"total\":1,\"since\":\"" + today().toStdString() + "\"}");
}

TEST(Stats, AFileThatCannotBeReplacedIsAnError)
{
    TempHome home;
    // mkpath makes every part of the path a folder, the last one included.
    QDir().mkpath(stats_file(home)); // a folder where the file should be
    EXPECT_THROW(stats::add(1), std::exception);
    EXPECT_FALSE(stats::try_add(1));
    EXPECT_TRUE(QFileInfo(stats_file(home)).isDir());

    // No data folder can be made where a file stands in its way.
    QFile blocker(home.file(QStringLiteral("blocker")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const orvanta::testing::ScopedEnv blocked_home("HOME", QFile::encodeName(blocker.fileName()));
    EXPECT_THROW(stats::add(1), std::exception);
    EXPECT_FALSE(stats::try_add(1));
}

TEST(Stats, CountsFromManyThreadsAreNeverLost)
{
    TempHome home;
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([] {
            for (int j = 0; j < 6; ++j)
                stats::add(1, QStringLiteral("phone"));
        });
    // Joining first makes sure all 4 * 6 = 24 additions are done before the read; an update
    // overwritten by another thread would leave less.
    for (std::thread& thread : threads)
        thread.join();
    const nlohmann::ordered_json counted = stats::get();
    EXPECT_EQ(counted["total"], 24);
    EXPECT_EQ(counted["by_source"]["phone"], 24);
}

// The designer and the station counting into one data folder at the same time: no count is lost,
// and a reader never finds a file it cannot parse.
TEST(Stats, TwoProgramsCountIntoOneFolder)
{
    TempHome home; // the programs inherit its HOME
    constexpr int COUNTS = 100;
    std::unique_ptr<QProcess> programs[] = {
        orvanta::testing::start_second_program(QStringLiteral("Stats.DISABLED_CountsAsSecondProgram"),
            { { "ORVANTA_RACE_SOURCE", QStringLiteral("desktop") }, { "ORVANTA_RACE_COUNTS", QString::number(COUNTS) } }),
        orvanta::testing::start_second_program(QStringLiteral("Stats.DISABLED_CountsAsSecondProgram"),
            { { "ORVANTA_RACE_SOURCE", QStringLiteral("phone") }, { "ORVANTA_RACE_COUNTS", QString::number(COUNTS) } }),
    };
    const auto running = [&] {
        for (auto& program : programs)
            if (program->state() != QProcess::NotRunning) return true;
        return false;
    };
    int unparsable = 0;
    while (running()) {
        const QByteArray bytes = read_stats(home);
        // Empty bytes are passed over, as the file may not exist yet; a half-written one would
        // count as unparsable.
        if (!bytes.isEmpty() && nlohmann::json::accept(bytes.constData(), bytes.constData() + bytes.size()) == false)
            ++unparsable;
        // No event loop runs here, so this call is what lets QProcess notice that a child has
        // ended; without it the loop would not finish.
        for (auto& program : programs) program->waitForFinished(0);
    }
    EXPECT_EQ(unparsable, 0);
    for (auto& program : programs) {
        // An exit code means something only once the process has ended.
        ASSERT_EQ(program->state(), QProcess::NotRunning);
        EXPECT_EQ(program->exitCode(), 0) << "a count was lost";
    }
    const auto counted = stats::get();
    EXPECT_EQ(counted["total"], 2 * COUNTS);
    EXPECT_EQ(counted["by_source"]["desktop"], COUNTS);
    EXPECT_EQ(counted["by_source"]["phone"], COUNTS);
}

// The second program's part of the test above.
TEST(Stats, DISABLED_CountsAsSecondProgram)
{
    const QString source = qEnvironmentVariable("ORVANTA_RACE_SOURCE");
    const int counts = qEnvironmentVariableIntValue("ORVANTA_RACE_COUNTS");
    ASSERT_FALSE(source.isEmpty());
    // The first failed count ends the test, and the parent sees that as a non-zero exit code.
    for (int i = 0; i < counts; ++i) ASSERT_TRUE(stats::try_add(1, source)) << "count " << i;
}
