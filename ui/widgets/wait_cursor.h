#pragma once
// The wait cursor for as long as a blocking call or a print on its way runs, taken away however it
// ends (an error thrown through it included).
#include <QApplication>

namespace orvanta {

class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

} // namespace orvanta
