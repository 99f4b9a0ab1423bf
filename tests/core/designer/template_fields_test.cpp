/*
 * Runs set_template_field against one default template: it returns true when the stored value
 * changes, false when the new value equals the old, and throws ProjectError for a refused field
 * name or a value of the wrong type.
 */
#include "core/designer/template_fields.h"

#include <gtest/gtest.h>

namespace orvanta {
namespace {

TEST(TemplateFields, SetsOneFieldByNameAndTellsWhetherItChanged)
{
    Template t;
    auto el = std::make_shared<Element>(Element { .type = "text" });
    t.elements.push_back(el);
    const QString id = t.id;
    EXPECT_TRUE(set_template_field(t, "dpi", 300));
    EXPECT_EQ(t.dpi, 300);
    EXPECT_FALSE(set_template_field(t, "dpi", 300));
    // A whole number equals the float the file holds.
    EXPECT_FALSE(set_template_field(t, "width", 50));
    EXPECT_TRUE(set_template_field(t, "offset_x", 1.5));
    EXPECT_DOUBLE_EQ(t.offset_x, 1.5);
    EXPECT_TRUE(set_template_field(t, "printer", "TSC TE200"));
    EXPECT_EQ(t.printer, "TSC TE200");
    EXPECT_TRUE(set_template_field(t, "rotate180", true));
    EXPECT_TRUE(t.rotate180);
    // Identity and elements stay.
    EXPECT_EQ(t.id, id);
    ASSERT_EQ(t.elements.size(), 1u);
    EXPECT_EQ(t.elements[0], el);
    // Template has an elements member, yet the name is refused, so a well-formed array cannot
    // replace the list here.
    EXPECT_THROW(set_template_field(t, "elements", nlohmann::ordered_json::array()), ProjectError);
    EXPECT_THROW(set_template_field(t, "dpi", "many"), ProjectError);
}

} // namespace
} // namespace orvanta
