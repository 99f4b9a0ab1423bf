#pragma once
// The page on which a new template's label size, roll layout and resolution are set. Every
// committed edit goes straight into the chooser's working template.
#include <QWidget>
#include <vector>

class QButtonGroup;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QSpinBox;

namespace orvanta {

struct Template;
class SizeCard;
class StockDiagram;
class TemplateChooser;

class LabelSetupPage : public QWidget {
    Q_OBJECT
public:
    explicit LabelSetupPage(TemplateChooser* chooser);

    // The typed template name without white space at its ends.
    QString name() const;
    // Shows t's size and roll layout (not its resolution or name) and writes the page back.
    void load(const Template& t);
    void _preset(double w, double h, int cols);
    void _changed();

    TemplateChooser* ch;
    QLineEdit* tname;
    QDoubleSpinBox* tw;
    QDoubleSpinBox* th;
    QSpinBox* cols;
    QDoubleSpinBox* cgap;
    QDoubleSpinBox* side;
    QDoubleSpinBox* rgap;
    QDoubleSpinBox* safe;
    QComboBox* dpi;
    StockDiagram* diagram;
    QLabel* info;
    QButtonGroup* presets;
    // The cards in table order.
    std::vector<SizeCard*> cards;
};

} // namespace orvanta
