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

// What went wrong in a reader, in the terms a shop can act on.
enum class ReaderFault {
    damaged, // the file's structure is broken, or it is not of the kind its name says
    too_large, // past a limit the program keeps to
    password, // the workbook is encrypted
    old_format, // a workbook older than the readers know
    code_page, // an old workbook written in a code page no codec of ours knows
    no_sheets,
    not_text, // a text table whose bytes are no text
    system, // the description is already the user's words for a system error
};

// Raised by the table readers with their own description (technical English for the log, except
// for ReaderFault::system); read_table and list_sheets turn it into a DataError with the user's
// sentence in front and Hebrew words for the fault.
class ReaderError : public std::runtime_error {
public:
    explicit ReaderError(const std::string& description, ReaderFault fault = ReaderFault::damaged)
        : std::runtime_error(description)
        , fault_(fault)
    {
    }
    ReaderFault fault() const { return fault_; }

private:
    ReaderFault fault_;
};

// The Hebrew words for a fault; for ReaderFault::system the description itself.
QString reader_fault_text(const ReaderError& error);

// The operating system refused access to the file (locked by another program, or no permission).
class FileAccessDenied : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace orvanta
