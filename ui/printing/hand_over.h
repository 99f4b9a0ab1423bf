#pragma once
// A hand-over to the print system from a command of the main window (test print, calibration
// labels, the sensor command), run off the interface thread: the window keeps turning while the
// print system takes its time, a window shows the hand-over when it keeps the user waiting, and
// its cancel withdraws the job. The caller gets the outcome as if it had made the call itself.
#include "platform/raw_spooler.h"

#include <functional>

class QWidget;

namespace orvanta {

// Runs send(watch) on a worker thread and waits for it with the events running; returns what send
// returned, or rethrows what it threw (a withdrawn job throws PrintError with PrintCause::cancelled).
bool hand_over(QWidget* parent, const std::function<bool(const HandOverWatch*)>& send);

} // namespace orvanta
