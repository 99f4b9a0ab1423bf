#include "core/render/render_text.h"

#include "core/render/render.h"
#include "core/model/unicode_text.h"

#include <QGlyphRun>
#include <QHash>
#include <QPainter>
#include <QRawFont>
#include <QTextLayout>
#include <QTextOption>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <tuple>

namespace orvanta {

namespace {

enum class FitMode { Shrink, Wrap, Clip };

FitMode fit_mode(const QString& fit)
{
    if (fit == QLatin1String("wrap")) return FitMode::Wrap;
    if (fit == QLatin1String("clip")) return FitMode::Clip;
    return FitMode::Shrink;
}

Qt::Alignment horizontal_alignment(const QString& align)
{
    if (align == QLatin1String("left")) return Qt::AlignLeft;
    if (align == QLatin1String("center")) return Qt::AlignHCenter;
    return Qt::AlignRight;
}

// Half a dot of slack: a text measured a hair wider than its box still counts as fitting.
constexpr double FIT_SLACK_DOTS = 0.5;

bool lines_fit(const QStringList& lines, const QFontMetricsF& fm, double width, double height)
{
    if (lines.size() * fm.height() > height + FIT_SLACK_DOTS) return false;
    for (const QString& line : lines)
        if (fm.horizontalAdvance(line) > width + FIT_SLACK_DOTS) return false;
    return true;
}

// The black box covers the whole element box, before any text is looked at.
void draw_inverted_box(QPainter& p, const QRectF& r, double radius_dots)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing, radius_dots > 0);
    p.setPen(Qt::NoPen);
    p.setBrush(BLACK);
    if (radius_dots > 0)
        p.drawRoundedRect(r, radius_dots, radius_dots);
    else
        p.fillRect(r, BLACK);
    p.restore();
}

QString too_long_message(const QString& text)
{
    return QStringLiteral("הטקסט \"") + first_code_points(text, 24)
        + QStringLiteral("\" לא נכנס גם בגודל המינימום");
}

QTextOption line_option(const Element& el, const QString& text)
{
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setTextDirection(has_hebrew(text) ? Qt::RightToLeft : Qt::LeftToRight);
    // Absolute: "left" and "right" are the physical edges whatever the text direction.
    option.setAlignment(horizontal_alignment(el.align) | Qt::AlignAbsolute | Qt::AlignVCenter);
    return option;
}

// Qt's raster engine keeps glyphs up to this many dots in its glyph cache and fills larger ones
// from their outlines.
constexpr double LARGEST_CACHED_GLYPH_DOTS = 64;

// FreeType keeps, on the face that all sizes of one font file share on a thread, the sub-dot offset
// at which Qt last rasterised a glyph into its cache, and applies it to every outline loaded later.
// The outlines of large text then move by up to a twentieth of a dot with whatever the thread
// drew before, and so do their edge dots. A new font engine on a face sets that offset back to
// zero, so large text is filled from the same outlines whatever came before it.
void settle_outline_offsets(const QPainter& p, const QFont& font, const QStringList& lines, const QTextOption& option)
{
    const double scale = std::sqrt(std::abs(p.combinedTransform().determinant()));
    if (font.pixelSize() * scale <= LARGEST_CACHED_GLYPH_DOTS) return;
    std::vector<QRawFont> settled;
    for (const QString& line : lines) {
        QTextLayout layout(line, font);
        layout.setTextOption(option);
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        for (const QGlyphRun& run : layout.glyphRuns()) {
            QRawFont face = run.rawFont();
            if (std::find(settled.begin(), settled.end(), face) != settled.end()) continue;
            settled.push_back(face);
            face.setPixelSize(face.pixelSize() + 1);
        }
    }
}

void draw_lines(
    QPainter& p, const QRectF& box, const QStringList& lines, double line_height, const QTextOption& option)
{
    const double top = box.top() + (box.height() - lines.size() * line_height) / 2;
    p.save();
    p.setClipRect(box.adjusted(-1, -1, 1, 1));
    settle_outline_offsets(p, p.font(), lines, option);
    for (qsizetype i = 0; i < lines.size(); ++i)
        p.drawText(QRectF(box.left(), top + i * line_height, box.width(), line_height), lines[i], option);
    p.restore();
}

// Everything a fit depends on: the element's font, weight, sizes and fit mode, the text, the box
// and the resolution.
struct FitKey {
    QString family;
    bool bold = false;
    double size = 0;
    double min_size = 0;
    QString fit;
    QString text;
    double width = 0;
    double height = 0;
    double k = 0;

    bool operator==(const FitKey& o) const
    {
        return std::tie(family, bold, size, min_size, fit, text, width, height, k)
            == std::tie(o.family, o.bold, o.size, o.min_size, o.fit, o.text, o.width, o.height, o.k);
    }
};

