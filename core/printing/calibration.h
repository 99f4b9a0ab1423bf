#pragma once
// Calibration labels: instead of the design, every label shows a frame half a millimetre inside
// its edge, a centre cross, millimetre rulers along the top and left, a running number and its
// size. Printed on the real stock they show how the print sits on every label and every row.
#include "core/printing/label_rows.h"

#include <QImage>
#include <vector>

namespace orvanta {

// Where the marks of a calibration label go, in dots.
struct CalibrationGeometry {
    double k; // dots per millimetre
    int width_dots;
    int height_dots;
    double inset; // the frame lies half a millimetre inside the edge
    int pen_dots;
    double centre_x;
    double centre_y;
    double arm; // half length of each bar of the centre cross
    int number_px; // 22 % of the label height, at most 4 mm, at least 8 dots
    int size_px;
};

CalibrationGeometry calibration_geometry(const Template& t);

// One calibration label of the template's size at its resolution, numbered "#number".
QImage calibration_label(const Template& t, int number);

// n_rows liner rows of calibration labels numbered 1, 2, 3 … across the rows in fill order,
// each row printed once.
std::vector<PrintRow> calibration_rows(const Template& t, int n_rows = 5);

} // namespace orvanta
