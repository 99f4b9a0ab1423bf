/*
 * Drives the start page's recent projects list and the previews behind it, using real project
 * files saved in a temporary home. Paths go in through a refresh or by opening a project, come out
 * as rows that carry their path, and a mouse click on a row leads back to an open project. The
 * preview tests bypass the window: they count loads to tell a cached answer from a fresh one, and
 * read pixels of the drawn card.
 */
#include "tests/ui/mainwindow/window_fixture.h"

#include "platform/data_folders.h"
#include "ui/mainwindow/project_preview.h"
#include "ui/mainwindow/welcome_page.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>

namespace orvanta::testing {
namespace {

using WelcomePageTest = WindowTest;

// ReadWrite opens the file without truncating it, so the project inside survives and only its time
// changes. A failed assertion here leaves this helper alone; the calling test runs on.
void set_modified(const QString& path, const QDateTime& when)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(when, QFileDevice::FileModificationTime));
}

// Neither row depends on the window being shown, so the hint is checked with isHidden():
// isVisible() would be false for any child of an unshown window.
TEST_F(WelcomePageTest, RowsShowNameDescriptionAndPath)
{
    // The dot inside the name must survive in the row: cutting at the first dot would lose the
    // second word.
    const QString two = write_project("חנות.ראשית", 2);
    const QString broken = home.file("שבור.tvlx");
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not json");
    file.close();
    WelcomePage& page = *win->welcome;
    page.refresh({ two, broken });
    ASSERT_EQ(page.recent->count(), 2);
    EXPECT_TRUE(page.empty->isHidden());
    const QString separator = QString::fromUtf16(u" \u05DE\"\u05DE \u00B7 ");
    EXPECT_EQ(page.recent->item(0)->text(), QStringLiteral("חנות.ראשית\n50×30") + separator + "2 תבניות");
    EXPECT_EQ(page.recent->item(0)->data(Qt::UserRole).toString(), two);
    EXPECT_EQ(page.recent->item(0)->toolTip(), two);
    // A file that cannot be previewed keeps its row, with its folder as the second line.
    EXPECT_EQ(page.recent->item(1)->text(), QStringLiteral("שבור\n") + home.path());
    EXPECT_EQ(page.recent->iconSize(), QSize(104, 66));
    EXPECT_EQ(page.recent->textElideMode(), Qt::ElideLeft);
    // A refresh replaces the rows instead of adding to them, so an empty list takes both away and
    // brings the hint back.
    page.refresh({});
    EXPECT_EQ(page.recent->count(), 0);
    EXPECT_FALSE(page.empty->isHidden());
}

TEST_F(WelcomePageTest, ClickingARowOpensTheStoredPath)
{
    const QString path = write_project("חנות");
    win->welcome->refresh({ path });
    win->show();
    QListWidget* list = win->welcome->recent;
    // visualItemRect() answers in viewport coordinates, which is why the click goes to the
    // viewport and not to the list itself.
    const QRect row = list->visualItemRect(list->item(0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center());
    ASSERT_TRUE(win->project());
    EXPECT_EQ(win->project()->path, path);
    EXPECT_EQ(win->stack->currentIndex(), 1);
}

TEST_F(WelcomePageTest, ProjectInTheFormerDefaultFolderOpensFromTheRecentList)
{
    const QString former = former_projects_dir();
    ASSERT_TRUE(QDir().mkpath(former));
    const QString path = write_project("ישן", 1, former);
    // Opening comes first because it is what puts the path among the recent ones; the test never
    // hands the list to the page itself.
    win->open_project(path);
    win->show_welcome();
    win->show();
    QListWidget* list = win->welcome->recent;
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->item(0)->data(Qt::UserRole).toString(), path);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
    ASSERT_TRUE(win->project());
    EXPECT_EQ(win->project()->path, path);
    // Were the two folders the same, the steps above would prove nothing about a former one.
    EXPECT_NE(default_projects_dir(), former);
}

// The page names what prints here, not another system's printers.
TEST_F(WelcomePageTest, TaglineNamesThePrintersOfThisSystem)
{
    QStringList texts;
    for (const QLabel* label : win->welcome->findChildren<QLabel*>())
        texts << label->text();
    // The whole text has to match, including the line break and the invisible right-to-left mark
    // U+200F.
    EXPECT_TRUE(texts.contains(
        QStringLiteral("עיצוב והדפסת מדבקות ממקור נתונים,\nלמדפסות Zebra, \u200FTSC וכל מדפסת במערכת.")))
        << texts.join(" | ").toStdString();
    EXPECT_FALSE(texts.join(" ").contains("Windows"));
}

