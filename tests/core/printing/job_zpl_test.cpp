#include "core/printing/job_zpl.h"

#include "core/model/library.h"
#include "core/printing/mono.h"
#include "core/render/render.h"
#include "platform/fonts.h"
#include "tests/support/rasters.h"

#include <QDateTime>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

using namespace orvanta;
using orvanta::testing::white_raster;

namespace {

// What a ZPL printer makes of one label format, read by the rules of the language rather than by
// our builder: ^PW and ^LL size the label, ^LH and ^FO place a field, and ^GFA,b,c,d,data draws
// c bytes of d bytes a dot line, each byte two hexadecimal digits, a set bit a black dot, the most
// significant bit leftmost. Byte counts outside 1 to 99,999 are not ZPL.
struct ZplLabel {
    int width_dots = 0;
    int length_dots = 0;
    std::vector<std::vector<bool>> dots; // [y][x], true black
    std::vector<qint64> field_bytes;
    std::vector<QByteArray> faults;
};

std::vector<qint64> numbers_in(const QByteArray& parameters)
{
    std::vector<qint64> out;
    for (const QByteArray& part : parameters.split(','))
        out.push_back(part.toLongLong());
    return out;
}

int hex_value(char digit)
{
    if (digit >= '0' && digit <= '9') return digit - '0';
    if (digit >= 'A' && digit <= 'F') return digit - 'A' + 10;
    return -1;
}

void draw_graphic_field(ZplLabel& label, int origin_x, int origin_y, const QByteArray& body)
{
    // body: "A,b,c,d,data"
    const QList<QByteArray> parts = body.split(',');
    if (parts.size() != 5 || parts[0] != "A") {
        label.faults.push_back("not an ASCII hex field: " + body.left(40));
        return;
    }
    const qint64 binary_bytes = parts[1].toLongLong();
    const qint64 field_bytes = parts[2].toLongLong();
    const qint64 row_bytes = parts[3].toLongLong();
    const QByteArray& data = parts[4];
    label.field_bytes.push_back(field_bytes);
    for (const qint64 count : { binary_bytes, field_bytes, row_bytes })
        if (count < 1 || count > 99999)
            label.faults.push_back("byte count out of range: " + QByteArray::number(count));
    if (binary_bytes != field_bytes || data.size() != 2 * field_bytes || row_bytes < 1
        || field_bytes % row_bytes) {
        label.faults.push_back("counts disagree with the data");
        return;
    }
    for (qint64 i = 0; i < field_bytes; ++i) {
        const int high = hex_value(data[2 * i]);
        const int low = hex_value(data[2 * i + 1]);
        if (high < 0 || low < 0) {
            label.faults.push_back("not a hex digit");
            return;
        }
        const int byte = high * 16 + low;
        const qint64 y = origin_y + i / row_bytes;
        for (int bit = 0; bit < 8; ++bit) {
            if (!(byte & (0x80 >> bit))) continue;
            const qint64 x = origin_x + (i % row_bytes) * 8 + bit;
            if (y >= label.length_dots || x >= label.width_dots) {
                label.faults.push_back("a black dot off the label");
                return;
            }
            label.dots[size_t(y)][size_t(x)] = true;
        }
    }
}

// The labels of a job, each ^XA to ^XZ.
std::vector<ZplLabel> read_zpl(const QByteArray& job)
{
    std::vector<ZplLabel> labels;
    std::optional<ZplLabel> open;
    int home_x = 0, home_y = 0, origin_x = 0, origin_y = 0;
    for (const QByteArray& command : job.split('^')) {
        if (command.isEmpty()) continue;
        const QByteArray name = command.left(2);
        const QByteArray rest = command.mid(2);
        if (name == "XA") {
            open.emplace();
            home_x = home_y = origin_x = origin_y = 0;
        } else if (!open) {
            labels.emplace_back().faults.push_back("a command outside a label: " + command.left(20));
        } else if (name == "PW") {
            open->width_dots = rest.toInt();
        } else if (name == "LL") {
            open->length_dots = rest.toInt();
            open->dots.assign(size_t(open->length_dots), std::vector<bool>(size_t(open->width_dots), false));
        } else if (name == "LH") {
            home_x = int(numbers_in(rest).at(0));
            home_y = int(numbers_in(rest).at(1));
        } else if (name == "FO") {
            origin_x = home_x + int(numbers_in(rest).at(0));
            origin_y = home_y + int(numbers_in(rest).at(1));
        } else if (name == "GF") {
            draw_graphic_field(*open, origin_x, origin_y, rest);
        } else if (name.startsWith("XZ")) {
            labels.push_back(std::move(*open));
            open.reset();
        }
    }
    return labels;
}

// True where the decoded label has the very dots of the row's one-bit form.
::testing::AssertionResult same_dots(const ZplLabel& label, const QImage& row)
{
    const MonoRows mono = to_mono_rows(row);
    if (label.width_dots != row.width() || label.length_dots != row.height())
        return ::testing::AssertionFailure() << "label of " << label.width_dots << " x " << label.length_dots;
    qint64 differ = 0;
    for (int y = 0; y < row.height(); ++y)
        for (int x = 0; x < row.width(); ++x) {
            const bool black = static_cast<unsigned char>(mono.row(y)[x / 8]) & (0x80 >> (x % 8));
            differ += black != label.dots[size_t(y)][size_t(x)];
        }
    if (differ) return ::testing::AssertionFailure() << differ << " dots differ";
    return ::testing::AssertionSuccess();
}

QImage speckled(int width_dots, int height_dots)
{
    QImage img = white_raster(width_dots, height_dots);
    for (int y = 0; y < height_dots; ++y)
        for (int x = (y * 7) % 11; x < width_dots; x += 11)
            img.scanLine(y)[x] = 0;
    return img;
}

} // namespace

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

