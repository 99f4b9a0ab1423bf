#include "platform/fonts.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QRawFont>

#include <gtest/gtest.h>

namespace orvanta {
namespace {

// Label texts and screens are Hebrew: a family that falls back to one without Hebrew would
// draw every label with missing-glyph boxes or another font's metrics.
TEST(Fonts, WindowsFamiliesResolveToInstalledFamiliesWithHebrew)
{
    install_font_substitutions();
    install_font_substitutions(); // a second call must not change the outcome
    EXPECT_NO_THROW(check_font_stand_ins());
    struct Case {
        const char* family;
        const char* expected; // the first stand-in, installed by setup-deps
        bool fixed_pitch;
    };
    const Case cases[] = {
        /* 0 */ { "Arial", "Liberation Sans", false },
        /* 1 */ { "Segoe UI", "DejaVu Sans", false },
        /* 2 */ { "Consolas", "Liberation Mono", true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.family);
        // Qt keeps substitutes in lower case; a second call must not have appended a copy.
        EXPECT_EQ(QFont::substitutes(c.family).size(), font_stand_ins(c.family).size());
        const QFont font(c.family, 12);
        const QFontInfo info(font);
        ASSERT_EQ(info.family(), c.expected)
            << c.family << " resolves to " << info.family().toStdString()
            << ": install fonts-liberation2 and fonts-dejavu-core (scripts/setup-deps)";
        EXPECT_TRUE(QFontDatabase::writingSystems(info.family()).contains(QFontDatabase::Hebrew));
        EXPECT_EQ(info.fixedPitch(), c.fixed_pitch);
        const QRawFont raw = QRawFont::fromFont(font, QFontDatabase::Hebrew);
        ASSERT_TRUE(raw.isValid());
        EXPECT_EQ(raw.familyName(), c.expected);
        for (const char32_t letter : { U'א', U'ש', U'ת', U'ם', U'A', U'7' })
            EXPECT_TRUE(raw.supportsCharacter(letter)) << "U+" << std::hex << unsigned(letter);
    }
}

TEST(Fonts, OtherFamiliesHaveNoStandIn)
{
    EXPECT_TRUE(font_stand_ins("Liberation Sans").isEmpty());
    EXPECT_TRUE(font_stand_ins("arial").isEmpty());
}

} // namespace
} // namespace orvanta
