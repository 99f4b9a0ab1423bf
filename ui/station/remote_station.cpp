/*
 * Connects the remote service to the main window: its change signal is passed on as the station's
 * own and also shows or hides a keyring note in the status bar. The note's button calls back into
 * the service, whose next change signal updates the note. The chip text is read from the service
 * on request, and each call for the station window builds a new dialog.
 */
#include "ui/station/remote_station.h"

#include "core/remote/remote_service.h"
#include "ui/mainwindow/mainwindow.h"
#include "ui/station/remote_dialog.h"
#include "ui/station/station_setup.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>

namespace orvanta {

RemoteStation::RemoteStation(WindowApi& window, QObject* parent)
    : StationService(parent)
    , window_(window)
    , service_(new RemoteService(this, station_setup(window)))
{
    connect(service_, &RemoteService::changed, this, &StationService::changed);
    // A permanent part of the status bar: the job notes that come and go never cover it.
    keyring_note_ = new QWidget(window.window_widget());
    auto* layout = new QHBoxLayout(keyring_note_);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* text = new QLabel(KEYRING_NOTE_TEXT, keyring_note_);
    text->setTextFormat(Qt::PlainText);
    keyring_button_ = new QPushButton(OPEN_KEYRING_TEXT, keyring_note_);
    layout->addWidget(text);
    layout->addWidget(keyring_button_);
    window.status_bar()->addPermanentWidget(keyring_note_);
    // Starts hidden because visibility is first worked out when the service next emits changed.
    keyring_note_->hide();
    connect(keyring_button_, &QPushButton::clicked, this, [this] { service_->open_keyring(); });
    connect(service_, &RemoteService::changed, this, [this] { show_keyring_note(); });
}

void RemoteStation::show_keyring_note()
{
    // The note belongs to the window's widget tree and may be destroyed before this object; the
    // QPointer then reads as null.
    if (keyring_note_) keyring_note_->setVisible(service_->waiting_for_keyring());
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
