/*
 * Shows a complete canvas widget, with its view, two rulers and corner, and checks where the parts
 * sit, when the rulers repaint and what they draw. A test builds a ShownCanvas, which settles the
 * window, then changes the view or scene, lets the event loop run and reads pixels or paint
 * counts. Letting the loop run matters because ruler repaints are gathered until the current turn
 * ends. Two tests switch the application's layout direction, which is shared by the whole process,
 * and put it back at their end.
 */
#include "ui/canvas/canvas_widget.h"

#include "canvas_fixture.h"
#include "ui/canvas/label_scene.h"
#include "ui/canvas/label_view.h"
#include "ui/canvas/ruler.h"
#include "ui/theme/theme.h"

#include <QApplication>
#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace orvanta {
namespace {

using namespace canvas_test;

// Counts the paints a widget receives.
class PaintCounter : public QObject {
public:
    // The counter hooks itself into the widget's events on construction and returns false from the
    // filter, so the paints it counts still reach the widget.
    explicit PaintCounter(QWidget* w) { w->installEventFilter(this); }
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint) ++paints;
        return false;
    }
};

// The scene is declared before the canvas that is given its address, so it is also destroyed after
// it. A null template is accepted, for the test of an empty ruler.
struct ShownCanvas {
    Project project;
    LabelScene scene { [] { return Context(); } };
    CanvasWidget canvas { &scene };

    explicit ShownCanvas(TemplatePtr t)
    {
        scene.set_template(&project, std::move(t));
        canvas.resize(900, 640);
        canvas.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&canvas));
        canvas.view->fit();
        // Runs the repaints queued by showing and fitting, so that a test starts from a settled
        // window.
        QCoreApplication::processEvents();
    }
};

// The largest channel difference, so the limit of 60 used below applies to each channel
// separately.
int colour_distance(QRgb a, QRgb b)
{
    return std::max(
        { std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b)) });
}

TEST(CanvasWidget, RulersAndCornerStayTopLeftInARightToLeftInterface)
{
    const Qt::LayoutDirection before = QApplication::layoutDirection();
    QApplication::setLayoutDirection(Qt::RightToLeft);
    {
        // The inner block destroys the canvas before the application's direction is put back.
        ShownCanvas c(label(50, 30, 2.5));
        EXPECT_EQ(c.canvas.layoutDirection(), Qt::LeftToRight);
        EXPECT_EQ(c.canvas.top->height(), 22);
        EXPECT_EQ(c.canvas.left->width(), 26);
        EXPECT_EQ(c.canvas.left->geometry().topLeft(), QPoint(0, 22));
        EXPECT_EQ(c.canvas.top->geometry().topLeft(), QPoint(26, 0));
        EXPECT_EQ(c.canvas.view->geometry().topLeft(), QPoint(26, 22));
        // geometry() is relative to the parent, so the positions above can be compared with each
        // other as long as the parts sit directly in the canvas. The view starts at (26, 22): the
        // left ruler's width and the top ruler's height.
        EXPECT_EQ(c.canvas.view->parentWidget(), &c.canvas);
        const QImage image = c.canvas.grab().toImage();
        // The corner: white, with the ruler's border colour along its bottom row.
        EXPECT_EQ(image.pixel(10, 5), QColor(theme::PANEL).rgb());
        EXPECT_EQ(image.pixel(10, 21), QColor(theme::LINE).rgb());
    }
    QApplication::setLayoutDirection(before);
}

