/*
 * Checks a draggable list of fields from press to drop: the picture drawn under the pointer, the
 * data a drag carries and what a receiver makes of it. Mouse events sent to the list start a drag,
 * which a test subclass intercepts before any modal loop runs, recording its contents and
 * optionally handing them to a canvas view. Because this all happens synchronously, the tests can
 * read the recorded values as soon as the mouse helper returns. Other tests skip the mouse and
 * send drag events with the same kind of data straight to a widget.
 */
#include "ui/panels/field_list.h"

#include "core/model/model.h"
#include "tests/ui/panels/panel_test_support.h"
#include "ui/canvas/canvas.h"
#include "ui/canvas/label_scene.h"
#include "ui/canvas/label_view.h"

#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFont>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <memory>

namespace orvanta {
namespace {

QString u8(const char* text)
{
    return QString::fromUtf8(text);
}

// Recomputes the expected logical width independently of the pill code: the name's advance in the
// bold 12-pixel font plus 26. An empty name has no advance and gives 26.
int pill_width(const QString& name)
{
    QFont font(QString::fromLatin1(theme::UI_FONT));
    font.setPixelSize(12);
    font.setBold(true);
    return QFontMetrics(font).horizontalAdvance(name) + 26;
}

TEST(FieldPill, FitsTheNameOnTeal)
{
    const char* names[] = { "מחיר", "", "שם מוצר ארוך מאוד שאינו נחתך בשום אופן גם כשהוא רחב" };
    for (const char* name : names) {
        const FieldPill pill = field_pill(u8(name));
        const int w = pill_width(u8(name));
        // The pixmap holds two physical pixels per logical one, so a 26-pixel-high pill is 52
        // rows. The hot spot below stays in logical pixels, where 13 is half the height.
        EXPECT_EQ(pill.pixmap.size(), QSize(2 * w, 52)) << name;
        EXPECT_EQ(pill.pixmap.devicePixelRatio(), 2.0) << name;
        EXPECT_EQ(pill.hot_spot, QPoint(w / 2, 13)) << name;
        const QImage image = pill.pixmap.toImage();
        // Rounded ends leave the corners clear; the ends' middles are teal.
        EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0) << name;
        EXPECT_EQ(image.pixelColor(2 * w - 1, 51).alpha(), 0) << name;
        // Row 26 is mid-height, and 2w - 7 mirrors column 6, since the last column is 2w - 1.
        EXPECT_EQ(image.pixelColor(6, 26), QColor(theme::TEAL)) << name;
        EXPECT_EQ(image.pixelColor(2 * w - 7, 26), QColor(theme::TEAL)) << name;
        const int white = testing::count_near(image, image.rect(), QColor("white"), 40);
        if (*name)
            EXPECT_GT(white, 20) << name;
        else
            EXPECT_EQ(white, 0);
    }
    // A null string must act like the empty one: 2 * (0 + 26) gives a 52 by 52 square.
    EXPECT_EQ(field_pill(QString()).pixmap.size(), QSize(52, 52));
}

// Stands in for the modal drag loop and records what the drag would carry.
class RecordingFieldList : public FieldList {
public:
    int drags = 0;
    Qt::DropActions actions;
    QStringList formats;
    QString payload;
    QString text;
    QSize pixmap_size;
    QPoint hot_spot;
    // Where the drag goes while it runs, in place of the pointer.
    std::function<void(QDrag&, Qt::DropActions)> deliver;

    void start_drag_now() { startDrag(Qt::CopyAction | Qt::MoveAction); }

protected:
    // Copies everything out while the drag is alive, because the tests read these members after it
    // has ended. Recording comes before delivery, so the values are there even when no delivery is
    // set. The return value reports a copy whatever the receiver did.
    Qt::DropAction run_drag(QDrag& drag, Qt::DropActions offered) override
    {
        ++drags;
        actions = offered;
        formats = drag.mimeData()->formats();
        payload = QString::fromUtf8(drag.mimeData()->data(FIELD_MIME));
        text = drag.mimeData()->text();
        pixmap_size = drag.pixmap().size();
        hot_spot = drag.hotSpot();
        if (deliver) deliver(drag, offered);
        return Qt::CopyAction;
    }
};

class FieldListTest : public testing::ProgramLook {
protected:
    void SetUp() override
    {
        ProgramLook::SetUp();
        list = std::make_unique<RecordingFieldList>();
        for (const char* name : { "מחיר", "שם מוצר", "ברקוד" }) {
            auto* item = new QListWidgetItem;
            item->setData(FIELD_NAME_ROLE, u8(name));
            list->addItem(item);
        }
        list->resize(240, 200);
        list->show();
    }
    void TearDown() override
    {
        // The list goes before the base teardown, so it never outlives the look it was shown
        // under.
        list.reset();
        ProgramLook::TearDown();
    }