TEST_F(WelcomePageTest, ThumbnailsAreCachedByPathAndModificationTime)
{
    const QString path = write_project("מטמון");
    set_modified(path, QDateTime(QDate(2026, 1, 1), QTime(10, 0)));
    // The counter may already have moved before this test, so each check is relative to this
    // starting value.
    const int loads = project_preview_loads();
    const ProjectPreview first = project_preview(path);
    ASSERT_TRUE(first);
    EXPECT_EQ(project_preview_loads(), loads + 1);
    const ProjectPreview again = project_preview(path);
    EXPECT_EQ(project_preview_loads(), loads + 1);
    // Equal cache keys mean that both answers share one image, not two equal drawings.
    EXPECT_EQ(again->first.cacheKey(), first->first.cacheKey());
    // The same file under another text of its path is a new entry.
    project_preview(QDir(home.path()).filePath("./מטמון.tvlx"));
    EXPECT_EQ(project_preview_loads(), loads + 2);
    // A rewritten file is drawn again.
    set_modified(path, QDateTime(QDate(2026, 1, 2), QTime(10, 0)));
    project_preview(path);
    EXPECT_EQ(project_preview_loads(), loads + 3);
    // Failures are cached too; a missing file is not, and is tried again.
    const QString missing = home.file("אין.tvlx");
    EXPECT_FALSE(project_preview(missing));
    EXPECT_FALSE(project_preview(missing));
    EXPECT_EQ(project_preview_loads(), loads + 3);
    // A project without templates is loaded once and gives no preview; the second call repeats
    // that answer from the cache, so the count goes from 3 to 4 and stays.
    const QString empty_project = write_project("בלי", 0);
    EXPECT_FALSE(project_preview(empty_project));
    EXPECT_FALSE(project_preview(empty_project));
    EXPECT_EQ(project_preview_loads(), loads + 4);
}

// The label keeps its proportions and is centred: 100 by 20 mm at 94 pixels wide is 18.8, so 19
// high, with (104 - 94) / 2 = 5 left of it and (66 - 19) / 2 = 23.5, so 24, above.
TEST_F(WelcomePageTest, ThumbnailCentresTheLabelOnItsCard)
{
    struct Case {
        double width_mm;
        double height_mm;
        QRect label; // logical pixels of the card that the black-and-white label covers
    };
    // A wide label fills 94 of the card's 104 pixels; a tall one 56 of its 66.
    const Case cases[] = {
        /* 0 */ { 100, 20, QRect(5, 24, 94, 19) },
        /* 1 */ { 20, 100, QRect(47, 5, 11, 56) },
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        Project p;
        auto t = std::make_shared<Template>();
        t->width = cases[i].width_mm;
        t->height = cases[i].height_mm;
        p.templates.push_back(t);
        // Each shape gets a file of its own, since previews are cached by path and time and a
        // reused name could return the earlier shape.
        const QString path = home.file(QStringLiteral("צורה%1.tvlx").arg(i));
        p.save(path);
        const ProjectPreview preview = project_preview(path);
        ASSERT_TRUE(preview);
        // At a pixel ratio of 2 the 104 by 66 card has 208 by 132 real pixels, hence the doubled
        // points below.
        const QImage card = preview->first.pixmap(QSize(104, 66), 2.0).toImage();
        ASSERT_EQ(card.size(), QSize(208, 132));
        // The white label is brighter than the grey card around it.
        const QRect& r = cases[i].label;
        // For the wide label the centre (51, 33) is read at (102, 66); the points two logical
        // pixels outside its left and top edges are read at (6, 66) and (102, 44).
        const QPoint inside = (r.center()) * 2;
        EXPECT_EQ(qGray(card.pixel(inside)), 255) << i;
        const QPoint left_of = QPoint(r.left() - 2, r.center().y()) * 2;
        const QPoint above = QPoint(r.center().x(), r.top() - 2) * 2;
        EXPECT_LT(qGray(card.pixel(left_of)), 245) << i;
        EXPECT_LT(qGray(card.pixel(above)), 245) << i;
    }
}

} // namespace
} // namespace orvanta::testing
