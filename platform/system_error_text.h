#pragma once
// Hebrew words for the common reasons the system refuses a file. Every box that shows a file
// error says these in place of the system's own sentence, which is English on most machines; that
// sentence goes on to the log as a warning.
#include <QString>

namespace orvanta {

// The words for an error number (errno); the system's own sentence for a cause without words here.
QString system_error_text(int error_number);

// The same for a failure reported only in words (QFile::errorString(), a reader's message): the
// system's sentence for a known cause becomes its Hebrew words; any other text comes back unchanged.
QString system_error_text(const QString& system_message);

} // namespace orvanta
