#pragma once
// A one-line label that shows as much of its text as its width allows, cut at one end with an
// ellipsis, and the whole text as its tooltip. It asks its layout for the text's width up to a
// limit and for at least a few letters of it, and gives way first when its row is short of room.
// A row with no room even for those few letters folds the label away whole (`set_folded`).
#include <QLabel>

namespace orvanta {

class ElidedLabel : public QLabel {
public:
    // The letters a cut text still shows beside its ellipsis: fewer tell nothing.
    static constexpr int FEW_LETTERS = 4;

    // `mode` says which end is cut; `widest_px` is the most the label ever takes.
    ElidedLabel(Qt::TextElideMode mode, int widest_px);

    // The whole text: the label's text becomes it cut to `widest_px`, the tooltip shows it whole.
    void set_whole_text(const QString& text);
    QString whole_text() const { return whole_; }
    // What the label paints: its text cut further to the width its row gives it; nothing while it
    // is folded away.
    QString shown_text() const;

    // A folded label takes no width and paints nothing; its text stays whole for whoever tells it.
    void set_folded(bool folded);
    bool folded() const { return folded_; }

    // The widths the label asks for while it is not folded: its text up to `widest_px`, and the few
    // letters (or the whole of a shorter text).
    int whole_width() const;
    int least_width() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    int text_room_px() const;
    int frame_px() const;

    QString whole_;
    Qt::TextElideMode mode_;
    int widest_px_;
    bool folded_ = false;
};

} // namespace orvanta
