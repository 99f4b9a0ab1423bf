#include "ui/widgets/screen_fit.h"

#include "core/dialogs/screen_fit.h"

#include <algorithm>

#include <QEvent>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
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

// The frame the window system told for the window; none before it is mapped or without one. What
// the toolkit works out while the window is being framed can be no frame at all (negative sides).
// The frame is counted as fitting takes it, with room for the roundings to device pixels.
QMargins told_frame(const QWidget& window)
{
    const QWindow* handle = window.windowHandle();
    const QMargins frame = handle ? handle->frameMargins() : QMargins();
    if (frame.isNull() || frame.left() < 0 || frame.top() < 0 || frame.right() < 0 || frame.bottom() < 0)
        return QMargins();
    return frame_with_rounding(frame, window.devicePixelRatioF());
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

    // Sizes the window for its first showing: `opening` where the screen holds it, else as much as
    // the screen holds with room for a title bar.
    void open_at(QSize opening)
    {
        const QScreen* screen = screen_of(window_);
        const QSize size = screen
            ? opening_on_screen(opening, screen->availableGeometry(), frame_allowance(told_frame(window_)))
            : opening;
        window_.resize(size.expandedTo(window_.minimumSize()));
        note_cut(opening, window_.size());
    }

    // Brings the window within its screen's free area with its frame. Before the window system
    // has told the frame, a window that the area holds is left where it is (nothing decorates it, or
    // the frame is told soon after), and one that it does not hold keeps room for a title bar; once
    // told, a window cut for that room grows back into the room its real frame leaves.
    void fit()
    {
        apply_minimum();
        const QScreen* screen = screen_of(window_);
        if (!screen || (window_.windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))) return;
        const QRect available = screen->availableGeometry();
        QRect wanted = window_.geometry();
        QMargins frame = told_frame(window_);
        const bool told = !frame.isNull();
        if (!told) {
            if (available.contains(wanted)) return;
            frame = frame_allowance(frame);
        } else if (cut_from_.isValid() && window_.size() == cut_to_) {
            wanted.setSize(cut_from_);
        }
        const QRect placed = geometry_on_screen(wanted, available, frame);
        if (placed.size() != window_.size()) window_.resize(placed.size());
        if (placed.topLeft() != window_.geometry().topLeft()) {
            // move() takes the corner of the frame as the toolkit knows it so far, which may still
            // be none although the window system has told it.
            window_.move(placed.topLeft() - (window_.geometry().topLeft() - window_.pos()));
        }
        if (told)
            cut_from_ = QSize();
        else
            note_cut(wanted.size(), window_.size());
    }

    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (watched == &window_ && e->type() == QEvent::Show) {
            fit();
            // The frame of a newly mapped window is told once the window system has decorated it,
            // which it does before the window first shows on the screen; the window's place on the
            // screen is known only from then on too.
            awaiting_frame_ = true;
            exposed_ = false;
            if (QWindow* handle = window_.windowHandle()) handle->installEventFilter(this);
        } else if (watched == &window_ && e->type() == QEvent::ScreenChangeInternal) {
            apply_minimum();
        } else if (awaiting_frame_ && e->type() == QEvent::Expose && watched == window_.windowHandle()) {
            exposed_ = true;
            refit_once_framed();
        } else if (awaiting_frame_ && exposed_
            && (e->type() == QEvent::Move || e->type() == QEvent::Resize)) {
            refit_once_framed();
        }
        return false;
    }

private:
    void refit_once_framed()
    {
        if (told_frame(window_).isNull()) return;
        awaiting_frame_ = false;
        if (window_.isVisible()) fit();
    }

    // Remembers the size the window wanted when it was given less, until its frame is told; a
    // window cut again keeps the size it first wanted.
    void note_cut(QSize wanted, QSize given)
    {
        if (given == wanted) return;
        if (!cut_from_.isValid() || wanted != cut_to_) cut_from_ = wanted;
        cut_to_ = given;
    }

    QWidget& window_;
    QSize minimum_;
    bool awaiting_frame_ = false;
    bool exposed_ = false;
    // The size the window wanted and the smaller one it was given before its frame was told.
    QSize cut_from_;
    QSize cut_to_;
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
    if (opening.isValid()) fit->open_at(opening);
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
