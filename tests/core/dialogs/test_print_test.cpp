/*
 * Checks two test print notes, both empty when there is nothing to tell: no missing values, or
 * fewer than two labels across. Several problems share one closing remark.
 */
#include "core/dialogs/test_print.h"

#include <gtest/gtest.h>

using namespace orvanta;

TEST(TestPrintTexts, WarningAndRollNote)
{
    EXPECT_EQ(missing_values_warning({}), QString());
    EXPECT_EQ(missing_values_warning({ "\"שם\" ריק" }),
        QStringLiteral("⚠ \"שם\" ריק - המדבקה תודפס בלי הערכים האלה"));
    EXPECT_EQ(
        missing_values_warning({ "p1", "p2" }), QStringLiteral("⚠ p1 · p2 - המדבקה תודפס בלי הערכים האלה"));
    EXPECT_EQ(roll_note(1), QString());
    EXPECT_EQ(roll_note(0), QString());
    EXPECT_EQ(roll_note(3), QStringLiteral("גליל של 3 מדבקות לרוחב · כל שורה מודפסת בבת אחת"));
}
