/*
 * Tests the steps that turn a typed name and a table's headers into a new project: the file path,
 * the fields with their samples, and the field that holds the number of copies. They are
 * independent functions, each driven by plain input and compared with a full result.
 */
#include "core/dialogs/new_project.h"

#include <QDateTime>
#include <gtest/gtest.h>

using namespace orvanta;

TEST(NewProject, FileNameFromTypedName)
{
    // Forbidden characters go first and white space at the ends after them: case 4 becomes a
    // letter and a blank, then the letter alone. If nothing is left the default name is used. Dots
    // are kept, so case 9 is four dots plus the extension.
    struct Case {
        const char* typed;
        const char* file;
    } cases[] = {
        /*0*/ { "", "פרויקט חדש.tvlx" },
        /*1*/ { "   ", "פרויקט חדש.tvlx" },
        /*2*/ { " חלב 3/5 ", "חלב 35.tvlx" },
        /*3*/ { "a/b:c", "abc.tvlx" },
        /*4*/ { "א ?", "א.tvlx" },
        /*5*/ { "\\/:*?\"<>|", "פרויקט חדש.tvlx" }, // nothing left: not a hidden ".tvlx"
        /*6*/ { " ? ", "פרויקט חדש.tvlx" },
        /*7*/ { "מעדנייה - v2.1", "מעדנייה - v2.1.tvlx" },
        /*8*/ { "\u00a0דלי\u2003", "דלי.tvlx" }, // Unicode white space at both ends
        /*9*/ { "../..", ".....tvlx" }, // no way out of the folder
    };
    for (const auto& c : cases)
        EXPECT_EQ(project_file_name(QStringLiteral("/data/Projects"), QString::fromUtf8(c.typed)),
            QStringLiteral("/data/Projects/") + QString::fromUtf8(c.file))
            << c.typed;
    EXPECT_EQ(project_file_name(QStringLiteral("/data/Projects/"), QStringLiteral("x")),
        QStringLiteral("/data/Projects/x.tvlx"))
        << "one separator between folder and name";
}

TEST(NewProject, CopiesField)
{
    // The wording decides, not the field order: case 1 picks the second field. Blanks at the ends
    // are ignored for the match but kept in the result (case 3), and the all-capital spellings in
    // case 4 match nothing.
    struct Case {
        std::vector<const char*> names;
        const char* copies;
    } cases[] = {
        /*0*/ { { "מוצר", "מחיר", "כמות" }, "כמות" },
        /*1*/ { { "qty", "Copies" }, "Copies" },
        /*2*/ { { "שם", "Qty", "copies" }, "copies" },
        /*3*/ { { "כמות ", "מחיר" }, "כמות " },
        /*4*/ { { "QTY", "כמויות", "COPIES" }, "" },
        /*5*/ { { "עותקים", "x" }, "עותקים" },
        /*6*/ { {}, "" },
    };
    for (const auto& c : cases) {
        std::vector<FieldDef> fields;
        for (const char* name : c.names)
            fields.push_back(FieldDef { QString::fromUtf8(name), {}, {} });
        EXPECT_EQ(copies_field_of(fields), QString::fromUtf8(c.copies));
    }
}

TEST(NewProject, FieldsFromHeaders)
{
    Record first;
    // The first header gets no value here, so its sample must come out empty.
    first.set(QStringLiteral("מחיר"), 12.5);
    first.set(QStringLiteral("תאריך"), Value(QDate(2026, 3, 4)));
    const auto fields = fields_from_headers(
        { QStringLiteral("מוצר"), QStringLiteral("מחיר"), QStringLiteral("תאריך") }, first);
    const std::vector<FieldDef> expected {
        { QStringLiteral("מוצר"), QStringLiteral("מוצר"), QString() },
        { QStringLiteral("מחיר"), QStringLiteral("מחיר"), QStringLiteral("12.5") },
        { QStringLiteral("תאריך"), QStringLiteral("תאריך"), QStringLiteral("04/03/2026") },
    };
    EXPECT_EQ(fields, expected);
}