// A ^GF field carries at most 99,999 bytes: the full-size format at 300 dpi is 148 bytes by 827
// dot lines (122,396 bytes), so it goes as bands of whole dot lines placed one under another, and
// a printer draws exactly the dots of the row.
TEST(JobZpl, FullFormatAt300DpiFitsTheFieldLimitAndPrintsTheSameDots)
{
    install_font_substitutions();
    auto [tpl, samples] = build(QStringLiteral("full"));
    tpl->dpi = 300;
    Record record;
    for (const auto& [name, sample] : samples)
        record.set(name, sample);
    Context ctx(record, 1, QDateTime(QDate(2026, 3, 5), QTime(9, 30)));
    const QImage label = render_template_here(*tpl, nullptr, ctx, true);
    const std::vector<PrintRow> rows = compose_rows(*tpl, { { label, 2 } });
    ASSERT_EQ(rows.size(), 1u);
    ASSERT_EQ(rows[0].image.width(), 1181);
    ASSERT_EQ(rows[0].image.height(), 827);

    const QByteArray job = build_zpl(*tpl, rows);
    const std::vector<ZplLabel> read = read_zpl(job);
    ASSERT_EQ(read.size(), 1u);
    EXPECT_TRUE(read[0].faults.empty()) << read[0].faults.front().toStdString();
    EXPECT_EQ(read[0].field_bytes, (std::vector<qint64> { 675 * 148, 152 * 148 }));
    EXPECT_TRUE(same_dots(read[0], rows[0].image));
    EXPECT_TRUE(job.endsWith("^FS^PQ2^XZ\n"));
}

// Rows at, just over and far over the limit: one field up to 99,999 bytes, written as before;
// bands of as many whole dot lines as fit beyond it, each at its own place, the dots unchanged.
TEST(JobZpl, RowsOverTheFieldLimitGoInBandsOfWholeDotLines)
{
    struct Case {
        int width_dots, height_dots;
        std::vector<ZplBand> bands;
    };
    const Case cases[] = {
        /*0*/ { 24, 33333, { { 0, 33333 } } }, // 3 bytes a line, exactly 99,999 bytes
        /*1*/ { 24, 33334, { { 0, 33333 }, { 33333, 1 } } },
        /*2*/ { 1600, 1200, { { 0, 499 }, { 499, 499 }, { 998, 202 } } }, // 200 bytes a line
        /*3*/ { 1599, 500, { { 0, 499 }, { 499, 1 } } },
    };
    Template t;
    t.media = QStringLiteral("printer");
    for (size_t c = 0; c < std::size(cases); ++c) {
        const Case& k = cases[c];
        const QImage row = speckled(k.width_dots, k.height_dots);
        const int bytes_per_row = (k.width_dots + 7) / 8;
        EXPECT_EQ(zpl_bands(bytes_per_row, k.height_dots), k.bands) << c;

        const QByteArray job = build_zpl(t, { { row, 1 } });
        const std::vector<ZplLabel> read = read_zpl(job);
        ASSERT_EQ(read.size(), 1u) << c;
        EXPECT_TRUE(read[0].faults.empty()) << c << ": " << read[0].faults.front().toStdString();
        EXPECT_TRUE(same_dots(read[0], row)) << c;

        QByteArray expected_fields;
        const MonoRows mono = to_mono_rows(row);
        for (const ZplBand& band : k.bands) {
            const QByteArray bytes = QByteArray::number(qint64(band.lines) * bytes_per_row);
            expected_fields += "^FO0," + QByteArray::number(band.first_line) + "^GFA," + bytes + "," + bytes
                + "," + QByteArray::number(bytes_per_row) + ","
                + mono.bits
                      .mid(qsizetype(band.first_line) * bytes_per_row, qsizetype(band.lines) * bytes_per_row)
                      .toHex()
                      .toUpper()
                + "^FS";
        }
        EXPECT_EQ(job,
            "^XA^PW" + QByteArray::number(k.width_dots) + "^LL" + QByteArray::number(k.height_dots) + "^LH0,0"
                + expected_fields + "^PQ1^XZ\n")
            << c;
    }
}
