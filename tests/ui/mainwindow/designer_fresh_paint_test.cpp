// What the designer keeps between paints (the fits of texts, the context of a paint, the thumbnails)
// never shows anything else than drawing afresh would: after each step of a shop's editing, the
// canvas, the thumbnails and the label equal the same drawn with nothing remembered.
#include "tests/ui/mainwindow/window_fixture.h"

#include "core/printing/mono.h"
#include "core/render/render_text.h"
#include "ui/canvas/canvas_widget.h"
#include "ui/canvas/label_scene.h"
#include "ui/canvas/label_view.h"
#include "ui/panels/templates_panel.h"

#include <QApplication>
#include <QGraphicsPixmapItem>
#include <QListWidget>
#include <QScreen>
#include <QTest>
#include <QTextStream>
#include <QUndoStack>

namespace orvanta::testing {
namespace {

class DesignerFreshPaint : public WindowTest {
protected:
    void SetUp() override
    {
        const QString folder = home.file("shop");
        QDir().mkpath(folder);
        QFile table(QDir(folder).filePath("table.csv"));
        ASSERT_TRUE(table.open(QIODevice::WriteOnly));
        QTextStream(&table) << "שם מוצר,מחיר\n"
                            << "גבינה,12.90\n"
                            << "גבינה צהובה עמק 28% פרוסה דקה במיוחד,1299.90\n";
        table.close();
        Project p;
        p.name = QStringLiteral("מעדנייה");
        p.fields = { { "שם", "שם מוצר", "דוגמה" }, { "מחיר", "מחיר", "9.90" } };
        p.datasource = DataSource { "table.csv" };
        for (int i = 0; i < 2; ++i) {
            auto t = std::make_shared<Template>();
            t->name = QStringLiteral("תבנית %1").arg(i + 1);
            t->width = 60;
            t->height = 40;
            t->elements.push_back(std::make_shared<Element>(Element { .type = "text",
                .x = 2,
                .y = 2,
                .w = 56 - 10 * i,
                .h = 14,
                .source = "field",
                .field = "שם",
                .size = 28 }));
            t->elements.push_back(std::make_shared<Element>(Element { .type = "text",
                .x = 2,
                .y = 20,
                .w = 40,
                .h = 16,
                .source = "mixed",
                .text = QStringLiteral("מבצע {{מחיר}} לק\"ג"),
                .fit = "wrap" }));
            p.templates.push_back(t);
        }
        const QString path = QDir(folder).filePath(QStringLiteral("מעדנייה") + FILE_EXT);
        p.save(path);
        win->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(win.get()));
        win->open_project(path);
        ASSERT_TRUE(win->_in_designer());
        ASSERT_EQ(win->records.size(), 2u);
        step();
    }

    // Lets the refresh and every pending paint run, as the event loop would.
    void step()
    {
        settle();
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }

    QImage canvas_pixels() const { return win->canvas->view->viewport()->grab().toImage(); }

