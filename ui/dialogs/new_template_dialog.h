#pragma once
// The two-page dialog that adds a template to the open project: label size, then starting format.
// The project is not changed here; after acceptance the caller builds the template through
// `chooser->build(project, headers)`.
#include <QDialog>
#include <QStringList>
#include <memory>

class QLabel;
class QPushButton;
class QStackedWidget;

namespace orvanta {

struct Project;
class StepHeader;
class TemplateChooser;

class NewTemplateDialog : public QDialog {
    Q_OBJECT
public:
    // headers is accepted for the caller's symmetry and not used: the caller passes it to build.
    NewTemplateDialog(const Project& project, const QStringList& headers, QWidget* parent = nullptr);
    ~NewTemplateDialog() override;

    void _go(int i);
    void _next();

    StepHeader* header;
    QLabel* title;
    std::unique_ptr<TemplateChooser> chooser;
    QStackedWidget* stack;
    QPushButton* back;
    QPushButton* next;
};

} // namespace orvanta
