/*
 * Builds the printer and route lists, each with one preselected entry. Every item pairs a display
 * text, which may carry a mark, with the bare name or key, and selection compares only the latter.
 * A wanted entry that isn't in the list falls back to the first.
 */
#include "core/printjob/print_choices.h"

#include "core/printing/printing.h"

#include <algorithm>

namespace orvanta {

namespace {

int index_of(const std::vector<ChoiceItem>& items, const QString& data)
{
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].data == data) return int(i);
    return -1;
}

} // namespace

ChoiceList printer_choices(const PrinterList& printers, const QString& template_printer)
{
    ChoiceList list;
    for (const QString& name : printers.names)
        list.items.push_back({ name == printers.default_name ? QStringLiteral("★ ") + name : name, name });
    // Added before the selection, so index 0 exists even with no printers.
    if (list.items.empty()) list.items.push_back({ NO_PRINTERS, QString() });
    const QString wanted = template_printer.isEmpty() ? printers.default_name : template_printer;
    // index_of() gives -1 for a printer no longer installed, and max() turns that into the first
    // item.
    list.selected = std::max(0, index_of(list.items, wanted));
    return list;
}

ChoiceList route_choices(
    const QString& chosen_printer, const QString& template_printer, const QString& template_mode)
{
    const QString suggested = suggest_mode(chosen_printer);
    // A template's route was chosen for its own printer, so another printer gets the suggestion
    // instead.
    const bool own = chosen_printer == template_printer && template_mode != QLatin1String("auto");
    const QString wanted = own ? template_mode : suggested;
    ChoiceList list;
    for (const auto& [key, label] : MODES)
        list.items.push_back({ key == suggested ? label + QStringLiteral("  (מומלץ)") : label, key });
    list.selected = std::max(0, index_of(list.items, wanted));
    return list;
}

} // namespace orvanta
