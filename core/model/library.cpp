/*
 * Builds the built-in label formats as element tables in millimetres, each paired with sample
 * values for the fields it shows. A key is looked up in FORMATS, its builder makes a fresh
 * template, and build() fits that into the safe area before handing it out. The samples then go to
 * apply_fields, which creates the project fields that the elements refer to by name. A field name
 * must therefore be spelled the same in an element, in a placeholder and in the samples.
 */
#include "core/model/library.h"

#include <QSet>

namespace orvanta {

// Goes through set(), so a name listed twice keeps its first position and takes its last sample.
Samples::Samples(std::initializer_list<Entry> entries)
{
    for (const auto& [name, sample] : entries)
        set(name, sample);
}

// A linear search keeps insertion order and makes names unique; apply_fields relies on the latter
// to add no field twice.
void Samples::set(const QString& name, const QString& sample)
{
    for (auto& entry : entries_) {
        if (entry.first == name) {
            entry.second = sample;
            return;
        }
    }
    entries_.emplace_back(name, sample);
}

// The pointer leads into the entry list: a later set() that appends can leave it dangling, and one
// that replaces this name changes the text it shows.
const QString* Samples::find(const QString& name) const
{
    for (const auto& entry : entries_)
        if (entry.first == name) return &entry.second;
    return nullptr;
}

QStringList Samples::names() const
{
    QStringList out;
    for (const auto& entry : entries_)
        out << entry.first;
    return out;
}

// Every call allocates its own element, so templates made from the same table row share nothing
// and can be edited separately.
ElementPtr E(Element element)
{
    return std::make_shared<Element>(std::move(element));
}

// Builders copy these samples before changing them, so one format's values never show up in
// another.
const Samples BASE = {
    { "שם מוצר", "חומוס ביתי" },
    { "מחיר", "12.9" },
    { "ברקוד", "7290001000007" },
};

// Rows of an Israeli nutrition-facts table per 100 g; sub-rows detail the row above them.
const std::vector<NutritionRow> NUTRITION = {
    { "אנרגיה (קלוריות)", "אנרגיה (קלוריות)", 0, "166" },
    { "חלבונים (גרם)", "חלבונים (גרם)", 0, "7.9" },
    { "פחמימות (גרם)", "פחמימות (גרם)", 0, "14.3" },
    { "מתוכן סוכרים (גרם)", "סוכרים (גרם)", 1, "0.3" },
    { "מתוכן כפיות סוכר", "כפיות סוכר", 1, "0" },
    { "שומנים (גרם)", "שומנים (גרם)", 0, "9.6" },
    { "מתוכם שומן רווי (גרם)", "שומן רווי (גרם)", 1, "1.4" },
    { "מתוכם חומצות שומן טראנס (גרם)", "שומן טראנס (גרם)", 1, "0" },
    { "כולסטרול (מ\"ג)", "כולסטרול (מ\"ג)", 0, "0" },
    { "נתרן (מ\"ג)", "נתרן (מ\"ג)", 0, "426" },
};

// The red-label warnings: sugar, sodium, saturated fat.
const std::vector<WarningRow> WARNINGS = {
    { "אזהרת סוכר", "כמות גבוהה של סוכר" },
    { "אזהרת נתרן", "כמות גבוהה של נתרן" },
    { "אזהרת שומן רווי", "כמות גבוהה של שומן רווי" },
};

// The layouts below are tables, one element a row.
// clang-format off
Number _nutrition_table(Template& t, Number x, Number y, Number w, Number row_h,
    const std::vector<NutritionRow>& rows, Number size, bool header)
{
    if (header) {
        // Enlarges a copy, so the rows below keep the caller's size: 7 gives a title of 8.
        Number title_size = size;
        title_size += 1;
        t.elements.push_back(E({ .type = "text", .x = x, .y = y, .w = w, .h = row_h * 1.25, .source = "static",
            .text = "ערכים תזונתיים ל-100 גרם", .size = title_size, .bold = true, .align = "center",
            .invert = true }));
        // The title bar is a quarter taller than a row and is followed by a 0.3 mm gap. Starting
        // at 7.8 with rows of 5.4, the first row lands at 7.8 + 6.75 + 0.3 = 14.85. Without a
        // header the first row starts at y itself.
        y = y + row_h * 1.25 + 0.3;
    }
    for (const NutritionRow& row : rows) {
        // A sub-row's label box loses 2.5 mm per level on its right side, where the right-aligned
        // text begins, so the text moves inwards. The left edge and the value column stay put.
        const double indent_mm = row.indent * 2.5;
        const bool main_row = row.indent == 0;
        // Labels take the right 66 % of the width and values the left 32 %, leaving 2 % between
        // them. At a width of 57, values end 18.24 mm from the left edge and labels start at
        // 19.38.
        t.elements.push_back(E({ .type = "text", .x = x + w * 0.34, .y = y, .w = w * 0.66 - indent_mm, .h = row_h,
            .source = "static", .text = row.label, .size = size, .bold = main_row, .align = "right", .min_size = 4 }));
        t.elements.push_back(E({ .type = "text", .x = x, .y = y, .w = w * 0.32, .h = row_h, .source = "field",
            .field = row.field, .size = size, .bold = main_row, .align = "left", .min_size = 4 }));
        // Advances before the separator is added, so the 0.2 mm line box is centred on the
        // boundary with the next row. The last row gets a line too.
        y += row_h;
        t.elements.push_back(
            E({ .type = "line", .x = x, .y = y - 0.1, .w = w, .h = 0.2, .stroke = main_row ? 0.25 : 0.15 }));
    }
    return y;
}

void _warnings(Template& t, Number x, Number y, Number w, Number h, Number size, Number gap, bool vertical)
{
    // The count comes from the table, so another warning row makes each mark smaller instead of
    // overflowing the area. An empty table adds nothing and never reaches the divisions by n.
    const int n = int(WARNINGS.size());
    for (int i = 0; i < n; ++i) {
        const QString& field = WARNINGS[size_t(i)].field;
        if (vertical) {
            // Only the gaps between marks are subtracted, so the last one ends flush with the
            // area. For h = 27 and gap 0.8, each of three marks is (27 - 1.6) / 3 = 8.47 high;
            // from y = 1.5 they start at 1.5, 10.77 and 20.03 and end at 28.5.
            const double box_h = (h - gap * (n - 1)) / n;
            t.elements.push_back(E({ .type = "text", .x = x, .y = y + i * (box_h + gap), .w = w, .h = box_h,
                .source = "field", .field = field, .size = size, .bold = true, .align = "center", .min_size = 4,
                .hide_empty = true, .radius = 1.0, .invert = true }));
        } else {
            // The same split across the width: 47 mm gives three marks of 15.13, starting at 51,
            // 66.93 and 82.87 when x is 51.
            const double box_w = (w - gap * (n - 1)) / n;
            t.elements.push_back(E({ .type = "text", .x = x + i * (box_w + gap), .y = y, .w = box_w, .h = h,
                .source = "field", .field = field, .size = size, .bold = true, .align = "center", .fit = "wrap",
                .min_size = 4, .hide_empty = true, .radius = 1.0, .invert = true }));
        }
    }
}

namespace {

// Sets only the name and size; every other property keeps the default of Template. The object is
// new on each call, so a builder may change it freely.
TemplatePtr new_template(const QString& name, Number width, Number height)
{
    auto t = std::make_shared<Template>();
    t->name = name;
    t->width = width;
    t->height = height;
    return t;
}

// Overwrites samples already set under these names, so a builder's own exceptions must come after
// this call.
void add_nutrition_samples(Samples& samples)
{
    for (const NutritionRow& row : NUTRITION) samples.set(row.field, row.sample);
}

void add_warning_samples(Samples& samples)
{
    for (const WarningRow& row : WARNINGS) samples.set(row.field, row.sample);
}

// No elements and no samples, so apply_fields adds no fields for this format.
BuiltFormat blank()
{
    return { new_template("מדבקה ריקה", 50, 30), Samples() };
}

BuiltFormat price_shelf()
{
    auto t = new_template("מחיר מדף 50×30", 50, 30);
    t->elements = {
        E({ .type = "text", .x = 1.5, .y = 1.0, .w = 47, .h = 8.5, .source = "field", .field = "שם מוצר", .size = 14,
            .bold = true, .fit = "wrap", .min_size = 6 }),
        E({ .type = "text", .x = 18, .y = 9.5, .w = 30.5, .h = 9, .source = "field", .field = "מחיר", .size = 26,
            .bold = true, .number_format = "price" }),
        E({ .type = "text", .x = 1.5, .y = 12.5, .w = 15, .h = 4, .source = "mixed", .text = "{{today}}", .size = 6.5,
            .align = "left", .date_format = "dd/MM/yy" }),
        E({ .type = "barcode", .x = 1.5, .y = 19, .w = 47, .h = 10, .source = "field", .field = "ברקוד" }),
    };
    return { t, BASE };
}

// Width and element positions describe a single label of the pair: the widest boxes end at 1.2 +
// 47.6 = 48.8, inside the 50 mm. The second column is given only by the column settings, not by
// repeated elements.
BuiltFormat price_small_2up()
{
    auto t = new_template("מחיר קטן 50×25 · 2 לרוחב", 50, 25);
    t->columns = 2;
    t->col_gap = 2.0;
    t->side_margin = 1.0;
    t->row_gap = 3.0;
    t->elements = {
        E({ .type = "text", .x = 1.2, .y = 0.8, .w = 47.6, .h = 6, .source = "field", .field = "שם מוצר", .size = 11,
            .bold = true, .fit = "wrap", .min_size = 5 }),
        E({ .type = "text", .x = 20, .y = 6.8, .w = 28.8, .h = 7, .source = "field", .field = "מחיר", .size = 20,
            .bold = true, .number_format = "price" }),
        E({ .type = "text", .x = 1.2, .y = 9, .w = 17, .h = 3.4, .source = "mixed", .text = "{{today}}", .size = 6,
            .align = "left", .date_format = "dd/MM/yy" }),
        E({ .type = "barcode", .x = 1.2, .y = 14.5, .w = 47.6, .h = 9.8, .source = "field", .field = "ברקוד" }),
    };
    return { t, BASE };
}

BuiltFormat product_dates()
{
    auto t = new_template("מוצר עם תאריכים 50×30", 50, 30);
    t->elements = {
        E({ .type = "text", .x = 1.5, .y = 1.0, .w = 47, .h = 7.5, .source = "field", .field = "שם מוצר", .size = 14,
            .bold = true, .fit = "wrap", .min_size = 5 }),
        E({ .type = "line", .x = 1.5, .y = 8.6, .w = 47, .h = 0.6, .stroke = 0.25 }),
        E({ .type = "text", .x = 22, .y = 9.5, .w = 26.5, .h = 8, .source = "field", .field = "מחיר", .size = 22,
            .bold = true, .number_format = "price" }),
        E({ .type = "text", .x = 1.5, .y = 10, .w = 20, .h = 3.4, .source = "mixed", .text = "נארז: {{today}}",
            .size = 7, .align = "left", .date_format = "dd/MM/yy" }),
        E({ .type = "text", .x = 1.5, .y = 13.6, .w = 20, .h = 3.4, .source = "mixed",
            .text = "בתוקף עד: {{today+תוקף (ימים)}}", .size = 7, .align = "left", .date_format = "dd/MM/yy" }),
        E({ .type = "barcode", .x = 1.5, .y = 18, .w = 47, .h = 11, .source = "field", .field = "ברקוד" }),
    };
    Samples samples = BASE;
    // The expiry element names this field only inside its placeholder. Without a sample here,
    // apply_fields would not create the field in a new project.
    samples.set("תוקף (ימים)", "7");
    return { t, samples };
}

BuiltFormat price_per_100()
{
    auto t = new_template("מחיר ל-100 גרם 50×30", 50, 30);
    t->elements = {
        E({ .type = "text", .x = 2.5, .y = 2.5, .w = 45, .h = 6.5, .source = "field", .field = "תיאור פריט",
            .size = 13, .bold = true, .fit = "wrap", .min_size = 5 }),
        E({ .type = "text", .x = 19, .y = 9.3, .w = 28.5, .h = 8, .source = "field", .field = "מחיר", .size = 24,
            .bold = true, .number_format = "price" }),
        E({ .type = "text", .x = 2.5, .y = 9.6, .w = 16, .h = 3.6, .source = "mixed",
            .text = "מחיר ל-100 {{יחידת מידה}}", .size = 6.5, .align = "left", .min_size = 4 }),
        E({ .type = "text", .x = 2.5, .y = 13.0, .w = 16, .h = 4.2, .source = "field", .field = "מחיר ל-100",
            .size = 10, .bold = true, .align = "left", .number_format = "price" }),
        E({ .type = "line", .x = 2.5, .y = 17.6, .w = 45, .h = 0.4, .stroke = 0.2 }),
        E({ .type = "barcode", .x = 2.5, .y = 18.3, .w = 45, .h = 9.2, .source = "field", .field = "ברקוד" }),
    };
    // Lists its own samples because the title field has another name than in BASE, which would add
    // a product-name field that this layout does not show. The values agree with each other: 18.90
    // for 500 grams is 3.78 per 100.
    Samples samples = {
        { "תיאור פריט", "טחינה גולמית 500 גרם" },
        { "מחיר", "18.90" },
        { "מחיר ל-100", "3.78" },
        { "יחידת מידה", "גרם" },
        { "ברקוד", "7290001000014" },
    };
    return { t, samples };
}

// Dates and price share the middle band: the date boxes end at 2.5 + 20.5 = 23, exactly where the
// price box starts. The lower date ends at 18.8, just above the barcode at 19.2, so a taller row
// needs the barcode moved as well.
BuiltFormat fresh_juice()
{
    auto t = new_template("מיץ טרי סחוט 50×30", 50, 30);
    t->elements = {
        E({ .type = "text", .x = 2.5, .y = 2.5, .w = 45, .h = 6, .source = "field", .field = "תיאור פריט", .size = 13,
            .bold = true, .fit = "wrap", .min_size = 5 }),
        E({ .type = "text", .x = 2.5, .y = 8.6, .w = 45, .h = 3.2, .source = "static",
            .text = "סחוט טרי · יש לשמור בקירור 2-6°C", .size = 6.5, .align = "right", .min_size = 4 }),
        E({ .type = "text", .x = 23, .y = 11.8, .w = 24.5, .h = 7, .source = "field", .field = "מחיר", .size = 20,
            .bold = true, .number_format = "price" }),
        E({ .type = "text", .x = 2.5, .y = 12.0, .w = 20.5, .h = 3.4, .source = "mixed", .text = "נסחט: {{today}}",
            .size = 6.5, .align = "left", .date_format = "dd/MM/yy" }),
        E({ .type = "text", .x = 2.5, .y = 15.4, .w = 20.5, .h = 3.4, .source = "mixed",
            .text = "לצריכה עד: {{today+תוקף (ימים)}}", .size = 6.5, .bold = true, .align = "left",
            .date_format = "dd/MM/yy" }),
        E({ .type = "barcode", .x = 2.5, .y = 19.2, .w = 45, .h = 8.3, .source = "field", .field = "ברקוד" }),
    };
    Samples samples = {
        { "תיאור פריט", "מיץ תפוזים סחוט 1 ליטר" },
        { "מחיר", "14.90" },
        { "תוקף (ימים)", "3" },
        { "ברקוד", "7290000000015" },
    };
    return { t, samples };
}

BuiltFormat deli_weight()
{
    auto t = new_template("מעדנייה במשקל 58×40", 58, 40);
    t->elements = {
        E({ .type = "text", .x = 1.5, .y = 1.0, .w = 55, .h = 7.5, .source = "field", .field = "שם מוצר", .size = 15,
            .bold = true, .fit = "wrap", .min_size = 6 }),
        E({ .type = "line", .x = 1.5, .y = 8.8, .w = 55, .h = 0.6, .stroke = 0.3 }),
        E({ .type = "text", .x = 29, .y = 9.8, .w = 27.5, .h = 4, .source = "mixed",
            .text = "משקל: {{משקל (ק\"ג)}} ק\"ג", .size = 8 }),
        E({ .type = "text", .x = 29, .y = 13.8, .w = 27.5, .h = 4, .source = "mixed",
            .text = "מחיר לק\"ג: ₪{{מחיר לק\"ג}}", .size = 8 }),
        E({ .type = "text", .x = 1.5, .y = 9.8, .w = 27, .h = 3.5, .source = "static", .text = "לתשלום", .size = 7,
            .align = "left" }),
        E({ .type = "text", .x = 1.5, .y = 12.6, .w = 27, .h = 7, .source = "field", .field = "סה\"כ לתשלום",
            .size = 20, .bold = true, .align = "left", .number_format = "price" }),
        E({ .type = "text", .x = 29, .y = 18, .w = 27.5, .h = 3.4, .source = "mixed", .text = "נארז: {{today}} {{time}}",
            .size = 6.5, .date_format = "dd/MM/yy" }),
        E({ .type = "barcode", .x = 1.5, .y = 22.5, .w = 55, .h = 16.5, .source = "field", .field = "ברקוד" }),
    };
    Samples samples = BASE;
    // Replaces the BASE value in place, so the product name stays the first field. Weight, unit
    // price and total belong together: 0.346 x 59.90 = 20.7254, shown as 20.73. Change one and the
    // others must follow.
    samples.set("שם מוצר", "סלט טונה");
    samples.set("משקל (ק\"ג)", "0.346");
    samples.set("מחיר לק\"ג", "59.90");
    samples.set("סה\"כ לתשלום", "20.73");
    samples.set("ברקוד", "2900123020733");
    return { t, samples };
}

BuiltFormat nutrition()
{
    auto t = new_template("ערכים תזונתיים 60×75", 60, 75);
    t->elements = {
        E({ .type = "text", .x = 1.5, .y = 1.0, .w = 57, .h = 6, .source = "field", .field = "שם מוצר", .size = 12,
            .bold = true, .min_size = 6 }),
    };
    // The date line hangs from the returned y, so it follows the table when rows are added. Now
    // ten rows of 5.4 from 14.85 end at 68.85, and the date takes 69.65 to 73.65 of the 75 mm;
    // another row would push it off the label.
    const Number below = _nutrition_table(*t, 1.5, 7.8, 57, 5.4, NUTRITION, 7.5);
    t->elements.push_back(E({ .type = "text", .x = 1.5, .y = below + 0.8, .w = 57, .h = 4, .source = "mixed",
        .text = "תאריך ייצור: {{today}}", .size = 6.5, .date_format = "dd/MM/yy" }));
    Samples samples = { { "שם מוצר", "חומוס ביתי" } };
    add_nutrition_samples(samples);
    return { t, samples };
}

BuiltFormat warnings_strip()
{
    auto t = new_template("סימוני אזהרה 50×30 (טיוטה)", 50, 30);
    _warnings(*t, 1.5, 1.5, 47, 27, 11);
    Samples samples;
    add_warning_samples(samples);
    // Must follow add_warning_samples, which would otherwise put the table's sample back.
    samples.set("אזהרת שומן רווי", "");
    return { t, samples };
}

// Two columns under a full-width title: the nutrition table spans x 2 to 48 and everything else x
// 51 to 98. The columns are placed independently, so a change of height in one does not move the
// other.
BuiltFormat full_product()
{
    auto t = new_template("מוצר מלא 100×70", 100, 70);
    t->elements = {
        E({ .type = "text", .x = 2, .y = 1.5, .w = 96, .h = 8, .source = "field", .field = "שם מוצר", .size = 18,
            .bold = true, .min_size = 8 }),
        E({ .type = "line", .x = 2, .y = 10, .w = 96, .h = 0.6, .stroke = 0.35 }),
        E({ .type = "text", .x = 51, .y = 11, .w = 47, .h = 4, .source = "static", .text = "רכיבים:", .size = 8,
            .bold = true }),
        E({ .type = "text", .x = 51, .y = 15, .w = 47, .h = 16, .source = "field", .field = "רכיבים", .size = 7.5,
            .fit = "wrap", .min_size = 5 }),
        E({ .type = "text", .x = 51, .y = 31.5, .w = 47, .h = 4, .source = "mixed", .text = "ייצור: {{today}}",
            .size = 7, .date_format = "dd/MM/yy" }),
        E({ .type = "text", .x = 51, .y = 35.5, .w = 47, .h = 4, .source = "mixed",
            .text = "בתוקף עד: {{today+תוקף (ימים)}}", .size = 7, .bold = true, .date_format = "dd/MM/yy" }),
        E({ .type = "text", .x = 51, .y = 40, .w = 47, .h = 4, .source = "static", .text = "יש לשמור בקירור 2-6°C",
            .size = 7 }),
    };
    // The gap is spelled out only because the direction comes after it in the parameter list. The
    // marks end at 52.5, leaving 1.5 mm above the barcode.
    _warnings(*t, 51, 45, 47, 7.5, 7, 0.8, false);
    t->elements.push_back(
        E({ .type = "barcode", .x = 51, .y = 54, .w = 47, .h = 14.5, .source = "field", .field = "ברקוד" }));
    // The returned y is dropped because nothing stands below: the rows start at 17.55 and end at
    // 67.55 on a 70 mm label.
    _nutrition_table(*t, 2, 11, 46, 5.0, NUTRITION, 7);
    Samples samples = BASE;
    samples.set("רכיבים", "גרגרי חומוס מבושלים (60%), טחינה גולמית (25%), מים, מיץ לימון, שום, מלח, כמון.");
    samples.set("תוקף (ימים)", "7");
    add_nutrition_samples(samples);
    add_warning_samples(samples);
    // These two overrides come last, since add_warning_samples sets the same names.
    samples.set("אזהרת סוכר", "");
    samples.set("אזהרת שומן רווי", "");
    return { t, samples };
}

} // namespace
// clang-format on

const std::vector<FormatRow> FORMATS = {
    { "blank", "ריקה", "מתחילים מאפס", blank },
    { "price", "מחיר מדף", "שם, מחיר גדול וברקוד", price_shelf },
    { "price2", "מחיר קטן · 2 לרוחב", "גליל זוגי 50×25", price_small_2up },
    { "dates", "מוצר עם תאריכים", "נארז / בתוקף עד", product_dates },
    { "per100", "מחיר ל-100 גרם", "מחיר + מחיר ליחידת מידה", price_per_100 },
    { "juice", "מיץ טרי סחוט", "תאריך סחיטה ותוקף", fresh_juice },
    { "deli", "מעדנייה במשקל", "משקל, מחיר לק\"ג, לתשלום", deli_weight },
    { "nutrition", "ערכים תזונתיים", "טבלה ל-100 גרם", nutrition },
    { "warnings", "סימוני אזהרה", "טיוטה בשחור-לבן", warnings_strip },
    { "full", "מוצר מלא", "רכיבים, טבלה, אזהרות", full_product },
};

// Keys are compared exactly, including case. The builder runs again on each call, so two templates
// of the same format are independent objects.
BuiltFormat build(const QString& key)
{
    for (const FormatRow& row : FORMATS) {
        if (row.key != key) continue;
        BuiltFormat built = row.builder();
        built.first->fit_to_safe();
        return built;
    }
    throw FormatNotFound(key);
}

QStringList apply_fields(Project& project, const Samples& samples, const QStringList& headers)
{
    // Sets make the name lookups quick and ignore repeated headers; the order of the result comes
    // from the samples alone.
    const QSet<QString> header_set(headers.begin(), headers.end());
    QSet<QString> have;
    for (const FieldDef& field : project.fields)
        have.insert(field.name);
    QStringList added;
    for (const auto& [name, sample] : samples) {
        if (have.contains(name)) continue;
        // The second value is the bound column, left empty when no header has exactly this name.
        // If a project already has "מחיר" and the headers hold only "ברקוד", BASE adds "שם מוצר"
        // unbound and "ברקוד" bound; the existing field keeps its own sample and column.
        project.fields.push_back(FieldDef { name, header_set.contains(name) ? name : QString(), sample });
        added << name;
    }
    return added;
}

} // namespace orvanta
