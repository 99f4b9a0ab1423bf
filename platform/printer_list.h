#pragma once
// The printers the print system knows, as the printer dialogs of the desktop list them.
#include <QString>
#include <QStringList>

namespace orvanta {

struct PrinterList {
    QStringList names; // in the print system's order; an instance is written "queue/instance"
    QString default_name; // empty when there is no default
};

// Never fails: a print system that cannot be reached lists no printers, and one that does not
// answer soon gives the last list it gave (none at first) while the question stays asked.
PrinterList installed_printers();

} // namespace orvanta
