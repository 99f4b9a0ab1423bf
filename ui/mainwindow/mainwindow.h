#pragma once

#include <QMainWindow>
#include <QString>

namespace orvanta {

// The program's one window. For now an empty frame of the final sizes; the welcome page, the
// designer page and the project commands come with the document model.
class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    static constexpr int MIN_WIDTH = 1180;
    static constexpr int MIN_HEIGHT = 740;
    static constexpr int OPEN_WIDTH = 1440;
    static constexpr int OPEN_HEIGHT = 880;

    MainWindow();

    // Opens the project file at `path`; a file that cannot be opened is reported in a warning
    // box and nothing else changes.
    void open_project(const QString& path);
};

} // namespace orvanta
