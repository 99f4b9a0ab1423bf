#include "core/printing/job_zpl.h"

#include "tests/support/rasters.h"

#include <gtest/gtest.h>
#include <vector>

using namespace orvanta;
using orvanta::testing::white_raster;

TEST(JobZpl, FiftyByThirtyGapTwoCopies)
{
    Template t; // 50 × 30 mm, one column, 203 dpi, gap
    QImage label = white_raster(400, 240);
    label.setPixelColor(0, 0, Qt::black);
    label.setPixelColor(399, 239, Qt::black);
    const std::vector<PrintRow> rows = compose_rows(t, { { label, 2 } });
    ASSERT_EQ(rows.size(), 1u);

    // A 1 bit prints in ZPL: "80" for the leftmost dot, "01" for the rightmost, "00" elsewhere.
    QByteArray hex = "80" + QByteArray(2 * (50 * 240 - 2), '0') + "01";
    const QByteArray expected
        = QByteArray("^XA^MNY^PW400^LL240^LH0,0^FO0,0^GFA,") + "12000,12000,50," + hex + "^FS^PQ2^XZ\n";
    EXPECT_EQ(build_zpl(t, rows), expected);
}

TEST(JobZpl, MediaCommandInEveryLabel)
{
    struct Case {
        QString media;
        QByteArray command;
    };
    const std::vector<Case> cases = {
        /*0*/ { QStringLiteral("gap"), "^MNY" },
        /*1*/ { QStringLiteral("mark"), "^MNM" },
        /*2*/ { QStringLiteral("continuous"), "^MNN" },
        /*3*/ { QStringLiteral("printer"), "" },
        /*4*/ { QStringLiteral("roll"), "" },
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        Template t;
        t.media = cases[i].media;
        t.row_gap = 7.25; // never written in ZPL
        QImage dot = white_raster(9, 1);
        dot.setPixelColor(8, 0, Qt::black);
        const std::vector<PrintRow> rows = { { white_raster(9, 1), 3 }, { dot, 0 } };
        const QByteArray expected = "^XA" + cases[i].command
            + "^PW9^LL1^LH0,0^FO0,0^GFA,2,2,2,0000^FS^PQ3^XZ\n" + "^XA" + cases[i].command
            + "^PW9^LL1^LH0,0^FO0,0^GFA,2,2,2,0080^FS^PQ1^XZ\n";
        EXPECT_EQ(build_zpl(t, rows), expected) << "case " << i;
    }
}

TEST(JobZpl, WidthIsTheImageWidthAndFillerBitsStayZero)
{
    QImage black(401, 240, QImage::Format_Grayscale8);
    black.fill(Qt::black);
    Template t;
    t.media = QStringLiteral("printer");
    const QByteArray row_hex = QByteArray(100, 'F') + "80"; // 401 black dots, 7 filler zeros
    QByteArray hex;
    for (int y = 0; y < 240; ++y)
        hex += row_hex;
    EXPECT_EQ(build_zpl(t, { { black, -2 } }),
        "^XA^PW401^LL240^LH0,0^FO0,0^GFA,12240,12240,51," + hex + "^FS^PQ1^XZ\n");
}

TEST(JobZpl, NoRowsIsAnEmptyJob)
{
    EXPECT_TRUE(build_zpl(Template(), {}).isEmpty());
}
