#include "core/panels/field_rows.h"

#include "core/model/model.h"

#include <gtest/gtest.h>

using namespace orvanta;

namespace {

QString u8(const char* text)
{
    return QString::fromUtf8(text);
}

ElementPtr field_element(const char* field)
{
    return std::make_shared<Element>(Element { .type = "text", .source = "field", .field = u8(field) });
}

ElementPtr mixed_element(const char* text)
{
    return std::make_shared<Element>(Element { .type = "text", .source = "mixed", .text = u8(text) });
}

ElementPtr static_element(const char* text)
{
    return std::make_shared<Element>(Element { .type = "text", .source = "static", .text = u8(text) });
}

Project project_with(
    std::vector<std::vector<ElementPtr>> templates, std::optional<DataSource> ds = std::nullopt)
{
    Project project;
    for (auto& elements : templates) {
        auto t = std::make_shared<Template>();
        t->elements = std::move(elements);
        project.templates.push_back(t);
    }
    project.datasource = std::move(ds);
    return project;
}

DataSource file(const char* path, const char* sheet = "")
{
    return DataSource { u8(path), u8(sheet) };
}

TEST(DataFileLine, ShowsTheFileItsSheetAndRowsOrTheError)
{
    struct Case {
        std::optional<DataSource> ds;
        int n_rows;
        std::optional<QString> error;
        const char* text;
        DataLineTone tone;
        bool reload;
    } cases[] = {
        /* 0 no data source: the error is not shown */
        { std::nullopt, 0, u8("שגיאה"), "+ חבר קובץ אקסל / CSV", DataLineTone::Connect, false },
        /* 1 a data source without a path counts as none */
        { file(""), 5, std::nullopt, "+ חבר קובץ אקסל / CSV", DataLineTone::Connect, false },
        /* 2 only the file name, the sheet and the count */
        { file("/home/shop/data/prices.xlsx", "גיליון1"), 120, std::nullopt,
            "📄 prices.xlsx · גיליון1 · 120 שורות", DataLineTone::Normal, true },
        /* 3 no sheet: no separator for it */
        { file("prices.csv"), 120, std::nullopt, "📄 prices.csv · 120 שורות", DataLineTone::Normal, true },
        /* 4 a Windows path; a large count is not grouped */
        { file("C:\\Shop\\מחירון.xls"), 12345, std::nullopt, "📄 מחירון.xls · 12345 שורות",
            DataLineTone::Normal, true },
        /* 5 zero records */
        { file("a/b.csv"), 0, std::nullopt, "📄 b.csv · 0 שורות", DataLineTone::Normal, true },
        /* 6 an error with a file: the warning form, reload still offered */
        { file("dir/prices.xlsx", "גיליון1"), 0, u8("הקובץ לא נמצא"), "⚠ prices.xlsx · הקובץ לא נמצא",
            DataLineTone::Error, true },
        /* 7 an empty error text is no error */
        { file("prices.csv"), 3, QString(), "📄 prices.csv · 3 שורות", DataLineTone::Normal, true },
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        Project project = project_with({}, cases[i].ds);
        const DataFileLine line = data_file_line(project, cases[i].n_rows, cases[i].error);
        EXPECT_EQ(line.text, u8(cases[i].text)) << "case " << i;
        EXPECT_EQ(line.tone, cases[i].tone) << "case " << i;
        EXPECT_EQ(line.reload_enabled, cases[i].reload) << "case " << i;
    }
}

TEST(UsedFieldNames, GathersBoundFieldsAndMixedTokensOfEveryTemplate)
{
    Project project = project_with({
        { field_element("מחיר"), field_element(""), static_element("{{static}}") },
        { mixed_element("{{ שם }} {{TODAY+ days}} {{today+7}} {{today-later}} {{today}}") },
    });
    const QSet<QString> used = used_field_names(project);
    const QSet<QString> expected { u8("מחיר"), u8("שם"), u8("days"), u8("7"), u8("today-later"),
        u8("today") };
    EXPECT_EQ(used, expected);
}

TEST(FieldRows, WarnsOfMissingColumnsOfUsedFieldsOnly)
{
    // The field names and the columns they are bound to; headers below lack "Price" and "Days".
    const std::vector<FieldDef> fields {
        { u8("מחיר"), u8("Price"), u8("9.90") }, // used by a field element
        { u8("ימים"), u8("Days"), u8("7") }, // used only through a today+ token
        { u8("קוד"), u8("Code"), u8("123") }, // column present
        { u8("יתום"), u8("Gone"), u8("x") }, // used nowhere
        { u8("הערה"), u8(""), u8("") }, // manual field
        { u8("מינוס"), u8("Minus"), u8("m") }, // named only as "today-מינוס", which is no use of it
    };
    const QStringList headers { u8("price"), u8("Code"), u8("Code ") };
    struct Case {
        std::optional<DataSource> ds;
        std::optional<QString> error;
        QStringList headers;
        std::vector<std::pair<const char*, const char*>> second_and_warning; // one pair a field
    } cases[] = {
        /* 0 a loaded file: headers compared exactly ("price" is not "Price") */
        { file("p.csv"), std::nullopt, headers,
            { { "9.90", "העמודה \"Price\" לא נמצאה בקובץ" }, { "7", "העמודה \"Days\" לא נמצאה בקובץ" },
                { "123", "" }, { "לא בשימוש בתבניות · אין עמודה כזו בקובץ", "" }, { "", "" },
                { "לא בשימוש בתבניות · אין עמודה כזו בקובץ", "" } } },
        /* 1 a failed read: no column is checked */
        { file("p.csv"), u8("נכשל"), headers,
            { { "9.90", "" }, { "7", "" }, { "123", "" }, { "x", "" }, { "", "" }, { "m", "" } } },
        /* 2 no data file: headers are not looked at */
        { std::nullopt, std::nullopt, headers,
            { { "9.90", "" }, { "7", "" }, { "123", "" }, { "x", "" }, { "", "" }, { "m", "" } } },
        /* 3 a file read without headers: every bound column is missing */
        { file("p.csv"), std::nullopt, {},
            { { "9.90", "העמודה \"Price\" לא נמצאה בקובץ" }, { "7", "העמודה \"Days\" לא נמצאה בקובץ" },
                { "123", "העמודה \"Code\" לא נמצאה בקובץ" },
                { "לא בשימוש בתבניות · אין עמודה כזו בקובץ", "" }, { "", "" },
                { "לא בשימוש בתבניות · אין עמודה כזו בקובץ", "" } } },
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        Project project = project_with({ { field_element("מחיר"), field_element("קוד") },
                                           { mixed_element("{{today+ ימים}} {{today-מינוס}}") } },
            cases[i].ds);
        project.fields = fields;
        const std::vector<FieldRow> rows = field_rows(project, cases[i].headers, cases[i].error);
        ASSERT_EQ(rows.size(), fields.size()) << "case " << i;
        for (size_t f = 0; f < rows.size(); ++f) {
            EXPECT_EQ(rows[f].name, fields[f].name) << "case " << i << " field " << f;
            EXPECT_EQ(rows[f].second_line, u8(cases[i].second_and_warning[f].first))
                << "case " << i << " field " << f;
            EXPECT_EQ(rows[f].warning, u8(cases[i].second_and_warning[f].second))
                << "case " << i << " field " << f;
        }
    }
}

TEST(FieldRows, MarkTheCopiesFieldAndGiveThreeLineTooltips)
{
    Project project;
    project.fields = { { u8("כמות"), u8("Qty"), u8("2") }, { u8("כמות "), u8(""), u8("") },
        { u8("כמות"), u8(""), u8("") }, { u8(""), u8(""), u8("") } };
    struct Case {
        const char* copies_field;
        std::vector<bool> copies;
    } cases[] = {
        /* 0 exact name only; duplicates both carry it */ { "כמות", { true, false, true, false } },
        /* 1 none: not even the field without a name */ { "", { false, false, false, false } },
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        project.copies_field = u8(cases[i].copies_field);
        const std::vector<FieldRow> rows = field_rows(project, {}, std::nullopt);
        ASSERT_EQ(rows.size(), 4u);
        for (size_t f = 0; f < rows.size(); ++f)
            EXPECT_EQ(rows[f].copies, cases[i].copies[f]) << "case " << i << " field " << f;
    }
    const std::vector<FieldRow> rows = field_rows(project, {}, std::nullopt);
    EXPECT_EQ(rows[0].tooltip, u8("{{כמות}}\nעמודה: Qty\nלחיצה כפולה לעריכה"));
    EXPECT_EQ(rows[1].tooltip, u8("{{כמות }}\nעמודה: (ידני)\nלחיצה כפולה לעריכה"));
}

TEST(FieldCardText, NameMarksAndSecondLine)
{
    struct Case {
        const char* sample;
        const char* warning;
        bool copies;
        const char* name_line;
        const char* second_line;
        bool warned;
    } cases[] = {
        /* 0 plain */ { "9.90", "", false, "מחיר", "9.90", false },
        /* 1 the warning replaces the sample */
        { "9.90", "העמודה \"Price\" לא נמצאה בקובץ", false, "⚠ מחיר", "העמודה \"Price\" לא נמצאה בקובץ",
            true },
        /* 2 no sample */ { "", "", false, "מחיר", "ללא ערך לדוגמה", false },
        /* 3 blanks are a sample */ { "   ", "", false, "מחיר", "   ", false },
        /* 4 copies field */ { "2", "", true, "מחיר  ·  עמודת עותקים", "2", false },
        /* 5 copies field with a warning */ { "2", "w", true, "⚠ מחיר  ·  עמודת עותקים", "w", true },
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const FieldCardText card
            = field_card_text(u8("מחיר"), u8(cases[i].sample), u8(cases[i].warning), cases[i].copies);
        EXPECT_EQ(card.name_line, u8(cases[i].name_line)) << "case " << i;
        EXPECT_EQ(card.second_line, u8(cases[i].second_line)) << "case " << i;
        EXPECT_EQ(card.warned, cases[i].warned) << "case " << i;
    }
}

} // namespace
