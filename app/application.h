#pragma once

#include <QApplication>
#include <QString>

namespace orvanta {

// The names under which the program runs.
inline constexpr const char* APPLICATION_NAME = "Orvanta";
inline constexpr const char* ORGANISATION_NAME = "Tarvel Nimbrel";
// The identity under which the desktop groups the program's windows.
inline constexpr const char* APPLICATION_ID = "TarvelNimbrel.Mirelune";

// The program's application object: an exception that escapes an event handler, a slot or a
// timer reaches the error hook, and the event loop goes on.
class Application : public QApplication {
    Q_OBJECT

public:
    Application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// Names, right-to-left layout, style, style sheet and icon of the whole application.
void configure_application(QApplication& app);

} // namespace orvanta
