/*
 * Decides, whenever a bar is resized or its layout is invalidated, which texts of its row are
 * folded away and whether its buttons show names. Each pass first works out the row's least width
 * with everything folded, then gives room back: first to the folding texts, then to the names. The
 * results go to the buttons and labels, whose new size hints may bring another pass. A tooltip on
 * one chosen widget tells the texts that are folded away.
 */
#include "ui/widgets/fold_names.h"

#include "ui/widgets/elided_label.h"

#include <QBoxLayout>
#include <QEvent>
#include <QHelpEvent>
#include <QToolButton>
#include <QToolTip>
#include <algorithm>

namespace orvanta {

namespace {

class NamesFold : public QObject {
public:
    NamesFold(QWidget* bar, QBoxLayout* row, std::vector<QToolButton*> named,
        std::vector<ElidedLabel*> kept_whole, FoldingTexts folding)
        : QObject(bar)
        , bar_(bar)
        , row_(row)
        , named_(std::move(named))
        , kept_whole_(std::move(kept_whole))
        , folding_(std::move(folding))
    {
        bar->installEventFilter(this);
        if (folding_.told_by) folding_.told_by->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* e) override
    {
        // A layout request comes when a label's or button's size hint changes, so a new text is
        // fitted without a resize. The event still goes on to the bar.
        if (watched == bar_ && (e->type() == QEvent::Resize || e->type() == QEvent::LayoutRequest)) fit();
        if (watched == folding_.told_by && e->type() == QEvent::ToolTip)
            return tell_folded(static_cast<QHelpEvent*>(e)->globalPos());
        return QObject::eventFilter(watched, e);
    }

private:
    bool names_shown() const
    {
        // fit() gives all the buttons one style, so the first answers for the rest.
        return !named_.empty() && named_.front()->toolButtonStyle() == Qt::ToolButtonTextBesideIcon;
    }

    // The room the names take beside the icons, measured once the buttons have their look.
    int names_width()
    {
        // Measured once by trying both styles on each button and putting the old one back. Two
        // buttons of 90 and 70 px with names and 30 px each without give 160 - 60 = 100.
        if (names_ < 0) {
            int with_names = 0;
            int icons_only = 0;
            for (QToolButton* b : named_) {
                const Qt::ToolButtonStyle was = b->toolButtonStyle();
                b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
                with_names += b->sizeHint().width();
                b->setToolButtonStyle(Qt::ToolButtonIconOnly);
                icons_only += b->sizeHint().width();
                b->setToolButtonStyle(was);
            }
            names_ = with_names - icons_only;
        }
        return names_;
    }

    void fit()
    {
        // A hidden bar is left alone until an event finds it visible. fitting_ keeps a pass from
        // starting inside another.
        if (fitting_ || (named_.empty() && folding_.texts.empty()) || !bar_->isVisible()) return;
        fitting_ = true;
        const int room = bar_->width();
        // The row's least width with the names folded and every folding text away.
        int needed = row_->minimumSize().width() - (names_shown() ? names_width() : 0);
        // The row's minimum reflects the present state, so only what is shown now is taken off; a
        // folded text already counts as zero there.
        for (const ElidedLabel* text : folding_.texts)
            if (text->isVisibleTo(bar_) && !text->folded()) needed -= text->least_width();
        // The texts come back in the reverse of their folding order, each while its few letters fit.
        std::vector<bool> folded(folding_.texts.size(), true);
        // With needed at 200, room at 300 and texts of 60 and 50 px in folding order, the second
        // returns first (250); the first would make 310 and stays folded.
        for (size_t i = folding_.texts.size(); i-- > 0;) {
            const ElidedLabel* text = folding_.texts[i];
            const int text_px = text->isVisibleTo(bar_) ? text->least_width() : 0;
            // Stopping here, rather than trying the next text, keeps the order: a narrower text
            // that folds earlier never shows while a later one is away.
            if (needed + text_px > room) break;
            needed += text_px;
            folded[i] = false;
        }
        // The names show only while no text is folded away.
        const bool all_texts = std::find(folded.begin(), folded.end(), true) == folded.end();
        int with_names = needed + (named_.empty() ? 0 : names_width());
        // The row's minimum holds only the few letters of these texts, so the rest of their width
        // is added. With needed at 250, names of 100 and 30 px more here, the names show from 380
        // px on.
        for (const ElidedLabel* text : kept_whole_)
            if (text->isVisibleTo(bar_)) with_names += std::max(0, text->whole_width() - text->least_width());
        const Qt::ToolButtonStyle style
            = all_texts && with_names <= room ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly;
        for (QToolButton* b : named_)
            b->setToolButtonStyle(style);
        for (size_t i = 0; i < folding_.texts.size(); ++i)
            folding_.texts[i]->set_folded(folded[i]);
        fitting_ = false;
    }

    // The tooltip of `told_by` with the whole texts folded away under it, in the row's order.
    bool tell_folded(const QPoint& at) const
    {
        QStringList folded;
        for (auto text = folding_.texts.rbegin(); text != folding_.texts.rend(); ++text)
            if ((*text)->folded() && (*text)->isVisibleTo(bar_) && !(*text)->whole_text().isEmpty())
                folded << (*text)->whole_text();
        // False lets the event go on, so the widget shows its ordinary tooltip; true stops it
        // after ours is shown.
        if (folded.isEmpty()) return false;
        QStringList lines = folded;
        if (!folding_.told_by->toolTip().isEmpty()) lines.prepend(folding_.told_by->toolTip());
        QToolTip::showText(at, lines.join(QLatin1Char('\n')), folding_.told_by);
        return true;
    }

    QWidget* bar_;
    QBoxLayout* row_;
    std::vector<QToolButton*> named_;
    std::vector<ElidedLabel*> kept_whole_;
    FoldingTexts folding_;
    // Negative until names_width() has measured.
    int names_ = -1;
    bool fitting_ = false;
};

} // namespace

void fold_names_to_icons(QWidget* bar, QBoxLayout* row, std::vector<QToolButton*> named,
    std::vector<ElidedLabel*> kept_whole, FoldingTexts folding)
{
    // The bar is the parent and deletes the watcher with itself. The watcher holds plain pointers,
    // so the row, buttons and labels must live as long as the bar still gets events.
    new NamesFold(bar, row, std::move(named), std::move(kept_whole), std::move(folding));
}

} // namespace orvanta
