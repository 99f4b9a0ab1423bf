/*
 * Works a TemplatesPanel the way a user does, with real mouse and key events on a shown widget,
 * and checks its rows and signals. load() fills the list from a project and marks one template as
 * current; from then on the panel answers actions by emitting a signal that carries the template's
 * id. Tests create a Spies object at the moment from which signals should count, act, and compare
 * the counts. Loading and swapping icons must stay silent, since only the user's own actions may
 * look like requests.
 */
#include "ui/panels/templates_panel.h"

#include "core/model/model.h"
#include "tests/ui/panels/panel_test_support.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <memory>
#include <stdexcept>

namespace orvanta {
namespace {

using testing::MenuAnswer;

QString u8(const char* text)
{
    return QString::fromUtf8(text);
}

TemplatePtr make_template(const char* id, const char* name, double w, double h, int columns = 1)
{
    auto t = std::make_shared<Template>();
    t->id = u8(id);
    t->name = u8(name);
    t->width = w;
    t->height = h;
    t->columns = columns;
    return t;
}

Project three_templates()
{
    // The templates differ where the rows do: wide and tall sizes, and a second one with two
    // columns, whose row text gets an extra part. Their order fixes the row numbers 0 to 2 used by
    // the tests.
    Project project;
    project.templates = { make_template("aaaa0001", "מדף", 50, 30),
        make_template("aaaa0002", "מזון", 100, 50, 2), make_template("aaaa0003", "קרטון", 50, 100) };
    return project;
}

// One spy for each of the panel's signals.
struct Spies {
    // Counting starts at construction, so a test that wants to ignore a load creates its spies
    // after it, and one that checks the load creates them before.
    explicit Spies(TemplatesPanel& panel)
        : selected(&panel, &TemplatesPanel::selected)
        , add(&panel, &TemplatesPanel::add_requested)
        , duplicate(&panel, &TemplatesPanel::duplicate_requested)
        , remove(&panel, &TemplatesPanel::delete_requested)
        , rename(&panel, &TemplatesPanel::rename_requested)
    {
    }
    int total() const
    {
        return selected.count() + add.count() + duplicate.count() + remove.count() + rename.count();
    }

    QSignalSpy selected, add, duplicate, remove, rename;
};

class TemplatesPanelTest : public testing::ProgramLook {
protected:
    void SetUp() override
    {
        ProgramLook::SetUp();
        // The panel is created after the program's look is in place and, in TearDown, destroyed
        // before that look is taken away. It is shown at once because row rectangles and mouse
        // events need a laid-out, visible list.
        panel = std::make_unique<TemplatesPanel>();
        panel->resize(300, 400);
        panel->show();
    }
    void TearDown() override
    {
        panel.reset();
        ProgramLook::TearDown();
    }

    // The centre is in viewport coordinates, which is why clicks are sent to the viewport and not
    // to the list itself.
    QPoint row_centre(int row) const { return panel->list->visualItemRect(panel->list->item(row)).center(); }
    void click_row(int row)
    {
        QTest::mouseClick(panel->list->viewport(), Qt::LeftButton, {}, row_centre(row));
    }
    // Through the window, where the toolkit turns a right press into a context-menu request.
    void right_click(QPoint viewport_pos)
    {
        const QPoint in_window = panel->list->viewport()->mapTo(panel.get(), viewport_pos);
        QTest::mouseClick(panel->windowHandle(), Qt::RightButton, {}, in_window);
    }
    // The open in-place editor; a closed one is hidden at once and deleted later.
    QLineEdit* editor() const
    {
        for (QLineEdit* e : panel->list->viewport()->findChildren<QLineEdit*>())
            if (e->isVisible()) return e;
        return nullptr;
    }

