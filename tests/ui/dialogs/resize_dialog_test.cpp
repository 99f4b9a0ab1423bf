/*
 * Checks the resize dialog: its starting values, the scale and keep modes, the note about elements
 * that fall outside the new size, and how often the preview is rendered. The fake window counts
 * the render contexts it is asked for, which lets the tests tell one redraw from two. The dialog
 * works on a copy, so the template in the window must stay equal to its earlier dictionary while
 * result_template() carries the new size.
 */
#include "ui/dialogs/resize_dialog.h"

#include "fake_window.h"

#include <QApplication>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace orvanta {
namespace {

// Builds a rectangle element from a position and size in label units; a new one is made on every
// call, so tests share no elements.
ElementPtr rect(double x, double y, double w, double h)
{
    auto e = std::make_shared<Element>();
    e->type = QStringLiteral("rect");
    e->x = x;
    e->y = y;
    e->w = w;
    e->h = h;
    return e;
}

// The first render waits for the event loop, when the dialog has its real size. The count must be
// 0 after construction and exactly 1 after resizing, showing and processing events.
TEST(ResizeDialog, FirstPreviewComesFromTheEventLoop)
{
    testing::FakeWindow main;
    main.t().elements = { rect(3, 3, 20, 10) };
    ResizeDialog dialog(main, main.current_template());
    EXPECT_DOUBLE_EQ(dialog.w->value(), 50);
    EXPECT_DOUBLE_EQ(dialog.h->value(), 30);
    EXPECT_EQ(dialog.mode(), QStringLiteral("scale"));
    EXPECT_EQ(main.make_ctx_calls, 0) << "nothing rendered inside the constructor";
    dialog.resize(700, 500);
    dialog.show();
    QApplication::processEvents();
    EXPECT_EQ(main.make_ctx_calls, 1);
    EXPECT_FALSE(dialog.preview->pixmap().isNull());
    EXPECT_EQ(dialog.note->text(), QStringLiteral("כל האלמנטים בתוך המדבקה"));
    // The label with the current size is found by its text among all child labels.
    bool found = false;
    for (QLabel* label : dialog.findChildren<QLabel*>())
        found = found || label->text() == QStringLiteral("כעת: 50×30 מ\"מ   →");
    EXPECT_TRUE(found);
}

// The second rectangle spans x 35 to 45 and the third x 35 to 47 and y 22 to 28. At 30 x 20 the
// third crosses the right and the bottom edge, yet the note says 2 and not 3, because elements are
// counted and not crossings.
TEST(ResizeDialog, CountsDistinctElementsOutsideTheLabel)
{
    struct Case {
        const char* name;
        double width, height;
        bool keep;
        const char* note;
    } cases[] = {
        /*0*/ {
            "keep, narrower: two elements cross", 30, 30, true, "⚠ 2 אלמנטים חורגים מהמדבקה ויסומנו לתיקון" },
        /*1*/
        { "keep, corner crosses both edges: counted once", 30, 20, true,
            "⚠ 2 אלמנטים חורגים מהמדבקה ויסומנו לתיקון" },
        /*2*/ { "scale, narrower: pulled inside", 30, 20, false, "כל האלמנטים בתוך המדבקה" },
        /*3*/ { "keep, larger", 80, 60, true, "כל האלמנטים בתוך המדבקה" },
    };
    for (const auto& c : cases) {
        testing::FakeWindow main;
        main.t().elements = { rect(3, 3, 10, 5), rect(35, 3, 10, 5), rect(35, 22, 12, 6) };
        const auto before = main.t().to_dict();
        ResizeDialog dialog(main, main.current_template());
        dialog.resize(700, 500);
        dialog.show();
        QApplication::processEvents();
        // The click lands near the left edge, on the button's indicator. A radio button reacts
        // only over its indicator and text, so a click at the centre of a wide one could miss.
        if (c.keep)
            QTest::mouseClick(dialog.r_keep, Qt::LeftButton, {}, QPoint(5, dialog.r_keep->height() / 2));
        dialog.w->setValue(c.width);
        dialog.h->setValue(c.height);
        // No events are processed after the size change, so the note has to be updated within
        // setValue itself.
        EXPECT_EQ(dialog.note->text(), QString::fromUtf8(c.note)) << c.name;
        EXPECT_EQ(main.t().to_dict(), before) << c.name << ": the template is not changed";
        const TemplatePtr result = dialog.result_template();
        EXPECT_DOUBLE_EQ(result->width, c.width);
        EXPECT_EQ(result->elements[0]->id, main.t().elements[0]->id) << "the copy keeps element ids";
    }
}

// Choosing one radio button also unchecks the other, so two buttons change state per click.
// Exactly one more render per click shows that this is not handled twice.
TEST(ResizeDialog, EachSwitchRendersOnce)
{
    testing::FakeWindow main;
    ResizeDialog dialog(main, main.current_template());
    dialog.show();
    QApplication::processEvents();
    // Counting starts after the opening render, so only the clicks are measured.
    const int after_open = main.make_ctx_calls;
    QTest::mouseClick(dialog.r_keep, Qt::LeftButton, {}, QPoint(5, dialog.r_keep->height() / 2));
    EXPECT_EQ(main.make_ctx_calls, after_open + 1);
    EXPECT_EQ(dialog.mode(), QStringLiteral("keep"));
    QTest::mouseClick(dialog.r_scale, Qt::LeftButton, {}, QPoint(5, dialog.r_scale->height() / 2));
    EXPECT_EQ(main.make_ctx_calls, after_open + 2);
}

// A template of 120 x 3 opens as 108 x 5, the nearest values the two boxes accept.
TEST(ResizeDialog, OutOfRangeSizesAreHeldAtTheLimits)
{
    testing::FakeWindow main;
    main.t().width = 120;
    main.t().height = 3;
    ResizeDialog dialog(main, main.current_template());
    EXPECT_DOUBLE_EQ(dialog.w->value(), 108);
    EXPECT_DOUBLE_EQ(dialog.h->value(), 5);
}

} // namespace
} // namespace orvanta
