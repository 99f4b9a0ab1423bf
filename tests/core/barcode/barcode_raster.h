#pragma once
// Test helpers around an independent decoder: draw an encoded symbol into a plain grayscale raster and
// read any label raster back with ZXing-C++. core_tests defines ZX_USE_UTF8 so that texts come as UTF-8.
#include "core/barcode/barcode.h"

#include <QImage>
#include <QString>
#include <ZXing/ReadBarcode.h>
#include <string>
#include <vector>

namespace orvanta::test {

// The symbol with both quiet zones, dots_per_module dots a module, black bars on white.
inline QImage draw_modules(const Encoded& encoded, int dots_per_module = 3, int height_dots = 60)
{
    QImage image(encoded.total() * dots_per_module, height_dots, QImage::Format_Grayscale8);
    image.fill(255);
    for (size_t module = 0; module < encoded.bars.size(); ++module) {
        if (encoded.bars[module] != '1') continue;
        const int x0 = (encoded.quiet_left + int(module)) * dots_per_module;
        for (int y = 0; y < height_dots; ++y) {
            uchar* row = image.scanLine(y);
            for (int x = x0; x < x0 + dots_per_module; ++x)
                row[x] = 0;
        }
    }
    return image;
}

struct Decoded {
    QString text;
    ZXing::BarcodeFormat format = ZXing::BarcodeFormat::None;
    std::string symbology_identifier; // "]C0" is plain Code 128, "]C1" would be GS1-128
    ZXing::ContentType content_type = ZXing::ContentType::Text;
    ZXing::Error::Type error = ZXing::Error::Type::None;
};

// Every EAN-13, EAN-8 and Code 128 symbol ZXing finds in the image, in any orientation. With
// return_errors, symbols that fail their check (a wrong EAN check digit) are listed with their error.
inline std::vector<Decoded> decode_all(const QImage& image, bool return_errors = false)
{
    const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
    ZXing::DecodeHints hints;
    hints.setFormats(
        ZXing::BarcodeFormat::EAN13 | ZXing::BarcodeFormat::EAN8 | ZXing::BarcodeFormat::Code128);
    hints.setTryHarder(true);
    hints.setTryRotate(true);
    hints.setReturnErrors(return_errors);
    const ZXing::ImageView view(
        gray.constBits(), gray.width(), gray.height(), ZXing::ImageFormat::Lum, int(gray.bytesPerLine()));
    std::vector<Decoded> out;
    for (const ZXing::Result& result : ZXing::ReadBarcodes(view, hints)) {
        out.push_back({ QString::fromStdString(result.text()), result.format(), result.symbologyIdentifier(),
            result.contentType(), result.error().type() });
    }
    return out;
}

inline const char* format_name(ZXing::BarcodeFormat format)
{
    switch (format) {
    case ZXing::BarcodeFormat::EAN13:
        return "EAN13";
    case ZXing::BarcodeFormat::EAN8:
        return "EAN8";
    case ZXing::BarcodeFormat::Code128:
        return "Code128";
    default:
        return "other";
    }
}

} // namespace orvanta::test
