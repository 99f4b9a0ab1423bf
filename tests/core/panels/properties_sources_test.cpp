/*
 * Checks how a properties panel offers data sources for an element. The chooser merges table
 * columns with project fields, and the insert menu offers the same kinds of entry together with
 * tokens. Other tests cover the text an element gets when its source is switched, and the line
 * showing a field's value in the current record. What is offered depends on whether a field is
 * bound to a column and whether the headers contain that column.
 */
#include "core/panels/properties_sources.h"

#include <QDate>
#include <gtest/gtest.h>

using namespace orvanta;

namespace {

QString u8(const char* text) { return QString::fromUtf8(text); }

// Takes just the shown texts, so a whole list can be compared at once. A separator appears as an
// empty string.
QStringList texts(const ColumnChoices& choices)
{
    QStringList out;
    for (const auto& entry : choices.entries) out << entry.text;
    return out;
}

// GoogleTest builds a new fixture for each test, so a test may replace the fields without
// affecting the others.
struct ColumnsFixture : ::testing::Test {
    ColumnsFixture()
    {
        project.fields = {
            { "price", "מחיר", "" }, // bound, its column in the table
            { "note", "", "" }, // manual
            { "old", "gone", "" }, // bound to a column the table lacks
        };
    }
    Project project;
    QStringList headers { u8("שם"), u8("מחיר") };
};

TEST_F(ColumnsFixture, ChooserCases)
{
    const QString placeholder = u8("— בחר עמודה —");
    struct Case {
        QStringList headers;
        const char* field;
        int current;
        QStringList texts;
    };
    // "price" has no entry of its own because its column stands for it. The separator takes index
    // 3, which puts "note" at 4, "old" at 5 and an added unknown field at 6.
    const QStringList both { placeholder, u8("A · שם"), u8("B · מחיר"), QString(), u8("שדה ידני · note"),
        u8("⚠ old (העמודה \"gone\" לא נמצאה)") };
    const Case cases[] = {
        /* 0: no table: every field manual, no separator */
        { {}, "", 0, { placeholder, u8("שדה ידני · price"), u8("שדה ידני · note"), u8("שדה ידני · old") } },
        /* 1: field bound to a column in the table opens on the column */ { headers, "price", 2, both },
        /* 2: field whose column is missing opens on its own entry */ { headers, "old", 5, both },
        /* 3: manual field */ { headers, "note", 4, both },
        /* 4: empty field name: the placeholder */ { headers, "", 0, both },
        /* 5: a missing field comes last and current */
        { headers, "ghost", 6, both + QStringList { u8("⚠ ghost (לא קיים)") } },
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const ColumnChoices choices = column_choices(project, cases[i].headers, u8(cases[i].field));
        EXPECT_EQ(texts(choices), cases[i].texts) << "case " << i;
        EXPECT_EQ(choices.current, cases[i].current) << "case " << i;
    }
    const ColumnChoices ghost = column_choices(project, headers, "ghost");
    // An unknown field is still an entry of kind Field, and its value is the bare name without the
    // warning text. A column's value is likewise the header without its letter.
    EXPECT_EQ(ghost.entries.back().kind, ColumnEntry::Kind::Field);
    EXPECT_EQ(ghost.entries.back().value, "ghost");
    EXPECT_EQ(ghost.entries[1].kind, ColumnEntry::Kind::Column);
    EXPECT_EQ(ghost.entries[1].value, u8("שם"));
}

TEST_F(ColumnsFixture, SeparatorOnlyWithHeadersAndListedFields)
{
    // The only field is bound to a column in the table, so it is not listed by itself. The unknown
    // "ghost" is added at the end and brings no separator with it.
    project.fields = { { "price", u8("מחיר"), "" } };
    const ColumnChoices none_listed = column_choices(project, headers, "ghost");
    for (const auto& entry : none_listed.entries) EXPECT_NE(entry.kind, ColumnEntry::Kind::Separator);
}

// Entry 0 is the placeholder, so column i is at entry i + 1. After Z the letters go on with AA and
// AB, as in a spreadsheet: h26 is the 27th column and gets AA.
TEST(PropertiesColumns, LettersPastZ)
{
    Project project;
    QStringList headers;
    for (int i = 0; i < 28; ++i) headers << QString("h%1").arg(i);
    const ColumnChoices choices = column_choices(project, headers, "");
    EXPECT_EQ(choices.entries[1].text, u8("A · h0"));
    EXPECT_EQ(choices.entries[26].text, u8("Z · h25"));
    EXPECT_EQ(choices.entries[27].text, u8("AA · h26"));
    EXPECT_EQ(choices.entries[28].text, u8("AB · h27"));
}

// The result is the element's new text, or nullopt to leave its text alone. Going from "field" to
// "mixed" gives the field's token if a field is named. Going to "static" fills only a barcode
// whose text is blank, with the record's value, and only if the field's column is in the table.
// Typed text such as "729" is kept.
TEST_F(ColumnsFixture, SourceSwitchTable)
{
    Record record;
    // The record is keyed by the field's name, not by the column header.
    record.set("price", Value(QString("12.90")));
    // The manual field has a value too, so case 8 shows that the missing binding, not a missing
    // value, leads to nullopt.
    record.set("note", Value(QString("x")));
    struct Case {
        const char* type;
        const char* from;
        const char* to;
        const char* field;
        const char* text;
        std::optional<QString> result;
    };
    const Case cases[] = {
        /* 0 */ { "text", "field", "mixed", "price", "old", QString("{{price}}") },
        /* 1 */ { "text", "field", "mixed", "", "old", std::nullopt },
        /* 2 */ { "text", "static", "mixed", "price", "typed", std::nullopt },
        /* 3 */ { "text", "field", "static", "price", "", std::nullopt }, // texts keep their static text
        /* 4 */ { "barcode", "field", "static", "price", "   ", QString("12.90") },
        /* 5 */ { "barcode", "mixed", "static", "price", "", QString("12.90") },
        /* 6 */ { "barcode", "field", "static", "price", "729", std::nullopt },
        /* 7 */ { "barcode", "field", "static", "old", " ", std::nullopt }, // column missing
        /* 8 */ { "barcode", "field", "static", "note", "", std::nullopt }, // manual field
        /* 9 */ { "barcode", "field", "static", "", "", std::nullopt },
        /* 10 */ { "barcode", "static", "field", "price", "", std::nullopt },
        /* 11 */ { "text", "field", "field", "price", "a", std::nullopt },
        /* 12 */ { "image", "field", "mixed", "price", "", QString("{{price}}") },
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        Element el { .type = cases[i].type, .source = cases[i].from, .field = cases[i].field, .text = cases[i].text };
        EXPECT_EQ(switched_text(el, cases[i].to, project, headers, record), cases[i].result) << "case " << i;
    }
    // A bound column with no value in the record gives the empty text.
    Element blank { .type = "barcode", .source = "field", .field = "price", .text = "" };
    // An optional holding an empty string differs from nullopt: the column exists, so there is an
    // answer, though it is empty.
    EXPECT_EQ(switched_text(blank, "static", project, headers, Record()), QString(""));
}

QStringList texts(const std::vector<InsertEntry>& entries)
{
    QStringList out;
    for (const auto& entry : entries) out << entry.text;
    return out;
}

// The order is columns, manual fields, tokens, with a separator after each of the first two groups
// when it has entries. Without columns or fields the menu starts directly with the tokens.
TEST(PropertiesInsertMenu, GroupsAndSeparators)
{
    const QStringList tokens { u8("תאריך היום  ·  {{today}}"), u8("היום + 7 ימים  ·  {{today+7}}"),
        u8("שעה נוכחית  ·  {{time}}"), u8("מונה רץ  ·  {{counter}}") };
    Project project;
    EXPECT_EQ(texts(insert_entries(project, {})), tokens);
    EXPECT_EQ(texts(insert_entries(project, { "a" })), QStringList { u8("A · a") } + QStringList { QString() } + tokens);
    // "bound" is in neither of the lists below, with or without headers. The chooser differs:
    // without a table it lists bound fields as manual ones.
    project.fields = { { "manual", "", "" }, { "bound", "zz", "" } };
    EXPECT_EQ(texts(insert_entries(project, {})), QStringList { u8("שדה ידני · manual") } + QStringList { QString() } + tokens);
    EXPECT_EQ(texts(insert_entries(project, { "a" })),
        (QStringList { u8("A · a"), QString(), u8("שדה ידני · manual"), QString() } + tokens));
}

// The number 0 is a value and is shown as such. An empty string, a value of no type and a name the
// record lacks all read as empty.
TEST(PropertiesRecordLine, EmptyOnlyWhenDisplayIsEmpty)
{
    Record record;
    record.set("zero", Value(std::int64_t(0)));
    record.set("blank", Value(QString()));
    record.set("none", Value());
    EXPECT_EQ(record_value_line(record, "zero"), u8("בשורה המוצגת: 0"));
    EXPECT_EQ(record_value_line(record, "blank"), u8("בשורה המוצגת: (ריק)"));
    EXPECT_EQ(record_value_line(record, "none"), u8("בשורה המוצגת: (ריק)"));
    EXPECT_EQ(record_value_line(record, "missing"), u8("בשורה המוצגת: (ריק)"));
}

// Qt menus take a single ampersand as the mark of a shortcut letter, and a doubled one shows as
// one. Existing pairs are doubled as well, so "&&" becomes four.
TEST(PropertiesMenuText, AmpersandsAreDoubled)
{
    EXPECT_EQ(menu_text("A · Salt & Pepper"), "A · Salt && Pepper");
    EXPECT_EQ(menu_text("&&"), "&&&&");
}

} // namespace
