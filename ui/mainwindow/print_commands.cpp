#include "ui/mainwindow/mainwindow.h"

namespace orvanta {

void MainWindow::test_print()
{
    if (!_in_designer()) return;
}

void MainWindow::calibration_print() { }

void MainWindow::sensor_calibrate() { }

void MainWindow::print_from_file()
{
    if (!_in_designer()) return;
}

} // namespace orvanta