    // The canvas as the screen holds it: what the partial repaints left, not a paint made anew.
    QImage canvas_on_screen() const
    {
        QWidget* viewport = win->canvas->view->viewport();
        const QPoint at = viewport->mapTo(win.get(), QPoint(0, 0));
        return win->screen()
            ->grabWindow(win->winId(), at.x(), at.y(), viewport->width(), viewport->height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }

    QImage thumbnail(int row) const
    {
        return win->templates_panel->list->item(row)->icon().pixmap(QSize(78, 52), 2.0).toImage();
    }

    // The canvas, the current template's thumbnail and its label as shown now, then the same drawn
    // with no fit remembered on any thread. (The other rows keep the thumbnail of the record they
    // were drawn with until the list is filled again.)
    void expect_as_drawn_afresh(const char* after)
    {
        SCOPED_TRACE(after);
        const TemplatePtr t = win->current_template();
        const auto row = std::find(win->project()->templates.begin(), win->project()->templates.end(), t)
            - win->project()->templates.begin();
        const QImage canvas = canvas_pixels();
        const QImage thumb = thumbnail(int(row));
        Context ctx = win->make_ctx();
        const QImage label = render_template(*t, win->project(), ctx);

        forget_text_fits();
        EXPECT_TRUE(canvas == canvas_pixels()) << "the canvas";
        EXPECT_TRUE(thumb == win->template_icon(*t).pixmap(QSize(78, 52), 2.0).toImage()) << "the thumbnail";
        Context fresh = win->make_ctx();
        EXPECT_TRUE(label == render_template(*t, win->project(), fresh)) << "the label";
    }
};

TEST_F(DesignerFreshPaint, EditUndoSwitchAndRecordShowWhatAFreshDrawingShows)
{
    const ElementPtr name = win->current_template()->elements[0];
    const ElementPtr price = win->current_template()->elements[1];
    expect_as_drawn_afresh("opening");

    price->text = QStringLiteral("רק היום {{מחיר}} ₪ לקילו במקום 19.90");
    win->elements_edited({ price }, std::nullopt);
    step();
    expect_as_drawn_afresh("a text edit");

    name->bold = true;
    name->w = 30;
    win->elements_edited({ name }, std::nullopt);
    step();
    expect_as_drawn_afresh("bold and narrower");

    QTest::keyClick(win.get(), Qt::Key_Z, Qt::ControlModifier);
    step();
    ASSERT_TRUE(win->undo->canRedo());
    expect_as_drawn_afresh("an undo");

    QListWidget* list = win->templates_panel->list;
    QTest::mouseClick(
        list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualItemRect(list->item(1)).center());
    step();
    ASSERT_EQ(win->current_template(), win->project()->templates[1]);
    expect_as_drawn_afresh("a switch to the other template");

    // The items draw with the context of their paint: another record shows on the canvas at once.
    const QImage first_record = canvas_pixels();
    ASSERT_EQ(win->preview_mode, "data");
    win->_preview_row(1);
    step();
    EXPECT_FALSE(first_record == canvas_pixels());
    ASSERT_EQ(win->current_record().get("שם"), Value(QStringLiteral("גבינה צהובה עמק 28% פרוסה דקה במיוחד")));
    expect_as_drawn_afresh("another record");

    win->_zoom(1.7);
    step();
    expect_as_drawn_afresh("a zoom");

    win->_preview_row(0);
    step();
    expect_as_drawn_afresh("back to the first record");
}

// What stays on screen after moves, resizes, a longer text, a selection, an undo, a safe margin and
// the thermal view equals the whole canvas painted anew.
TEST_F(DesignerFreshPaint, ScreenAfterEditsShowsWhatAWholePaintShows)
{
    const ElementPtr name = win->current_template()->elements[0];
    const ElementPtr price = win->current_template()->elements[1];
    const auto expect_screen_as_painted = [&](const char* after) {
        SCOPED_TRACE(after);
        const QImage shown = canvas_on_screen();
        ASSERT_FALSE(shown.isNull());
        EXPECT_TRUE(shown == canvas_pixels().convertToFormat(QImage::Format_RGB32));
    };
    expect_screen_as_painted("opening");

    price->x += 7.5;
    price->y -= 3;
    win->elements_edited({ price }, QStringLiteral("geo:") + price->id + QStringLiteral(":x"));
    QApplication::processEvents();
    expect_screen_as_painted("a move, before the refresh");
    step();
    expect_screen_as_painted("a move");

    name->w = 20;
    name->h = 8;
    win->elements_edited({ name }, std::nullopt);
    step();
    expect_screen_as_painted("a smaller box");

    price->text = QStringLiteral("רק היום {{מחיר}} ₪ לקילו במקום 19.90");
    win->elements_edited({ price }, std::nullopt);
    step();
    expect_screen_as_painted("a longer text");

    win->canvas->view->label_scene()->select_ids({ price->id });
    step();
    expect_screen_as_painted("a selection");

    QTest::keyClick(win.get(), Qt::Key_Z, Qt::ControlModifier);
    step();
    expect_screen_as_painted("an undo");

    // The safe margin is drawn under the items, on the label itself.
    win->set_template_attr("safe_margin", 3.5);
    step();
    expect_screen_as_painted("a safe margin");

    // The thermal view shows the label's printed form over the items, as converted afresh.
    win->_thermal(true);
    step();
    expect_screen_as_painted("the thermal view");
    const QGraphicsPixmapItem* overlay = win->canvas->view->label_scene()->thermal_item;
    ASSERT_NE(overlay, nullptr);
    Context ctx = win->make_ctx();
    const QImage printed = mono_preview(render_template(*win->current_template(), win->project(), ctx));
    EXPECT_TRUE(overlay->pixmap().toImage() == QPixmap::fromImage(printed).toImage());
}

} // namespace
} // namespace orvanta::testing
