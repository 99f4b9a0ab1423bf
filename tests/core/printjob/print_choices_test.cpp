/*
 * Checks the contents and the preselected entry of two drop-down lists, one for the printer and
 * one for the route by which labels are sent. Each entry pairs a shown text with a stored value,
 * and decorations such as the star or the recommendation go into the text alone. The choice
 * depends on how the template's own printer and route relate to what is installed or chosen.
 */
#include "core/printjob/print_choices.h"

#include <gtest/gtest.h>

using namespace orvanta;

// The template's printer wins, and the default counts only when the template names none. If the
// named printer is not installed the first entry is selected: in case 2 that is A, though B is the
// default.
TEST(PrintChoices, PrinterList)
{
    struct Case {
        const char* name;
        QStringList names;
        const char* default_name;
        const char* template_printer;
        std::vector<ChoiceItem> items;
        int selected;
    } cases[] = {
        /*0*/ { "template printer installed", { "Office", "TSC TE210" }, "Office", "TSC TE210",
            { { "★ Office", "Office" }, { "TSC TE210", "TSC TE210" } }, 1 },
        /*1*/
        { "no template printer: the default", { "TSC TE210", "Office" }, "Office", "",
            { { "TSC TE210", "TSC TE210" }, { "★ Office", "Office" } }, 1 },
        /*2*/
        { "template printer not installed: the first, not the default", { "A", "B" }, "B", "Gone",
            { { "A", "A" }, { "★ B", "B" } }, 0 },
        /*3*/ { "nothing installed", {}, "", "", { { NO_PRINTERS, "" } }, 0 },
        /*4*/ { "no default, no template printer", { "A", "B" }, "", "", { { "A", "A" }, { "B", "B" } }, 0 },
    };
    for (const auto& c : cases) {
        const ChoiceList list = printer_choices(PrinterList { c.names, QString::fromUtf8(c.default_name) },
            QString::fromUtf8(c.template_printer));
        EXPECT_EQ(list.items, c.items) << c.name;
        EXPECT_EQ(list.selected, c.selected) << c.name;
    }
}

// The template's route applies only while its own printer is chosen. Case 2 picks another printer,
// so the stored tspl is ignored and the suggestion, zpl, is selected. Two empty names count as the
// same printer, which is why case 4 still selects tspl.
TEST(PrintChoices, RouteList)
{
    const QString driver = QStringLiteral("Driver (CUPS)");
    const QString tspl = QStringLiteral("RAW · TSPL");
    const QString zpl = QStringLiteral("RAW · ZPL");
    const QString mark = QStringLiteral("  (מומלץ)");
    struct Case {
        const char* name;
        const char* chosen;
        const char* template_printer;
        const char* template_mode;
        int marked; // index of the suggestion
        // Kept apart from the mark because a fixed route overrides the suggestion: case 0
        // recommends tspl at 1 but selects zpl at 2.
        int selected;
    } cases[] = {
        /*0*/ { "own printer, fixed route", "TSC TE210", "TSC TE210", "zpl", 1, 2 },
        /*1*/ { "own printer, auto route", "TSC TE210", "TSC TE210", "auto", 1, 1 },
        /*2*/ { "another printer: its suggestion", "Zebra GK420", "TSC TE210", "tspl", 2, 2 },
        /*3*/ { "office printer", "Office", "", "auto", 0, 0 },
        /*4*/ { "nothing installed, no template printer, fixed route", "", "", "tspl", 0, 1 },
        /*5*/ { "nothing installed, auto", "", "", "auto", 0, 0 },
        /*6*/ { "unknown stored route: the first", "X", "X", "pdf", 0, 0 },
    };
    for (const auto& c : cases) {
        const ChoiceList list = route_choices(QString::fromUtf8(c.chosen),
            QString::fromUtf8(c.template_printer), QString::fromUtf8(c.template_mode));
        std::vector<ChoiceItem> expected { { driver, "driver" }, { tspl, "tspl" }, { zpl, "zpl" } };
        // Only the text gets the mark; the value stays the bare key, such as "tspl".
        expected[size_t(c.marked)].text += mark;
        EXPECT_EQ(list.items, expected) << c.name;
        EXPECT_EQ(list.selected, c.selected) << c.name;
    }
}