TEST(CanvasWidget, RulerRepaintsAreMergedAndFollowEveryChange)
{
    ShownCanvas c(label(50, 30, 2.5, { element("a", 5, 5, 10, 5) }));
    PaintCounter top(c.canvas.top), left(c.canvas.left);
    struct Step {
        const char* what;
        std::function<void()> act;
        int times; // calls within one turn of the event loop
    };
    int pointer_x = 100;
    const Step steps[] = {
        { "several requests in one turn", [&] { c.canvas.update_rulers(); }, 5 },
        { "zoom", [&] { c.canvas.view->set_zoom(12); }, 2 },
        { "selection", [&] { c.scene.select_ids({ "a" }); }, 2 },
        { "live geometry", [&] { emit c.scene.geometry_live(c.scene.tpl->elements[0]); }, 2 },
        { "scrolling",
            [&] {
                // Moves relative to the current value, so the second call of the same turn asks
                // for a further scroll instead of repeating the first.
                QScrollBar* bar = c.canvas.view->horizontalScrollBar();
                bar->setValue(bar->value() + 30);
            },
            2 },
        { "mouse move",
            [&] {
                // Each call moves the pointer 7 px on, to 107 and then 114, so the second move is
                // a real change of position.
                const QPoint at(pointer_x += 7, 100);
                QMouseEvent move(QEvent::MouseMove, at, c.canvas.view->viewport()->mapToGlobal(at),
                    Qt::NoButton, Qt::NoButton, Qt::NoModifier);
                QApplication::sendEvent(c.canvas.view->viewport(), &move);
            },
            2 },
    };
    for (const Step& s : steps) {
        // Repaints left over from the previous step are run before the counts are zeroed, or they
        // would be charged to this step.
        QCoreApplication::processEvents();
        top.paints = left.paints = 0;
        for (int i = 0; i < s.times; ++i)
            s.act();
        QCoreApplication::processEvents();
        // Exactly one paint is wanted: 0 would mean that the ruler missed the change, 2 or more
        // that requests within one turn were not merged.
        EXPECT_EQ(top.paints, 1) << s.what;
        EXPECT_EQ(left.paints, 1) << s.what;
    }
}

TEST(Ruler, PlainWhiteWithoutTemplate)
{
    ShownCanvas c(nullptr);
    const QImage image = c.canvas.top->grab().toImage();
    // Each sampled column is read down to its last row, so the test also shows that the border
    // line is absent without a template.
    for (int x = 0; x < image.width(); x += 7)
        for (int y = 0; y < image.height(); ++y)
            ASSERT_EQ(image.pixel(x, y), QColor(theme::PANEL).rgb()) << x << "," << y;
}

