#pragma once
// Label and row rasters for printing tests: 8-bit grayscale, 0 black, 255 white.
#include <QColor>
#include <QImage>

namespace orvanta::testing {

inline QImage grey_raster(int width, int height, int grey)
{
    QImage img(width, height, QImage::Format_Grayscale8);
    img.fill(QColor(grey, grey, grey));
    return img;
}

inline QImage white_raster(int width, int height)
{
    return grey_raster(width, height, 255);
}

} // namespace orvanta::testing