    // Press on a row and move the mouse past the drag distance with the button held.
    void drag_row(int row)
    {
        QWidget* viewport = list->viewport();
        const QPoint start = list->visualItemRect(list->item(row)).center();
        QTest::mousePress(viewport, Qt::LeftButton, {}, start);
        const QPoint end = start + QPoint(0, QApplication::startDragDistance() + 20);
        // Two moves are needed: a small one that begins the gesture and one beyond the start
        // distance. With a distance of 10, the second lies 30 pixels below the press. The held
        // button is passed in the buttons state, as a move has no button of its own.
        for (const QPoint pos : { start + QPoint(0, 2), end }) {
            QMouseEvent move(
                QEvent::MouseMove, pos, viewport->mapToGlobal(pos), Qt::NoButton, Qt::LeftButton, {});
            QApplication::sendEvent(viewport, &move);
        }
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, end);
    }

    std::unique_ptr<RecordingFieldList> list;
};

TEST_F(FieldListTest, DraggingARowOffersItsFieldAsACopy)
{
    drag_row(1);
    ASSERT_EQ(list->drags, 1);
    EXPECT_EQ(list->actions, Qt::DropActions(Qt::CopyAction));
    EXPECT_EQ(list->formats, (QStringList { FIELD_MIME, u8("text/plain") }));
    EXPECT_EQ(list->payload, u8("שם מוצר"));
    EXPECT_EQ(list->text, u8("{{שם מוצר}}"));
    const int w = pill_width(u8("שם מוצר"));
    EXPECT_EQ(list->pixmap_size, QSize(2 * w, 52));
    EXPECT_EQ(list->hot_spot, QPoint(w / 2, 13));
    // Nothing moved or went.
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->item(1)->data(FIELD_NAME_ROLE).toString(), u8("שם מוצר"));
}

TEST_F(FieldListTest, ADraggedFieldLandsOnTheCanvas)
{
    Project project;
    LabelScene scene([] { return Context(); });
    LabelView view(&scene);
    scene.set_template(&project, std::make_shared<Template>());
    view.resize(500, 300);
    view.show();
    QSignalSpy dropped(&scene, &LabelScene::field_dropped);
    const QPoint at = view.viewport()->rect().center();
    // Captures locals by reference, so it may run only while this test body does. A failed ASSERT
    // leaves just the lambda; the drop count checked after the drag then fails the test itself.
    list->deliver = [&](QDrag& drag, Qt::DropActions offered) {
        QDragEnterEvent enter(at, offered, drag.mimeData(), Qt::LeftButton, {});
        QApplication::sendEvent(view.viewport(), &enter);
        ASSERT_TRUE(enter.isAccepted());
        QDropEvent drop(at, offered, drag.mimeData(), Qt::LeftButton, {});
        QApplication::sendEvent(view.viewport(), &drop);
        EXPECT_TRUE(drop.isAccepted());
        EXPECT_EQ(drop.dropAction(), Qt::CopyAction);
    };
    drag_row(1);
    ASSERT_EQ(dropped.count(), 1);
    EXPECT_EQ(dropped.at(0).at(0).toString(), u8("שם מוצר"));
    EXPECT_EQ(dropped.at(0).at(1).toPointF(), view.mapToScene(at));
    EXPECT_EQ(list->count(), 3);
}

TEST_F(FieldListTest, NoCurrentRowStartsNoDrag)
{
    // The view asks for a drag only from a pressed row; asked without a current row, none starts.
    ASSERT_EQ(list->currentItem(), nullptr);
    // Calls the drag entry point directly, since a mouse press would make a row current first.
    list->start_drag_now();
    EXPECT_EQ(list->drags, 0);
}

TEST_F(FieldListTest, TheListTakesNoDropsAndOneRowAtATime)
{
    EXPECT_EQ(list->dragDropMode(), QAbstractItemView::DragOnly);
    EXPECT_EQ(list->selectionMode(), QAbstractItemView::SingleSelection);
    EXPECT_TRUE(list->dragEnabled());

    const std::unique_ptr<QMimeData> mime(field_mime_data(u8("מחיר")));
    const QPoint pos = list->visualItemRect(list->item(0)).center();
    // Carries the list's own field data, so the refusal can't be put down to an unknown format.
    QDragEnterEvent enter(pos, Qt::CopyAction, mime.get(), Qt::LeftButton, {});
    QApplication::sendEvent(list->viewport(), &enter);
    EXPECT_FALSE(enter.isAccepted());
    EXPECT_EQ(list->count(), 3);
}

TEST(FieldListDrag, APlainTextInputReceivesTheToken)
{
    QLineEdit input;
    input.show();
    // No QDrag takes the data over here, so the test owns it and must keep it alive through both
    // events, which hold only a pointer.
    const std::unique_ptr<QMimeData> mime(field_mime_data(u8("מחיר")));
    const QPoint pos = input.rect().center();
    QDragEnterEvent enter(pos, Qt::CopyAction, mime.get(), Qt::LeftButton, {});
    QApplication::sendEvent(&input, &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(pos, Qt::CopyAction, mime.get(), Qt::LeftButton, {});
    QApplication::sendEvent(&input, &drop);
    EXPECT_EQ(input.text(), u8("{{מחיר}}"));
}

} // namespace
} // namespace orvanta
