/*
 * Checks the list of recently used files as it is read from a stored value, filtered by what still
 * exists, and extended by a newly opened path. The functions return new lists, and the existence
 * check is passed in, so nothing here touches the disk.
 */
#include "core/designer/recent_list.h"

#include <QSet>
#include <gtest/gtest.h>

namespace orvanta {
namespace {

TEST(RecentList, StoredShapesBecomeLists)
{
    // An unset value and an empty string both mean no entries, not one blank entry.
    EXPECT_EQ(stored_recent(QVariant()), QStringList());
    EXPECT_EQ(stored_recent(QVariant(QString())), QStringList());
    EXPECT_EQ(stored_recent(QVariant(QStringList())), QStringList());
    // QSettings can read a one-item list back as a plain string, so that shape must still yield a
    // list.
    EXPECT_EQ(stored_recent(QVariant(QStringLiteral("/a.tvlx"))), QStringList { "/a.tvlx" });
    EXPECT_EQ(stored_recent(QVariant(QStringList { "/a", "/b" })), (QStringList { "/a", "/b" }));
}

TEST(RecentList, ExistingKeepsOrderAndDropsVanished)
{
    const QSet<QString> on_disk { "/b", "/d" };
    const auto exists = [&](const QString& p) { return on_disk.contains(p); };
    EXPECT_EQ(existing_recent({ "/a", "/b", "/c", "/d" }, exists), (QStringList { "/b", "/d" }));
    EXPECT_EQ(existing_recent({ "/a", "/c" }, exists), QStringList());
}

TEST(RecentList, PushPutsThePathFirstOnceAndKeepsTen)
{
    QStringList ten;
    for (int i = 1; i <= 10; ++i)
        ten << QStringLiteral("/p%1.tvlx").arg(i);
    struct Case {
        QStringList existing;
        QString path;
        QStringList expected;
    };
    // Case 1 keeps nine of the old ten, so /p10.tvlx falls off the end.
    const Case cases[] = {
        /* 0 */ { {}, "/x.tvlx", { "/x.tvlx" } },
        /* 1 eleventh path drops the oldest */
        { ten, "/new.tvlx", QStringList { "/new.tvlx" } + ten.mid(0, 9) },
        /* 2 an entry already there moves to the front */
        { { "/a", "/b", "/c" }, "/b", { "/b", "/a", "/c" } },
        /* 3 the first stays first */
        { { "/a", "/b" }, "/a", { "/a", "/b" } },
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(pushed_recent(cases[i].existing, cases[i].path), cases[i].expected) << i;
}

TEST(RecentList, PathComparisonFollowsThePlatform)
{
#ifdef Q_OS_WIN
    // The entries match despite case and slashes, and the newly given spelling replaces the old
    // one.
    EXPECT_EQ(pushed_recent({ "C:/Shop/A.tvlx" }, "c:\\shop\\a.tvlx"), QStringList { "c:\\shop\\a.tvlx" });
#else
    // Letter case and slash direction name different files here.
    EXPECT_EQ(
        pushed_recent({ "/shop/A.tvlx" }, "/shop/a.tvlx"), (QStringList { "/shop/a.tvlx", "/shop/A.tvlx" }));
#endif
}

} // namespace
} // namespace orvanta
