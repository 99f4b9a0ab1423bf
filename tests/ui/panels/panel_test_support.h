#pragma once
// What the panel tests share: the program's look (right to left, the style sheet) for the test's
// lifetime, menus answered by the test, and pixel helpers.
#include "ui/theme/theme.h"
#include "ui/widgets/prompts.h"

#include <QAction>
#include <QApplication>
#include <QColor>
#include <QImage>
#include <QMenu>
#include <QRect>
#include <QStringList>
#include <QTest>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>

namespace orvanta::testing {

// The application as the program sets it up: right to left with the style sheet.
class ProgramLook : public ::testing::Test {
protected:
    void SetUp() override
    {
        QApplication::setLayoutDirection(Qt::RightToLeft);
        qApp->setStyleSheet(theme::QSS);
    }
    void TearDown() override
    {
        qApp->setStyleSheet(QString());
        QApplication::setLayoutDirection(Qt::LeftToRight);
        prompts::set_menu_handler({});
    }
};

// Answers every menu with the entry of that text (none: dismissed) and records the entries shown,
// separators as empty texts.
struct MenuAnswer {
    explicit MenuAnswer(QString choose = {})
        : choose(std::move(choose))
    {
    }

    QString choose;
    int shown = 0;
    QStringList entries;

    void install()
    {
        prompts::set_menu_handler([this](QMenu& menu, const QPoint&) -> QAction* {
            ++shown;
            entries.clear();
            QAction* chosen = nullptr;
            for (QAction* action : menu.actions()) {
                entries << (action->isSeparator() ? QString() : action->text());
                if (!action->isSeparator() && action->text() == choose) chosen = action;
            }
            return chosen;
        });
    }
};

inline bool near_colour(QColor a, QColor b, int tolerance = 24)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

// Pixels of `image` within `area` whose colour is near `colour`.
inline int count_near(const QImage& image, const QRect& area, QColor colour, int tolerance = 24)
{
    int n = 0;
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            if (image.pixelColor(x, y).alpha() > 200
                && near_colour(image.pixelColor(x, y), colour, tolerance))
                ++n;
    return n;
}

// The bounds of the pixels within `area` that differ from `background` (any visible pixel when the
// background is transparent); an empty rectangle when there are none.
inline QRect ink_extent(const QImage& image, const QRect& area, QColor background, int tolerance = 40)
{
    QRect extent;
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            if (background.alpha() == 0 ? image.pixelColor(x, y).alpha() > 0
                                        : !near_colour(image.pixelColor(x, y), background, tolerance))
                extent |= QRect(x, y, 1, 1);
    return extent;
}

// Types `text` key by key; unlike QTest::keyClicks it takes letters outside Latin-1.
inline void type_text(QWidget* widget, const QString& text)
{
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), {});
}

// A double click as the window system delivers it: a click, then the double click and its release.
inline void double_click(QWidget* widget, QPoint pos)
{
    QTest::mouseClick(widget, Qt::LeftButton, {}, pos);
    QTest::mouseDClick(widget, Qt::LeftButton, {}, pos);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, pos);
}

// The widget's rectangle in `ancestor`'s coordinates.
inline QRect rect_in(const QWidget* widget, const QWidget* ancestor)
{
    return QRect(widget->mapTo(ancestor, QPoint(0, 0)), widget->size());
}

} // namespace orvanta::testing
