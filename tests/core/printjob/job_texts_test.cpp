/*
 * Compares the texts shown around a print job, letter by letter, with the expected Hebrew strings:
 * the summary and button, the file header, notes, error reports and the message after sending.
 * Totals are computed first and handed to the text functions, so the summary and the button show
 * the same number. The search filter for product names is checked here too.
 */
#include "core/printjob/job_texts.h"

#include <gtest/gtest.h>

using namespace orvanta;

TEST(JobTexts, SummaryAndPrintButton)
{
    // The roll rows are the labels divided by the columns, rounded up: 7 labels in 3 columns take
    // 3 rows. With no labels the button loses its number, but the summary still shows its zeros.
    struct Case {
        // The second number of each choice is its copies; case 0 adds up 2 + 5 + 1 = 8 labels.
        std::vector<RowChoice> chosen;
        // The part about roll rows appears from two columns up; 0 is treated like 1 and leaves it
        // out.
        int columns;
        const char* summary;
        const char* button;
    } cases[] = {
        /*0*/ { { { 0, 2 }, { 4, 5 }, { 9, 1 } }, 2, "נבחרו 3 מוצרים · 8 מדבקות · 4 שורות בגליל",
            "  הדפס 8 מדבקות" },
        /*1*/ { {}, 1, "נבחרו 0 מוצרים · 0 מדבקות", "  הדפס" },
        /*2*/ { {}, 2, "נבחרו 0 מוצרים · 0 מדבקות · 0 שורות בגליל", "  הדפס" },
        /*3*/ { { { 0, 7 } }, 3, "נבחרו 1 מוצרים · 7 מדבקות · 3 שורות בגליל", "  הדפס 7 מדבקות" },
        /*4*/ { { { 0, 7 } }, 1, "נבחרו 1 מוצרים · 7 מדבקות", "  הדפס 7 מדבקות" },
        /*5*/ { { { 0, 7 } }, 0, "נבחרו 1 מוצרים · 7 מדבקות", "  הדפס 7 מדבקות" },
        // counts are plain digits, and copies near the clamp still add up without wrapping
        /*6*/
        { { { 0, 1000000 }, { 1, 1000000 }, { 2, 1000000 } }, 2,
            "נבחרו 3 מוצרים · 3000000 מדבקות · 1500000 שורות בגליל", "  הדפס 3000000 מדבקות" },
    };
    for (const auto& c : cases) {
        const std::int64_t labels = label_total(c.chosen);
        EXPECT_EQ(summary_text(qsizetype(c.chosen.size()), labels, c.columns), QString::fromUtf8(c.summary));
        EXPECT_EQ(print_button_text(labels), QString::fromUtf8(c.button));
    }
    // 2,147,483,647 copies per row would wrap a 32-bit sum after two rows
    EXPECT_EQ(label_total({ { 0, 2147483647 }, { 1, 2147483647 } }), 4294967294LL);
}

// Only the ends of the query are trimmed, no-break spaces included. Letter case and inner blanks
// must match exactly, so "a  b" with two blanks does not find "a b". A query that is empty after
// trimming shows every name.
TEST(JobTexts, SearchIsAnExactRunOfTheTrimmedQuery)
{
    struct Case {
        const char* name;
        const char* query;
        bool shown;
    } cases[] = {
        /*0*/ { "cab", " ab ", true },
        /*1*/ { "AB", " ab ", false },
        /*2*/ { "גבינה צהובה", "צהוב", true },
        /*3*/ { "anything", "", true },
        /*4*/ { "anything", " \u00a0\t", true },
        /*5*/ { "", "x", false },
        /*6*/ { "a b", "a  b", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(name_matches(QString::fromUtf8(c.name), QString::fromUtf8(c.query)), c.shown)
            << c.name << " / " << c.query;
}

TEST(JobTexts, HeaderNotesAndMessages)
{
    EXPECT_EQ(subtitle_text(QStringLiteral("C:\\data\\מוצרים.xlsx"), 1234),
        QStringLiteral("מוצרים.xlsx · 1,234 שורות נתונים"));
    EXPECT_EQ(
        subtitle_text(QStringLiteral("/home/shop/a/b.csv"), 7), QStringLiteral("b.csv · 7 שורות נתונים"));
    // Both kinds of slash end a folder name, whatever system the test runs on, so the name starts
    // after the last of either.
    EXPECT_EQ(subtitle_text(QStringLiteral("rel/x\\y.csv"), 1234567),
        QStringLiteral("y.csv · 1,234,567 שורות נתונים"));
    EXPECT_EQ(copies_note(QStringLiteral("כמות")), QStringLiteral("כמות ברירת מחדל: מעמודת \"כמות\""));
    // With no copies column the note names the default of 1 and tells the user how to mark a row.
    EXPECT_EQ(copies_note(QString()),
        QStringLiteral("כמות ברירת מחדל: 1. הקלד כמות בעמודה \"עותקים\" כדי לסמן שורה."));
    EXPECT_EQ(
        range_error_text(QStringLiteral("3;4")), QStringLiteral("לא הבנתי את \"3;4\". כתוב למשל: 2-15, 20"));
    // No missing rows gives an empty text instead of a sentence about zero.
    EXPECT_EQ(missing_rows_note(0), QString());
    EXPECT_EQ(missing_rows_note(11), QStringLiteral("11 מספרי שורות לא נמצאו (ריקות או מחוץ לטווח)"));
    EXPECT_EQ(large_print_text(301), QStringLiteral("להדפיס 301 מדבקות?"));
    EXPECT_EQ(route_label(QStringLiteral("tspl")), QStringLiteral("RAW · TSPL"));
}

TEST(JobTexts, ReportListsTwelveRowsThenCountsTheRest)
{
    EXPECT_EQ(
        issue_line(QStringLiteral("7"), { QStringLiteral("\"שם\" ריק"), QStringLiteral("\"מחיר\" ריק") }),
        QStringLiteral("שורה 7: \"שם\" ריק, \"מחיר\" ריק"));
    EXPECT_EQ(issues_text(2, 5),
        QStringLiteral(
            "ב-2 מתוך 5 השורות שנבחרו יש ערכים ריקים או לא תקינים.\nהמדבקות שלהן יודפסו בלי הערכים האלה."));
    QStringList lines;
    for (int i = 1; i <= 13; ++i)
        lines << QStringLiteral("שורה %1: x").arg(i);
    const QString thirteen = issues_details(lines);
    // The count is 13 again, but not the same 13: twelve rows are listed and the last line counts
    // the one left over.
    EXPECT_EQ(thirteen.split(u'\n').size(), 13);
    EXPECT_TRUE(thirteen.endsWith(QStringLiteral("שורה 12: x\n…ועוד 1 שורות")));
    // Exactly twelve lines still fit, so the text is the plain list without a closing count.
    lines.removeLast();
    EXPECT_EQ(issues_details(lines), lines.join(u'\n'));
}

TEST(JobTexts, SentNote)
{
    EXPECT_EQ(sent_note(8, QStringLiteral("TSC TE210"), QStringLiteral("RAW · TSPL"), 0),
        QStringLiteral("✓ נשלחו 8 מדבקות ל-TSC TE210 · RAW · TSPL"));
    // The last argument counts rows with missing values; at 0, as above, that part of the note is
    // left out.
    EXPECT_EQ(sent_note(8, QStringLiteral("Office"), QStringLiteral("Driver (CUPS)"), 13),
        QStringLiteral("✓ נשלחו 8 מדבקות ל-Office · Driver (CUPS) · 13 שורות עם ערכים חסרים"));
}
