#include "ui/station/remote_station.h"

#include "core/remote/remote_service.h"
#include "ui/mainwindow/mainwindow.h"
#include "ui/station/remote_dialog.h"
#include "ui/station/station_setup.h"

namespace orvanta {

RemoteStation::RemoteStation(WindowApi& window, QObject* parent)
    : StationService(parent)
    , window_(window)
    , service_(new RemoteService(this, station_setup(window)))
{
    connect(service_, &RemoteService::changed, this, &StationService::changed);
}

std::optional<ChipState> RemoteStation::chip_text() const
{
    const auto chip = service_->chip_text();
    if (!chip) return std::nullopt;
    return ChipState { chip->first, chip->second };
}

QDialog* RemoteStation::make_window(QWidget* parent)
{
    // The dialog's parent is the main window, which is the parent asked for.
    Q_UNUSED(parent);
    return new RemoteDialog(&window_);
}

StationService* make_remote_station(MainWindow* window)
{
    return new RemoteStation(*window, window);
}

} // namespace orvanta
