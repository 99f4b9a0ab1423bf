#pragma once
// The test-print dialog: the designer's current label with the current record, one printed row as
// the printer lays it out, missing values, and the choice of printer, route and count. It prints
// nothing itself; the caller reads the choices after exec() and prints.
#include "core/model/model.h"
#include "platform/printer_list.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace orvanta {

class WindowApi;

class PrintDialog : public QDialog {
    Q_OBJECT
public:
    // printers: where the installed printers come from (the print system unless a test says).
    PrintDialog(WindowApi& main, QWidget* parent = nullptr, std::function<PrinterList()> printers = {});

    // Refills the route list for the chosen printer.
    void _modes();

    WindowApi* main;
    QLabel* preview;
    // Item data: the printer's name (empty for the item shown when none is installed).
    QComboBox* pr;
    // Item data: a route key of MODES, never "auto".
    QComboBox* mode;
    QSpinBox* copies;
    QCheckBox* remember;
    QPushButton* go;
    // The problem line and the roll note; null when not shown.
    QLabel* warning_label = nullptr;
    QLabel* roll_label = nullptr;
};

} // namespace orvanta
