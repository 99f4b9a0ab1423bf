/*
 * Lays batches of label images out into rows with compose_rows, turns and shifts finished rows
 * with prepare, and checks the resulting dots. Each composed label is mostly one flat grey, so a
 * single sampled pixel tells which label lies at a spot. Sample positions are worked out from the
 * same template that made the row, or written out as dot numbers. No state is carried between
 * tests, so they can run in any order.
 */
#include "core/printing/label_rows.h"

#include <QColor>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

using namespace orvanta;

namespace {

// 50 × 30 mm at 203 dpi is 400 × 240 dots.
constexpr int LABEL_W = 400;
constexpr int LABEL_H = 240;

QImage label(int grey)
{
    QImage img(LABEL_W, LABEL_H, QImage::Format_Grayscale8);
    img.fill(QColor(grey, grey, grey));
    return img;
}

// Everything but the columns and fill order keeps the template's defaults, which the expected
// numbers below rely on: 50 × 30 mm labels, a 3 mm gap and 203 dpi.
Template stock(int columns, const QString& fill_order = QStringLiteral("rtl"))
{
    Template t;
    t.columns = columns;
    t.fill_order = fill_order;
    return t;
}

// Reads a row back as letters: the label at each position of the row, or '.' for an empty one.
std::string letters(const Template& t, const QImage& row, const std::map<int, char>& by_grey)
{
    std::string out;
    const double k = dots_per_mm(t);
    // Position 0 is where filling starts, which is the right edge for "rtl", so the string is in
    // fill order and not in left-to-right order on the paper. Zero columns are read as one.
    for (int j = 0; j < std::max(1, t.columns); ++j) {
        // Samples the middle of the label, so truncating instead of rounding cannot matter: 53 mm
        // is 423.58 dots, cut to 423, plus 200 is 623, well inside a label that starts at 424.
        const int x = int(t.column_x(j) * k) + LABEL_W / 2;
        const int grey = row.pixelColor(x, LABEL_H / 2).red();
        auto it = by_grey.find(grey);
        out += it == by_grey.end() ? '?' : it->second;
    }
    return out;
}

} // namespace

TEST(LabelRows, BatchesBecomeRowsAndOnlyTheVerySameImagesMerge)
{
    const QImage a = label(40);
    const QImage b = label(120);
    const QImage a_again = a.copy(); // equal dots, separately made
    const std::map<int, char> by_grey = { { 40, 'A' }, { 120, 'B' }, { 255, '.' } };

    struct Entry {
        const QImage* image;
        int copies;
    };
    struct Row {
        std::string letters; // by position in the row, position 0 first
        int copies;
    };
    struct Case {
        int columns;
        std::vector<Entry> batch;
        std::vector<Row> rows;
    };
    // Copies fill positions one after another across entries, so a row may mix them: four A and
    // two B in three columns give AAA, then ABB. Seven A give two equal rows, merged to copies 2,
    // and a last row with one label. Copies of 0 or -3 count as 1. Equal rows merge only when they
    // are neighbours, so A, B, A stays three rows.
    const std::vector<Case> cases = {
        /*0*/ { 1, {}, {} },
        /*1*/ { 1, { { &a, 5 } }, { { "A", 5 } } },
        /*2*/ { 1, { { &a, 0 }, { &b, -3 } }, { { "A", 1 }, { "B", 1 } } },
        /*3*/ { 3, { { &a, 7 } }, { { "AAA", 2 }, { "A..", 1 } } },
        /*4*/ { 3, { { &a, 4 }, { &b, 2 } }, { { "AAA", 1 }, { "ABB", 1 } } },
        /*5*/ { 2, { { &a, 2 }, { &b, 2 } }, { { "AA", 1 }, { "BB", 1 } } },
        /*6*/ { 1, { { &a, 1 }, { &b, 1 }, { &a, 1 } }, { { "A", 1 }, { "B", 1 }, { "A", 1 } } },
        /*7*/ { 1, { { &a, 1 }, { &a_again, 1 } }, { { "A", 1 }, { "A", 1 } } },
        /*8*/ { 1, { { &a, 2 }, { &a, 3 } }, { { "A", 5 } } }, // two entries, one image object
        /*9*/ { 0, { { &a, 2 } }, { { "A", 2 } } }, // no columns counts as one
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        const Template t = stock(c.columns);
        LabelBatch batch;
        // Copying a QImage shares its pixel data, so both entries of case 8 still refer to one
        // image, whereas a_again has data of its own and stays apart in case 7.
        for (const Entry& entry : c.batch)
            batch.push_back(LabelEntry { *entry.image, entry.copies });
        const std::vector<PrintRow> rows = compose_rows(t, batch);
        ASSERT_EQ(rows.size(), c.rows.size()) << "case " << i;
        for (size_t r = 0; r < rows.size(); ++r) {
            EXPECT_EQ(letters(t, rows[r].image, by_grey), c.rows[r].letters) << "case " << i << " row " << r;
            EXPECT_EQ(rows[r].copies, c.rows[r].copies) << "case " << i << " row " << r;
        }
    }
}

