#pragma once
// The dialog that connects, replaces or disconnects the project's data file. It only collects the
// choice in its public members; the main window applies it after exec().
#include <QDialog>

class QCheckBox;
class QPushButton;

namespace orvanta {

struct Project;
class DataSourceWidget;

class ConnectDataDialog : public QDialog {
    Q_OBJECT
public:
    explicit ConnectDataDialog(const Project& project, QWidget* parent = nullptr);

    // The disconnect button's action: accepts with `disconnect` set.
    void _disconnect();

    DataSourceWidget* dsw;
    QCheckBox* add_new;
    // True only when the dialog ended through "נתק קובץ". Hides QObject::disconnect inside this
    // class: code here calls the toolkit's function as QObject::disconnect.
    bool disconnect = false;
    // The disconnect button; null when the project has no data file.
    QPushButton* disconnect_button = nullptr;
};

} // namespace orvanta
