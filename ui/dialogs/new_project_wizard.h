#pragma once
// The four-page wizard that creates a project: name and folder, an optional data file, the label
// size and roll layout, and the starting format. Finishing saves the project file and leaves the
// project in `project`; nothing else is touched.
#include "core/model/model.h"

#include <QDialog>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace orvanta {

class DataSourceWidget;
class StepHeader;
class TemplateChooser;

class NewProjectWizard : public QDialog {
    Q_OBJECT
public:
    explicit NewProjectWizard(QWidget* parent = nullptr);
    ~NewProjectWizard() override;

    void _choose_folder();
    void _update_path();
    QString _file_name() const;
    // d: +1 next, -1 back, 0 show the current page again.
    void _go(int d, bool skip = false);
    void _finish();

    // Set, already saved, only when the wizard ends accepted.
    std::unique_ptr<Project> project;
    StepHeader* header;
    QStackedWidget* stack;
    QLineEdit* name;
    QString folder;
    QLabel* path_lbl;
    DataSourceWidget* dsw;
    std::unique_ptr<TemplateChooser> chooser;
    QPushButton* cancel = nullptr;
    QPushButton* back = nullptr;
    QPushButton* skip = nullptr;
    QPushButton* next = nullptr;
};

} // namespace orvanta