TEST(LabelRows, TwoColumnGeometryAt203Dpi)
{
    // 2 × 50 mm with a 3 mm gap: 103 mm = 823.19 dots, position 0 at 53 mm = 423.58 → 424.
    struct Case {
        QString fill_order;
        int first_x;
        int second_x;
    };
    const std::vector<Case> cases = {
        /*0*/ { QStringLiteral("rtl"), 424, 0 },
        /*1*/ { QStringLiteral("ltr"), 0, 424 },
        /*2*/ { QStringLiteral("RTL"), 0, 424 }, // only the exact "rtl" fills from the right
        /*3*/ { QString(), 0, 424 },
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const Template t = stock(2, cases[i].fill_order);
        const std::vector<PrintRow> rows = compose_rows(t, { { label(0), 1 }, { label(100), 1 } });
        ASSERT_EQ(rows.size(), 1u);
        const QImage& row = rows[0].image;
        EXPECT_EQ(row.format(), QImage::Format_Grayscale8);
        EXPECT_EQ(row.size(), QSize(823, 240)) << "case " << i;
        auto grey = [&](int x) { return row.pixelColor(x, 120).red(); };
        // The first label runs from first_x for 400 dots, cut off at the row's last column.
        EXPECT_EQ(grey(cases[i].first_x), 0) << "case " << i;
        EXPECT_EQ(grey(std::min(822, cases[i].first_x + 399)), 0) << "case " << i;
        EXPECT_EQ(grey(cases[i].second_x), 100) << "case " << i;
        EXPECT_EQ(grey(std::min(822, cases[i].second_x + 399)), 100) << "case " << i;
        EXPECT_EQ(grey(410), 255) << "case " << i; // the gap stays white
    }
}

TEST(LabelRows, OverlapsAndEdgesCutTheSameForAnyRasterFormat)
{
    // Labels wider than their columns: the later one covers the earlier, the row's edge cuts both.
    Template t = stock(2, QStringLiteral("ltr"));
    t.width = 40; // columns 43 mm apart, labels 400 dots (50 mm) wide
    QImage first = label(40);
    QImage second = label(120);
    const QImage grey_row = compose_rows(t, { { first, 1 }, { second, 1 } })[0].image;
    const QImage colour_row = compose_rows(t,
        { { first.convertToFormat(QImage::Format_RGB32), 1 },
            { second.convertToFormat(QImage::Format_ARGB32), 1 } })[0]
                                  .image;
    EXPECT_EQ(grey_row.width(), 663); // 83 mm
    EXPECT_EQ(grey_row, colour_row);
    EXPECT_EQ(grey_row.pixelColor(340, 100).red(), 40);
    EXPECT_EQ(grey_row.pixelColor(344, 100).red(), 120); // 43 mm = 343.66 → 344
    EXPECT_EQ(grey_row.pixelColor(662, 100).red(), 120);
}

