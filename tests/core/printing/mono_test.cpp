#include "core/printing/mono.h"

#include "tests/support/rasters.h"

#include <QColor>
#include <gtest/gtest.h>
#include <vector>

using namespace orvanta;
using orvanta::testing::grey_raster;

namespace {

QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

} // namespace

TEST(Mono, UniformImagesPackByThreshold)
{
    struct Case {
        int width;
        int grey;
        int threshold;
        int bytes_per_row;
        QByteArray row;
    };
    const std::vector<Case> cases = {
        /*0*/ { 1, 0, 150, 1, bytes({ 0x80 }) },
        /*1*/ { 1, 255, 150, 1, bytes({ 0x00 }) },
        /*2*/ { 8, 149, 150, 1, bytes({ 0xFF }) },
        /*3*/ { 8, 150, 150, 1, bytes({ 0x00 }) },
        /*4*/ { 9, 0, 150, 2, bytes({ 0xFF, 0x80 }) },
        /*5*/ { 8, 0, 0, 1, bytes({ 0x00 }) }, // threshold 0: nothing is black
        /*6*/ { 8, 255, 256, 1, bytes({ 0xFF }) }, // threshold 256: everything is
        /*7*/ { 16, 0, 150, 2, bytes({ 0xFF, 0xFF }) },
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        const MonoRows mono = to_mono_rows(grey_raster(c.width, 3, c.grey), c.threshold);
        EXPECT_EQ(mono.bytes_per_row, c.bytes_per_row) << "case " << i;
        EXPECT_EQ(mono.dot_rows, 3) << "case " << i;
        ASSERT_EQ(mono.bits.size(), c.bytes_per_row * 3) << "case " << i;
        for (int y = 0; y < 3; ++y)
            EXPECT_EQ(mono.row(y).toByteArray(), c.row) << "case " << i << " row " << y;
    }
}

// Every dot of rows of every grey value, at widths around the sixteen dots packed at a time and
// thresholds at both ends, against the rule itself: set bit, leftmost first, for grey below threshold.
TEST(Mono, EveryDotFollowsTheThresholdAtAnyWidth)
{
    for (const int width : { 1, 7, 8, 15, 16, 17, 31, 33, 591 }) {
        QImage img(width, 4, QImage::Format_Grayscale8);
        unsigned seed = unsigned(width);
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < width; ++x) {
                seed = seed * 1103515245u + 12345u;
                img.scanLine(y)[x] = uchar(y == 0 ? (x * 37) % 256 : (seed >> 16) % 256);
            }
        for (const int threshold : { 0, 1, 2, 128, 150, 255, 256 }) {
            const MonoRows mono = to_mono_rows(img, threshold);
            for (int y = 0; y < img.height(); ++y)
                for (int x = 0; x < width; ++x) {
                    const bool black = (uchar(mono.row(y)[x / 8]) >> (7 - x % 8)) & 1;
                    ASSERT_EQ(black, int(img.constScanLine(y)[x]) < threshold)
                        << "width " << width << " threshold " << threshold << " dot " << x << "," << y;
                }
            for (int y = 0; y < img.height(); ++y)
                for (int x = width; x < mono.bytes_per_row * 8; ++x)
                    ASSERT_EQ((uchar(mono.row(y)[x / 8]) >> (7 - x % 8)) & 1, 0) << "filler bit " << x;
        }
    }
}

TEST(Mono, DefaultThresholdSplitsAt150)
{
    QImage img(2, 1, QImage::Format_Grayscale8);
    img.scanLine(0)[0] = 149;
    img.scanLine(0)[1] = 150;
    EXPECT_EQ(to_mono_rows(img).row(0).toByteArray(), bytes({ 0x80 }));
    const QImage preview = mono_preview(img);
    EXPECT_EQ(preview.constScanLine(0)[0], 0);
    EXPECT_EQ(preview.constScanLine(0)[1], 255);
}

TEST(Mono, DotsLandOnTheirBitsMostSignificantFirst)
{
    // A 12-dot row with dots 0, 3 and 9 black: 1001 0000, 0100 (and four filler zeros).
    QImage img = grey_raster(12, 2, 255);
    for (int x : { 0, 3, 9 })
        img.scanLine(1)[x] = 0;
    const MonoRows mono = to_mono_rows(img);
    EXPECT_EQ(mono.row(0).toByteArray(), bytes({ 0x00, 0x00 }));
    EXPECT_EQ(mono.row(1).toByteArray(), bytes({ 0x90, 0x40 }));
}

TEST(Mono, WideRowKeepsFillerBitsWhite)
{
    // A 103 mm row at 203 dpi is 823 dots: 103 bytes with one filler bit in the last.
    const MonoRows mono = to_mono_rows(grey_raster(823, 2, 0));
    EXPECT_EQ(mono.bytes_per_row, 103);
    EXPECT_EQ(uchar(mono.row(1).at(101)), 0xFF);
    EXPECT_EQ(uchar(mono.row(1).at(102)), 0xFE);
}

TEST(Mono, ScanLinePaddingIsNeverRead)
{
    // A 3-dot grayscale line is padded to 4 bytes; a black byte in the padding must not show.
    QImage img = grey_raster(3, 1, 255);
    ASSERT_GT(img.bytesPerLine(), 3);
    img.scanLine(0)[3] = 0;
    EXPECT_EQ(to_mono_rows(img).row(0).toByteArray(), bytes({ 0x00 }));
    EXPECT_EQ(mono_preview(img).pixelColor(2, 0), QColor(Qt::white));
}

TEST(Mono, ColourImagesAreJudgedAfterGreyConversion)
{
    QImage colour(4, 1, QImage::Format_ARGB32);
    colour.setPixelColor(0, 0, QColor(255, 0, 0));
    colour.setPixelColor(1, 0, QColor(0, 0, 255));
    colour.setPixelColor(2, 0, QColor(255, 255, 0));
    colour.setPixelColor(3, 0, QColor(140, 140, 140));
    const QImage grey = colour.convertToFormat(QImage::Format_Grayscale8);
    EXPECT_EQ(to_mono_rows(colour).bits, to_mono_rows(grey).bits);
    EXPECT_EQ(mono_preview(colour), mono_preview(grey));
    // Mid-grey 140 is below 150 and prints.
    EXPECT_TRUE(uchar(to_mono_rows(colour).bits.at(0)) & 0x10);
}

TEST(Mono, PreviewIsANewImageOfPureBlackAndWhite)
{
    QImage img = grey_raster(5, 4, 255);
    img.scanLine(2)[1] = 0;
    img.scanLine(3)[4] = 100;
    const QImage before = img.copy();
    QImage preview = mono_preview(img);
    ASSERT_EQ(preview.format(), QImage::Format_Grayscale8);
    ASSERT_EQ(preview.size(), img.size());
    EXPECT_EQ(preview.pixelColor(4, 3), QColor(Qt::black));
    QImage pure = img.copy();
    pure.scanLine(3)[4] = 0;
    EXPECT_EQ(preview, pure); // already pure black and white: the same dots come back
    preview.fill(Qt::black);
    EXPECT_EQ(img, before); // the result shares nothing with the argument
}
