#pragma once
// What a printer makes of a print, read back label by label by an independent decoder: the dots of
// every TSPL BITMAP, of every ZPL graphic field or of every driver page, cut into the roll's
// columns, and the Code 128 on each label read by ZXing. The test binary defines ZX_USE_UTF8.
#include "core/model/model.h"
#include "tests/support/fake_driver_printer.h"
#include "tests/support/label_elements.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>
#include <ZXing/ReadBarcode.h>
#include <algorithm>
#include <cctype>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace orvanta::testing {

// Two labels of 50 x 14 mm across a roll at 300 dpi, each with the moment barcode.
inline void show_moment(Template& t)
{
    t.dpi = 300;
    t.width = 50;
    t.height = 14;
    t.columns = 2;
    t.col_gap = 3;
    t.side_margin = 0;
    t.elements = { moment_barcode(2, 2, 46, 10) };
}

// A printed row: its dots (black 0, white 255) and how many times it is printed.
struct PrintedRow {
    QImage dots;
    int copies = 1;
};

// The text of the one Code 128 ZXing finds, or "(none)".
inline QString read_code128(const QImage& raster)
{
    const QImage gray = raster.convertToFormat(QImage::Format_Grayscale8);
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::Code128);
    hints.setTryHarder(true);
    const ZXing::ImageView view(
        gray.constBits(), gray.width(), gray.height(), ZXing::ImageFormat::Lum, int(gray.bytesPerLine()));
    const ZXing::Result result = ZXing::ReadBarcode(view, hints);
    return result.isValid() ? QString::fromStdString(result.text()) : QStringLiteral("(none)");
}

// Dots from packed bits, the most significant bit first; `black_bit` is the value of a printed dot.
inline QImage unpack_dots(
    const char* bits, int bytes_per_row, int dot_rows, int black_bit, QImage dots = {}, int first_line = 0)
{
    if (dots.isNull()) {
        dots = QImage(bytes_per_row * 8, dot_rows, QImage::Format_Grayscale8);
        dots.fill(255);
    }
    for (int y = 0; y < dot_rows && first_line + y < dots.height(); ++y) {
        uchar* line = dots.scanLine(first_line + y);
        const auto* row = reinterpret_cast<const uchar*>(bits) + qsizetype(y) * bytes_per_row;
        for (int x = 0; x < bytes_per_row * 8 && x < dots.width(); ++x)
            line[x] = int((row[x / 8] >> (7 - x % 8)) & 1) == black_bit ? 0 : 255;
    }
    return dots;
}

// Every "CLS / BITMAP 0,0,bytes,rows,0,<bits> / PRINT 1,copies" of a TSPL job; a printed dot's bit is 0.
inline std::vector<PrintedRow> tspl_rows(const QByteArray& job)
{
    std::vector<PrintedRow> rows;
    qsizetype at = 0;
    while ((at = job.indexOf("BITMAP ", at)) >= 0) {
        qsizetype data_at = at;
        for (int commas = 0; commas < 5 && data_at >= 0; ++commas)
            data_at = job.indexOf(',', data_at + 1);
        if (data_at < 0) break;
        ++data_at;
        const QList<QByteArray> head = job.mid(at + 7, data_at - at - 8).split(',');
        const int bytes_per_row = head.value(2).toInt();
        const int dot_rows = head.value(3).toInt();
        if (bytes_per_row <= 0 || dot_rows <= 0 || data_at + qsizetype(bytes_per_row) * dot_rows > job.size())
            break;
        PrintedRow row { unpack_dots(job.constData() + data_at, bytes_per_row, dot_rows, 0), 0 };
        at = data_at + qsizetype(bytes_per_row) * dot_rows;
        const qsizetype print_at = job.indexOf("PRINT 1,", at);
        if (print_at >= 0)
            row.copies = job.mid(print_at + 8, job.indexOf('\r', print_at) - print_at - 8).toInt();
        rows.push_back(std::move(row));
    }
    return rows;
}

