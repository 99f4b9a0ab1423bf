#pragma once
// The station window: the station's state towards the relay, pairing a phone account, the projects
// the phones see and their publishing, the acceptance switch and the log of phone jobs. Acts only
// through the main window's station service.
#include "core/remote/station_config.h"

#include <QDialog>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <utility>

class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;
class QTableWidget;

namespace orvanta {

class RemoteService;
class StationTimer;
class WindowApi;

// The action that asks the desktop to open its keyring, in the station window and the status bar.
inline const QString OPEN_KEYRING_TEXT = QStringLiteral("פתח את מחזיק המפתחות");
// The status bar's note while the station waits for the keyring.
inline const QString KEYRING_NOTE_TEXT = QStringLiteral("טלפון · ממתין לפתיחת מחזיק המפתחות · הצימוד שמור");

// Job status to its label and colour in the log.
struct StatusText {
    QString status;
    QString label;
    QString colour;
};
const std::vector<StatusText>& status_texts();

// "תקף עוד M:SS" for whole seconds left.
QString time_left_text(qint64 seconds);

class RemoteDialog : public QDialog {
    Q_OBJECT

public:
    explicit RemoteDialog(WindowApi* main);
    ~RemoteDialog() override;

    WindowApi* main;
    RemoteService* svc;
    QLabel* state;
    // Shown while the station waits for the keyring: asks the desktop to open it.
    QPushButton* b_keyring;
    QLabel* code;
    QLabel* code_info;
    QPushButton* b_code;
    QPushButton* b_unpair;
    QListWidget* list;
    QLabel* pub_info;
    QPushButton* b_pub;
    QCheckBox* accept_cb;
    QTableWidget* table;
    QPushButton* b_add;
    QPushButton* b_close;
    // When the code on show expires, on the station's monotonic clock (ms): a step of the local
    // clock by time synchronisation neither stretches nor cuts its ten minutes.
    std::optional<qint64> _code_exp;
    std::unique_ptr<StationTimer> _tick;

    void _render();
    void _make_code();
    void _countdown();
    void _unpair();
    std::pair<QStringList, QSet<QString>> _candidates() const;
    void _fill_projects();
    void _add_project();
    QStringList _checked() const;
    void _publish();

private:
    void _accept_toggled(bool on);
};

} // namespace orvanta
