/*
 * Paints the start-up card as one pixmap and shows it in a splash window. The background goes down
 * first and then becomes the clip for the mark, the texts, the bar and the version line. Positions
 * are in logical pixels of the card, and a progress change repaints the whole card instead of just
 * the bar.
 */
#include "ui/theme/splash.h"

#include "ui/theme/icons.h"
#include "ui/theme/theme.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace orvanta {

namespace {

constexpr double BAR_W = 340;
constexpr double BAR_H = 6;
constexpr double BAR_TOP = 478;
// Centres the bar: (560 - 340) / 2 = 110. BAR_W being a double keeps the division from truncating.
constexpr double BAR_LEFT = (SPLASH_W - BAR_W) / 2;
constexpr double MARK_PX = 168;

void draw_centered(
    QPainter& p, const QFont& font, const char* color, double top, double height, const QString& text)
{
    p.setFont(font);
    p.setPen(QColor(color));
    p.drawText(QRectF(0, top, SPLASH_W, height), Qt::AlignHCenter | Qt::AlignVCenter, text);
}

void draw_mark(QPainter& p)
{
    p.save();
    // Translating before scaling keeps the offset in card pixels: the mark starts at x = 196 and
    // each box unit then covers 7 pixels.
    p.translate((SPLASH_W - MARK_PX) / 2, 92);
    p.scale(MARK_PX / 24, MARK_PX / 24);
    theme::draw_logo(p, MARK_PX);
    p.restore();
}

void draw_texts(QPainter& p)
{
    QFont name(QString::fromUtf8(theme::UI_FONT));
    name.setPixelSize(96);
    name.setWeight(QFont::Black);
    draw_centered(p, name, "white", 278, 120, QString::fromUtf8(theme::APP_NAME));

    QFont sub(QString::fromUtf8(theme::UI_FONT));
    sub.setPixelSize(24);
    sub.setWeight(QFont::DemiBold);
    sub.setLetterSpacing(QFont::AbsoluteSpacing, 1.5);
    draw_centered(p, sub, "#E0E3FF", 400, 40, QString::fromUtf8(theme::APP_SUB));
}

// The fill is anchored at the bar's right end and grows leftwards, as Hebrew reads.
void draw_bar(QPainter& p, double progress)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor("#312E81"));
    p.drawRoundedRect(QRectF(BAR_LEFT, BAR_TOP, BAR_W, BAR_H), 3, 3);
    p.setBrush(QColor(theme::MINT));
    // At 0.35 the fill is 119 wide and starts at x = 331, ending at the bar's right end, 450.
    const double fill = BAR_W * std::max(0.0, std::min(1.0, progress));
    p.drawRoundedRect(QRectF(BAR_LEFT + BAR_W - fill, BAR_TOP, fill, BAR_H), 3, 3);
}

void draw_status(QPainter& p, const QString& line)
{
    QFont mono(QString::fromUtf8(SPLASH_MONO));
    mono.setPixelSize(17);
    const QString version = QString::fromUtf8(theme::VERSION);
    const QString text = line.isEmpty() ? "v" + version : line + QString::fromUtf8(" · v") + version;
    draw_centered(p, mono, "#A5B4FC", 512, 34, text);
}

} // namespace

QPixmap splash_pixmap(double progress, const QString& line)
{
    QPixmap pixmap(SPLASH_W * 2, SPLASH_H * 2);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);

    QPainterPath card;
    card.addRoundedRect(QRectF(0, 0, SPLASH_W, SPLASH_H), 26, 26);
    p.fillPath(card, QColor(theme::NAVY));
    p.setClipPath(card);

    draw_mark(p);
    draw_texts(p);
    draw_bar(p, progress);
    draw_status(p, line);
    p.end();
    return pixmap;
}

// The base class is built before the member, so the pixmap is painted from the parameter, which
// hides the member of the same name here.
Splash::Splash(const QString& line)
    : QSplashScreen(splash_pixmap(0.35, line))
    , line(line)
{
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    // Lets the transparent corners outside the rounded card show what is behind the window.
    setAttribute(Qt::WA_TranslucentBackground, true);
}

void Splash::progress(double value)
{
    setPixmap(splash_pixmap(value, line));
}

} // namespace orvanta
