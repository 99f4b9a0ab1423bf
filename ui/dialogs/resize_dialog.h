#pragma once
// The dialog that gives the current template a new label size, scaling the design or keeping the
// elements where they are, with a live preview. It works on a copy; the caller applies the choice.
#include "core/model/model.h"

#include <QDialog>

class QDoubleSpinBox;
class QLabel;
class QRadioButton;

namespace orvanta {

class WindowApi;

class ResizeDialog : public QDialog {
    Q_OBJECT
public:
    ResizeDialog(WindowApi& main, TemplatePtr template_, QWidget* parent = nullptr);

    // "scale" or "keep".
    QString mode() const;
    // A copy of the template (same element ids) at the chosen size and mode; t stays as it is.
    TemplatePtr result_template() const;
    void _update();

    WindowApi* main;
    const TemplatePtr t;
    QDoubleSpinBox* w;
    QDoubleSpinBox* h;
    QRadioButton* r_scale;
    QRadioButton* r_keep;
    QLabel* preview;
    QLabel* note;
};

} // namespace orvanta
