#include "core/remote/pending_reports.h"

#include "tests/support/temp_environment.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace orvanta;
using namespace orvanta::testing;

namespace {

std::vector<Json> ids_of(const PendingReports& pending)
{
    std::vector<Json> ids;
    for (const JobOutcome& outcome : pending.all())
        ids.push_back(outcome.id);
    return ids;
}

} // namespace

// What ran is still known to the next run of the program, in the order it ran, until its report is
// done with; then the file goes.
TEST(PendingReports, OutcomesOutliveTheProgramUntilReported)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("remote_reports.jsonl");
    const Json object_id = { { "shop", 3 }, { "n", 9 } };
    {
        PendingReports pending(path);
        pending.add({ 17, true, QStringLiteral("3 מדבקות ל-TSC") });
        pending.add({ "a-17", false, QStringLiteral("לא נבחר מוצר") });
        pending.add({ object_id, true, QString() });
        pending.add({ Json(), true, QStringLiteral("no id") }); // cannot be told apart: never kept
        pending.remove("17"); // a text is another id than the number
        pending.remove("a-17");
    }
    {
        PendingReports pending(path);
        EXPECT_EQ(ids_of(pending), (std::vector<Json> { 17, object_id }));
        const std::optional<JobOutcome> kept = pending.find(17);
        ASSERT_TRUE(kept.has_value());
        EXPECT_TRUE(kept->ok);
        EXPECT_EQ(kept->message, QStringLiteral("3 מדבקות ל-TSC"));
        EXPECT_FALSE(pending.find("a-17").has_value());
        EXPECT_FALSE(pending.find(Json()).has_value());
        pending.remove(17);
        pending.remove(object_id);
        EXPECT_EQ(pending.size(), 0u);
        EXPECT_FALSE(QFileInfo::exists(path));
    }
    EXPECT_EQ(PendingReports(path).size(), 0u);
}

// A program stopped in the middle of a write leaves its last line cut short: the lines before it
// stand, the cut one reads as nothing, and what the next run writes after it reads again.
TEST(PendingReports, ALineCutShortByAStopReadsAsNothing)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("remote_reports.jsonl");
    {
        PendingReports pending(path);
        pending.add({ 1, true, QStringLiteral("ok") });
        pending.add({ 2, true, QStringLiteral("ok") });
    }
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.write(R"({"ran": 3, "ok": tr)");
    }
    {
        PendingReports pending(path);
        EXPECT_EQ(ids_of(pending), (std::vector<Json> { 1, 2 }));
        pending.add({ 4, true, QStringLiteral("ok") });
    }
    EXPECT_EQ(ids_of(PendingReports(path)), (std::vector<Json> { 1, 2, 4 }));
}

// One report that never gets through while thousands of others come and go: the file stays a few
// lines long.
TEST(PendingReports, TheFileStaysShortWhileOutcomesComeAndGo)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("remote_reports.jsonl");
    PendingReports pending(path);
    pending.add({ 0, false, QStringLiteral("stuck") });
    for (int id = 1; id <= 5000; ++id) {
        pending.add({ id, true, QStringLiteral("1 מדבקות ל-TSC") });
        pending.remove(id);
    }
    EXPECT_LT(QFileInfo(path).size(), 16 * 1024);
    EXPECT_EQ(ids_of(PendingReports(path)), (std::vector<Json> { 0 }));
}
