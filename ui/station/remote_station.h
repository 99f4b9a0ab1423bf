#pragma once
// The station as the main window holds it: the station service, the chip's state and the station
// window. The program's start-up puts make_remote_station in the main window's station factory.
#include "ui/mainwindow/station_service.h"

#include <QPointer>

class QPushButton;
class QWidget;

namespace orvanta {

class MainWindow;
class RemoteService;
class WindowApi;

class RemoteStation final : public StationService {
    Q_OBJECT

public:
    // Builds the service with the window's status bar and the program's version; its hellos start
    // 2.5 s from now.
    RemoteStation(WindowApi& window, QObject* parent);

    std::optional<ChipState> chip_text() const override;
    QDialog* make_window(QWidget* parent) override;
    RemoteService* service() override { return service_; }

    // The status bar's note while the station waits for the keyring, with the action that opens it.
    QWidget* keyring_note() const { return keyring_note_; }
    QPushButton* keyring_button() const { return keyring_button_; }

private:
    void show_keyring_note();

    WindowApi& window_;
    RemoteService* service_;
    QPointer<QWidget> keyring_note_;
    QPushButton* keyring_button_ = nullptr;
};

StationService* make_remote_station(MainWindow* window);

} // namespace orvanta