// Numbers keep their places when the application runs right to left, as the program does.
TEST(Ruler, BandsMarksAndBorder)
{
    const Qt::LayoutDirection before = QApplication::layoutDirection();
    QApplication::setLayoutDirection(Qt::RightToLeft);
    // The selection runs from 40 to 60 mm, so its last 2.5 mm lie beyond the label and the band
    // can be sampled on both sides of the edge.
    auto el = element("a", 40, 10, 20, 5); // sticks out of the 57.5 mm label
    ShownCanvas c(label(57.5, 30, 2.5, { el }));
    c.canvas.view->set_zoom(8);
    c.canvas.view->centerOn(28.75, 15);
    c.scene.select_ids({ "a" });
    QCoreApplication::processEvents();
    const QImage top = c.canvas.top->grab().toImage();
    const int H = top.height();
    // The top ruler and the view both start 26 px from the canvas's left, so a viewport x is also
    // an x in the ruler's picture.
    const int o = c.canvas.view->mapFromScene(QPointF(0, 0)).x();
    const auto x_of = [&](double mm) { return int(o + mm * 8); };
    const QRgb inside = QColor(QStringLiteral("#7C8594")).rgb();
    const QRgb outside = QColor(QStringLiteral("#C3C8D2")).rgb();
    struct Sample {
        const char* what;
        QPoint at;
        QRgb want;
    };
    // A mark of n px has its top at row H - n, so ink there and background one row higher fix its
    // length: H - 9 and H - 10 for 10 mm, H - 3 and H - 4 for 7 mm. Bands are sampled at half
    // millimetres, 4 px from the nearest mark.
    const Sample samples[] = {
        { "label band", QPoint(x_of(20.5), 1), QColor(QStringLiteral("#F7F8FB")).rgb() }, // 0
        { "selection band inside", QPoint(x_of(45.5), 1), QColor(theme::ACCENT_SOFT).rgb() }, // 1
        { "selection band beyond the label", QPoint(x_of(59.5), 1), QColor(theme::ACCENT_SOFT).rgb() }, // 2
        { "background beyond", QPoint(x_of(62.5), 1), QColor(theme::PANEL).rgb() }, // 3
        { "numbered mark at 10, 9 px", QPoint(x_of(10), H - 9), inside }, // 4
        { "above the numbered mark", QPoint(x_of(10), H - 10), QColor(QStringLiteral("#F7F8FB")).rgb() }, // 5
        { "mark at 5, 5 px", QPoint(x_of(5), H - 5), inside }, // 6
        { "mark at 7, 3 px", QPoint(x_of(7), H - 3), inside }, // 7
        { "mark at 7 is not longer", QPoint(x_of(7), H - 4), QColor(QStringLiteral("#F7F8FB")).rgb() }, // 8
        { "mark at 57 inside", QPoint(x_of(57), H - 3), inside }, // 9
        { "mark at 58 outside", QPoint(x_of(58), H - 3), outside }, // 10
        { "mark at 60 outside, not numbered", QPoint(x_of(60), H - 5), outside }, // 11
        { "mark at 59 is 3 px, on the selection band", QPoint(x_of(59), H - 4),
            QColor(theme::ACCENT_SOFT).rgb() }, // 12
        { "mark at -5 outside", QPoint(x_of(-5), H - 5), outside }, // 13
        { "border line", QPoint(x_of(20.5), H - 1), QColor(theme::LINE).rgb() }, // 14
    };
    for (const Sample& s : samples)
        EXPECT_EQ(top.pixel(s.at), s.want) << s.what;

    // Numbers: "50" is drawn right of its mark, nothing right of the mark at 60.
    const auto dark_in = [&](int from_x, int to_x) {
        // The ruler is 22 px high and its longest marks start at row 13, so rows 0 to 10 can hold
        // digits but no marks.
        for (int x = from_x; x < to_x; ++x)
            for (int y = 0; y < 11; ++y)
                if (colour_distance(top.pixel(x, y), inside) < 60) return true;
        return false;
    };
    EXPECT_TRUE(dark_in(x_of(50) + 1, x_of(50) + 14));
    EXPECT_FALSE(dark_in(x_of(60) + 1, x_of(60) + 14));
    EXPECT_FALSE(dark_in(x_of(-10) + 1, x_of(-10) + 14));

    // Left ruler: three-digit and two-digit numbers end 6 px short of the right edge.
    auto tall = label(30, 130, 2.5);
    // The label is 1040 px high at zoom 8, more than the window shows. Centring on 80 mm keeps
    // both 50 and 100 mm in sight.
    ShownCanvas c2(tall);
    c2.canvas.view->set_zoom(8);
    c2.canvas.view->centerOn(15, 80);
    QCoreApplication::processEvents();
    const QImage left = c2.canvas.left->grab().toImage();
    const int W = left.width();
    // The label's origin is scrolled out above the viewport, so o2 is negative. Adding mm * 8
    // brings the row back into the picture.
    const int o2 = c2.canvas.view->mapFromScene(QPointF(0, 0)).y();
    const auto rightmost_ink = [&](int mm) {
        // Stays -1 when no ink is found, which then fails the lower bound on end_100 below.
        int right = -1;
        const int y0 = o2 + mm * 8 + 1;
        for (int y = y0; y < y0 + 11; ++y)
            for (int x = 0; x < W - 4; ++x) // the 3 px minor marks reach in from the edge
                if (colour_distance(left.pixel(x, y), qRgb(255, 255, 255)) > 60
                    && colour_distance(left.pixel(x, y), QColor(QStringLiteral("#F7F8FB")).rgb()) > 60)
                    right = std::max(right, x);
        return right;
    };
    const int end_100 = rightmost_ink(100), end_50 = rightmost_ink(50);
    // A number ending 6 px short of the edge has its last ink at W - 7; two more columns allow for
    // blank space at the side of the last digit.
    EXPECT_GE(end_100, W - 9);
    EXPECT_LE(end_100, W - 7);
    // Both numbers end in the same digit, so equal ends show that they are aligned on the right
    // whatever their length.
    EXPECT_EQ(end_100, end_50);
    QApplication::setLayoutDirection(before);
}

} // namespace
} // namespace orvanta
