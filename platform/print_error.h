#pragma once
// A print that did not go out, with the Hebrew sentence the user sees.
#include <QString>
#include <stdexcept>

namespace orvanta {

class PrintError : public std::runtime_error {
public:
    explicit PrintError(const QString& message)
        : std::runtime_error(message.toStdString())
        , message_(message)
    {
    }
    const QString& message() const { return message_; }

private:
    QString message_;
};

// The sentence for a printer name that no installed printer has.
inline QString printer_not_found_message(const QString& printer_name)
{
    return QStringLiteral("המדפסת '") + printer_name + QStringLiteral("' לא נמצאה");
}

} // namespace orvanta
