// The template panel kept across a switch of templates: what it shows is what a panel built afresh
// for the template shows, and an edit made in it reaches the template shown now, as one step.
#include "tests/ui/mainwindow/window_fixture.h"

#include "ui/mainwindow/template_thumbs.h"
#include "ui/panels/properties_panel.h"
#include "ui/panels/templates_panel.h"
#include "ui/widgets/stock_diagram.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QTest>
#include <QUndoStack>

namespace orvanta::testing {
namespace {

// Every editor and label of a body in its order, with what it shows: texts, values, the entries and
// choice of each list, the checked state and whether it is shown. The inner parts of spin boxes
// and lists are left to their owner.
QStringList shown_state(QWidget* body)
{
    QStringList out;
    for (QWidget* w : body->findChildren<QWidget*>()) {
        bool inner = false;
        for (QWidget* up = w->parentWidget(); up && up != body; up = up->parentWidget())
            inner = inner || qobject_cast<QAbstractSpinBox*>(up) || qobject_cast<QComboBox*>(up);
        if (inner) continue;
        QString line = w->isVisibleTo(body) ? QStringLiteral("shown ") : QStringLiteral("hidden ");
        if (auto* edit = qobject_cast<QLineEdit*>(w))
            line += "edit " + edit->text();
        else if (auto* spin = qobject_cast<QAbstractSpinBox*>(w))
            line += "spin " + spin->text();
        else if (auto* button = qobject_cast<QAbstractButton*>(w))
            line += "button " + button->text() + (button->isChecked() ? " on" : " off");
        else if (auto* label = qobject_cast<QLabel*>(w))
            line += "label " + label->text() + " " + label->styleSheet();
        else if (auto* combo = qobject_cast<QComboBox*>(w)) {
            line += "list " + QString::number(combo->currentIndex());
            for (int i = 0; i < combo->count(); ++i)
                line += " | " + combo->itemText(i) + " = " + combo->itemData(i).toString();
        } else
            continue;
        out << line;
    }
    return out;
}

class TemplateSwitchPanel : public WindowTest {
protected:
    void SetUp() override
    {
        win->props->printers = [] { return PrinterList { { "TSC_TE200", "Office" }, "Office" }; };
        Project p;
        p.name = "מעדנייה";
        auto a = std::make_shared<Template>();
        a->name = QStringLiteral("מחירי מדף");
        a->width = 40;
        a->height = 25;
        a->printer = "TSC_TE200";
        a->mode = "tspl";
        a->offset_x = 0.5;
        a->offset_y = -1.2;
        a->rotate180 = true;
        a->counter_start = 5;
        a->counter_step = 2;
        a->safe_margin = 1.5;
        a->columns = 2;
        a->col_gap = 2;
        a->side_margin = 1;
        a->row_gap = 2.5;
        a->media = "mark";
        a->fill_order = "ltr";
        auto b = std::make_shared<Template>();
        b->name = QStringLiteral("שקילה");
        b->width = 100;
        b->height = 60;
        b->dpi = 300;
        b->printer = "";
        p.templates = { a, b };
        const QString path = QDir(home.path()).filePath(QStringLiteral("מעדנייה") + FILE_EXT);
        p.save(path);

        win->resize(1180, 740);
        win->show();
        QApplication::setActiveWindow(win.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(win.get()));
        win->open_project(path);
        ASSERT_TRUE(win->_in_designer());
        settle();
        QApplication::processEvents();
        a_before = template_copy(*tpl(0));
    }

    TemplatePtr tpl(int i) { return win->project()->templates[size_t(i)]; }

    void click_row(int row)
    {
        QListWidget* list = win->templates_panel->list;
        QTest::mouseClick(
            list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualItemRect(list->item(row)).center());
        QApplication::processEvents();
        ASSERT_EQ(win->current_template(), tpl(row));
    }

