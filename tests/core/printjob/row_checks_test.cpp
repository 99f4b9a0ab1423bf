/*
 * Feeds small templates and single records to row_issues and compares the problems it lists, in
 * order, with the expected Hebrew texts. Templates and records are described as plain tables and
 * built by helpers, so each case shows just what matters to it. Messages about rejected barcodes
 * are taken from the encoder itself, which keeps the tests independent of its wording. Wrong check
 * digits have their own test, and the last one makes sure the check leaves its input as it was.
 */
#include "core/printjob/row_checks.h"

#include "core/barcode/barcode.h"
#include "core/model/model.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <vector>

using namespace orvanta;

namespace {

// One element in a row of a test table. Fields that don't matter to a case still need a value,
// since the table fills them by position.
struct ElementSpec {
    const char* type;
    // Decides which of the next two fields counts: "field" looks at the field name, "mixed" at the
    // tokens inside the text, and "static" at the text itself.
    const char* source;
    const char* field;
    const char* text;
    // Silences empty values of field and mixed elements, but neither a blank fixed barcode nor a
    // value that is present and bad.
    bool hide_empty;
    const char* symbology;
};

Template template_of(const std::vector<ElementSpec>& specs)
{
    Template t;
    for (const ElementSpec& spec : specs) {
        // Every element is a new object, because the template holds pointers and a shared one
        // would take the values of the last spec.
        auto e = std::make_shared<Element>();
        e->type = QString::fromUtf8(spec.type);
        e->source = QString::fromUtf8(spec.source);
        e->field = QString::fromUtf8(spec.field);
        e->text = QString::fromUtf8(spec.text);
        e->hide_empty = spec.hide_empty;
        e->symbology = QString::fromUtf8(spec.symbology);
        t.elements.push_back(e);
    }
    return t;
}

// A key left out of the entries is absent from the record, which is not the same as present and
// empty: a field element reports both, while a token in mixed text reports only a key that exists.
Record record_of(const std::vector<std::pair<const char*, Value>>& entries)
{
    Record record;
    for (const auto& [key, value] : entries)
        record.set(QString::fromUtf8(key), value);
    return record;
}

QStringList texts(const std::vector<const char*>& items)
{
    QStringList out;
    for (const char* item : items)
        out << QString::fromUtf8(item);
    return out;
}

// Runs the real encoder and returns its complaint, or an empty text when the value is accepted.
// The encoded result itself is dropped.
QString encoder_message(const Value& raw, const char* symbology)
{
    try {
        encode(raw, QString::fromUtf8(symbology));
    } catch (const BarcodeError& error) {
        return error.message();
    }
    return QString();
}

} // namespace

