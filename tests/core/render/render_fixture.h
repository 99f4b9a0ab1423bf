#pragma once
// Small helpers shared by the renderer's tests: one-element templates, collecting contexts and
// counting dots on a label raster.
#include "core/model/model.h"
#include "core/render/render.h"
#include "core/tokens/tokens.h"

#include <QImage>
#include <QStringList>
#include <memory>
#include <vector>

namespace orvanta::test {

inline std::shared_ptr<Template> label(
    double width_mm, double height_mm, int dpi, std::vector<Element> elements = {})
{
    auto tpl = std::make_shared<Template>();
    tpl->width = width_mm;
    tpl->height = height_mm;
    tpl->dpi = dpi;
    for (Element& el : elements)
        tpl->elements.push_back(std::make_shared<Element>(std::move(el)));
    return tpl;
}

// A context that collects warnings.
inline Context collecting(Record record = Record())
{
    Context ctx(std::move(record));
    ctx.warnings = std::vector<RenderWarning> {};
    return ctx;
}

inline QStringList messages(const Context& ctx)
{
    QStringList out;
    if (ctx.warnings)
        for (const RenderWarning& w : *ctx.warnings)
            out << w.message;
    return out;
}

inline int count_dots(const QImage& raster, int value)
{
    int n = 0;
    for (int y = 0; y < raster.height(); ++y) {
        const uchar* row = raster.constScanLine(y);
        for (int x = 0; x < raster.width(); ++x)
            n += row[x] == value;
    }
    return n;
}

inline int count_grey(const QImage& raster)
{
    return raster.width() * raster.height() - count_dots(raster, 0) - count_dots(raster, 255);
}

inline bool all_white(const QImage& raster)
{
    return count_dots(raster, 255) == raster.width() * raster.height();
}

inline uchar dot(const QImage& raster, int x, int y)
{
    return raster.constScanLine(y)[x];
}

// The bounding box of every dot darker than white, or an empty rectangle.
inline QRect ink_box(const QImage& raster, int threshold = 255)
{
    int left = raster.width(), top = raster.height(), right = -1, bottom = -1;
    for (int y = 0; y < raster.height(); ++y) {
        const uchar* row = raster.constScanLine(y);
        for (int x = 0; x < raster.width(); ++x) {
            if (row[x] >= threshold) continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

// A blank raster of the given size for painting one element with draw_element or a painter.
inline QImage blank(int width, int height)
{
    QImage raster(width, height, QImage::Format_Grayscale8);
    raster.fill(255);
    return raster;
}

} // namespace orvanta::test
