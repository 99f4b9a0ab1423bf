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

} // namespace orvanta
