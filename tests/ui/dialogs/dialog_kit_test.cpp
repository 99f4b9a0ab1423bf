/*
 * Checks label_pixmap by the size and single pixels of the picture it returns, and _btn by the
 * button it builds. The pixmap tests share one model: the image is scaled to fit a box, then
 * placed on a canvas 8 pixels larger each way that holds the margins and the shadow. Expected
 * pixel positions follow from that layout, so a change to a margin moves numbers in several tests
 * at once.
 */
#include "ui/dialogs/dialog_kit.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace orvanta {
namespace {

QImage filled(int w, int h, QColor color)
{
    QImage img(w, h, QImage::Format_Grayscale8);
    img.fill(color);
    return img;
}

TEST(LabelPixmap, FitsTheBox)
{
    struct Case {
        int img_w, img_h, max_w, max_h;
        int drawn_w, drawn_h;
    } cases[] = {
        /*0*/ { 400, 240, 480, 180, 300, 180 },
        /*1*/ { 1200, 800, 480, 180, 270, 180 },
        /*2*/ { 100, 50, 480, 180, 360, 180 }, // enlarged
        /*3*/ { 100, 30, 333, 180, 333, 99 }, // cut, not rounded: 30 * 3.33 = 99.9
    };
    for (const auto& c : cases) {
        const QPixmap pm = label_pixmap(filled(c.img_w, c.img_h, Qt::white), c.max_w, c.max_h);
        // For case 0 the scale is the smaller of 480/400 = 1.2 and 180/240 = 0.75, so the label is
        // 300 x 180 and the pixmap 308 x 188.
        EXPECT_EQ(pm.size(), QSize(c.drawn_w + 8, c.drawn_h + 8)) << c.img_w << "x" << c.img_h;
    }
}

TEST(LabelPixmap, FrameShadowAndMargins)
{
    // 400 x 240 in 480 x 180: the label in columns 3..302, rows 3..182.
    const QImage dark = filled(400, 240, QColor(0, 0, 0));
    const QImage with_frame = label_pixmap(dark, 480, 180).toImage();
    const QImage without = label_pixmap(dark, 480, 180, false).toImage();
    // The frame covers the label's outermost pixels instead of adding to its size: the last column
    // is 3 + 300 - 1 = 302 and the last row 3 + 180 - 1 = 182.
    EXPECT_EQ(with_frame.pixelColor(3, 3), QColor("#C9CFDA"));
    EXPECT_EQ(with_frame.pixelColor(302, 100), QColor("#C9CFDA"));
    EXPECT_EQ(with_frame.pixelColor(150, 182), QColor("#C9CFDA"));
    EXPECT_EQ(with_frame.pixelColor(150, 100), QColor(0, 0, 0));
    EXPECT_EQ(without.pixelColor(3, 3), QColor(0, 0, 0)) << "no frame: the image's own edge";
    for (const QImage& img : { with_frame, without }) {
        EXPECT_EQ(img.pixelColor(1, 1).alpha(), 0) << "transparent margin";
        EXPECT_EQ(img.pixelColor(306, 100).alpha(), 0) << "transparent right columns";
        const QColor shadow_right = img.pixelColor(303, 100);
        const QColor shadow_below = img.pixelColor(150, 185);
        EXPECT_EQ(shadow_right.alpha(), 25);
        EXPECT_EQ(shadow_below.alpha(), 25);
        EXPECT_EQ(img.pixelColor(303, 5).alpha(), 0) << "the shadow starts at row 6";
        EXPECT_EQ(img.pixelColor(150, 186).alpha(), 0) << "2 transparent rows at the bottom";
    }
}

TEST(LabelPixmap, ImageWithoutPixels)
{
    // A side of zero gives no ratio to scale by, so what remains is the empty 8 x 8 canvas.
    for (const QImage& img :
        { QImage(), QImage(0, 10, QImage::Format_Grayscale8), QImage(10, 0, QImage::Format_Grayscale8) }) {
        const QPixmap pm = label_pixmap(img, 480, 180);
        EXPECT_EQ(pm.size(), QSize(8, 8));
        EXPECT_EQ(pm.toImage().pixelColor(4, 4).alpha(), 0);
    }
    EXPECT_EQ(label_pixmap(filled(10, 10, Qt::white), -30, 200).size(), QSize(8, 8)) << "a box of no room";
}

TEST(DialogButton, PlainAndPrimary)
{
    // The button comes back without a parent, so the caller owns it, here through unique_ptr.
    std::unique_ptr<QPushButton> plain(_btn(QStringLiteral("ביטול")));
    EXPECT_EQ(plain->text(), QStringLiteral("ביטול"));
    EXPECT_TRUE(plain->objectName().isEmpty());
    EXPECT_EQ(plain->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_FALSE(plain->isDefault());
    EXPECT_EQ(plain->parent(), nullptr);

    int calls = 0;
    std::unique_ptr<QPushButton> primary(_btn(QStringLiteral("שמור"), true, [&calls] { ++calls; }));
    EXPECT_EQ(primary->objectName(), QStringLiteral("Primary"));
    // The button is not shown or laid out, so it gets a known size before the click, which lands
    // at its centre.
    primary->resize(80, 30);
    QTest::mouseClick(primary.get(), Qt::LeftButton);
    EXPECT_EQ(calls, 1);
}

} // namespace
} // namespace orvanta