// Every "^XA ... ^PW<dots>^LL<lines> ... (^FO0,<y>^GFA,<n>,<n>,<bytes>,<hex>)... ^PQ<copies>^XZ" of a
// ZPL job; a printed dot's bit is 1.
inline std::vector<PrintedRow> zpl_rows(const QByteArray& job)
{
    const auto number_after = [&](const QByteArray& code, qsizetype from, qsizetype to) {
        const qsizetype p = job.indexOf(code, from);
        if (p < 0 || p > to) return -1;
        qsizetype q = p + code.size();
        while (q < job.size() && std::isdigit(static_cast<unsigned char>(job[q])))
            ++q;
        return job.mid(p + code.size(), q - p - code.size()).toInt();
    };
    std::vector<PrintedRow> rows;
    qsizetype at = 0;
    while ((at = job.indexOf("^XA", at)) >= 0) {
        const qsizetype end = job.indexOf("^XZ", at);
        if (end < 0) break;
        const int width = number_after("^PW", at, end);
        const int lines = number_after("^LL", at, end);
        if (width <= 0 || lines <= 0) break;
        QImage dots(width, lines, QImage::Format_Grayscale8);
        dots.fill(255);
        for (qsizetype field = job.indexOf("^FO0,", at); field >= 0 && field < end;
             field = job.indexOf("^FO0,", field + 1)) {
            const int first_line = number_after("^FO0,", field, end);
            // ^GFA,<bytes>,<bytes>,<bytes a line>,<hex>
            qsizetype p = job.indexOf("^GFA,", field) + 5;
            int numbers[3] = {};
            for (int& n : numbers) {
                const qsizetype comma = job.indexOf(',', p);
                n = job.mid(p, comma - p).toInt();
                p = comma + 1;
            }
            const int bytes = numbers[0];
            const int bytes_per_row = numbers[2];
            if (bytes_per_row <= 0) break;
            const QByteArray bits = QByteArray::fromHex(job.mid(p, 2 * qsizetype(bytes)));
            dots = unpack_dots(bits.constData(), bytes_per_row, bytes / bytes_per_row, 1, dots, first_line);
        }
        const int copies = number_after("^PQ", at, end);
        rows.push_back({ dots, copies });
        at = end + 3;
    }
    return rows;
}

// The driver's pages: one printed copy of a row each.
inline std::vector<PrintedRow> page_rows(const std::vector<QImage>& pages)
{
    std::vector<PrintedRow> rows;
    for (const QImage& page : pages)
        rows.push_back({ page, 1 });
    return rows;
}

// The barcode of every label the rows print, the rows cut into `columns` equal places, each as often
// as its row is printed. An empty place of a short last row gives no entry.
inline QStringList printed_codes(const std::vector<PrintedRow>& rows, int columns)
{
    QStringList codes;
    for (const PrintedRow& row : rows) {
        const int place = row.dots.width() / columns;
        for (int c = 0; c < columns; ++c) {
            const QImage label = row.dots.copy(c * place, 0, place, row.dots.height())
                                     .convertToFormat(QImage::Format_Grayscale8);
            bool blank = true;
            for (int y = 0; y < label.height() && blank; ++y)
                blank = std::all_of(label.constScanLine(y), label.constScanLine(y) + label.width(),
                    [](uchar grey) { return grey > 127; });
            if (blank) continue;
            const QString code = read_code128(label);
            for (int n = 0; n < row.copies; ++n)
                codes << code;
        }
    }
    return codes;
}

// The labels a print on this route gave: read from the raw job's bytes, or from the driver's pages.
inline QStringList printed_codes(
    const QString& route, const QByteArray& written, const FakeDriverLog& driver, int columns)
{
    if (route == u"tspl") return printed_codes(tspl_rows(written), columns);
    if (route == u"zpl") return printed_codes(zpl_rows(written), columns);
    std::vector<QImage> pages = driver.finished_pages;
    pages.push_back(driver.current_page);
    return printed_codes(page_rows(pages), columns);
}

// The same labels in any order; otherwise how many there are and a few that only one side has.
inline ::testing::AssertionResult same_labels(QStringList got, QStringList expected)
{
    got.sort();
    expected.sort();
    if (got == expected) return ::testing::AssertionSuccess();
    QStringList only_got;
    QStringList only_expected;
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < got.size() || j < expected.size()) {
        if (j == expected.size() || (i < got.size() && got[i] < expected[j]))
            only_got << got[i++];
        else if (i == got.size() || expected[j] < got[i])
            only_expected << expected[j++];
        else
            ++i, ++j;
    }
    return ::testing::AssertionFailure()
        << got.size() << " labels printed, " << expected.size() << " expected; printed but not expected ("
        << only_got.size() << "): " << only_got.mid(0, 5).join(QStringLiteral(" | ")).toStdString()
        << "; expected but not printed (" << only_expected.size()
        << "): " << only_expected.mid(0, 5).join(QStringLiteral(" | ")).toStdString();
}

} // namespace orvanta::testing
