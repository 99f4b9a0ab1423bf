#pragma once
// The start-up card: product mark, name, subtitle, a progress bar and the version line.
#include <QPixmap>
#include <QSplashScreen>
#include <QString>

namespace orvanta {

inline constexpr int SPLASH_W = 560;
inline constexpr int SPLASH_H = 600;
inline constexpr char SPLASH_MONO[] = "Consolas";

// The whole card at `progress` (clamped to 0..1; the bar fills from its right end), W x H logical
// pixels at device pixel ratio 2. `line` goes before the version on the last line.
QPixmap splash_pixmap(double progress = 0.35, const QString& line = {});

class Splash : public QSplashScreen {
    Q_OBJECT
public:
    explicit Splash(const QString& line = {});

    // Repaints the card with the bar at `value`; the status line stays the one given at construction.
    void progress(double value);

    const QString line;
};

} // namespace orvanta
