#pragma once
// Texts and tables of the label size page and the format gallery, computed from a template.
#include "core/model/model.h"

#include <QString>
#include <array>

namespace orvanta {

// Sizes offered on the label size page as cards: millimetres, the card's note and labels per row.
struct LabelPreset {
    double width_mm;
    double height_mm;
    const char* note; // UTF-8
    int columns;
};

inline constexpr std::array<LabelPreset, 7> LABEL_PRESETS { {
    { 40, 30, "מדף קטן", 1 },
    { 50, 25, "2 בשורה", 2 },
    { 50, 30, "מחיר", 1 },
    { 58, 40, "מוצר", 1 },
    { 70, 50, "מזון", 1 },
    { 100, 50, "תזונתי", 1 },
    { 100, 70, "מוצר מלא", 1 },
} };

// A length in the short form of interface texts: 6 significant digits, no trailing zeros.
QString short_number(double value);

// "מדבקה 50×30": the name a new template of that size gets when none is typed.
QString default_template_name(double width_mm, double height_mm);

struct RowWidthLine {
    QString text;
    bool warn = false; // the liner row is wider than the printer prints
};

// "מדבקה אחת בשורה · רוחב שורה 50 מ"מ (מקסימום במדפסת 108)", with "⚠ " in front when the row
// is more than half a millimetre wider than the printer's maximum at the template's resolution.
RowWidthLine row_width_line(const Template& t);

// The line above the format gallery: "הפורמטים מותאמים למדבקה 50×30 מ"מ. בחר אחד והמשך לעריכה."
QString gallery_subtitle(const Template& t);

} // namespace orvanta
