#include "core/printing/job_tspl.h"

#include "tests/support/rasters.h"
#include <QColor>

#include <gtest/gtest.h>
#include <vector>

using namespace orvanta;
using orvanta::testing::white_raster;

TEST(JobTspl, FiftyByThirtyGapTwoCopies)
{
    // 50 × 30 mm, one column, 203 dpi, gap 3 mm: a 400 × 240 row printed twice.
    Template t;
    QImage label = white_raster(400, 240);
    label.setPixelColor(0, 0, Qt::black); // leftmost dot of the first byte
    label.setPixelColor(399, 239, Qt::black); // rightmost dot of the last byte
    const std::vector<PrintRow> rows = compose_rows(t, { { label, 2 } });
    ASSERT_EQ(rows.size(), 1u);

    // A 0 bit prints in TSPL: white bytes are 0xFF, the first byte 0111 1111, the last 1111 1110.
    QByteArray bitmap(50 * 240, char(0xFF));
    bitmap[0] = char(0x7F);
    bitmap[50 * 240 - 1] = char(0xFE);
    const QByteArray expected = QByteArray("SIZE 50 mm,30 mm\r\n") + "GAP 3 mm,0 mm\r\n" + "CLS\r\n"
        + "BITMAP 0,0,50,240,0," + bitmap + "\r\n" + "PRINT 1,2\r\n";
    EXPECT_EQ(build_tspl(t, rows), expected);
}

TEST(JobTspl, HeaderFollowsSizeAndMedia)
{
    struct Case {
        double width;
        double height;
        QString media;
        double row_gap;
        QByteArray header;
    };
    const std::vector<Case> cases = {
        /*0*/ { 50, 30, QStringLiteral("gap"), 2.5, "SIZE 50 mm,30 mm\r\nGAP 2.5 mm,0 mm\r\n" },
        /*1*/ { 50, 30, QStringLiteral("mark"), 3, "SIZE 50 mm,30 mm\r\nBLINE 3 mm,0 mm\r\n" },
        /*2*/ { 50, 30, QStringLiteral("continuous"), 4, "SIZE 50 mm,30 mm\r\nGAP 0,0\r\n" },
        /*3*/ { 50, 30, QStringLiteral("printer"), 3, "SIZE 50 mm,30 mm\r\n" },
        /*4*/ { 50, 30, QStringLiteral("Gap"), 3, "SIZE 50 mm,30 mm\r\n" }, // not a key
        /*5*/
        { 33.333333, 57.5, QStringLiteral("gap"), 0.00001,
            "SIZE 33.3333 mm,57.5 mm\r\nGAP 1e-05 mm,0 mm\r\n" },
        /*6*/
        { 1234567.0, 30, QStringLiteral("gap"), -0.0, "SIZE 1.23457e+06 mm,30 mm\r\nGAP -0 mm,0 mm\r\n" },
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        Template t;
        t.width = cases[i].width;
        t.height = cases[i].height;
        t.media = cases[i].media;
        t.row_gap = cases[i].row_gap;
        EXPECT_EQ(build_tspl(t, {}), cases[i].header) << "case " << i; // no rows: the header alone
    }
}

TEST(JobTspl, EveryRowGetsItsOwnBitmapAndCopies)
{
    Template t; // SIZE comes from the template alone, whatever the rows hold
    t.media = QStringLiteral("printer");
    QImage narrow = white_raster(9, 2);
    narrow.setPixelColor(8, 1, Qt::black); // the ninth dot: high bit of the second byte
    const std::vector<PrintRow> rows
        = { { white_raster(9, 2), 0 }, { narrow, -4 }, { white_raster(9, 2), 3 } };
    const QByteArray expected = QByteArray("SIZE 50 mm,30 mm\r\n") + "CLS\r\nBITMAP 0,0,2,2,0,"
        + QByteArray("\xFF\xFF\xFF\xFF") + "\r\nPRINT 1,1\r\n" + "CLS\r\nBITMAP 0,0,2,2,0,"
        + QByteArray("\xFF\xFF\xFF\x7F") + "\r\nPRINT 1,1\r\n" + "CLS\r\nBITMAP 0,0,2,2,0,"
        + QByteArray("\xFF\xFF\xFF\xFF") + "\r\nPRINT 1,3\r\n";
    EXPECT_EQ(build_tspl(t, rows), expected);
}

