/*
 * Checks the rules behind a properties panel without building any widgets. Keys are made from
 * element ids, typed numbers are rounded and clamped, and fields are set by name. Further tests
 * cover which sections an element gets, the stock width note, and the printer, route and date
 * choices. The functions take model objects or plain values, so each test sets up just the members
 * its rule reads.
 */
#include "core/panels/properties_rules.h"

#include <QDate>
#include <gtest/gtest.h>
#include <cmath>

using namespace orvanta;

namespace {

ElementPtr element_with_id(const char* id)
{
    auto el = std::make_shared<Element>(Element { .type = "text" });
    // Replaces the generated id, so that the keys can be compared with fixed text.
    el->id = id;
    return el;
}

// The ids are joined by commas in the order of the list, so { a, b } and { b, a } give different
// keys. An empty list leaves the middle part empty but keeps both colons.
TEST(PropertiesKeys, PropKeyJoinsIdsInOrder)
{
    const auto a = element_with_id("3fa91c07");
    const auto b = element_with_id("b52e6d10");
    EXPECT_EQ(prop_key({ a }, "size"), "prop:3fa91c07:size");
    EXPECT_EQ(prop_key({ a, b }, "size"), "prop:3fa91c07,b52e6d10:size");
    EXPECT_EQ(prop_key({ b, a }, "fit"), "prop:b52e6d10,3fa91c07:fit");
    EXPECT_EQ(prop_key({}, "size"), "prop::size");
    EXPECT_EQ(geo_key(*a, "x"), "geo:3fa91c07:x");
}

// Values are kept to three decimals, so 12.34567 becomes 12.346. Halves are judged on the stored
// double: 1.0625 is exact in binary and goes to 1.062.
TEST(PropertiesNumbers, GeometryRoundsTheExactValueHalvesToEven)
{
    struct Case {
        double typed;
        double stored;
    };
    const Case cases[] = {
        /* 0 */ { 12.34567, 12.346 },
        /* 1 */ { 1.0625, 1.062 }, // an exact half goes to the even digit
        /* 2 */ { 1.0005, 1.0 }, // the double nearest 1.0005 lies just below it
        /* 3 */ { -3.2, -3.2 },
        /* 4 */ { 500.0, 500.0 },
        /* 5 */ { 0.0015, 0.002 },
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(geo_value(cases[i].typed), cases[i].stored) << "case " << i;
}

// 12.5 goes down to 12 and 13.5 up to 14, both even. The limits come from the caller, so 3.4 gives
// 3 where the lower limit is 3. 1e300 does not fit in an int, and converting it before limiting it
// would be undefined behaviour. NaN gives the lower limit.
TEST(PropertiesNumbers, PointSizesRoundHalvesToEvenThenClamp)
{
    struct Case {
        double stored;
        int lo;
        int hi;
        int shown;
    };
    const Case cases[] = {
        /* 0 */ { 12.5, 4, 200, 12 },
        /* 1 */ { 13.5, 4, 200, 14 },
        /* 2 */ { 10.5, 4, 200, 10 },
        /* 3 */ { 11.5, 4, 200, 12 },
        /* 4 */ { 7.5, 4, 200, 8 },
        /* 5 */ { 2.0, 4, 200, 4 },
        /* 6 */ { 250.0, 4, 200, 200 },
        /* 7 */ { 3.4, 3, 200, 3 },
        /* 8 */ { -1e300, 3, 200, 3 },
        /* 9 */ { 1e300, 3, 200, 200 },
        /* 10 */ { std::nan(""), 4, 200, 4 },
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(shown_points(cases[i].stored, cases[i].lo, cases[i].hi), cases[i].shown) << "case " << i;
}

// The function returns true when it has stored the value. It returns false, leaving the element as
// it was, for an unknown name or a value of the wrong type.
TEST(PropertiesFields, SetsFieldsByTheModelsNames)
{
    Element el { .type = "text" };
    EXPECT_TRUE(set_element_field(el, "size", 14.0));
    EXPECT_EQ(el.size.value(), 14.0);
    EXPECT_FALSE(el.size.is_integer()); // stored as a float, 14.0 in the file
    EXPECT_TRUE(set_element_field(el, "min_size", 6));
    // The whole number 6 also becomes a float here, because the field decides the kind, not the
    // value passed in.
    EXPECT_FALSE(el.min_size.is_integer());
    EXPECT_TRUE(set_element_field(el, "rotation", 90));
    EXPECT_EQ(el.rotation, 90);
    EXPECT_TRUE(set_element_field(el, "hide_empty", true));
    EXPECT_TRUE(el.hide_empty);
    EXPECT_TRUE(set_element_field(el, "symbology", QString("ean8")));
    EXPECT_EQ(el.symbology, "ean8");
    EXPECT_TRUE(set_element_field(el, "x", 12.346));
    EXPECT_EQ(el.x.value(), 12.346);

    // A full copy, so the comparison at the end also catches a refused call that changed some
    // other field.
    const Element before = el;
    EXPECT_FALSE(set_element_field(el, "no_such_field", 1.0));
    // Values are not converted between types: "yes" does not become true, nor 3 the text "3".
    EXPECT_FALSE(set_element_field(el, "bold", QString("yes")));
    EXPECT_FALSE(set_element_field(el, "text", 3));
    EXPECT_EQ(el, before);
}

// Lines and rectangles have no source section. Texts and barcodes get the format section unless
// their source is "static", so the unknown source "odd" gets it too. It follows the text section
// but comes before the barcode section. An image bound to a field has none.
TEST(PropertiesSections, OrderPerElementType)
{
    using S = ElementSection;
    struct Case {
        const char* type;
        const char* source;
        std::vector<S> sections;
    };
    const Case cases[] = {
        /* 0 */ { "text", "static", { S::Source, S::Text, S::Geometry } },
        /* 1 */ { "text", "field", { S::Source, S::Text, S::Format, S::Geometry } },
        /* 2 */ { "text", "mixed", { S::Source, S::Text, S::Format, S::Geometry } },
        /* 3 */ { "barcode", "static", { S::Source, S::Barcode, S::Geometry } },
        /* 4 */ { "barcode", "field", { S::Source, S::Format, S::Barcode, S::Geometry } },
        /* 5 */ { "image", "field", { S::Source, S::Geometry } },
        /* 6 */ { "line", "static", { S::Lines, S::Geometry } },
        /* 7 */ { "rect", "static", { S::Lines, S::Geometry } },
        /* 8 */ { "text", "odd", { S::Source, S::Text, S::Format, S::Geometry } },
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(element_sections(cases[i].type, cases[i].source), cases[i].sections) << "case " << i;
}

// Whole sizes show no decimals, even when set from 40.0, while 57.5 keeps its fraction.
TEST(PropertiesTemplate, SizeTextInGeneralForm)
{
    Template t;
    t.width = 50;
    t.height = 30;
    t.columns = 3;
    EXPECT_EQ(template_size_text(t), QString::fromUtf8("50 × 30 מ\"מ"));
    t.width = 57.5;
    t.height = 40.0;
    EXPECT_EQ(template_size_text(t), QString::fromUtf8("57.5 × 40 מ\"מ"));
}

// The row is columns * width plus a gap between neighbouring columns: 2 * 52.75 + 3 = 108.5. It is
// too wide only when it exceeds the maximum by more than 0.5. At 300 dpi the maximum is 105.6, so
// 106 still fits and 106.2 does not.
TEST(PropertiesStock, RowWidthNotePerResolution)
{
    struct Case {
        int dpi;
        int columns;
        double width;
        bool too_wide;
        const char* row;
        const char* max;
    };
    const Case cases[] = {
        /* 0 */ { 203, 1, 50, false, "50", "108" },
        /* 1 */ { 203, 2, 50, false, "103", "108" },
        /* 2 */ { 203, 2, 52.75, false, "108.5", "108" }, // 0.5 over still fits
        /* 3 */ { 203, 2, 53, true, "109", "108" },
        /* 4 */ { 300, 2, 51.5, false, "106", "105.6" },
        /* 5 */ { 300, 2, 51.6, true, "106.2", "105.6" },
        /* 6 */ { 600, 2, 52.75, false, "108.5", "108" },
        /* 7 */ { 600, 2, 53, true, "109", "108" },
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        Template t;
        t.dpi = cases[i].dpi;
        t.columns = cases[i].columns;
        t.width = cases[i].width;
        t.col_gap = 3.0;
        // A zero margin keeps the expected row widths down to columns and gaps.
        t.side_margin = 0.0;
        const StockNote note = stock_note(t);
        const QString text = QString::fromUtf8("שורה: ") + cases[i].row + QString::fromUtf8(" מ\"מ מתוך ") + cases[i].max
            + QString::fromUtf8(" מקסימום. מודדים בסרגל על הגליל; הרווח בין שורות הוא מה שהחיישן מזהה.");
        EXPECT_EQ(note.too_wide, cases[i].too_wide) << "case " << i;
        // The warning sign is the only difference in the text. The widths and the advice stay the
        // same.
        EXPECT_EQ(note.text, cases[i].too_wide ? QString::fromUtf8("⚠ ") + text : text) << "case " << i;
    }
}

QStringList texts(const Choices& choices)
{
    QStringList out;
    for (const auto& entry : choices.entries) out << entry.text;
    return out;
}

// The printer list starts with the placeholder, then the installed printers. The route list has a
// fixed order: automatic, driver, TSPL, ZPL. The label of the automatic entry also names the route
// it would take, which depends on the printer's name.
TEST(PropertiesTemplate, PrinterAndRouteChoices)
{
    const QString pick = QString::fromUtf8("— בחר מדפסת —");
    // No printers, none chosen, automatic route.
    Choices printers = printer_entries({}, "");
    EXPECT_EQ(texts(printers), QStringList { pick });
    EXPECT_EQ(printers.current, 0);
    Choices routes = route_entries("", "auto");
    EXPECT_EQ(texts(routes),
        (QStringList { QString::fromUtf8("אוטומטי · Driver (CUPS)"), "Driver (CUPS)", QString::fromUtf8("RAW · TSPL"),
            QString::fromUtf8("RAW · ZPL") }));
    EXPECT_EQ(routes.current, 0);

    // Two printers, the second the default with "tsc" in its name, chosen with the route "zpl".
    const PrinterList two { { "Office Laser", "TSC TE210" }, "TSC TE210" };
    printers = printer_entries(two, "TSC TE210");
    EXPECT_EQ(texts(printers), (QStringList { pick, "Office Laser", QString::fromUtf8("★ TSC TE210") }));
    EXPECT_EQ(printers.current, 2);
    // The star marks the default printer in the shown text only. The data keeps the plain name.
    EXPECT_EQ(printers.entries[2].data, "TSC TE210");
    routes = route_entries("TSC TE210", "zpl");
    // The label follows the printer's name and the selection follows the route passed in, so the
    // first entry says TSPL while ZPL is current.
    EXPECT_EQ(routes.entries[0].text, QString::fromUtf8("אוטומטי · RAW · TSPL"));
    EXPECT_EQ(routes.current, 3);

    // A printer that is not installed stays, marked, and chosen; case counts.
    printers = printer_entries(two, "Zebra ZD220");
    EXPECT_EQ(printers.entries.back().text, QString::fromUtf8("Zebra ZD220 (לא מחוברת)"));
    EXPECT_EQ(printers.entries.back().data, "Zebra ZD220");
    // The placeholder and two installed printers fill 0 to 2, so the added entry is at 3.
    EXPECT_EQ(printers.current, 3);
    EXPECT_EQ(route_entries("Zebra ZD220", "auto").entries[0].text, QString::fromUtf8("אוטומטי · RAW · ZPL"));
    // "office laser" does not match "Office Laser" and is added as a missing printer: 1 + 2 + 1 =
    // 4 entries.
    EXPECT_EQ(printer_entries(two, "office laser").entries.size(), 4u);

    // The placeholder chosen: the route stays the template's own.
    routes = route_entries("", "tspl");
    EXPECT_EQ(routes.entries[0].text, QString::fromUtf8("אוטומטי · Driver (CUPS)"));
    EXPECT_EQ(routes.current, 2);
    // An unknown route falls back to the automatic entry.
    EXPECT_EQ(route_entries("", "bogus").current, 0);
}

TEST(PropertiesFormat, DateEntriesShowTodayInEachForm)
{
    // A fixed day keeps the test independent of the clock. Its one-digit day and month differ, so
    // lost zero padding or swapped parts would show.
    const QDate day(2025, 3, 5);
    EXPECT_EQ(date_entry_text("dd/MM/yyyy", day), "dd/MM/yyyy   (05/03/2025)");
    EXPECT_EQ(date_entry_text("dd.MM.yy", day), "dd.MM.yy   (05.03.25)");
    EXPECT_EQ(date_entry_text("dd/MM/yy", day), "dd/MM/yy   (05/03/25)");
    EXPECT_EQ(date_entry_text("dd/MM", day), "dd/MM   (05/03)");
    EXPECT_EQ(date_entry_text("yyyy-MM-dd", day), "yyyy-MM-dd   (2025-03-05)");
}

} // namespace
