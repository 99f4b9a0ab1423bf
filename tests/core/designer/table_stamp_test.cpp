#include "core/designer/table_stamp.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>

#include <gtest/gtest.h>

namespace orvanta {
namespace {

bool write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

bool set_time(const QString& path, const QDateTime& when)
{
    QFile file(path);
    return file.open(QIODevice::ReadWrite) && file.setFileTime(when, QFileDevice::FileModificationTime);
}

// What happens to the table file between the load and the look, and whether the look sees it.
TEST(TableStamp, SeesEveryWayATableFileChanges)
{
    QTemporaryDir dir;
    const QString project = dir.filePath("shop.tvlx");
    const QString table = dir.filePath("table.csv");
    const DataSource ds { "table.csv" };
    struct Case {
        const char* name;
        std::function<bool()> change;
        bool changed;
    } cases[] = {
        { "nothing", [] { return true; }, false },
        { "saved longer", [&] { return write(table, "name,price\nmilk,5.90\nbread,8.50\n"); }, true },
        { "saved, same size", [&] { return write(table, "name,price\nmilk,6.40\n"); }, true },
        { "replaced by a file of the same size and time",
            [&] {
                const QDateTime when = QFileInfo(table).lastModified();
                const QString other = dir.filePath("other.csv");
                if (!write(other, "name,price\nmilk,7.40\n") || !set_time(other, when)) return false;
                return QFile::remove(table) && QFile::rename(other, table)
                    && QFileInfo(table).lastModified() == when;
            },
            true },
        { "deleted", [&] { return QFile::remove(table); }, true },
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(write(table, "name,price\nmilk,5.90\n")) << c.name;
        // The stamp taken at the load; each case starts from a file older than the change.
        ASSERT_TRUE(set_time(table, QDateTime::currentDateTime().addSecs(-60)));
        const std::optional<TableStamp> loaded = table_stamp(project, ds);
        ASSERT_TRUE(loaded) << c.name;
        EXPECT_EQ(loaded->path, QDir(dir.path()).filePath("table.csv")) << c.name;
        ASSERT_TRUE(c.change()) << c.name;
        EXPECT_EQ(table_changed(loaded, table_stamp(project, ds)), c.changed) << c.name;
    }
}

TEST(TableStamp, OnlyASourceWithAPathIsLookedAt)
{
    QTemporaryDir dir;
    const QString project = dir.filePath("shop.tvlx");
    EXPECT_FALSE(table_stamp(project, std::nullopt));
    EXPECT_FALSE(table_stamp(project, DataSource { "" }));
    const std::optional<TableStamp> missing = table_stamp(project, DataSource { "table.csv" });
    ASSERT_TRUE(missing);
    EXPECT_FALSE(missing->file.exists);
    // A missing file that stays missing has not changed; one that appears has.
    EXPECT_FALSE(table_changed(missing, table_stamp(project, DataSource { "table.csv" })));
    ASSERT_TRUE(write(dir.filePath("table.csv"), "a\n1\n"));
    EXPECT_TRUE(table_changed(missing, table_stamp(project, DataSource { "table.csv" })));
    // Another file named, or a source where the load had none.
    EXPECT_TRUE(table_changed(missing, table_stamp(project, DataSource { "other.csv" })));
    EXPECT_TRUE(table_changed(std::nullopt, missing));
    // No source now: nothing to read, nothing changed.
    EXPECT_FALSE(table_changed(missing, std::nullopt));
}

} // namespace
} // namespace orvanta
