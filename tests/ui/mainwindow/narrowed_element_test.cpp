// An element narrowed in the properties panel, then undone, left for another template, deleted,
// or dragged and undone, on the real window. A canvas item that outlives its place in the scene's
// index crashes the next paint, which ends the test program: each sequence therefore runs as a
// second program, and this one only checks that it finished cleanly.
#include "tests/ui/mainwindow/window_fixture.h"

#include "ui/canvas/canvas_widget.h"
#include "ui/canvas/element_item.h"
#include "ui/canvas/label_scene.h"
#include "ui/canvas/label_view.h"
#include "ui/panels/properties_panel.h"
#include "ui/panels/templates_panel.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QListWidget>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>
#include <QUndoStack>

namespace orvanta::testing {
namespace {

const char* const SEQUENCE_VARIABLE = "ORVANTA_NARROWED_THEN";

class NarrowedElementRun : public WindowTest {
protected:
    // A 50 x 30 label whose first element is a 30 x 7 mm text, and a second template.
    void open_shop()
    {
        Project p;
        p.name = "מעדנייה";
        auto first = std::make_shared<Template>();
        first->name = "מחיר מדף";
        first->elements.push_back(std::make_shared<Element>(
            Element { .type = "text", .x = 3, .y = 3, .w = 30, .h = 7, .text = "גבינה צהובה" }));
        first->elements.push_back(std::make_shared<Element>(
            Element { .type = "text", .x = 3, .y = 14, .w = 44, .h = 8, .text = "₪ 39.90" }));
        auto second = std::make_shared<Template>();
        second->name = "מוצר במשקל";
        second->elements.push_back(std::make_shared<Element>(
            Element { .type = "text", .x = 5, .y = 5, .w = 20, .h = 6, .text = "סלמי" }));
        p.templates = { first, second };
        const QString path = QDir(home.path()).filePath("מעדנייה.tvlx");
        p.save(path);
        win->resize(1280, 800);
        win->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(win.get()));
        win->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(win.get()));
        win->open_project(path);
        ASSERT_TRUE(win->_in_designer());
        paint();
    }

    LabelView* view() { return win->canvas->view; }
    QWidget* port() { return view()->viewport(); }
    QPoint at(double x_mm, double y_mm) { return view()->mapFromScene(QPointF(x_mm, y_mm)); }
    QPoint centre_of(const Element& el) { return at(el.x + el.w / 2, el.y + el.h / 2); }

    // Lets the queued work run (selection, retired items, fitting) and paints the whole window and
    // the canvas, as the screen would.
    void paint()
    {
        for (int round = 0; round < 3; ++round) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            port()->repaint();
            (void)win->grab();
        }
    }

    void press_ctrl_z()
    {
        QWidget* focused = QApplication::focusWidget();
        QTest::keyClick(focused ? focused : win.get(), Qt::Key_Z, Qt::ControlModifier);
    }

    QDoubleSpinBox* width_box()
    {
        for (const auto& [attr, spin] : win->props->geo)
            if (attr == "w") return spin;
        return nullptr;
    }

    // Selects the first text element with a click and types its new width into the panel.
    void narrow_first_text()
    {
        const ElementPtr el = win->current_template()->elements.front();
        QTest::mouseClick(port(), Qt::LeftButton, {}, centre_of(*el));
        paint();
        ASSERT_EQ(win->props->els.size(), 1u);
        ASSERT_EQ(win->props->els.front(), el);
        QDoubleSpinBox* box = width_box();
        ASSERT_NE(box, nullptr);
        ASSERT_DOUBLE_EQ(box->value(), 30);
        QTest::mouseClick(box, Qt::LeftButton);
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, "7");
        QTest::keyClick(box, Qt::Key_Return);
        ASSERT_DOUBLE_EQ(el->w, 7);
        paint();
    }
};

// The child: one sequence, named by the parent, on a window of its own.
TEST_F(NarrowedElementRun, DISABLED_Sequence)
{
    const QString sequence = qEnvironmentVariable(SEQUENCE_VARIABLE);
    open_shop();
    narrow_first_text();
    const TemplatePtr first = win->current_template();
    const QString first_id = first->elements.front()->id;

    if (sequence == "undo") {
        // Back on the canvas: in the panel's box the key would undo the typing only.
        QTest::mouseClick(port(), Qt::LeftButton, {}, centre_of(*first->elements.front()));
        paint();
        press_ctrl_z();
        paint();
        EXPECT_DOUBLE_EQ(win->current_template()->elements.front()->w, 30);
    } else if (sequence == "switch") {
        QListWidget* list = win->templates_panel->list;
        ASSERT_EQ(list->count(), 2);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
        paint();
        ASSERT_NE(win->current_template(), first);
        EXPECT_EQ(win->current_template()->name, "מוצר במשקל");
    } else if (sequence == "delete") {
        QTest::mouseClick(port(), Qt::LeftButton, {}, centre_of(*first->elements.front()));
        paint();
        QTest::keyClick(view(), Qt::Key_Delete);
        paint();
        ASSERT_EQ(first->elements.size(), 1u);
        EXPECT_NE(first->elements.front()->id, first_id);
    } else if (sequence == "drag_undo") {
        const ElementPtr el = first->elements.front();
        const QPoint from = centre_of(*el);
        QTest::mousePress(port(), Qt::LeftButton, {}, from);
        for (double f : { 0.25, 0.5, 1.0 })
            QTest::mouseMove(port(), at(el->x + el->w / 2 + 4 * f, el->y + el->h / 2 + 6 * f));
        QTest::mouseRelease(port(), Qt::LeftButton, {}, at(el->x + el->w / 2 + 4, el->y + el->h / 2 + 6));
        paint();
        ASSERT_GT(el->y, 3);
        press_ctrl_z();
        paint();
        const ElementPtr back = win->current_template()->elements.front();
        EXPECT_DOUBLE_EQ(back->y, 3);
        EXPECT_DOUBLE_EQ(back->w, 7);
    } else {
        FAIL() << "no such sequence: " << sequence.toStdString();
    }
    // The old item's former area is painted again and hovered.
    QTest::mouseMove(port(), at(25, 6));
    QTest::mouseMove(port(), at(30, 5));
    paint();
}

class NarrowedElement : public ::testing::TestWithParam<const char*> { };

TEST_P(NarrowedElement, ThenTheWindowGoesOn)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(SEQUENCE_VARIABLE), QString::fromLatin1(GetParam()));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(),
        { QStringLiteral("--gtest_also_run_disabled_tests"),
            QStringLiteral("--gtest_filter=NarrowedElementRun.DISABLED_Sequence") });
    ASSERT_TRUE(child.waitForStarted());
    ASSERT_TRUE(child.waitForFinished(120000));
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << "the window crashed";
    EXPECT_EQ(child.exitCode(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, NarrowedElement, ::testing::Values("undo", "switch", "delete", "drag_undo"));

} // namespace
} // namespace orvanta::testing
