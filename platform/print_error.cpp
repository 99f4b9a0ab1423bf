/*
 * Turns a PrintCause into the Hebrew text the user reads, in two lengths: a full sentence that
 * names the printer, and a short status line that does not. print_failure pairs the full sentence
 * with its cause in one PrintError, so a caller can show the text and still branch on the cause.
 * Nothing here asks the print system or keeps state; the cause is settled before these functions
 * are called.
 */
#include "platform/print_error.h"

namespace orvanta {

QString print_cause_text(PrintCause cause, const QString& printer_name)
{
    // The name is isolated so a Latin queue name keeps its place in the right-to-left sentence.
    const QString printer = QStringLiteral("'") + QChar(0x2068) + printer_name + QChar(0x2069) + u'\'';
    switch (cause) {
    case PrintCause::service_down:
        return QStringLiteral("שירות ההדפסה של המחשב אינו פועל, ולכן לא נשלח דבר למדפסת ") + printer
            + QStringLiteral(".\nהפעל את שירות ההדפסה (או את המחשב מחדש) ונסה שוב.");
    case PrintCause::printer_not_found:
        return QStringLiteral("המדפסת '") + printer_name + QStringLiteral("' לא נמצאה");
    case PrintCause::not_accepting:
        return QStringLiteral("המדפסת ") + printer
            + QStringLiteral(" אינה מקבלת עבודות הדפסה כעת, ולא נשלח אליה דבר.\n"
                             "אפשר לה לקבל עבודות בהגדרות המדפסות ונסה שוב.");
    // CupsSpooler does not throw for a paused queue, it only remembers the state, so this sentence
    // promises a later print.
    case PrintCause::paused:
        return QStringLiteral("המדפסת ") + printer
            + QStringLiteral(" מושהית: עבודות ממתינות בתור ויודפסו כשהמדפסת תחודש.");
    case PrintCause::connection_broken:
        return QStringLiteral("החיבור לשירות ההדפסה נותק באמצע השליחה למדפסת ") + printer
            + QStringLiteral(".\nהעבודה בוטלה ולא הודפס ממנה דבר.");
    case PrintCause::disk_full:
        return QStringLiteral("הדיסק של שירות ההדפסה מלא, ולכן העבודה למדפסת ") + printer
            + QStringLiteral(" לא נשלחה.\nפנה מקום בדיסק ונסה שוב.");
    // The 30 seconds are fixed text, while the wait itself follows the spooler's stall_ms; keep
    // the two in step.
    case PrintCause::no_answer:
        return QStringLiteral("שירות ההדפסה לא ענה במשך 30 שניות, ולכן ההדפסה למדפסת ") + printer
            + QStringLiteral(" בוטלה ולא נשלח דבר.");
    case PrintCause::cancelled:
        return QStringLiteral("ההדפסה למדפסת ") + printer + QStringLiteral(" בוטלה ולא נשלח דבר.");
    // Leaves the switch for the general refusal below, which also serves a value that has no case
    // here.
    case PrintCause::other:
        break;
    }
    return QStringLiteral("שירות ההדפסה סירב לעבודה למדפסת ") + printer + QStringLiteral(", ולא נשלח דבר.");
}

QString paused_queue_note()
{
    return QStringLiteral("⏸ המדפסת מושהית: המדבקות ממתינות בתור ויודפסו כשהמדפסת "
                          "תחודש");
}

QString queue_state_line(PrintCause state)
{
    switch (state) {
    case PrintCause::paused:
        return QStringLiteral("⏸ המדפסת מושהית: מדבקות שיישלחו ימתינו בתור עד "
                              "שתחודש");
    case PrintCause::not_accepting:
        return QStringLiteral("⛔ המדפסת אינה מקבלת עבודות הדפסה כעת");
    case PrintCause::service_down:
        return QStringLiteral("⚠ שירות ההדפסה של המחשב אינו פועל");
    case PrintCause::printer_not_found:
        return QStringLiteral("⚠ המדפסת לא נמצאה בשירות ההדפסה");
    case PrintCause::no_answer:
        return QStringLiteral("⚠ שירות ההדפסה אינו עונה");
    // other, connection_broken, disk_full and cancelled end here; the null QString returned
    // answers true to isEmpty().
    default:
        return QString();
    }
}

// Builds the error but does not throw it; the caller writes the throw, as the spooler does.
PrintError print_failure(PrintCause cause, const QString& printer_name)
{
    return PrintError(print_cause_text(cause, printer_name), cause);
}

} // namespace orvanta
