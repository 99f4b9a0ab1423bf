/*
 * Pins the exact wording of the designer window's titles, notes and questions, one call per text.
 * The functions under test take plain values and return a finished string, so each test compares
 * whole strings, punctuation and line breaks included. Optional errors choose between two
 * wordings.
 */
#include "core/designer/window_text.h"

#include <gtest/gtest.h>

namespace orvanta {
namespace {

TEST(WindowText, TitlesCarryTheDirtyMarkOnlyWhileDirty)
{
    EXPECT_EQ(project_window_title("חנות", false, "אורבנטה"), QStringLiteral("חנות — אורבנטה"));
    // The mark belongs to the project name: it stands before the dash in the title, but at the end
    // of the button text.
    EXPECT_EQ(project_window_title("חנות", true, "אורבנטה"), QStringLiteral("חנות • — אורבנטה"));
    EXPECT_EQ(project_button_text("חנות", false), QStringLiteral("‹ חנות"));
    EXPECT_EQ(project_button_text("חנות", true), QStringLiteral("‹ חנות •"));
    EXPECT_EQ(welcome_window_title("אורבנטה", "מבית Tarvel"), QStringLiteral("אורבנטה · מבית Tarvel"));
}

TEST(WindowText, NotesAndQuestions)
{
    EXPECT_EQ(load_note(std::nullopt, 1234), QStringLiteral("נטענו 1,234 שורות"));
    EXPECT_EQ(load_note(std::nullopt, 0), QStringLiteral("נטענו 0 שורות"));
    EXPECT_EQ(load_note(std::nullopt, 1000000), QStringLiteral("נטענו 1,000,000 שורות"));
    // A non-empty error replaces the whole count note, so the row count passed with it does not
    // appear.
    EXPECT_EQ(load_note(QStringLiteral("קובץ הנתונים לא נמצא"), 0), QStringLiteral("⚠ קובץ הנתונים לא נמצא"));
    // An empty error text is no error.
    EXPECT_EQ(load_note(QString(), 5), QStringLiteral("נטענו 5 שורות"));
    EXPECT_EQ(search_not_found_note("חלב"), QStringLiteral("\"חלב\" לא נמצא בנתונים"));
    EXPECT_EQ(discard_question_text("חנות"), QStringLiteral("לשמור את השינויים בפרויקט \"חנות\"?"));
    EXPECT_EQ(open_failed_text("הקובץ אינו פרויקט אורבנטה"),
        QStringLiteral("לא ניתן לפתוח את הפרויקט:\nהקובץ אינו פרויקט אורבנטה"));
}

TEST(WindowText, PreviewDescriptionCountsTemplates)
{
    // Reads as the Hebrew abbreviation for millimetres and a middle dot, with blanks around them.
    // The caller passes a bare size, so the function adds the unit.
    const QString separator = QString::fromUtf16(u" \u05DE\"\u05DE \u00B7 ");
    EXPECT_EQ(
        preview_description("50×30", 1), QStringLiteral("50×30") + separator + QStringLiteral("1 תבנית"));
    EXPECT_EQ(
        preview_description("50×30", 2), QStringLiteral("50×30") + separator + QStringLiteral("2 תבניות"));
}

TEST(WindowText, PrintTexts)
{
    // Only the label count and the printer are passed; the 5 rows in the text come from the
    // function itself.
    EXPECT_EQ(calibration_question(10, "TSC TE200"),
        QStringLiteral("להדפיס 10 מדבקות כיול (5 שורות) ל-TSC TE200?\n\nבדוק: המסגרת צריכה להיות במרכז כל מדבקה, "
                       "ובאותו מקום בכל השורות.\nזזה לצד → תקן \"שוליים\" או היסט X.   זזה בהדרגה למטה/למעלה → "
                       "כייל חיישן ובדוק את \"רווח בין שורות\"."));
    struct Case {
        int copies, columns;
        long long rows;
        const char* want;
    };
    // The columns decide whether rows are told, not the row count: case 0 has three rows and hides
    // them, case 2 has one and shows it.
    const Case cases[] = {
        { 3, 1, 3, "✓ נשלח ל-TSC · RAW · TSPL · 3 מדבקות" }, // 0: one column: no rows figure
        { 7, 3, 3, "✓ נשלח ל-TSC · RAW · TSPL · 7 מדבקות · 3 שורות" }, // 1
        { 1, 2, 1, "✓ נשלח ל-TSC · RAW · TSPL · 1 מדבקות · 1 שורות" }, // 2
    };
    for (const Case& c : cases)
        EXPECT_EQ(test_print_note("TSC", "RAW · TSPL", c.copies, c.columns, c.rows), QString::fromUtf8(c.want));
    EXPECT_EQ(print_without_rows_question(std::nullopt),
        QStringLiteral("לפרויקט עדיין לא מחובר קובץ אקסל / CSV.\n\nלחבר קובץ עכשיו?"));
    EXPECT_EQ(print_without_rows_question(QStringLiteral("הקובץ לא נמצא")),
        QStringLiteral("לא ניתן לקרוא את קובץ הנתונים:\nהקובץ לא נמצא\n\nלחבר קובץ עכשיו?"));
}

} // namespace
} // namespace orvanta
