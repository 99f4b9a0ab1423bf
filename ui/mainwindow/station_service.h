#pragma once
// What the main window needs of the station that takes print jobs from phones: the state its chip
// shows, a signal when that state may have changed, and the station window. The service itself
// lives with the station; until it is there this base reports no state, so the chip stays hidden.
#include <QObject>
#include <QString>
#include <optional>

class QDialog;
class QWidget;

namespace orvanta {

class RemoteService;

// What the chip says and in which colours: the level is "ok", "info" or "warn".
struct ChipState {
    QString text;
    QString level;
};

// The chip's style: one rule for the button in the level's colours.
QString chip_style_sheet(const QString& background, const QString& foreground);

class StationService : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // None while the station is not paired with a phone account.
    virtual std::optional<ChipState> chip_text() const { return std::nullopt; }
    // The station window, a modal dialog owned by `parent`; none when this build has no station.
    virtual QDialog* make_window(QWidget* parent)
    {
        Q_UNUSED(parent);
        return nullptr;
    }
    // The station service behind the chip, for the screens that act through it; none in a build
    // without the station.
    virtual RemoteService* service() { return nullptr; }

signals:
    void changed();
};

} // namespace orvanta
