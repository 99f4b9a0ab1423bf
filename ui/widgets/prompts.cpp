#include "ui/widgets/prompts.h"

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

} // namespace orvanta::prompts
