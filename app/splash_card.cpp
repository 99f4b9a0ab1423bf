/*
 * Paints the whole card afresh into a pixmap for each state. The constructor and progress() both
 * go through draw_card(), which reads line_ and progress_, so progress_ must be updated before the
 * call.
 */
#include "app/splash_card.h"

#include "app/application.h"

#include <QPainter>

#include <algorithm>

namespace orvanta {

namespace {

constexpr int CARD_WIDTH = 480;
constexpr int CARD_HEIGHT = 280;

} // namespace

SplashCard::SplashCard(const QString& line)
    : line_(line)
{
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setPixmap(draw_card());
}

void SplashCard::progress(double value)
{
    // Clamped so the bar stays inside its track: 1.2 draws as full, -0.1 as empty.
    progress_ = std::clamp(value, 0.0, 1.0);
    setPixmap(draw_card());
    repaint();
}

QPixmap SplashCard::draw_card() const
{
    QPixmap card(CARD_WIDTH, CARD_HEIGHT);
    // A new pixmap starts uninitialised; clearing it keeps the corners outside the rounded card
    // see-through.
    card.fill(Qt::transparent);
    QPainter painter(&card);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x1f, 0x6f, 0x5c));
    painter.drawRoundedRect(QRectF(0, 0, CARD_WIDTH, CARD_HEIGHT), 18, 18);

    painter.setPen(Qt::white);
    QFont title(QStringLiteral("Segoe UI"), 30, QFont::Bold);
    painter.setFont(title);
    painter.drawText(QRect(0, 70, CARD_WIDTH, 70), Qt::AlignCenter, display_name());
    if (!line_.isEmpty()) {
        painter.setFont(QFont(QStringLiteral("Segoe UI"), 11));
        painter.drawText(QRect(24, 170, CARD_WIDTH - 48, 30), Qt::AlignCenter, line_);
    }

    const QRectF track(48, CARD_HEIGHT - 56, CARD_WIDTH - 96, 6);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 70));
    painter.drawRoundedRect(track, 3, 3);
    painter.setBrush(Qt::white);
    // Fills from the right, as the rest of the interface reads.
    const double filled = track.width() * progress_;
    // The track runs from x = 48 to 432, 384 wide; at 0.35 the filled part is 134.4 wide and
    // starts at 297.6.
    painter.drawRoundedRect(QRectF(track.right() - filled, track.top(), filled, track.height()), 3, 3);
    return card;
}

} // namespace orvanta