    std::unique_ptr<TemplatesPanel> panel;
};

TEST_F(TemplatesPanelTest, LoadMakesTheCurrentTemplateCurrentWithoutASignal)
{
    struct Case {
        const char* current_id;
        int current_row; // -1: none
    } cases[] = {
        /* 0 the second of three */ { "aaaa0002", 1 },
        /* 1 the first */ { "aaaa0001", 0 },
        /* 2 an id no template has */ { "ffffffff", -1 },
    };
    const Project project = three_templates();
    // The spies span all the loads below. Setting the current row changes the list's selection,
    // and that change must not be reported as if the user had picked a template.
    Spies spies(*panel);
    for (size_t i = 0; i < std::size(cases); ++i) {
        panel->load(project, u8(cases[i].current_id));
        // The same panel is loaded three times in a row; a count of 3 also shows that each load
        // replaces the old rows instead of adding to them.
        ASSERT_EQ(panel->list->count(), 3) << "case " << i;
        EXPECT_EQ(panel->list->currentRow(), cases[i].current_row) << "case " << i;
    }
    EXPECT_EQ(spies.total(), 0);

    panel->load(Project(), u8("aaaa0001"));
    EXPECT_EQ(panel->list->count(), 0);
    EXPECT_EQ(spies.total(), 0);
}

TEST_F(TemplatesPanelTest, RowsCarryNameSizeIdAndAreEditable)
{
    panel->load(three_templates(), u8("aaaa0001"));
    const char* texts[] = { "מדף\n50×30 מ\"מ", "מזון\n100×50 · 2 לרוחב מ\"מ", "קרטון\n50×100 מ\"מ" };
    const char* ids[] = { "aaaa0001", "aaaa0002", "aaaa0003" };
    for (int row = 0; row < 3; ++row) {
        const QListWidgetItem* item = panel->list->item(row);
        EXPECT_EQ(item->text(), u8(texts[row])) << row;
        EXPECT_EQ(item->toolTip(), u8(texts[row])) << row;
        // The id stored under UserRole ties a row to its template, so names may repeat or change
        // without a request going to the wrong one.
        EXPECT_EQ(item->data(Qt::UserRole).toString(), u8(ids[row])) << row;
        EXPECT_TRUE(item->flags() & Qt::ItemIsEditable) << row;
    }
    EXPECT_EQ(panel->list->iconSize(), QSize(78, 52));
    // The items are editable, but the view never opens an editor by itself. That leaves the panel
    // in charge of when one opens, on a double click or from the menu.
    EXPECT_EQ(panel->list->editTriggers(), QAbstractItemView::NoEditTriggers);
}

TEST_F(TemplatesPanelTest, ThumbnailsComeFromTheProviderOrThePlaceholder)
{
    // 156 by 104 is the list's icon size of 78 by 52 at a pixel ratio of 2.
    QPixmap provided(156, 104);
    provided.fill(Qt::red);
    const QIcon provided_icon(provided);
    std::vector<QString> asked;
    panel->thumb_provider = [&](const Template& t) {
        asked.push_back(t.id);
        // The second template gets a null icon, which falls back to the placeholder.
        return t.id == u8("aaaa0002") ? QIcon() : provided_icon;
    };
    panel->load(three_templates(), u8("aaaa0001"));
    // The provider is asked once per template, in row order.
    EXPECT_EQ(asked, (std::vector<QString> { u8("aaaa0001"), u8("aaaa0002"), u8("aaaa0003") }));
    // Copies of a QIcon share one cache key, so equal keys prove that the row shows this very icon
    // and not a similar picture.
    EXPECT_EQ(panel->list->item(0)->icon().cacheKey(), provided_icon.cacheKey());
    EXPECT_EQ(panel->list->item(2)->icon().cacheKey(), provided_icon.cacheKey());
    const QIcon fallback = panel->list->item(1)->icon();
    EXPECT_NE(fallback.cacheKey(), provided_icon.cacheKey());
    EXPECT_EQ(fallback.availableSizes(), QList<QSize> { QSize(68, 48) });
}

TEST_F(TemplatesPanelTest, PlaceholderDrawsTheLabelInItsProportions)
{
    // Sample points in device pixels (the 68 x 48 pixmap at ratio 2): inside, and just beyond
    // each edge of the fitted label.
    struct Case {
        // The label is scaled by the smaller of 30/w and 20/h and centred in 34 x 24. For 100 x 50
        // the factors are 0.3 and 0.4, so it becomes 30 x 15 at x = (34 - 30) / 2 = 2 and y = (24
        // - 15) / 2 = 4.5; device pixels double all four. The factor may exceed 1: 6 x 4 grows
        // fivefold.
        double w, h;
        QRect label_device; // the label rectangle in device pixels
    } cases[] = {
        /* 0 wide 100 x 50: 30 x 15 at (2, 4.5) */ { 100, 50, QRect(4, 9, 60, 30) },
        /* 1 tall 50 x 100: 10 x 20 at (12, 2) */ { 50, 100, QRect(24, 4, 20, 40) },
        /* 2 small 6 x 4 fills 30 x 20 at (2, 2) */ { 6, 4, QRect(4, 4, 60, 40) },
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        Template t;
        t.width = cases[i].w;
        t.height = cases[i].h;
        const QPixmap pixmap = placeholder_thumb(t).pixmap(QSize(34, 24), 2.0);
        ASSERT_EQ(pixmap.size(), QSize(68, 48)) << "case " << i;
        EXPECT_EQ(pixmap.devicePixelRatio(), 2.0) << "case " << i;
        const QImage image = pixmap.toImage();
        const QRect r = cases[i].label_device;
        EXPECT_EQ(image.pixelColor(r.center()), QColor("white")) << "case " << i;
        EXPECT_TRUE(testing::near_colour(image.pixelColor(r.center().x(), r.top()), QColor("#AEB5C2"), 60))
            << "case " << i;
        // The samples lie two pixels beyond each edge, clear of any blending along the outline,
        // and must be fully transparent so the list's background shows through.
        for (const QPoint outside :
            { QPoint(r.left() - 2, r.center().y()), QPoint(r.right() + 2, r.center().y()),
                QPoint(r.center().x(), r.top() - 2), QPoint(r.center().x(), r.bottom() + 2) })
            if (image.rect().contains(outside)) {
                EXPECT_EQ(image.pixelColor(outside).alpha(), 0)
                    << "case " << i << " at " << outside.x() << "," << outside.y();
            }
    }
}

TEST_F(TemplatesPanelTest, SetIconSwapsOneThumbnailAndEmitsNothing)
{
    panel->load(three_templates(), u8("aaaa0002"));
    Spies spies(*panel);
    const qint64 before[]
        = { panel->list->item(0)->icon().cacheKey(), panel->list->item(2)->icon().cacheKey() };
    QPixmap pixmap(156, 104);
    pixmap.fill(Qt::blue);
    const QIcon fresh(pixmap);
    panel->set_icon(u8("aaaa0002"), fresh);
    // An id that no row carries is ignored, so an icon that arrives after its template was deleted
    // does no harm.
    panel->set_icon(u8("ffffffff"), fresh);
    EXPECT_EQ(panel->list->item(1)->icon().cacheKey(), fresh.cacheKey());
    EXPECT_EQ(panel->list->item(0)->icon().cacheKey(), before[0]);
    EXPECT_EQ(panel->list->item(2)->icon().cacheKey(), before[1]);
    EXPECT_EQ(panel->list->item(1)->text(), u8("מזון\n100×50 · 2 לרוחב מ\"מ"));
    EXPECT_EQ(panel->list->currentRow(), 1);
    EXPECT_EQ(spies.total(), 0);
}

TEST_F(TemplatesPanelTest, ClickingARowSelectsItsTemplate)
{
    panel->load(three_templates(), u8("aaaa0001"));
    Spies spies(*panel);
    click_row(2);
    ASSERT_EQ(spies.selected.count(), 1);
    EXPECT_EQ(spies.selected.at(0).at(0).toString(), u8("aaaa0003"));
    EXPECT_EQ(spies.total(), 1);
}

TEST_F(TemplatesPanelTest, AThrowingThumbnailProviderLeavesThePanelWorking)
{
    panel->thumb_provider = [](const Template& t) -> QIcon {
        if (t.id == u8("aaaa0002")) throw std::runtime_error("render failed");
        return QIcon();
    };
    // The first row is made before the second template's provider call throws, and the exception
    // passes through load(). Whatever load() silenced while filling the list has to be restored on
    // that way out too, or the clicks below would go unreported.
    EXPECT_THROW(panel->load(three_templates(), u8("aaaa0001")), std::runtime_error);

    // The row that was made before the failure still reports the user's actions.
    ASSERT_EQ(panel->list->count(), 1);
    // With no current row the click on row 0 is a real change of selection and must emit. This
    // happens before the spies exist, so it is not counted itself.
    panel->list->setCurrentRow(-1);
    Spies spies(*panel);
    click_row(0);
    ASSERT_EQ(spies.selected.count(), 1);
    EXPECT_EQ(spies.selected.at(0).at(0).toString(), u8("aaaa0001"));

    // Without a provider load() works again with placeholders. The spies are kept, so the next
    // click brings the count from 1 to 2, which also shows that this load emitted nothing.
    panel->thumb_provider = nullptr;
    panel->load(three_templates(), u8("aaaa0001"));
    click_row(1);
    ASSERT_EQ(spies.selected.count(), 2);
    EXPECT_EQ(spies.selected.at(1).at(0).toString(), u8("aaaa0002"));
}

TEST_F(TemplatesPanelTest, InPlaceRenameSendsTheTrimmedName)
{
    struct Case {
        std::function<void(QLineEdit*)> edit;
        int renames; // rename_requested emissions
        const char* name;
    } cases[] = {
        /* 0 blanks around the new name go */
        { [](QLineEdit* e) {
             QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
             // The trailing no-break space has to go as well; trimming plain spaces alone would
             // leave it at the end of the name.
             testing::type_text(e, u8("  תבנית חדשה \u00a0"));
             QTest::keyClick(e, Qt::Key_Return);
         },
            1, "תבנית חדשה" },
        /* 1 emptied: sent empty, the window refuses it */
        { [](QLineEdit* e) {
             QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
             QTest::keyClick(e, Qt::Key_Delete);
             QTest::keyClick(e, Qt::Key_Return);
         },
            1, "" },
        /* 2 Escape: nothing */
        { [](QLineEdit* e) {
             QTest::keyClicks(e, u8("xyz"));
             QTest::keyClick(e, Qt::Key_Escape);
         },
            0, nullptr },
        /* 3 committed unchanged: nothing */
        { [](QLineEdit* e) { QTest::keyClick(e, Qt::Key_Return); }, 0, nullptr },
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        // The row is current already, so the double click's first press selects nothing new.
        panel->load(three_templates(), u8("aaaa0002"));
        Spies spies(*panel);
        testing::double_click(panel->list->viewport(), row_centre(1));
        QLineEdit* e = editor();
        ASSERT_NE(e, nullptr) << "case " << i;
        // The editor starts with the bare name, without the size line.
        EXPECT_EQ(e->text(), u8("מזון")) << "case " << i;
        cases[i].edit(e);
        // The view commits an edit through its event queue.
        QCoreApplication::processEvents();
        ASSERT_EQ(spies.rename.count(), cases[i].renames) << "case " << i;
        if (cases[i].renames) {
            EXPECT_EQ(spies.rename.at(0).at(0).toString(), u8("aaaa0002")) << "case " << i;
            EXPECT_EQ(spies.rename.at(0).at(1).toString(), u8(cases[i].name)) << "case " << i;
        } else {
            // Opening the editor puts the bare name in the row, and it stays without its size line
            // when no rename follows. The load at the start of each round writes the full text
            // back.
            EXPECT_EQ(panel->list->item(1)->text(), u8("מזון")) << "case " << i;
        }
        EXPECT_EQ(spies.selected.count() + spies.duplicate.count() + spies.remove.count(), 0) << "case " << i;
    }
}

TEST_F(TemplatesPanelTest, RowMenuActsOnTheRowItOpenedOn)
{
    panel->load(three_templates(), u8("aaaa0001"));
    struct Case {
        const char* choose;
        int duplicates, deletes;
        bool editor_opens;
    } cases[] = {
        /* 0 */ { "שכפל", 1, 0, false },
        /* 1 */ { "מחק", 0, 1, false },
        /* 2 */ { "שנה שם", 0, 0, true },
        /* 3 dismissed */ { nullptr, 0, 0, false },
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        // The reload makes row 0 current again while the menu is opened on row 2. An action that
        // used the current row instead of the clicked one would report aaaa0001.
        panel->load(three_templates(), u8("aaaa0001"));
        Spies spies(*panel);
        MenuAnswer answer(cases[i].choose ? u8(cases[i].choose) : QString());
        // The answer has to be installed before the right click, because that click is what opens
        // the menu. An empty choice stands for dismissing it.
        answer.install();
        right_click(row_centre(2));
        ASSERT_EQ(answer.shown, 1) << "case " << i;
        // The empty string between the entries is the separator that sets deleting apart from the
        // other two actions.
        EXPECT_EQ(answer.entries, (QStringList { u8("שכפל"), u8("שנה שם"), QString(), u8("מחק") }))
            << "case " << i;
        ASSERT_EQ(spies.duplicate.count(), cases[i].duplicates) << "case " << i;
        ASSERT_EQ(spies.remove.count(), cases[i].deletes) << "case " << i;
        for (const QSignalSpy* spy : { &spies.duplicate, &spies.remove })
            if (spy->count()) {
                EXPECT_EQ(spy->at(0).at(0).toString(), u8("aaaa0003")) << "case " << i;
            }
        EXPECT_EQ(editor() != nullptr, cases[i].editor_opens) << "case " << i;
        if (cases[i].editor_opens) {
            EXPECT_EQ(editor()->text(), u8("קרטון"));
            // Escape closes the editor without a rename, so the next round starts with none open.
            QTest::keyClick(editor(), Qt::Key_Escape);
        }
    }

    // Over empty space no menu opens.
    MenuAnswer answer;
    answer.install();
    // Three rows do not fill the viewport, so a point 5 pixels above its bottom edge lies below
    // the last row.
    right_click(QPoint(20, panel->list->viewport()->height() - 5));
    EXPECT_EQ(answer.shown, 0);
}

TEST_F(TemplatesPanelTest, HeaderButtonsAskForANewOrADuplicateTemplate)
{
    Spies spies(*panel);
    // With no templates there is no current one to copy, and the button must stay silent rather
    // than send an empty id.
    panel->load(Project(), QString());
    QTest::mouseClick(panel->btn_dup, Qt::LeftButton);
    EXPECT_EQ(spies.duplicate.count(), 0);

    panel->load(three_templates(), u8("aaaa0003"));
    QTest::mouseClick(panel->btn_dup, Qt::LeftButton);
    ASSERT_EQ(spies.duplicate.count(), 1);
    EXPECT_EQ(spies.duplicate.at(0).at(0).toString(), u8("aaaa0003"));

    auto buttons = panel->findChildren<QToolButton*>();
    ASSERT_EQ(buttons.size(), 2);
    // The add button has no member of its own here, so it is found as the one of the two that is
    // not btn_dup, whatever order findChildren returns.
    QToolButton* add = buttons[0] == panel->btn_dup ? buttons[1] : buttons[0];
    EXPECT_EQ(add->toolTip(), u8("תבנית חדשה"));
    EXPECT_EQ(panel->btn_dup->toolTip(), u8("שכפל תבנית"));
    QTest::mouseClick(add, Qt::LeftButton);
    EXPECT_EQ(spies.add.count(), 1);

    // Right to left: the title at the right edge, the new-template button outermost at the left.
    const QLabel* title = panel->findChild<QLabel*>();
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), u8("תבניות"));
    const QRect title_rect = testing::rect_in(title, panel.get());
    const QRect dup_rect = testing::rect_in(panel->btn_dup, panel.get());
    const QRect add_rect = testing::rect_in(add, panel.get());
    // QRect::right() is the last column inside the rectangle, so for a 300 pixel panel with a
    // margin of 10 the title ends at 300 - 1 - 10 = 289. The left edge needs no such correction
    // and is simply 10.
    EXPECT_EQ(title_rect.right(), panel->width() - 1 - 10);
    EXPECT_LT(dup_rect.right(), title_rect.left());
    EXPECT_LT(add_rect.right(), dup_rect.left());
    EXPECT_EQ(add_rect.left(), 10);
}

} // namespace
} // namespace orvanta
