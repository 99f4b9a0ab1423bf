#pragma once

#include <QString>

#include <functional>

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

} // namespace orvanta::prompts
