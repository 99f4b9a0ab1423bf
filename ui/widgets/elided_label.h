#pragma once
// A one-line label that shows as much of its text as its width allows, cut at one end with an
// ellipsis, and the whole text as its tooltip. It asks its layout for the text's width up to a
// limit, and gives way first when its row is short of room.
#include <QLabel>

namespace orvanta {

class ElidedLabel : public QLabel {
public:
    // `mode` says which end is cut; `widest_px` is the most the label ever takes.
    ElidedLabel(Qt::TextElideMode mode, int widest_px);

    // The whole text: the label's text becomes it cut to `widest_px`, the tooltip shows it whole.
    void set_whole_text(const QString& text);
    QString whole_text() const { return whole_; }
    // What the label paints: its text cut further to the width its row gives it.
    QString shown_text() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QString whole_;
    Qt::TextElideMode mode_;
    int widest_px_;
};

} // namespace orvanta
