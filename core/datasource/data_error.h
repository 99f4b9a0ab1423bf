#pragma once
// The one error for any failure to read a data table; it carries the Hebrew text the user sees.
#include <QString>
#include <stdexcept>

namespace orvanta {

class DataError : public std::runtime_error {
public:
    explicit DataError(const QString& message)
        : std::runtime_error(message.toStdString())
        , message_(message)
    {
    }
    const QString& message() const { return message_; }

private:
    QString message_;
};

// Raised by the table readers with their own untranslated description; read_table and list_sheets
// turn it into a DataError with the user's sentence in front.
class ReaderError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The operating system refused access to the file (locked by another program, or no permission).
class FileAccessDenied : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace orvanta
