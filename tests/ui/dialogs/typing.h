#pragma once
// Typing any text, Hebrew included, as key events: QTest::keyClicks knows only Latin keys.
#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace orvanta::testing {

inline void type_text(QWidget* widget, const QString& text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &release);
    }
}

} // namespace orvanta::testing
