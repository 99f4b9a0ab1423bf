#pragma once
// What the station service takes from the main window: the status bar for its notes and the
// program's version. The main window builds its service as
//     remote = new RemoteService(this, station_setup(*this));
#include "core/remote/remote_service.h"

namespace orvanta {

class WindowApi;

StationSetup station_setup(WindowApi& window);

} // namespace orvanta
