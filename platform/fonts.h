#pragma once

#include <QString>
#include <QStringList>

#include <array>

namespace orvanta {

// The Windows family names that the program's screens and label files use, and the installed
// families that stand in for them. Every stand-in carries Hebrew as well as Latin letters.
struct FontStandIn {
    const char* family;
    std::array<const char*, 2> stand_ins; // tried in order; an empty entry ends the list
};

// Arial: Liberation Sans has Arial's metrics, so a label text fits here as it fits there.
// Segoe UI: DejaVu Sans has both scripts (Noto Sans has no Hebrew, Noto Sans Hebrew no Latin).
// Consolas: Liberation Mono is monospaced with Hebrew; DejaVu Sans Mono has no Hebrew.
inline constexpr std::array<FontStandIn, 3> FONT_STAND_INS { {
    { "Arial", { "Liberation Sans", "Noto Sans Hebrew" } },
    { "Segoe UI", { "DejaVu Sans", "Noto Sans Hebrew" } },
    { "Consolas", { "Liberation Mono", "DejaVu Sans Mono" } },
} };

// Makes each family of FONT_STAND_INS resolve to its stand-ins. Call once a QGuiApplication
// exists; calling it again changes nothing.
void install_font_substitutions();

// Throws std::runtime_error naming the family when none of its stand-ins is installed with
// Hebrew letters. Asks the font configuration directly, so it works before any application object.
void check_font_stand_ins();

// The stand-in list of one family, empty for a family without one.
QStringList font_stand_ins(const QString& family);

} // namespace orvanta
