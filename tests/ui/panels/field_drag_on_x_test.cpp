// A field dragged for real: the list's own QDrag::exec runs its modal loop, and pointer events that
// the window system delivers carry the drag across to the canvas and drop it there. Offscreen
// windows cannot drag at all, so this runs on an X server (a ctest entry starts it under Xvfb with
// ORVANTA_TEST_ON_X set) and is skipped in the offscreen run.
#include "core/model/model.h"
#include "tests/ui/panels/panel_test_support.h"
#include "ui/canvas/canvas.h"
#include "ui/canvas/canvas_widget.h"
#include "ui/canvas/label_scene.h"
#include "ui/canvas/label_view.h"
#include "ui/panels/field_list.h"
#include "ui/panels/fields_panel.h"

#include <QDrag>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWindow>

namespace orvanta {
namespace {

QString u8(const char* text)
{
    return QString::fromUtf8(text);
}

class FieldDragOnX : public testing::ProgramLook {
protected:
    void SetUp() override
    {
        if (!qEnvironmentVariableIsSet("ORVANTA_TEST_ON_X")) GTEST_SKIP() << "runs under Xvfb only";
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
        ProgramLook::SetUp();

        project.fields = { { u8("מחיר"), u8("Price"), u8("6.90") }, { u8("שם מוצר"), u8("Name"), u8("חלב") } };
        label = std::make_shared<Template>();
        label->width = 60;
        label->height = 40;
        price = std::make_shared<Element>(
            Element { .type = "text", .x = 5, .y = 5, .w = 30, .h = 10, .id = u8("e0000001"), .text = u8("₪") });
        label->elements.push_back(price);
        project.templates.push_back(label);

        window = std::make_unique<QWidget>();
        auto* row = new QHBoxLayout(window.get());
        panel = new FieldsPanel;
        panel->setFixedWidth(280);
        row->addWidget(panel);
        scene = new LabelScene([] { return Context(); });
        scene->setParent(window.get());
        canvas = new CanvasWidget(scene);
        row->addWidget(canvas, 1);
        scene->set_template(&project, label);
        scene->rebuild();
        panel->load(project, { u8("Price"), u8("Name") }, 0);
        window->resize(1000, 600);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        canvas->view->fit();
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        window.reset();
        if (qEnvironmentVariableIsSet("ORVANTA_TEST_ON_X")) ProgramLook::TearDown();
    }

    // Presses on a row, pulls it past the drag distance (which enters QDrag::exec) and, from inside
    // the drag's loop, moves the pointer over the canvas and lets go at `at` (viewport pixels).
    void drag_row_to(int row, QPoint at)
    {
        QWidget* list_port = panel->list->viewport();
        QWindow* handle = window->windowHandle();
        const QPoint start = panel->list->visualItemRect(panel->list->item(row)).center();
        const QPoint over = canvas->view->viewport()->mapTo(window.get(), at);
        const QPoint halfway = (list_port->mapTo(window.get(), start) + over) / 2;
        QTimer::singleShot(100, window.get(), [=, this] {
            for (const QPoint pos : { halfway, over + QPoint(3, 3), over })
                QTest::mouseMove(handle, pos);
            QTest::mouseRelease(handle, Qt::LeftButton, {}, over);
        });
        // A drag that never sees the canvas would hold the test forever.
        QTimer watchdog;
        watchdog.setSingleShot(true);
        QObject::connect(&watchdog, &QTimer::timeout, [] { QDrag::cancel(); });
        watchdog.start(5000);

        QTest::mousePress(list_port, Qt::LeftButton, {}, start);
        // The view takes the first move as the start of a drag and the one past the distance as the drag.
        const QPoint pulled = start + QPoint(-(QApplication::startDragDistance() + 20), 0);
        for (const QPoint pos : { start + QPoint(-2, 0), pulled }) {
            QMouseEvent move(
                QEvent::MouseMove, pos, list_port->mapToGlobal(pos), Qt::NoButton, Qt::LeftButton, {});
            QApplication::sendEvent(list_port, &move);
        }
        // Still running: the drag ended by itself, not by the watchdog.
        drag_ended = watchdog.isActive();
        watchdog.stop();
    }

    Project project;
    TemplatePtr label;
    ElementPtr price;
    std::unique_ptr<QWidget> window;
    FieldsPanel* panel = nullptr;
    LabelScene* scene = nullptr;
    CanvasWidget* canvas = nullptr;
    bool drag_ended = false;
};

TEST_F(FieldDragOnX, AFieldDraggedFromTheListLandsOnTheCanvas)
{
    QSignalSpy dropped(scene, &LabelScene::field_dropped);

    // Onto the text element: the drop names that element as its target.
    const QPoint on_text = canvas->view->mapFromScene(QPointF(20, 10));
    drag_row_to(1, on_text);
    ASSERT_TRUE(drag_ended) << "the drag never reached the canvas";
    ASSERT_EQ(dropped.count(), 1);
    EXPECT_EQ(dropped.at(0).at(0).toString(), u8("שם מוצר"));
    EXPECT_EQ(dropped.at(0).at(1).toPointF(), canvas->view->mapToScene(on_text));
    EXPECT_EQ(dropped.at(0).at(2).value<ElementPtr>(), price);

    // Onto the empty part of the label: no target, the point where the field let go.
    const QPoint on_label = canvas->view->mapFromScene(QPointF(45, 32));
    drag_row_to(0, on_label);
    ASSERT_TRUE(drag_ended) << "the drag never reached the canvas";
    ASSERT_EQ(dropped.count(), 2);
    EXPECT_EQ(dropped.at(1).at(0).toString(), u8("מחיר"));
    EXPECT_EQ(dropped.at(1).at(1).toPointF(), canvas->view->mapToScene(on_label));
    EXPECT_EQ(dropped.at(1).at(2).value<ElementPtr>(), nullptr);

    // A copy: the list keeps both fields in their order.
    ASSERT_EQ(panel->list->count(), 2);
    EXPECT_EQ(panel->list->item(0)->data(FIELD_NAME_ROLE).toString(), u8("מחיר"));
    EXPECT_EQ(panel->list->item(1)->data(FIELD_NAME_ROLE).toString(), u8("שם מוצר"));
}

} // namespace
} // namespace orvanta
