#pragma once
// The page shown while no project is open: one centred card with the product, the three starting
// actions, the example link and the recent projects with their thumbnails.
#include <QStringList>
#include <QWidget>

class QLabel;
class QListWidget;

namespace orvanta {

class MainWindow;

// "examples" beside the program: the example project and its data, copied out when opened.
QString examples_dir();
// Tests point the program folder elsewhere; an empty text goes back to the executable's folder.
void set_app_dir_for_tests(const QString& folder);

class WelcomePage : public QWidget {
    Q_OBJECT

public:
    explicit WelcomePage(MainWindow* win);

    // Refills the list from these paths, newest first; the note shows when there are none.
    void refresh(const QStringList& recent_paths);

    MainWindow* win;
    QListWidget* recent;
    QLabel* empty;
};

} // namespace orvanta
