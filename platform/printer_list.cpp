#include "platform/printer_list.h"

#include <cups/cups.h>

namespace orvanta {

namespace {

// The same naming as Qt's printer information, so a listed name is one the driver path accepts.
QString destination_name(const cups_dest_t& dest)
{
    QString name = QString::fromLocal8Bit(dest.name);
    if (dest.instance) name += u'/' + QString::fromLocal8Bit(dest.instance);
    return name;
}

} // namespace

PrinterList installed_printers()
{
    PrinterList list;
    cups_dest_t* dests = nullptr;
    const int count = cupsGetDests(&dests);
    for (int i = 0; i < count; ++i) {
        list.names << destination_name(dests[i]);
        if (dests[i].is_default && list.default_name.isEmpty())
            list.default_name = destination_name(dests[i]);
    }
    cupsFreeDests(count, dests);
    return list;
}

} // namespace orvanta