    // The panel against one built afresh for the same template on the same window.
    void expect_as_built_afresh(const TemplatePtr& t)
    {
        PropertiesPanel fresh(win.get());
        fresh.printers = win->props->printers;
        fresh.show_for(t, {});
        EXPECT_EQ(shown_state(win->props->body()).join('\n').toStdString(),
            shown_state(fresh.body()).join('\n').toStdString());
        ASSERT_TRUE(win->props->diagram);
        EXPECT_EQ(win->props->diagram->t, t);
    }

    // Types into a box of the panel as a user does: a click into it, all selected, the text, Enter.
    void type_into(QWidget* box, const QString& text)
    {
        QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(box->width() / 2, box->height() / 2));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(QApplication::focusWidget(), text);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QApplication::processEvents();
    }

    std::shared_ptr<const Template> a_before;
};

TEST_F(TemplateSwitchPanel, KeptPanelShowsAndEditsTheTemplateShownNow)
{
    PropertiesPanel* props = win->props;
    expect_as_built_afresh(tpl(0));
    const int steps = win->undo->index();

    // Scrolled down to the printer in A; B opens at the top of its settings, as a fresh body does.
    QScrollBar* scroll = props->verticalScrollBar();
    ASSERT_GT(scroll->maximum(), 0);
    scroll->setValue(scroll->maximum());
    click_row(1);
    EXPECT_EQ(scroll->value(), 0);
    expect_as_built_afresh(tpl(1));
    EXPECT_EQ(win->undo->index(), steps) << "showing B recorded an edit";
    EXPECT_EQ(*tpl(0), *a_before);

    // The name, the safe margin and the printer of B, by mouse and keys in the kept panel.
    auto* name = props->tpl_editors.name.data();
    ASSERT_NE(name, nullptr);
    type_into(name, "Deli 2"); // QTest types ASCII keys only
    EXPECT_EQ(tpl(1)->name, QStringLiteral("Deli 2"));
    type_into(props->tpl_editors.safe_margin, "4");
    EXPECT_EQ(tpl(1)->safe_margin, 4.0);
    EXPECT_EQ(win->undo->index(), steps + 1);
    QComboBox* printer = props->tpl_editors.printer;
    QTest::mouseClick(printer, Qt::LeftButton); // opens the list; the keys choose in it
    QWidget* popup = QApplication::activePopupWidget();
    ASSERT_NE(popup, nullptr);
    const int office = printer->findData(QStringLiteral("Office"));
    ASSERT_GE(office, 0);
    for (int i = printer->currentIndex(); i < office; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QApplication::processEvents();
    // The closed list leaves the offscreen window inactive.
    QApplication::setActiveWindow(win.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(win.get()));
    EXPECT_EQ(tpl(1)->printer, QStringLiteral("Office"));
    EXPECT_EQ(win->undo->index(), steps + 2);
    expect_as_built_afresh(tpl(1)); // the routes offered follow B's new printer
    EXPECT_EQ(*tpl(0), *a_before) << "an edit in the kept panel reached A";

    win->undo->undo();
    QApplication::processEvents();
    EXPECT_EQ(tpl(1)->printer, QString());
    expect_as_built_afresh(tpl(1));

    const int steps_b = win->undo->index();
    click_row(0);
    expect_as_built_afresh(tpl(0));
    EXPECT_EQ(*tpl(0), *a_before);
    EXPECT_EQ(win->undo->index(), steps_b) << "showing A again recorded an edit";
    EXPECT_EQ(tpl(1)->safe_margin, 4.0);
    EXPECT_EQ(tpl(1)->name, QStringLiteral("Deli 2"));

    // A stock edit after the way back reaches A, and its note is A's.
    QTest::mouseClick(props->tpl_editors.columns, Qt::LeftButton);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    QApplication::processEvents();
    EXPECT_EQ(tpl(0)->columns, 3);
    EXPECT_EQ(tpl(1)->columns, 1);
    EXPECT_EQ(win->undo->index(), steps_b + 1);
    props->tpl_editors.columns->clearFocus();
    expect_as_built_afresh(tpl(0));
}

} // namespace
} // namespace orvanta::testing
