/*
 * Tabulates how a field is guessed to be a barcode or a price. The two guesses are independent, so
 * one field may be both, as in cases 26 and 27. A barcode is recognised by its name or by its
 * sample, while a price sample alone is not enough (case 25).
 */
#include "core/layout/field_kinds.h"

#include <gtest/gtest.h>

using namespace orvanta;

TEST(FieldKinds, GuessesFromNameAndSample)
{
    // Names match by substring, whatever the case, so "Ocean" counts through "ean". Samples match
    // when 7, 8, 12 or 13 digits remain after plain blanks are removed: case 7 leaves 13, case 12
    // leaves 9 and fails. A tab, a no-break space, a hyphen or a point spoils the match. Digits of
    // other scripts count, and case 21 must be measured as seven characters although it takes 14
    // UTF-16 units.
    struct Case {
        const char* name;
        const char* sample;
        bool barcode;
        bool price;
    } cases[] = {
        /*0*/ { "Barcode", "", true, false },
        /*1*/ { "BARCODE_1", "abc", true, false },
        /*2*/ { "EAN", "", true, false },
        /*3*/ { "קוד ברקוד ראשי", "x", true, false },
        /*4*/ { "Ocean", "", true, false },
        /*5*/ { "Mean weight", "", true, false },
        /*6*/ { "קוד", "7290001000007", true, false },
        /*7*/ { "קוד", "729 000 100 000 7", true, false },
        /*8*/ { "קוד", "0000000", true, false },
        /*9*/ { "קוד", "12345678", true, false },
        /*10*/ { "קוד", "123456789012", true, false },
        /*11*/ { "קוד", "1234567890", false, false },
        /*12*/ { "קוד", "123 456 789", false, false },
        /*13*/ { "קוד", "729-0001000007", false, false },
        /*14*/ { "קוד", "72900010.00007", false, false },
        /*15*/ { "קוד", "", false, false },
        /*16*/ { "קוד", "7290001\t000007", false, false },
        /*17*/ { "קוד", "7290001\u00a0000007", false, false },
        /*18*/ { "קוד", "\u0661\u0662\u0663\u0664\u0665\u0666\u0667", true, false }, // Arabic-Indic digits
        /*19*/ { "קוד", "\u00b9\u00b2\u00b3\u2074\u2075\u2076\u2077", true, false }, // superscript digits
        /*20*/ { "קוד", "\u2160\u2161\u2162\u2163\u2164\u2165\u2166", false, false }, // Roman numerals
        /*21*/
        { "קוד", "\U0001D7CE\U0001D7CF\U0001D7D0\U0001D7D1\U0001D7D2\U0001D7D3\U0001D7D4", true,
            false }, // seven characters outside the basic plane
        /*22*/ { "Price", "", false, true },
        /*23*/ { "unit_price", "", false, true },
        /*24*/ { "מחיר לק\"ג", "", false, true },
        /*25*/ { "Cost", "12.90", false, false },
        /*26*/ { "מחיר ברקוד", "", true, true },
        /*27*/ { "price barcode", "", true, true },
        /*28*/ { "", "", false, false },
    };
    for (const Case& c : cases) {
        const FieldDef f { QString::fromUtf8(c.name), QString(), QString::fromUtf8(c.sample) };
        EXPECT_EQ(_looks_barcode(f), c.barcode) << c.name << " / " << c.sample;
        EXPECT_EQ(_looks_price(f), c.price) << c.name << " / " << c.sample;
    }
}
