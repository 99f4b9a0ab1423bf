#include "ui/mainwindow/top_bar_fit.h"

#include <QBoxLayout>
#include <QEvent>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QToolButton>

namespace orvanta {

QSize ElidingButton::minimumSizeHint() const
{
    const QSize whole = sizeHint();
    return QSize(std::min(whole.width(), 60), whole.height());
}

void ElidingButton::paintEvent(QPaintEvent*)
{
    QStylePainter p(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    const QRect room = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    const int icon = option.icon.isNull() ? 0 : option.iconSize.width() + 4;
    option.text = fontMetrics().elidedText(text(), Qt::ElideRight, std::max(0, room.width() - icon));
    p.drawControl(QStyle::CE_PushButton, option);
}

namespace {

class TopBarFit : public QObject {
public:
    TopBarFit(QWidget* bar, QBoxLayout* row, std::vector<QToolButton*> named)
        : QObject(bar)
        , bar_(bar)
        , row_(row)
        , named_(std::move(named))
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
        const int needed = row_->minimumSize().width() + (shown ? 0 : names_width());
        const Qt::ToolButtonStyle style
            = needed <= bar_->width() ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly;
        for (QToolButton* b : named_)
            b->setToolButtonStyle(style);
        fitting_ = false;
    }

    QWidget* bar_;
    QBoxLayout* row_;
    std::vector<QToolButton*> named_;
    int names_ = -1;
    bool fitting_ = false;
};

} // namespace

void keep_top_bar_whole(QWidget* bar, QBoxLayout* row, std::vector<QToolButton*> named)
{
    new TopBarFit(bar, row, std::move(named));
}

} // namespace orvanta
