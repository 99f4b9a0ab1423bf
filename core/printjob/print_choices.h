#pragma once
// The printer and print-route lists that the print dialogs offer, by one rule for every dialog.
#include "platform/printer_list.h"

#include <QString>
#include <vector>

namespace orvanta {

struct ChoiceItem {
    QString text;
    QString data;
    bool operator==(const ChoiceItem&) const = default;
};

struct ChoiceList {
    std::vector<ChoiceItem> items;
    int selected = 0;
};

// The text of the single item shown when no printer is installed (its data is empty).
inline const QString NO_PRINTERS = QStringLiteral("לא נמצאו מדפסות מותקנות");

// Installed printers in the system's order, the default one starred "★ "; the template's printer
// is selected, or the default printer when the template names none, else the first item.
ChoiceList printer_choices(const PrinterList& printers, const QString& template_printer);

// The three routes in table order, the one suggested for the printer marked "  (מומלץ)". The
// template's own route is selected while its own printer is chosen and its route is not "auto";
// otherwise the suggestion.
ChoiceList route_choices(
    const QString& chosen_printer, const QString& template_printer, const QString& template_mode);

} // namespace orvanta
