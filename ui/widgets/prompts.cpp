#include "ui/widgets/prompts.h"

#include <QAction>
#include <QMenu>
#include <QMessageBox>

namespace orvanta::prompts {

namespace {

WarningHandler& warning_handler()
{
    static WarningHandler handler;
    return handler;
}

void show_warning_box(const Warning& warning)
{
    QMessageBox box(QMessageBox::Warning, warning.title, warning.text, QMessageBox::Ok, warning.parent);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

MenuHandler& menu_handler()
{
    static MenuHandler handler;
    return handler;
}

} // namespace

void warning(QWidget* parent, const QString& title, const QString& text)
{
    const Warning request { parent, title, text };
    // Copied, so a handler that replaces itself while it runs stays alive until it returns.
    const WarningHandler handler = warning_handler();
    if (handler)
        handler(request);
    else
        show_warning_box(request);
}

WarningHandler set_warning_handler(WarningHandler handler)
{
    return std::exchange(warning_handler(), std::move(handler));
}

QAction* popup_menu(QMenu& menu, const QPoint& global_pos)
{
    const MenuHandler handler = menu_handler();
    if (!handler) return menu.exec(global_pos);
    QAction* chosen = handler(menu, global_pos);
    if (chosen) chosen->trigger();
    return chosen;
}

MenuHandler set_menu_handler(MenuHandler handler)
{
    return std::exchange(menu_handler(), std::move(handler));
}

} // namespace orvanta::prompts