// A field is reported once, at the first element that uses it. In case 15 the mixed text comes
// first, so the price is listed before the name although a later element binds the price directly.
// Within one mixed text the order is that of the tokens, not of the record.
TEST(RowIssues, ReportsEachProblemOnceInElementOrder)
{
    // Empty means none, missing or nothing but blanks, a no-break space included; 0, 0.0 and false
    // are values. The prefix "today+" is cut off in either letter case and the rest is looked up,
    // so "{{TODAY+ ימים}}" checks the field after the plus sign. With a minus sign the whole token
    // is the key, and since the record has no such key nothing is reported.
    struct Case {
        const char* name;
        std::vector<ElementSpec> elements;
        std::vector<std::pair<const char*, Value>> record;
        std::vector<const char*> expected;
    } cases[] = {
        /*0*/ { "no elements", {}, { { "מחיר", "" } }, {} },
        /*1*/
        { "static texts, lines and frames",
            { { "text", "static", "", "", false, "auto" }, { "line", "static", "", "", false, "auto" },
                { "rect", "static", "", "", false, "auto" } },
            {}, {} },
        /*2*/
        { "fixed barcode of blanks", { { "barcode", "static", "", "   ", false, "auto" } }, {},
            { "ברקוד קבוע ריק" } },
        /*3*/
        { "fixed barcode with letters is not encoded", { { "barcode", "static", "", "abc", false, "ean13" } },
            {}, {} },
        /*4*/
        { "fixed barcode ignores hide_empty", { { "barcode", "static", "", "", true, "auto" } }, {},
            { "ברקוד קבוע ריק" } },
        /*5*/
        { "empty text value", { { "text", "field", "שם", "", false, "auto" } }, { { "שם", "" } },
            { "\"שם\" ריק" } },
        /*6*/
        { "value of blanks and a no-break space is empty", { { "text", "field", "שם", "", false, "auto" } },
            { { "שם", " \t\u00a0" } }, { "\"שם\" ריק" } },
        /*7*/
        { "none value is empty", { { "image", "field", "תמונה", "", false, "auto" } },
            { { "תמונה", Value() } }, { "\"תמונה\" ריק" } },
        /*8*/
        { "missing key counts as empty", { { "text", "field", "מחיר", "", false, "auto" } },
            { { "שם", "x" } }, { "\"מחיר\" ריק" } },
        /*9*/
        { "zero is a value", { { "text", "field", "מחיר", "", false, "auto" } }, { { "מחיר", 0 } }, {} },
        /*10*/
        { "0.0 and false are values",
            { { "text", "field", "א", "", false, "auto" }, { "text", "field", "ב", "", false, "auto" } },
            { { "א", 0.0 }, { "ב", false } }, {} },
        /*11*/
        { "zero given to the barcode encoder as a number",
            { { "barcode", "field", "ברקוד", "", false, "auto" } }, { { "ברקוד", 0 } }, {} },
        /*12*/
        { "hide_empty silences an empty field", { { "barcode", "field", "ברקוד", "", true, "auto" } },
            { { "ברקוד", "" } }, {} },
        /*13*/
        { "element without a field name adds nothing", { { "text", "field", "", "", false, "auto" } }, {},
            {} },
        /*14*/
        { "two elements on one empty field: once",
            { { "text", "field", "שם", "", false, "auto" }, { "text", "field", "מחיר", "", false, "auto" },
                { "text", "field", "שם", "", false, "auto" } },
            { { "שם", "" }, { "מחיר", "" } }, { "\"שם\" ריק", "\"מחיר\" ריק" } },
        /*15*/
        { "field element and mixed text on one field: once, at the first",
            { { "text", "mixed", "", "{{מחיר}} ₪", false, "auto" },
                { "text", "field", "שם", "", false, "auto" },
                { "text", "field", "מחיר", "", false, "auto" } },
            { { "שם", "" }, { "מחיר", " " } }, { "\"מחיר\" ריק", "\"שם\" ריק" } },
        /*16*/
        { "today+field checks the field",
            { { "text", "mixed", "", "בתוקף עד {{today+ימים}}", false, "auto" } }, { { "ימים", "" } },
            { "\"ימים\" ריק" } },
        /*17*/
        { "TODAY+ with a blank after the plus sign",
            { { "text", "mixed", "", "{{TODAY+ ימים}}", false, "auto" } }, { { "ימים", "" } },
            { "\"ימים\" ריק" } },
        /*18*/
        { "today- is looked up whole", { { "text", "mixed", "", "{{today-ימים}}", false, "auto" } },
            { { "ימים", "" } }, {} },
        /*19*/
        { "token missing from the record adds nothing",
            { { "text", "mixed", "", "{{today}} {{counter}} {{אין}}", false, "auto" } }, { { "שם", "" } },
            {} },
        /*20*/
        { "mixed text with hide_empty is skipped whole",
            { { "text", "mixed", "", "{{שם}} {{מחיר}}", true, "auto" } }, { { "שם", "" }, { "מחיר", "" } },
            {} },
        /*21*/
        { "mixed tokens in token order", { { "text", "mixed", "", "{{ב}} {{א}} {{ב}}", false, "auto" } },
            { { "א", "" }, { "ב", "" } }, { "\"ב\" ריק", "\"א\" ריק" } },
        /*22*/
        { "a mixed barcode never reaches the encoder",
            { { "barcode", "mixed", "", "{{שם}}", false, "ean13" } }, { { "שם", "abc" } }, {} },
        /*23*/
        { "a non-empty value of a text element adds nothing",
            { { "text", "field", "שם", "", false, "ean13" } }, { { "שם", "abc" } }, {} },
    };
    for (const Case& c : cases) {
        const Template t = template_of(c.elements);
        const Record rec = record_of(c.record);
        // Compares whole lists, so an extra problem, a repeated one or a changed order fails the
        // case.
        EXPECT_EQ(row_issues(t, rec), texts(c.expected)) << c.name;
    }
}

// The value is present but can't be encoded, so the row line must quote the encoder's reason in
// brackets. Hiding empty values has no effect here, as case 1 shows.
TEST(RowIssues, RejectedBarcodeCarriesTheEncoderMessage)
{
    struct Case {
        const char* name;
        const char* symbology;
        bool hide_empty;
        Value value;
    } cases[] = {
        /*0*/ { "letters as EAN-13", "ean13", false, "12ab" },
        /*1*/ { "hide_empty does not hide a bad value", "ean13", true, "12ab" },
        /*2*/ { "wrong length for EAN-8", "ean8", false, "123" },
        /*3*/ { "empty symbology means auto", "", false, "שלום" },
    };
    for (const Case& c : cases) {
        // The encoder is asked directly with "auto" where the element's symbology is empty; equal
        // messages then prove that row_issues makes the same substitution.
        const QString message = encoder_message(c.value, *c.symbology ? c.symbology : "auto");
        // If the encoder accepted the value there would be no message to look for, so the test
        // stops here instead of comparing against an empty one.
        ASSERT_FALSE(message.isEmpty()) << c.name << ": the encoder must reject this value";
        const Template t = template_of({ { "barcode", "field", "ברקוד", "", c.hide_empty, c.symbology } });
        const Record rec = record_of({ { "ברקוד", c.value } });
        EXPECT_EQ(row_issues(t, rec), QStringList { QStringLiteral("ברקוד לא תקין (") + message + ")" })
            << c.name;
    }
}

