#include "ui/panels/field_delegate.h"

#include "tests/ui/panels/panel_test_support.h"
#include "ui/panels/field_list.h"

#include <QPainter>
#include <QStandardItemModel>
#include <QStyleOptionViewItem>
#include <QTest>

namespace orvanta {
namespace {

using testing::count_near;
using testing::ink_extent;

QString u8(const char* text)
{
    return QString::fromUtf8(text);
}

constexpr int W = 300; // the row's width in these tests

struct Row {
    const char* name = "מחיר";
    const char* second = "9.90";
    const char* warning = "";
    bool copies = false;
};

// One card painted as the view paints it: the row's option rectangle at (0, 0), the painter taking
// the application's layout direction.
QImage paint_card(const Row& row, QStyle::State state, Qt::LayoutDirection direction = Qt::RightToLeft)
{
    QStandardItemModel model(1, 1);
    const QModelIndex index = model.index(0, 0);
    model.setData(index, u8(row.name), FIELD_NAME_ROLE);
    model.setData(index, u8(row.second), FIELD_SECOND_LINE_ROLE);
    model.setData(index, u8(row.warning), FIELD_WARNING_ROLE);
    model.setData(index, row.copies, FIELD_COPIES_ROLE);
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, W, 40);
    option.state = state;
    option.direction = direction;
    QImage image(W, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setLayoutDirection(direction);
    FieldDelegate().paint(&p, option, index);
    return image;
}

TEST(FieldDelegate, EveryRowIs40PixelsHigh)
{
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 217, 12);
    EXPECT_EQ(FieldDelegate().sizeHint(option, QModelIndex()), QSize(217, 40));
}

TEST(FieldDelegate, BackgroundFollowsSelectionThenHover)
{
    struct Case {
        QStyle::State state;
        QColor background; // invalid: none of its own
    } cases[] = {
        /* 0 */ { QStyle::State_None, QColor() },
        /* 1 */ { QStyle::State_MouseOver, QColor("#F5F6FA") },
        /* 2 */ { QStyle::State_Selected, QColor(theme::ACCENT_SOFT) },
        /* 3 selection wins over hover */
        { QStyle::State_Selected | QStyle::State_MouseOver, QColor(theme::ACCENT_SOFT) },
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const QImage image = paint_card(Row { .second = "x" }, cases[i].state);
        // Inside the card away from text and grip, and outside the card (the 2-pixel strip).
        const QColor inside = image.pixelColor(W / 2, 37);
        if (cases[i].background.isValid())
            EXPECT_EQ(inside, cases[i].background) << "case " << i;
        else
            EXPECT_EQ(inside.alpha(), 0) << "case " << i;
        EXPECT_EQ(image.pixelColor(0, 20).alpha(), 0) << "case " << i;
        EXPECT_EQ(image.pixelColor(W / 2, 0).alpha(), 0) << "case " << i;
    }
}

TEST(FieldDelegate, GripDotsStandAtTheCardsRightEnd)
{
    const QImage image = paint_card(Row {}, QStyle::State_None);
    // Dot boxes 2 x 2 at x = W - 15 and W - 11, y = 14, 19 and 24.
    for (const int x : { W - 15, W - 11 })
        for (const int y : { 14, 19, 24 })
            EXPECT_GT(count_near(image, QRect(x, y, 3, 3), QColor(theme::FAINT), 40), 0) << x << "," << y;
    EXPECT_EQ(count_near(image, QRect(W - 15, 4, 6, 9), QColor(theme::FAINT), 40), 0);
    EXPECT_EQ(count_near(image, QRect(W - 15, 28, 6, 10), QColor(theme::FAINT), 40), 0);
}

TEST(FieldDelegate, LinesTakeTheirColoursAndNeverReachTheGrip)
{
    const char* long_text
        = "טקסט ארוך מאוד מאוד שחוצה את כל רוחב הכרטיס ועוד הרבה יותר מזה בלי סוף נראה לעין";
    struct Case {
        Row row;
        QColor name_colour;
        QColor other_colour;
    } cases[] = {
        /* 0 */ { Row {}, QColor(theme::TEAL), QColor(theme::WARN) },
        /* 1 */
        { Row { .warning = "העמודה \"Price\" לא נמצאה בקובץ" }, QColor(theme::WARN), QColor(theme::TEAL) },
        /* 2 long texts */
        { Row { .name = long_text, .second = long_text }, QColor(theme::TEAL), QColor(theme::WARN) },
        /* 3 long warning on the copies field */
        { Row { .name = long_text, .warning = long_text, .copies = true }, QColor(theme::WARN),
            QColor(theme::TEAL) },
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const QImage image = paint_card(cases[i].row, QStyle::State_None);
        const QRect name_box(12, 4, W - 36, 17);
        const QRect second_box(12, 22, W - 36, 17);
        EXPECT_GT(count_near(image, name_box, cases[i].name_colour, 30), 5) << "case " << i;
        EXPECT_EQ(count_near(image, name_box, cases[i].other_colour, 30), 0) << "case " << i;
        EXPECT_GT(count_near(image, second_box, QColor(theme::MUTED), 30), 5) << "case " << i;
        EXPECT_EQ(count_near(image, second_box, cases[i].name_colour, 30), 0) << "case " << i;
        // Between the text area's right edge (W - 25) and the first grip dot's outline (from W - 16)
        // nothing is drawn.
        EXPECT_TRUE(ink_extent(image, QRect(W - 24, 0, 7, 40), QColor(0, 0, 0, 0), 0).isEmpty())
            << "case " << i;
        // Nor left of the text area.
        EXPECT_TRUE(ink_extent(image, QRect(0, 0, 12, 40), QColor(0, 0, 0, 0), 0).isEmpty()) << "case " << i;
    }
}

// Qt resolves the lines' right alignment against the painter's direction, as the view hands it over.
TEST(FieldDelegate, ShortLinesAlignToTheVisualEdgeOfTheLayoutDirection)
{
    for (const Qt::LayoutDirection direction : { Qt::RightToLeft, Qt::LeftToRight }) {
        const QImage image
            = paint_card(Row { .name = "מחיר", .second = "9.90" }, QStyle::State_None, direction);
        const QRect name_ink = ink_extent(image, QRect(12, 4, W - 36, 17), QColor(0, 0, 0, 0), 0);
        ASSERT_FALSE(name_ink.isEmpty());
        if (direction == Qt::LeftToRight) {
            EXPECT_GE(name_ink.right(), W - 25 - 2);
            EXPECT_GT(name_ink.left(), W / 2);
        } else {
            EXPECT_LE(name_ink.left(), 12 + 2);
            EXPECT_LT(name_ink.right(), W / 2);
        }
    }
}

} // namespace
} // namespace orvanta
