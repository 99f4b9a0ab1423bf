#include "ui/widgets/fold_names.h"

#include <QBoxLayout>
#include <QEvent>
#include <QToolButton>
#include <algorithm>

namespace orvanta {

namespace {

class NamesFold : public QObject {
public:
    NamesFold(
        QWidget* bar, QBoxLayout* row, std::vector<QToolButton*> named, std::vector<QWidget*> kept_whole)
        : QObject(bar)
        , bar_(bar)
        , row_(row)
        , named_(std::move(named))
        , kept_whole_(std::move(kept_whole))
    {
        bar->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (watched == bar_ && (e->type() == QEvent::Resize || e->type() == QEvent::LayoutRequest)) fit();
        return QObject::eventFilter(watched, e);
    }

private:
    // The room the names take beside the icons, measured once the buttons have their look.
    int names_width()
    {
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
        if (fitting_ || named_.empty() || !bar_->isVisible()) return;
        fitting_ = true;
        const bool shown = named_.front()->toolButtonStyle() == Qt::ToolButtonTextBesideIcon;
        int needed = row_->minimumSize().width() + (shown ? 0 : names_width());
        for (const QWidget* w : kept_whole_)
            if (w->isVisibleTo(bar_))
                needed += std::max(0, w->sizeHint().width() - w->minimumSizeHint().width());
        const Qt::ToolButtonStyle style
            = needed <= bar_->width() ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly;
        for (QToolButton* b : named_)
            b->setToolButtonStyle(style);
        fitting_ = false;
    }

    QWidget* bar_;
    QBoxLayout* row_;
    std::vector<QToolButton*> named_;
    std::vector<QWidget*> kept_whole_;
    int names_ = -1;
    bool fitting_ = false;
};

} // namespace

void fold_names_to_icons(
    QWidget* bar, QBoxLayout* row, std::vector<QToolButton*> named, std::vector<QWidget*> kept_whole)
{
    new NamesFold(bar, row, std::move(named), std::move(kept_whole));
}

} // namespace orvanta