// A code whose last digit is not its GS1 check digit prints as given but no scanner reads it: the
// row is reported with the digit it needs. The expected digits were worked out by hand.
TEST(RowIssues, WrongCheckDigitIsReportedRightOneIsNot)
{
    // Builds the expected single problem from the digit that should have been there.
    const auto wrong = [](const char* needed) {
        return QStringList { QStringLiteral("ספרת הביקורת של הברקוד שגויה (צריכה להיות ") + needed + ")" };
    };
    // In EAN-13 the first twelve digits are weighted 1 and 3 in turn. For 729000000001 that gives
    // 7 + 2 * 3 + 9 + 1 * 3 = 25, and 5 more reach the next ten, so a code ending in 7 is reported
    // as needing 5. EAN-8 starts with the weight 3: 9638507 sums to 86 and needs 4.
    struct Case {
        const char* name;
        const char* symbology;
        bool hide_empty;
        // Sheets deliver codes as text, integers or floats, and each must come down to the same
        // digits before the check. Twelve digits carry no check digit yet, so there is nothing to
        // be wrong.
        Value value;
        QStringList expected;
    } cases[] = {
        /*0*/ { "EAN-13 text, wrong", "auto", false, "7290000000017", wrong("5") },
        /*1*/ { "EAN-13 text, right", "auto", false, "7290000000015", {} },
        /*2*/ { "a number from a sheet, wrong", "auto", false, std::int64_t(7290000000017), wrong("5") },
        /*3*/ { "a whole float from a sheet, wrong", "", false, 2900123020735.0, wrong("3") },
        /*4*/ { "twelve digits get their check digit", "auto", false, "729000000001", {} },
        /*5*/ { "spaces between the digits", "ean13", false, "400 6381 33393 2", wrong("1") },
        /*6*/ { "EAN-8, right", "ean8", false, "96385074", {} },
        /*7*/ { "EAN-8, wrong", "auto", false, "96385070", wrong("4") },
        /*8*/ { "hide_empty does not hide it", "auto", true, "7290000000017", wrong("5") },
        /*9*/ { "Code 128 has no such digit", "code128", false, "7290000000017", {} },
        /*10*/ { "Arabic-Indic digits, right", "auto", false, "٧٢٩٠٠٠٠٠٠٠٠١٥", {} },
        /*11*/ { "Arabic-Indic digits, wrong", "auto", false, "٧٢٩٠٠٠٠٠٠٠٠١٧", wrong("5") },
    };
    for (const Case& c : cases) {
        const Template t = template_of({ { "barcode", "field", "ברקוד", "", c.hide_empty, c.symbology } });
        EXPECT_EQ(row_issues(t, record_of({ { "ברקוד", c.value } })), c.expected) << c.name;
    }
    // A fixed barcode's digits are the designer's to see on the canvas, not a row's problem.
    const Template fixed = template_of({ { "barcode", "static", "", "7290000000017", false, "auto" } });
    // The same digits are reported in case 0, where they come from a field.
    EXPECT_TRUE(row_issues(fixed, Record()).isEmpty());
}

TEST(RowIssues, ChangesNeitherTemplateNorRecord)
{
    // One element goes through the barcode encoder and the other through the token lookup, so both
    // paths run on the same input.
    const Template t = template_of({ { "barcode", "field", "ברקוד", "", false, "ean13" },
        { "text", "mixed", "", "{{today+ימים}}", false, "auto" } });
    const Record rec = record_of({ { "ברקוד", "12ab" }, { "ימים", "" } });
    // The content is written out because the template's elements are held by pointer: a copied
    // list of them would point to the same objects and change along with them.
    const auto before = t.to_dict();
    const Record rec_before = rec;
    // Both problems must be found first; a check that stopped early would leave the input
    // unchanged without proving anything.
    ASSERT_EQ(row_issues(t, rec).size(), 2);
    EXPECT_EQ(t.to_dict(), before);
    EXPECT_EQ(rec, rec_before);
}
