#pragma once
// Finding the panel's widgets the way a user does: by the caption beside them or their own text.
#include "properties_fake_window.h"
#include "ui/panels/properties_panel.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLayout>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

namespace orvanta::testing {

inline QString u8(const char* text) { return QString::fromUtf8(text); }

inline ElementPtr make(const char* type, const char* id, const char* source = "static")
{
    auto el = std::make_shared<Element>(Element { .type = type, .source = source });
    el->id = id;
    return el;
}

// A panel on the fake window, in the program's right-to-left direction; the bodies it threw away
// are deleted before the next test.
class PanelOnFakeWindow : public ::testing::Test {
protected:
    void SetUp() override { QApplication::setLayoutDirection(Qt::RightToLeft); }
    void TearDown() override
    {
        QApplication::setLayoutDirection(Qt::LeftToRight);
        QApplication::processEvents();
    }

    PropertiesWindow win;
    PropertiesPanel panel { &win };
};

// The first widget of type T that follows the caption `label` in its row (a row layout or the
// next cell of a grid); null when there is none.
template <class T> T* field_of(QWidget* body, const QString& label)
{
    const auto layouts = body->findChildren<QLayout*>();
    for (QLayout* layout : layouts) {
        if (auto* grid = qobject_cast<QGridLayout*>(layout)) {
            for (int i = 0; i < grid->count(); ++i) {
                auto* caption = qobject_cast<QLabel*>(grid->itemAt(i)->widget());
                if (!caption || caption->text() != label) continue;
                int row, column, rows, columns;
                grid->getItemPosition(i, &row, &column, &rows, &columns);
                if (QLayoutItem* next = grid->itemAtPosition(row, column + 1))
                    if (auto* field = qobject_cast<T*>(next->widget())) return field;
            }
            continue;
        }
        bool after = false;
        for (int i = 0; i < layout->count(); ++i) {
            QWidget* w = layout->itemAt(i)->widget();
            if (!w) continue;
            if (after)
                if (auto* field = qobject_cast<T*>(w)) return field;
            if (auto* caption = qobject_cast<QLabel*>(w); caption && caption->text() == label) after = true;
        }
    }
    return nullptr;
}

// The visible text labels of a body in layout order, for checking which sections were built.
inline QStringList section_titles(QWidget* body)
{
    QStringList out;
    for (QLabel* label : body->findChildren<QLabel*>())
        if (label->objectName() == "SectionTitle") out << label->text();
    return out;
}

template <class T> T* with_text(QWidget* body, const QString& text)
{
    for (T* w : body->findChildren<T*>())
        if (w->text() == text) return w;
    return nullptr;
}

// Types into a spin box or line edit as a user does and confirms with Return.
inline void type_and_enter(QWidget* editor, const QString& text)
{
    editor->setFocus();
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
}

} // namespace orvanta::testing
