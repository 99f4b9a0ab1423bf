/*
 * Checks which layout key a chooser starts with, how a data context changes it, and what build
 * makes of the typed name, the size and the project's fields. The tests set the chooser's members
 * and the setup page's inputs directly, without showing a window. build returns the template and
 * leaves adding it to the project to the caller.
 */
#include "ui/dialogs/template_chooser.h"

#include "ui/dialogs/format_page.h"
#include "ui/dialogs/label_setup_page.h"

#include <QDoubleSpinBox>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace orvanta {
namespace {

TEST(TemplateChooser, StartsFromItsArguments)
{
    TemplateChooser plain;
    EXPECT_TRUE(plain.ctx_fields.empty());
    EXPECT_FALSE(plain.has_data);
    EXPECT_EQ(plain.key, QStringLiteral("price"));
    EXPECT_EQ(plain.format_list().front().key, QStringLiteral("blank"));
    EXPECT_EQ(plain.t->name, QString());
    EXPECT_DOUBLE_EQ(plain.t->width, 50);
    EXPECT_DOUBLE_EQ(plain.t->height, 30);
    EXPECT_EQ(plain.t->dpi, 203);
    EXPECT_TRUE(plain.t->elements.empty());
    EXPECT_TRUE(plain._dirty);
    EXPECT_TRUE(plain.formats->cards.empty()) << "no cards before the first showing";

    TemplateChooser with_data({ FieldDef { "שם", "שם", "חלב" } }, true);
    // With data the default key moves from price to auto, and auto takes the front of the format
    // list, where blank stands without data.
    EXPECT_EQ(with_data.key, QStringLiteral("auto"));
    EXPECT_EQ(with_data.format_list().size(), 11u);
    EXPECT_EQ(with_data.format_list().front().key, QStringLiteral("auto"));
}

TEST(TemplateChooser, ContextTurnsPriceIntoAuto)
{
    // Only price with data is replaced; warnings and deli survive the arrival of data, and auto
    // stays even when the context has none.
    struct Case {
        const char* key;
        bool has_data;
        const char* after;
    } cases[] = {
        /*0*/ { "price", true, "auto" },
        /*1*/ { "warnings", true, "warnings" },
        /*2*/ { "deli", true, "deli" },
        /*3*/ { "auto", false, "auto" },
        /*4*/ { "price", false, "price" },
    };
    for (const auto& c : cases) {
        TemplateChooser chooser;
        chooser.key = QString::fromUtf8(c.key);
        // A new chooser is already dirty, so the flag is cleared to prove that set_context raises
        // it, even when the key stays the same.
        chooser._dirty = false;
        chooser.set_context({ FieldDef { "x", "x", "" } }, c.has_data);
        EXPECT_EQ(chooser.key, QString::fromUtf8(c.after)) << c.key;
        EXPECT_TRUE(chooser._dirty);
        EXPECT_EQ(chooser.has_data, c.has_data);
        EXPECT_EQ(chooser.ctx_fields.size(), 1u);
    }
}

TEST(TemplateChooser, BuildNamesTheTemplate)
{
    // An empty name is made from width×height, with no trailing zeros; a typed one is trimmed. A
    // taken name gets the first free number from 2 up: with "מדף" and "מדף (2)" present, the
    // result is "מדף (3)".
    struct Case {
        const char* typed;
        double width;
        std::vector<const char*> existing;
        const char* name;
    } cases[] = {
        /*0*/ { "", 50, {}, "מדבקה 50×30" },
        /*1*/ { "", 50, { "מדבקה 50×30" }, "מדבקה 50×30 (2)" },
        /*2*/ { "", 62.5, {}, "מדבקה 62.5×30" },
        /*3*/ { "  מדף  ", 50, {}, "מדף" },
        /*4*/ { "מדף", 50, { "מדף", "מדף (2)" }, "מדף (3)" },
    };
    for (const auto& c : cases) {
        TemplateChooser chooser;
        chooser.setup->tname->setText(QString::fromUtf8(c.typed));
        // The height is left at its default of 30, which is why the generated names end in ×30.
        chooser.setup->tw->setValue(c.width);
        Project p;
        for (const char* name : c.existing) {
            auto t = std::make_shared<Template>();
            t->name = QString::fromUtf8(name);
            p.templates.push_back(t);
        }
        const TemplatePtr t = chooser.build(p);
        EXPECT_EQ(t->name, QString::fromUtf8(c.name)) << c.typed;
        EXPECT_EQ(p.templates.size(), c.existing.size()) << "build does not add the template";
    }
}

TEST(TemplateChooser, BuildForAProjectSkipsItsCopiesField)
{
    TemplateChooser chooser({}, true);
    Project p;
    p.fields = { { "מחיר כמות", "מחיר כמות", "2" }, { "שם", "שם", "חלב" } };
    p.copies_field = QStringLiteral("מחיר כמות");
    // Both names passed here already have a field in the project, so the field count must stay at
    // 2. The copies field is a number of labels to print, not text for the label, so no element
    // may be bound to it.
    const TemplatePtr t = chooser.build(p, { "מחיר כמות", "שם" });
    for (const auto& e : t->elements)
        EXPECT_NE(e->field, QStringLiteral("מחיר כמות"));
    EXPECT_EQ(p.fields.size(), 2u) << "the automatic layout adds no field";
}

} // namespace
} // namespace orvanta