TEST(JobTspl, FillerBitsPrintWhite)
{
    // 401 dots: 51 bytes a dot row, the 7 bits past the width are 1 (white) after the complement.
    QImage black(401, 240, QImage::Format_Grayscale8);
    black.fill(Qt::black);
    Template t;
    t.media = QStringLiteral("printer");
    const QByteArray job = build_tspl(t, { { black, 1 } });
    const QByteArray head = "SIZE 50 mm,30 mm\r\nCLS\r\nBITMAP 0,0,51,240,0,";
    ASSERT_TRUE(job.startsWith(head));
    ASSERT_EQ(job.size(), head.size() + 51 * 240 + QByteArray("\r\nPRINT 1,1\r\n").size());
    for (int y = 0; y < 240; ++y) {
        EXPECT_EQ(uchar(job[head.size() + y * 51]), 0x00);
        EXPECT_EQ(uchar(job[head.size() + y * 51 + 50]), 0x7F);
    }
}

TEST(JobTspl, SizeCoversTheWholeLinerRow)
{
    // The printer sizes its page from SIZE, so it must hold every column, the gaps between them and
    // both side margins: 2 × side margin + c × width + (c − 1) × gap. The bitmap of a composed row
    // spans the same liner at 203 dpi (round(liner × 203 / 25.4) dots), so the two must agree.
    struct Case {
        double width, height;
        int columns;
        double col_gap, side_margin;
        QByteArray head; // the header and the first BITMAP up to its data
    };
    const Case cases[] = {
        /*0: 2 × 50 + 3 = 103 mm, 823 dots */
        { 50, 30, 2, 3, 0, "SIZE 103 mm,30 mm\r\nGAP 3 mm,0 mm\r\nCLS\r\nBITMAP 0,0,103,240,0," },
        /*1: 2 × 2 + 50 = 54 mm, 432 dots */
        { 50, 30, 1, 0, 2, "SIZE 54 mm,30 mm\r\nGAP 3 mm,0 mm\r\nCLS\r\nBITMAP 0,0,54,240,0," },
        /*2: 2 × 2 + 2 × 50 + 3 = 107 mm, 855 dots */
        { 50, 30, 2, 3, 2, "SIZE 107 mm,30 mm\r\nGAP 3 mm,0 mm\r\nCLS\r\nBITMAP 0,0,107,240,0," },
        /*3: 2 × 1.5 + 3 × 32 + 2 × 2.5 = 104 mm, 831 dots; 25 mm is 200 dots */
        { 32, 25, 3, 2.5, 1.5, "SIZE 104 mm,25 mm\r\nGAP 3 mm,0 mm\r\nCLS\r\nBITMAP 0,0,104,200,0," },
        /*4: 2 × 0.8 + 4 × 25.4 = 103.2 mm, 825 dots */
        { 25.4, 30, 4, 0, 0.8, "SIZE 103.2 mm,30 mm\r\nGAP 3 mm,0 mm\r\nCLS\r\nBITMAP 0,0,104,240,0," },
        /*5: no columns count as one: 2 × 1 + 50 = 52 mm, 416 dots */
        { 50, 30, 0, 3, 1, "SIZE 52 mm,30 mm\r\nGAP 3 mm,0 mm\r\nCLS\r\nBITMAP 0,0,52,240,0," },
        /*6: 0.5 + 99.999999 + 2 = 102.499999 mm, six digits give 102.5; 819 dots */
        { 33.333333, 30, 3, 1, 0.25, "SIZE 102.5 mm,30 mm\r\nGAP 3 mm,0 mm\r\nCLS\r\nBITMAP 0,0,103,240,0," },
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        Template t;
        t.width = c.width;
        t.height = c.height;
        t.columns = c.columns;
        t.col_gap = c.col_gap;
        t.side_margin = c.side_margin;
        const QImage label = white_raster(qRound(c.width * 203 / 25.4), qRound(c.height * 203 / 25.4));
        const QByteArray job = build_tspl(t, compose_rows(t, { { label, 1 } }));
        EXPECT_EQ(job.left(c.head.size()), c.head) << "case " << i;
    }
}
