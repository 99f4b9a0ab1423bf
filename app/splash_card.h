#pragma once

#include <QSplashScreen>
#include <QString>

namespace orvanta {

// A plain start-up card: the product's name and a progress bar. Stays on top, drawn at 0.35 when
// made; the theme's card takes its place once it exists.
class SplashCard : public QSplashScreen {
    Q_OBJECT

public:
    explicit SplashCard(const QString& line = QString());

    // Redraws the card at `value` (0 to 1). Dispatches no events itself.
    void progress(double value);
    double progress_value() const { return progress_; }

private:
    QPixmap draw_card() const;

    QString line_;
    double progress_ = 0.35;
};

} // namespace orvanta
