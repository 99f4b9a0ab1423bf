#pragma once

#include <QString>

#include <functional>

class QAction;
class QMenu;
class QPoint;
class QWidget;

namespace orvanta::prompts {

// Every message box of the program goes through here, so that a test can answer it instead of
// waiting on a modal window.
struct Warning {
    QWidget* parent;
    QString title;
    QString text;
};
using WarningHandler = std::function<void(const Warning&)>;

// A modal warning box with the single OK button; its text is shown as plain text, never as markup.
void warning(QWidget* parent, const QString& title, const QString& text);

// Replaces the box with `handler` (an empty handler brings the box back); returns the one before.
WarningHandler set_warning_handler(WarningHandler handler);

// A pop-up menu run modally at a screen position. The chosen entry is triggered, so what is connected
// to the entries runs whoever answered; returns that entry, or null when the menu was dismissed.
using MenuHandler = std::function<QAction*(QMenu& menu, const QPoint& global_pos)>;
QAction* popup_menu(QMenu& menu, const QPoint& global_pos);

// Replaces the menu's own loop with `handler` (an empty handler brings it back); returns the one before.
MenuHandler set_menu_handler(MenuHandler handler);

} // namespace orvanta::prompts
