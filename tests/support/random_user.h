#pragma once
// A user who clicks, drags and types at random on the real designer window: edits in the properties
// panel, moves and resizes on the canvas, nudges, undo and redo, template switches, deletes, copy
// and paste, field drops and new elements. The same seed gives the same actions. After each action
// the canvas paints; after each action that made an undo step, undo must bring back the templates
// as they were before it and redo as they were after it. The screen tests run it for a few seeds;
// bench/tools/random_user runs it by hand for as long as asked.
#include "core/model/model.h"
#include "ui/canvas/canvas.h"
#include "ui/canvas/canvas_widget.h"
#include "ui/canvas/element_item.h"
#include "ui/canvas/label_view.h"
#include "ui/canvas/ruler.h"
#include "ui/mainwindow/mainwindow.h"
#include "ui/mainwindow/refresh_scheduler.h"
#include "ui/panels/properties_panel.h"
#include "ui/panels/templates_panel.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QGraphicsScene>
#include <QLineEdit>
#include <QListWidget>
#include <QKeyEvent>
#include <QMimeData>
#include <QPointer>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>
#include <QUndoStack>
#include <cstdio>
#include <deque>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace orvanta::testing {

class RandomUser {
public:
    RandomUser(MainWindow* window, unsigned seed)
        : win(window)
        , rng(seed)
    {
    }

    // What went wrong, empty while all is well.
    std::string fault;
    // Counts of what was done, for the run's report.
    int actions = 0;
    int steps_checked = 0;
    // Each action's name is printed before it is carried out (a crash names its last action).
    bool trace = false;

    // Runs `count` actions, or until the first fault; true when none was found.
    bool run(int count)
    {
        for (int i = 0; i < count && fault.empty(); ++i) step();
        return fault.empty();
    }

    // One random action and its checks.
    void step()
    {
        static const std::vector<std::pair<const char*, void (RandomUser::*)()>> kinds = {
            { "select", &RandomUser::click_element },
            { "panel", &RandomUser::panel_edit },
            { "panel", &RandomUser::panel_edit },
            { "panel", &RandomUser::panel_edit },
            { "drag", &RandomUser::drag_element },
            { "resize", &RandomUser::resize_element },
            { "nudge", &RandomUser::nudge },
            { "undo", &RandomUser::undo },
            { "undo", &RandomUser::undo },
            { "redo", &RandomUser::redo },
            { "switch", &RandomUser::switch_template },
            { "delete", &RandomUser::delete_selected },
            { "copy-paste", &RandomUser::copy_paste },
            { "drop", &RandomUser::drop_field },
            { "add", &RandomUser::add_element },
        };
        const auto& [name, action] = kinds[pick(kinds.size())];
        ++actions;
        if (trace) std::fprintf(stderr, "%d %s", actions, name);
        QElapsedTimer clock;
        clock.start();
        const std::string before = templates_text();
        const int index_before = win->undo->index();
        (this->*action)();
        QApplication::processEvents();
        if (pick(4) == 0) win->_refresh_timer->fire_now();
        paint();
        check_step(name, before, index_before);
        if (trace) std::fprintf(stderr, " %lld ms\n", static_cast<long long>(clock.elapsed()));
        if (actions % 64 == 0) win->grab();
    }

private:
    MainWindow* win;
    std::mt19937 rng;

