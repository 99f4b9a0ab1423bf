#include "ui/mainwindow/mainwindow.h"

#include "platform/unexpected_error.h"
#include "ui/mainwindow/station_service.h"
#include "ui/theme/icons.h"
#include "ui/theme/theme.h"
#include "ui/widgets/prompts.h"

#include <QDialog>
#include <QPushButton>
#include <array>
#include <memory>

namespace orvanta {

namespace {

struct ChipColours {
    const char* level;
    const char* background;
    const char* foreground;
};

// The station's levels in the palette's soft and strong colours; "bad" has a background of its own.
constexpr std::array<ChipColours, 4> COLORS { {
    { "ok", theme::OK_SOFT, theme::OK },
    { "info", theme::ACCENT_SOFT, theme::ACCENT },
    { "warn", theme::WARN_SOFT, theme::WARN },
    { "bad", "#FDECEC", theme::DANGER },
} };

const ChipColours& colours_of(const QString& level)
{
    for (const ChipColours& entry : COLORS)
        if (level == QLatin1String(entry.level)) return entry;
    // The service yields only the table's levels; anything else reads as a problem.
    return COLORS.back();
}

} // namespace

QString chip_style_sheet(const QString& background, const QString& foreground)
{
    return QStringLiteral("QPushButton { background: ") + background + QStringLiteral("; color: ")
        + foreground
        + QStringLiteral("; border: none; border-radius: 12px; padding: 4px 10px; font-weight: 600; }");
}

RemoteService* MainWindow::remote()
{
    return remote_ ? remote_->service() : nullptr;
}

void MainWindow::_remote_chip()
{
    const std::optional<ChipState> state = remote_->chip_text();
    remote_chip->setVisible(state.has_value());
    if (!state) return;
    const ChipColours& colours = colours_of(state->level);
    const QString fg = QLatin1String(colours.foreground);
    remote_chip->setText(QLatin1Char(' ') + state->text);
    remote_chip->setIcon(theme::icon("phone", fg, 16));
    remote_chip->setCursor(Qt::PointingHandCursor);
    remote_chip->setStyleSheet(chip_style_sheet(QLatin1String(colours.background), fg));
}

void MainWindow::open_remote()
{
    try {
        std::unique_ptr<QDialog> dialog(remote_->make_window(this));
        if (!dialog) {
            prompts::information(this, QStringLiteral("שליחה מהטלפון"),
                QStringLiteral("שליחת הדפסות מהטלפון עדיין אינה זמינה בגרסה זו."));
            return;
        }
        prompts::exec_dialog(*dialog);
    } catch (...) {
        // The station window is the user's to close; a fault in it must not take the designer along.
        report_current_exception(QStringLiteral("station window"));
        return;
    }
    _remote_chip();
}

} // namespace orvanta
