#include "ui/panels/field_list.h"

#include "tests/ui/panels/panel_test_support.h"
#include "ui/canvas/field_drag.h"

#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFont>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>
#include <memory>

namespace orvanta {
namespace {

QString u8(const char* text)
{
    return QString::fromUtf8(text);
}

int pill_width(const QString& name)
{
    QFont font(QString::fromLatin1(theme::UI_FONT));
    font.setPixelSize(12);
    font.setBold(true);
    return QFontMetrics(font).horizontalAdvance(name) + 26;
}

TEST(FieldDrag, MimeDataCarriesTheNameAndItsToken)
{
    const char* names[] = { "מחיר", "", "שם \"מוצר\" 1", "Price & Co", "🍎 תפוח" };
    for (const char* name : names) {
        const std::unique_ptr<QMimeData> mime = field_mime_data(u8(name));
        EXPECT_EQ(mime->formats(), (QStringList { u8(FIELD_MIME), u8("text/plain") })) << name;
        EXPECT_EQ(mime->data(u8(FIELD_MIME)), QByteArray(name)) << name;
        EXPECT_EQ(mime->text(), u8("{{") + u8(name) + u8("}}")) << name;
    }
    EXPECT_STREQ(FIELD_MIME, "application/x-tarvel-field");
}

TEST(FieldDrag, PillFitsTheNameOnTeal)
{
    const char* names[] = { "מחיר", "", "שם מוצר ארוך מאוד שאינו נחתך בשום אופן גם כשהוא רחב" };
    for (const char* name : names) {
        const FieldPill pill = field_pill(u8(name));
        const int w = pill_width(u8(name));
        EXPECT_EQ(pill.pixmap.size(), QSize(2 * w, 52)) << name;
        EXPECT_EQ(pill.pixmap.devicePixelRatio(), 2.0) << name;
        EXPECT_EQ(pill.hot_spot, QPoint(w / 2, 13)) << name;
        const QImage image = pill.pixmap.toImage();
        // Rounded ends leave the corners clear; the ends' middles are teal.
        EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0) << name;
        EXPECT_EQ(image.pixelColor(2 * w - 1, 51).alpha(), 0) << name;
        EXPECT_EQ(image.pixelColor(6, 26), QColor(theme::TEAL)) << name;
        EXPECT_EQ(image.pixelColor(2 * w - 7, 26), QColor(theme::TEAL)) << name;
        const int white = testing::count_near(image, image.rect(), QColor("white"), 40);
        if (*name)
            EXPECT_GT(white, 20) << name;
        else
            EXPECT_EQ(white, 0);
    }
    EXPECT_EQ(field_pill(QString()).pixmap.size(), QSize(52, 52));
}

// Stands in for the modal drag loop and records what the drag would carry.
class RecordingFieldList : public FieldList {
public:
    int drags = 0;
    Qt::DropActions actions;
    QString payload;
    QString text;
    QSize pixmap_size;
    QPoint hot_spot;

    void start_drag_now() { startDrag(Qt::CopyAction | Qt::MoveAction); }

protected:
    Qt::DropAction run_drag(QDrag& drag, Qt::DropActions offered) override
    {
        ++drags;
        actions = offered;
        payload = QString::fromUtf8(drag.mimeData()->data(QString::fromLatin1(FIELD_MIME)));
        text = drag.mimeData()->text();
        pixmap_size = drag.pixmap().size();
        hot_spot = drag.hotSpot();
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
    EXPECT_EQ(list->payload, u8("שם מוצר"));
    EXPECT_EQ(list->text, u8("{{שם מוצר}}"));
    const int w = pill_width(u8("שם מוצר"));
    EXPECT_EQ(list->pixmap_size, QSize(2 * w, 52));
    EXPECT_EQ(list->hot_spot, QPoint(w / 2, 13));
    // Nothing moved or went.
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->item(1)->data(FIELD_NAME_ROLE).toString(), u8("שם מוצר"));
}

TEST_F(FieldListTest, NoCurrentRowStartsNoDrag)
{
    // The view asks for a drag only from a pressed row; asked without a current row, none starts.
    ASSERT_EQ(list->currentItem(), nullptr);
    list->start_drag_now();
    EXPECT_EQ(list->drags, 0);
}

TEST_F(FieldListTest, TheListTakesNoDropsAndOneRowAtATime)
{
    EXPECT_EQ(list->dragDropMode(), QAbstractItemView::DragOnly);
    EXPECT_EQ(list->selectionMode(), QAbstractItemView::SingleSelection);
    EXPECT_TRUE(list->dragEnabled());

    const std::unique_ptr<QMimeData> mime = field_mime_data(u8("מחיר"));
    const QPoint pos = list->visualItemRect(list->item(0)).center();
    QDragEnterEvent enter(pos, Qt::CopyAction, mime.get(), Qt::LeftButton, {});
    QApplication::sendEvent(list->viewport(), &enter);
    EXPECT_FALSE(enter.isAccepted());
    EXPECT_EQ(list->count(), 3);
}

TEST(FieldDrag, APlainTextInputReceivesTheToken)
{
    QLineEdit input;
    input.show();
    const std::unique_ptr<QMimeData> mime = field_mime_data(u8("מחיר"));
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