    size_t pick(size_t n) { return n == 0 ? 0 : std::uniform_int_distribution<size_t>(0, n - 1)(rng); }
    double uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); }

    LabelView* view() const { return win->canvas->view; }
    QWidget* viewport() const { return win->canvas->view->viewport(); }

    // Every template as the project file holds it; undo covers templates only.
    std::string templates_text() const
    {
        std::string text;
        if (!win->project()) return text;
        for (const auto& t : win->project()->templates) text += t->to_dict().dump() + '\n';
        return text;
    }

    void paint()
    {
        viewport()->repaint();
        win->canvas->top->repaint();
        win->canvas->left->repaint();
    }

    // An action that pushed one new step is undone to the templates before it and redone to those
    // after it. Merged steps and steps dropped for redo are not compared here.
    void check_step(const char* name, const std::string& before, int index_before)
    {
        if (std::string(name) == "undo" || std::string(name) == "redo") return;
        QUndoStack* stack = win->undo;
        if (stack->index() != index_before + 1 || stack->count() != index_before + 1) return;
        const std::string after = templates_text();
        stack->undo();
        QApplication::processEvents();
        paint();
        if (templates_text() != before) {
            fault = "undo of '" + std::string(name) + "' did not bring back the templates before it";
            return;
        }
        stack->redo();
        QApplication::processEvents();
        paint();
        if (templates_text() != after) {
            fault = "redo of '" + std::string(name) + "' did not bring back the templates after it";
            return;
        }
        ++steps_checked;
    }

    std::vector<ElementItem*> element_items() const
    {
        std::vector<ElementItem*> found;
        for (QGraphicsItem* item : win->scene()->items())
            if (item->type() == ElementItem::Type) found.push_back(static_cast<ElementItem*>(item));
        return found;
    }

    ElementItem* any_item()
    {
        const auto items = element_items();
        return items.empty() ? nullptr : items[pick(items.size())];
    }

    QPoint on_view(const QPointF& scene_pos) const { return view()->mapFromScene(scene_pos); }

    void click_element()
    {
        ElementItem* item = any_item();
        if (!item) return;
        const QPoint at = on_view(item->mapToScene(item->el->w / 2, item->el->h / 2));
        QTest::mouseClick(viewport(), Qt::LeftButton, pick(5) == 0 ? Qt::ShiftModifier : Qt::NoModifier, at);
    }

    void drag(const QPoint& from, const QPoint& to)
    {
        QTest::mousePress(viewport(), Qt::LeftButton, {}, from);
        const int moves = 1 + int(pick(4));
        for (int i = 1; i <= moves; ++i) {
            const QPoint at = from + (to - from) * i / moves;
            QMouseEvent move(QEvent::MouseMove, at, viewport()->mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                Qt::NoModifier);
            QApplication::sendEvent(viewport(), &move);
        }
        QTest::mouseRelease(viewport(), Qt::LeftButton, {}, to);
    }

    void drag_element()
    {
        ElementItem* item = any_item();
        if (!item) return;
        const QPoint from = on_view(item->mapToScene(item->el->w / 2, item->el->h / 2));
        drag(from, from + QPoint(int(pick(81)) - 40, int(pick(61)) - 30));
    }

    void resize_element()
    {
        ElementItem* item = any_item();
        if (!item) return;
        QTest::mouseClick(viewport(), Qt::LeftButton, {}, on_view(item->mapToScene(item->el->w / 2, item->el->h / 2)));
        QApplication::processEvents();
        // The click may have rebuilt the scene: take the item anew.
        const auto items = element_items();
        ElementItem* selected = nullptr;
        for (ElementItem* candidate : items)
            if (candidate->isSelected()) selected = candidate;
        if (!selected) return;
        const auto handles = selected->handle_rects();
        if (handles.empty()) return;
        const QPoint from = on_view(selected->mapToScene(handles[pick(handles.size())].second.center()));
        drag(from, from + QPoint(int(pick(121)) - 60, int(pick(81)) - 40));
    }

    void nudge()
    {
        static const Qt::Key keys[] = { Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down };
        view()->setFocus();
        QTest::keyClick(view(), keys[pick(4)], pick(2) ? Qt::ShiftModifier : Qt::NoModifier);
    }

    void undo() { QTest::keyClick(win, Qt::Key_Z, Qt::ControlModifier); }
    void redo() { QTest::keyClick(win, Qt::Key_Y, Qt::ControlModifier); }

    void delete_selected()
    {
        view()->setFocus();
        QTest::keyClick(view(), Qt::Key_Delete);
    }

    void copy_paste()
    {
        QTest::keyClick(win, Qt::Key_C, Qt::ControlModifier);
        QTest::keyClick(win, Qt::Key_V, Qt::ControlModifier);
    }

    void switch_template()
    {
        QListWidget* list = win->templates_panel->list;
        if (list->count() == 0) return;
        QListWidgetItem* row = list->item(int(pick(size_t(list->count()))));
        list->scrollToItem(row);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(row).center());
    }

    void drop_field()
    {
        if (!win->project() || win->project()->fields.empty()) return;
        const auto& fields = win->project()->fields;
        const QString name = fields[pick(fields.size())].name;
        std::unique_ptr<QMimeData> mime(field_mime_data(name));
        // Onto an element (binding it) or onto the free label.
        ElementItem* item = pick(2) ? any_item() : nullptr;
        const QPoint at = item ? on_view(item->mapToScene(item->el->w / 2, item->el->h / 2))
                               : on_view(QPointF(uniform(0, win->current_template()->width),
                                   uniform(0, win->current_template()->height)));
        QDragEnterEvent enter(at, Qt::CopyAction, mime.get(), Qt::LeftButton, {});
        QApplication::sendEvent(viewport(), &enter);
        QDragMoveEvent move(at, Qt::CopyAction, mime.get(), Qt::LeftButton, {});
        QApplication::sendEvent(viewport(), &move);
        QDropEvent drop(at, Qt::CopyAction, mime.get(), Qt::LeftButton, {});
        QApplication::sendEvent(viewport(), &drop);
    }

    void add_element()
    {
        std::vector<QToolButton*> adders;
        for (QToolButton* b : win->findChildren<QToolButton*>())
            if (b->isVisible() && b->isEnabled() && b->toolTip().startsWith(QStringLiteral("הוסף "))) adders.push_back(b);
        if (adders.empty()) return;
        QToolButton* b = adders[pick(adders.size())];
        QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
    }

    // A value typed into one of the panel's boxes, a choice in one of its lists or a press of one
    // of its check boxes and segmented buttons; buttons that open a window are left alone.
    void panel_edit()
    {
        std::vector<QWidget*> fields;
        for (QWidget* w : win->props->findChildren<QWidget*>()) {
            if (!w->isVisible() || !w->isEnabled()) continue;
            if (qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QComboBox*>(w) || qobject_cast<QCheckBox*>(w))
                fields.push_back(w);
            else if (auto* line = qobject_cast<QLineEdit*>(w);
                     line && !qobject_cast<QAbstractSpinBox*>(line->parentWidget())
                     && !qobject_cast<QComboBox*>(line->parentWidget()) && !line->isReadOnly())
                fields.push_back(w);
            else if (auto* button = qobject_cast<QAbstractButton*>(w); button && button->isCheckable())
                fields.push_back(w);
        }
        if (fields.empty()) return;
        QWidget* field = fields[pick(fields.size())];
        if (auto* box = qobject_cast<QDoubleSpinBox*>(field)) {
            type_into(box, QString::number(uniform(box->minimum(), std::min(box->maximum(), box->minimum() + 120.0)), 'f',
                                    std::min(box->decimals(), 2)));
        } else if (auto* box = qobject_cast<QSpinBox*>(field)) {
            const int top = std::min(box->maximum(), box->minimum() + 400);
            type_into(box, QString::number(box->minimum() + int(pick(size_t(top - box->minimum() + 1)))));
        } else if (auto* combo = qobject_cast<QComboBox*>(field)) {
            QPointer<QComboBox> guard(combo);
            combo->setFocus();
            for (int presses = 1 + int(pick(3)); presses > 0 && guard; --presses)
                QTest::keyClick(combo, pick(2) ? Qt::Key_Down : Qt::Key_Up);
        } else if (auto* line = qobject_cast<QLineEdit*>(field)) {
            static const QString texts[] = { QStringLiteral("גבינה צהובה"), QStringLiteral("{{שם}} ₪"),
                QStringLiteral("7290000000000"), QString(), QStringLiteral("X") };
            type_into(line, texts[pick(std::size(texts))]);
        } else if (auto* button = qobject_cast<QAbstractButton*>(field)) {
            QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        }
    }

    // Types as a user does; the panel may rebuild itself under the keys, which ends the typing.
    void type_into(QWidget* box, const QString& text)
    {
        QPointer<QWidget> guard(box);
        box->setFocus();
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        if (text.isEmpty() && guard) QTest::keyClick(box, Qt::Key_Backspace);
        for (const QChar c : text) {
            if (!guard) return;
            // The text rides on the event, as an input method gives Hebrew letters.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(box, &press);
            if (!guard) return;
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(box, &release);
        }
        if (guard) QTest::keyClick(box, pick(3) ? Qt::Key_Return : Qt::Key_Tab);
    }
};

} // namespace orvanta::testing