size_t qHash(const FitKey& key, size_t seed = 0)
{
    return qHashMulti(
        seed, key.family, key.bold, key.size, key.min_size, key.fit, key.text, key.width, key.height, key.k);
}

// Fits already worked out on this thread: a repaint of the canvas fits every text element again,
// and shaping the text at each size tried is most of a text element's cost. Painter threads keep
// their own, so no lock is taken.
struct FitMemo {
    QHash<FitKey, TextFit> fits;
    unsigned generation = 0;
};

// Bounded so a long session of typing does not keep every intermediate text.
constexpr qsizetype FIT_MEMO_LIMIT = 4096;

std::atomic<unsigned> fit_generation { 0 };

FitMemo& fit_memo()
{
    thread_local FitMemo memo;
    const unsigned now = fit_generation.load(std::memory_order_acquire);
    if (memo.generation != now) {
        memo.fits.clear();
        memo.generation = now;
    }
    return memo;
}

TextFit fit_afresh(const Element& el, const QString& text, double width_dots, double height_dots, double k)
{
    const FitMode mode = fit_mode(el.fit);
    const double min_px = std::min(el.min_size.value(), el.size.value()) * PT_TO_MM * k;
    TextFit fit;
    fit.px = el.size * PT_TO_MM * k;
    int measured_pixels = 0;
    for (;;) {
        fit.font = text_font(el, fit.px);
        // Rounding can give two steps the same font; measuring it again would give the same verdict.
        if (fit.font.pixelSize() != measured_pixels) {
            measured_pixels = fit.font.pixelSize();
            const QFontMetricsF fm(fit.font);
            fit.lines
                = mode == FitMode::Wrap ? wrap_lines(text, fm, width_dots) : text.split(QLatin1Char('\n'));
            fit.fits = lines_fit(fit.lines, fm, width_dots, height_dots);
        }
        // "not above" rather than "at or below": a size that is not a number still ends the loop.
        if (fit.fits || mode == FitMode::Clip || !(fit.px > min_px)) return fit;
        fit.px = shrink_step(fit.px, min_px);
    }
}

} // namespace

QFont text_font(const Element& el, double px)
{
    QFont font(el.font.isEmpty() ? DEFAULT_FONT : el.font);
    font.setPixelSize(std::max(1, rounded_dots(px)));
    font.setBold(el.bold);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

QStringList wrap_lines(const QString& text, const QFontMetricsF& fm, double width)
{
    QStringList lines;
    for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
        QString line;
        for (const QString& word : paragraph.split(QLatin1Char(' '))) {
            const QString candidate = trim_unicode(line + QLatin1Char(' ') + word);
            if (line.isEmpty() || fm.horizontalAdvance(candidate) <= width) {
                line = candidate;
            } else {
                lines << line;
                line = word;
            }
        }
        lines << line;
    }
    return lines;
}

double shrink_step(double px, double min_px)
{
    return std::max(min_px, px - std::max(1.0, px * 0.04));
}

TextFit fit_text(const Element& el, const QString& text, double width_dots, double height_dots, double k)
{
    FitKey key { el.font.isEmpty() ? DEFAULT_FONT : el.font, el.bold, el.size.value(), el.min_size.value(),
        el.fit, text, width_dots, height_dots, k };
    FitMemo& memo = fit_memo();
    if (const auto kept = memo.fits.constFind(key); kept != memo.fits.cend()) return kept.value();
    TextFit fit = fit_afresh(el, text, width_dots, height_dots, k);
    if (memo.fits.size() >= FIT_MEMO_LIMIT) memo.fits.clear();
    memo.fits.insert(std::move(key), fit);
    return fit;
}

void forget_text_fits()
{
    fit_generation.fetch_add(1, std::memory_order_acq_rel);
}

void draw_text(QPainter& p, const Element& el, const QRectF& r, double k, const QString& text, Context* ctx)
{
    QRectF box = r;
    if (el.invert) {
        draw_inverted_box(p, r, el.radius * k);
        const double pad = std::min(1.0 * k, r.width() * 0.08);
        box = r.adjusted(pad, 0, -pad, 0);
    }
    if (text.isEmpty()) return;
    TextFit fit = fit_text(el, text, box.width(), box.height(), k);
    const QFontMetricsF fm(fit.font);
    const bool clip = fit_mode(el.fit) == FitMode::Clip;
    if (!fit.fits && !clip) warn(ctx, &el, too_long_message(text));
    if (clip)
        for (QString& line : fit.lines)
            line = fm.elidedText(line, Qt::ElideRight, box.width());
    p.setFont(fit.font);
    p.setPen(el.invert ? QColor(Qt::white) : BLACK);
    draw_lines(p, box, fit.lines, fm.height(), line_option(el, text));
}

} // namespace orvanta
