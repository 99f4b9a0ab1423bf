#include "ui/widgets/screen_fit.h"

#include "core/dialogs/screen_fit.h"

#include <algorithm>

#include <QEvent>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace orvanta {

namespace {

// The screen a window shows on; before its first showing, the screen of the window it belongs to.
QScreen* screen_of(const QWidget& window)
{
    if (window.isVisible() || !window.parentWidget()) return window.screen();
    return window.parentWidget()->window()->screen();
}

// The frame the window system told for the window; none before it is mapped or without one.
QMargins told_frame(const QWidget& window)
{
    const QWindow* handle = window.windowHandle();
    return handle ? handle->frameMargins() : QMargins();
}

class ScreenFit : public QObject {
public:
    ScreenFit(QWidget& window, QSize minimum)
        : QObject(&window)
        , window_(window)
        , minimum_(minimum)
    {
        setObjectName(QStringLiteral("ScreenFit"));
        window.installEventFilter(this);
    }

    void set_minimum(QSize minimum)
    {
        minimum_ = minimum;
        apply_minimum();
    }

    QSize minimum() const { return minimum_; }

    void apply_minimum()
    {
        const QScreen* screen = screen_of(window_);
        if (!screen) return;
        window_.setMinimumSize(
            minimum_on_screen(minimum_, screen->availableGeometry(), frame_allowance(told_frame(window_))));
    }

    void fit()
    {
        apply_minimum();
        const QScreen* screen = screen_of(window_);
        if (!screen) return;
        const QRect placed
            = geometry_on_screen(window_.geometry(), screen->availableGeometry(), told_frame(window_));
        if (placed.size() != window_.size()) window_.resize(placed.size());
        if (placed.topLeft() != window_.pos()) {
            // The inner rectangle's corner is what move() takes for a window without a frame yet;
            // with one, move() places the frame.
            window_.move(placed.topLeft() - (window_.geometry().topLeft() - window_.pos()));
        }
    }

    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (watched != &window_) return false;
        switch (e->type()) {
        case QEvent::Show:
            fit();
            // The frame of a newly mapped window is told once the window system has decorated it.
            QTimer::singleShot(0, this, [this] {
                if (window_.isVisible()) fit();
            });
            break;
        case QEvent::ScreenChangeInternal:
            apply_minimum();
            break;
        default:
            break;
        }
        return false;
    }

private:
    QWidget& window_;
    QSize minimum_;
};

ScreenFit* fit_of(QWidget& window)
{
    // Without a meta-object of its own the filter is told from other children by its name.
    for (QObject* child : window.children())
        if (child->objectName() == QLatin1String("ScreenFit"))
            if (auto* fit = dynamic_cast<ScreenFit*>(child)) return fit;
    return nullptr;
}

} // namespace

void keep_on_screen(QWidget& window, QSize minimum, QSize opening)
{
    auto* fit = fit_of(window);
    if (!fit) fit = new ScreenFit(window, minimum);
    fit->set_minimum(minimum);
    if (opening.isValid()) {
        const QScreen* screen = screen_of(window);
        const QSize room = screen ? screen->availableGeometry().size() : opening;
        window.resize(opening.boundedTo(room).expandedTo(window.minimumSize()));
    }
}

void grow_minimum_on_screen(QWidget& window, QSize minimum)
{
    if (ScreenFit* fit = fit_of(window))
        fit->set_minimum(fit->minimum().expandedTo(minimum));
    else
        window.setMinimumSize(window.minimumSize().expandedTo(minimum));
}

namespace {

class WholePageArea : public QScrollArea {
public:
    QSize minimumSizeHint() const override
    {
        const QWidget* page = widget();
        return page ? page->minimumSizeHint().expandedTo(page->minimumSize())
                    : QScrollArea::minimumSizeHint();
    }
    QSize sizeHint() const override { return widget() ? widget()->sizeHint() : QScrollArea::sizeHint(); }
};

// Lays the page to the room the area has, never below the page's minimum; the page scrolls only
// where that minimum is taller than the room.
class SqueezingArea : public QScrollArea {
public:
    QSize minimumSizeHint() const override { return QSize(widget()->minimumSizeHint().width(), 0); }
    QSize sizeHint() const override { return widget()->sizeHint(); }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QScrollArea::resizeEvent(event);
        const QSize room = maximumViewportSize();
        const int least_height = widget()->minimumSizeHint().height();
        const int bar = least_height > room.height() ? verticalScrollBar()->sizeHint().width() : 0;
        widget()->resize(room.width() - bar, std::max(room.height(), least_height));
    }
};

QScrollArea* frameless(QScrollArea* area, QWidget* page)
{
    area->setFrameShape(QFrame::NoFrame);
    // A scroll area takes the keyboard by default and would stand first in the window's tab chain,
    // ahead of the page's own first field; it scrolls to a field that Tab reaches all the same.
    area->setFocusPolicy(Qt::NoFocus);
    area->setWidget(page);
    // The page's own background shows, not the area's.
    area->viewport()->setAutoFillBackground(false);
    page->setAutoFillBackground(false);
    return area;
}

} // namespace

QScrollArea* scrolling(QWidget* page)
{
    auto* area = new WholePageArea;
    area->setWidgetResizable(true);
    return frameless(area, page);
}

QScrollArea* squeezing(QWidget* page)
{
    auto* area = new SqueezingArea;
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return frameless(area, page);
}

} // namespace orvanta
