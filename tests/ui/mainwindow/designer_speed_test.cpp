// The designer does no work whose result it already shows: a switch or an undo draws again only the
// thumbnails that would come out different, and builds the properties panel once. What it shows
// stays exactly what drawing everything afresh would show.
#include "tests/ui/mainwindow/window_fixture.h"

#include "ui/canvas/label_scene.h"
#include "ui/panels/properties_panel.h"
#include "ui/panels/templates_panel.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QTime>
#include <QUndoStack>

namespace orvanta::testing {
namespace {

class DesignerSpeed : public WindowTest {
protected:
    void SetUp() override
    {
        Project p;
        p.name = "מעדנייה";
        p.fields = { { "מחיר", "", "12.90" } };
        for (int i = 0; i < 3; ++i) {
            auto t = std::make_shared<Template>();
            t->name = QStringLiteral("תבנית %1").arg(i + 1);
            t->elements.push_back(std::make_shared<Element>(Element { .type = "text",
                .x = 2,
                .y = 2,
                .w = 30,
                .h = 10,
                .source = "mixed",
                .text = QStringLiteral("₪ {{מחיר}}") }));
            p.templates.push_back(t);
        }
        const QString path = QDir(home.path()).filePath(QStringLiteral("מעדנייה") + FILE_EXT);
        p.save(path);
        win->open_project(path);
        ASSERT_TRUE(win->_in_designer());
        settle();
        QApplication::processEvents();
    }

    TemplatePtr tpl(int i) { return win->project()->templates[size_t(i)]; }

    // Marks the properties panel as it stands. A rebuild puts an unmarked body in its place, or
    // fills the kept template body from settings the window copied anew for it.
    void mark_panel()
    {
        win->props->widget()->setProperty("seen", true);
        marked_settings = win->_props_shown.settings;
    }
    bool panel_rebuilt() const
    {
        return !win->props->widget()->property("seen").toBool()
            || win->_props_shown.settings != marked_settings;
    }
    std::shared_ptr<const Template> marked_settings;

    // Thumbnails with a clock token would change with the minute: counts hold within one minute.
    struct SameMinute {
        int start = QTime::currentTime().hour() * 60 + QTime::currentTime().minute();
        bool held() const
        {
            return QTime::currentTime().hour() * 60 + QTime::currentTime().minute() == start;
        }
    };

    // The pixels of every row's thumbnail, and of the same thumbnails drawn afresh.
    void expect_thumbnails_as_drawn_afresh()
    {
        QListWidget* list = win->templates_panel->list;
        ASSERT_EQ(list->count(), int(win->project()->templates.size()));
        for (int i = 0; i < list->count(); ++i) {
            const QImage shown = list->item(i)->icon().pixmap(QSize(78, 52), 2.0).toImage();
            const QImage afresh = win->template_icon(*tpl(i)).pixmap(QSize(78, 52), 2.0).toImage();
            EXPECT_EQ(shown, afresh) << "row " << i;
        }
    }
};

TEST_F(DesignerSpeed, SwitchingDrawsOnlyTheThumbnailsThatChanged)
{
    SameMinute minute;
    renders = 0;
    win->switch_template(tpl(1)->id);
    if (minute.held()) {
        EXPECT_EQ(renders, 0) << "nothing a thumbnail shows changed";
    }
    expect_thumbnails_as_drawn_afresh();

    // A template changed behind the list's back, and then a new sample value for every label.
    tpl(2)->elements.front()->text = QStringLiteral("מבצע {{מחיר}}");
    renders = 0;
    win->switch_template(tpl(0)->id);
    if (minute.held()) {
        EXPECT_EQ(renders, 1);
    }
    expect_thumbnails_as_drawn_afresh();
    win->project()->fields.front().sample = "9.90";
    renders = 0;
    win->switch_template(tpl(1)->id);
    EXPECT_EQ(renders, 3);
    expect_thumbnails_as_drawn_afresh();
}

TEST_F(DesignerSpeed, UndoShowsTheThumbnailOfTheRestoredStateWithoutDrawingIt)
{
    const ElementPtr el = tpl(0)->elements.front();
    el->text = QStringLiteral("{{מחיר}} לק\"ג");
    win->elements_edited({ el }, std::nullopt);
    settle();
    SameMinute minute;
    renders = 0;
    win->undo->undo();
    if (minute.held()) {
        EXPECT_EQ(renders, 0) << "the state before the edit was drawn a moment ago";
    }
    expect_thumbnails_as_drawn_afresh();
    renders = 0;
    win->undo->redo();
    if (minute.held()) {
        EXPECT_EQ(renders, 0);
    }
    expect_thumbnails_as_drawn_afresh();
}

TEST_F(DesignerSpeed, SwitchAndUndoBuildThePropertiesPanelOnce)
{
    mark_panel();
    win->switch_template(tpl(1)->id);
    EXPECT_TRUE(panel_rebuilt());
    mark_panel();
    QApplication::processEvents();
    EXPECT_FALSE(panel_rebuilt()) << "the gathered selection change built the same panel again";

    win->set_template_attr("offset_x", 1.5);
    QApplication::processEvents();
    win->undo->undo();
    EXPECT_TRUE(panel_rebuilt());
    mark_panel();
    QApplication::processEvents();
    EXPECT_FALSE(panel_rebuilt());
}

// The template panel shows nothing of the elements: an undo of an element edit with nothing
// selected leaves it as it is, unless the settings it was built from changed meanwhile.
TEST_F(DesignerSpeed, UndoOfAnElementEditKeepsTheTemplatePanelBuiltFromTheSameSettings)
{
    const auto name_shown = [&](const QString& name) {
        for (const QLineEdit* edit : win->props->widget()->findChildren<QLineEdit*>())
            if (edit->text() == name) return true;
        return false;
    };
    const auto move_first = [&] {
        const ElementPtr el = tpl(0)->elements.front();
        el->x += 1.5;
        win->elements_edited({ el }, std::nullopt);
        settle();
        QApplication::processEvents();
    };
    ASSERT_TRUE(win->props->els.empty());
    move_first();
    mark_panel();
    win->undo->undo();
    QApplication::processEvents();
    EXPECT_FALSE(panel_rebuilt());
    EXPECT_TRUE(name_shown(tpl(0)->name));
    EXPECT_EQ(tpl(0)->elements.front()->x, 2.0);

    // Renamed from the templates list, which leaves the panel's name field as it was built.
    win->rename_template(tpl(0)->id, QStringLiteral("מחיר מדף"));
    move_first();
    mark_panel();
    win->undo->undo();
    QApplication::processEvents();
    EXPECT_TRUE(panel_rebuilt());
    EXPECT_TRUE(name_shown(QStringLiteral("מחיר מדף")));
}

TEST_F(DesignerSpeed, ASelectionAnnouncedAfterTheBuildStillRebuildsThePanel)
{
    // The design moves into the safe area and the scene is rebuilt keeping the selection: the
    // panel shows the element's new position although the same element stays selected.
    const ElementPtr el = tpl(0)->elements.front();
    el->x = -5;
    win->elements_edited({ el }, std::nullopt);
    static_cast<LabelScene*>(win->scene())->select_ids({ el->id });
    QApplication::processEvents();
    ASSERT_EQ(win->props->els, std::vector<ElementPtr> { el });
    mark_panel();
    win->fit_safe();
    QApplication::processEvents();
    EXPECT_TRUE(panel_rebuilt());
    EXPECT_EQ(win->props->els, std::vector<ElementPtr> { el });
}

} // namespace
} // namespace orvanta::testing