TEST(LabelRows, ShortLastRowLeavesTheFarColumnsWhite)
{
    for (const QString& order : { QStringLiteral("rtl"), QStringLiteral("ltr") }) {
        const Template t = stock(3, order);
        // One label still yields a row of the full three-column width. Which end it prints at
        // depends on the fill order, so both orders are tried.
        const std::vector<PrintRow> rows = compose_rows(t, { { label(0), 1 } });
        ASSERT_EQ(rows.size(), 1u);
        const QImage& row = rows[0].image;
        const int left = row.pixelColor(10, 120).red();
        const int right = row.pixelColor(row.width() - 10, 120).red();
        if (order == u"rtl") {
            EXPECT_EQ(right, 0);
            EXPECT_EQ(left, 255);
        } else {
            EXPECT_EQ(left, 0);
            EXPECT_EQ(right, 255);
        }
    }
}

TEST(LabelRows, PrepareTurnsThenShifts)
{
    QImage row(823, 240, QImage::Format_Grayscale8);
    row.fill(Qt::white);
    // The black corner dot shows what falls off an edge; the grey dot stays inside the row in each
    // case and shows where the rest went.
    row.setPixelColor(0, 0, Qt::black);
    row.setPixelColor(100, 50, QColor(80, 80, 80));

    struct Case {
        bool rotate180;
        double offset_x;
        double offset_y;
        QPoint black; // where the top-left dot of the input ends up
        QPoint grey; // where (100, 50) ends up
    };
    // A half turn maps (x, y) to (822 - x, 239 - y), so (100, 50) goes to (722, 189). Case 5 fixes
    // the order: turning first puts the corner at (822, 239) and the shift of 4 pushes it off,
    // while shifting first would leave it at (818, 235).
    const std::vector<Case> cases = {
        /*0*/ { true, 0, 0, { 822, 239 }, { 722, 189 } },
        /*1*/ { false, 0.5, 0, { 4, 0 }, { 104, 50 } }, // 3.996 dots → 4
        /*2*/ { false, 0, 0.5, { 0, 4 }, { 100, 54 } },
        /*3*/ { false, -1.0, 0, { -8, 0 }, { 92, 50 } }, // pushed past the edge and lost
        /*4*/ { false, 0.06, 0, { 0, 0 }, { 100, 50 } }, // 0.48 dots rounds to none
        /*5*/ { true, 0.5, 0.5, { 826, 243 }, { 726, 193 } }, // turn first, then shift
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        Template t;
        t.rotate180 = c.rotate180;
        t.offset_x = c.offset_x;
        t.offset_y = c.offset_y;
        const QImage before = row.copy();
        const QImage out = prepare(row, t);
        EXPECT_EQ(row, before) << "case " << i;
        ASSERT_EQ(out.size(), row.size()) << "case " << i;
        EXPECT_EQ(out.format(), QImage::Format_Grayscale8) << "case " << i;
        int black = 0;
        // Counts black over the whole row: the dots uncovered by a shift must not come out black,
        // nor may the mark be left behind at its old place.
        for (int y = 0; y < out.height(); ++y)
            for (int x = 0; x < out.width(); ++x)
                black += out.pixelColor(x, y).red() == 0;
        if (out.rect().contains(c.black)) {
            EXPECT_EQ(out.pixelColor(c.black).red(), 0) << "case " << i;
            EXPECT_EQ(black, 1) << "case " << i;
        } else {
            EXPECT_EQ(black, 0) << "case " << i;
        }
        EXPECT_EQ(out.pixelColor(c.grey).red(), 80) << "case " << i;
        // A row handed over whole is shifted in place, to the very same dots.
        QImage owned = row.copy();
        EXPECT_EQ(prepare(std::move(owned), t), out) << "case " << i;
    }
}

TEST(LabelRows, PrepareWithNothingToDoHandsBackTheSameImage)
{
    QImage row(100, 50, QImage::Format_Grayscale8);
    row.fill(Qt::white);
    const Template t;
    const QImage out = prepare(row, t);
    // An equal cache key and pixel address prove that no copy was made for a template without turn
    // or offset.
    EXPECT_EQ(out.cacheKey(), row.cacheKey());
    EXPECT_EQ(out.constBits(), row.constBits());
}
