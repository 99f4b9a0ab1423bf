#pragma once
// Screens as the program shows them, for pictures a person looks at and for tests that measure the
// styled look: the right-to-left direction and the application style sheet, put back afterwards.
#include "ui/theme/theme.h"

#include <QApplication>
#include <QDir>
#include <QString>

namespace orvanta::testing {

class ProgramLooks {
public:
    ProgramLooks()
        : direction_(QApplication::layoutDirection())
        , sheet_(qApp->styleSheet())
    {
        QApplication::setLayoutDirection(Qt::RightToLeft);
        qApp->setStyleSheet(theme::QSS);
    }
    ~ProgramLooks()
    {
        qApp->setStyleSheet(sheet_);
        QApplication::setLayoutDirection(direction_);
    }
    ProgramLooks(const ProgramLooks&) = delete;
    ProgramLooks& operator=(const ProgramLooks&) = delete;

private:
    Qt::LayoutDirection direction_;
    QString sheet_;
};

// The folder that ORVANTA_SCREENSHOT_DIR names, made when missing; empty when the variable is unset,
// and then the picture tests skip.
inline QString screenshot_dir()
{
    const QString out = qEnvironmentVariable("ORVANTA_SCREENSHOT_DIR");
    if (!out.isEmpty()) QDir().mkpath(out);
    return out;
}

} // namespace orvanta::testing
