#include "core/render/render_barcode.h"

#include "core/model/number_text.h"
#include "core/render/render.h"

#include <QPainter>
#include <QTextOption>
#include <algorithm>
#include <cmath>

namespace orvanta {

namespace {

// Scanners want modules of a quarter millimetre and bars of 4 mm; smaller ones only warn.
constexpr double MIN_MODULE_MM = 0.25;
constexpr double MIN_BAR_MM = 4.0;
// Wider modules only make the symbol longer, not easier to read.
constexpr int MAX_MODULE_DOTS = 4;

const QColor STRIPE_COLOUR = QColor(200, 205, 214);
const QColor FRAME_COLOUR = QColor(220, 60, 60);

std::int64_t floor_div(std::int64_t a, std::int64_t b)
{
    const std::int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

bool printing(const Context* ctx)
{
    return ctx && ctx->printing;
}

QString narrow_module_message(int module, double k)
{
    return QStringLiteral("הברקוד צר מדי (") + QString::fromStdString(fixed_text(module / k, 2))
        + QStringLiteral(" מ\"מ למודול) - הגדל את רוחב הברקוד");
}

void draw_bars(QPainter& p, const Encoded& enc, const BarcodeLayout& at)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    for (size_t i = 0; i < enc.bars.size(); ++i) {
        if (enc.bars[i] != '1') continue;
        const int height = enc.guards.count(int(i)) ? at.bar_h + at.guard_extra : at.bar_h;
        // Whole-dot edges: neighbouring bar modules meet exactly, with antialiasing off.
        p.fillRect(
            QRectF(double(at.x0 + std::int64_t(i) * at.module), double(at.y0), at.module, height), BLACK);
    }
    p.restore();
}

// The digits keep their left-to-right order in the right-to-left interface.
void draw_digits(QPainter& p, const Encoded& enc, const BarcodeLayout& at)
{
    QFont font(DEFAULT_FONT);
    font.setPixelSize(at.font_pixels);
    p.setFont(font);
    p.setPen(BLACK);
    QTextOption option(Qt::AlignHCenter | Qt::AlignVCenter);
    option.setTextDirection(Qt::LeftToRight);
    for (const TextGroup& group : enc.groups)
        p.drawText(QRectF(at.x0 + group.start * at.module, at.ty, group.width * at.module, at.dh), group.text,
            option);
}

} // namespace

BarcodeLayout barcode_layout(const Encoded& enc, const QRectF& r, double k, bool show_digits)
{
    BarcodeLayout at;
    const int total = std::max(1, enc.total());
    at.avail = whole_dots(r.width());
    at.module = int(std::min<std::int64_t>(MAX_MODULE_DOTS, floor_div(at.avail, total)));
    at.dh = show_digits ? std::min(2.6 * k, 0.28 * r.height()) : 0.0;
    at.bar_h = whole_dots(r.height() - at.dh);
    at.guard_extra = whole_dots(at.dh * 0.5);
    at.font_pixels = std::max(1, whole_dots(0.92 * at.dh));
    if (at.module < 1) return at;
    const std::int64_t spare = std::int64_t(at.avail) - std::int64_t(total) * at.module;
    at.x0 = rounded_dots(r.left()) + floor_div(spare, 2) + std::int64_t(enc.quiet_left) * at.module;
    at.y0 = rounded_dots(r.top());
    at.ty = at.y0 + at.bar_h;
    return at;
}

void draw_barcode(QPainter& p, const Element& el, const QRectF& r, double k, const Value& value, Context* ctx)
{
    Encoded enc;
    try {
        enc = encode(value, el.symbology);
    } catch (const BarcodeError& error) {
        warn(ctx, &el, QStringLiteral("ברקוד: ") + error.message());
        if (!printing(ctx)) draw_invalid(p, r, k);
        return;
    }
    // Printed as given: the shop may mean it, but it should know that no scanner will read it.
    if (const std::optional<QString> needed = needed_check_digit(enc))
        warn(ctx, &el, wrong_check_digit_text(*needed) + QStringLiteral(" - סורקים לא יקראו אותו"));
    const BarcodeLayout at = barcode_layout(enc, r, k, el.show_digits);
    if (at.module < 1) {
        warn(ctx, &el, QStringLiteral("אין מספיק רוחב לברקוד - הגדל את רוחב האלמנט"));
        if (!printing(ctx)) draw_invalid(p, r, k);
        return;
    }
    if (at.module / k < MIN_MODULE_MM) warn(ctx, &el, narrow_module_message(at.module, k));
    if (at.bar_h / k < MIN_BAR_MM)
        warn(ctx, &el, QStringLiteral("גובה הברקוד נמוך מ-4 מ\"מ - עלול להיות קשה לסריקה"));
    draw_bars(p, enc, at);
    if (el.show_digits && at.dh > 0) draw_digits(p, enc, at);
}

void draw_invalid(QPainter& p, const QRectF& r, double k)
{
    p.save();
    p.setPen(Qt::NoPen);
    const double step = std::max(2.0, std::trunc(r.width() / 40));
    // Stripes at 0, 3, 4 and 7 steps of every nine. The offset counts from the left edge so that
    // a box far from the origin still ends its loop.
    double offset = 0;
    for (int i = 0; offset < r.width(); ++i) {
        if (i % 3 != 1) p.fillRect(QRectF(r.left() + offset, r.top(), step, 0.8 * r.height()), STRIPE_COLOUR);
        offset += step * (1 + i % 2);
    }
    p.setPen(QPen(FRAME_COLOUR, std::max(1.0, 0.2 * k)));
    p.setBrush(Qt::NoBrush);
    p.drawRect(r);
    p.restore();
}

} // namespace orvanta
