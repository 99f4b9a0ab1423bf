/*
 * Checks and registers the replacement families listed in FONT_STAND_INS. check_font_stand_ins
 * asks fontconfig whether each family has a replacement with Hebrew and throws if one has none,
 * while install_font_substitutions hands the lists to Qt through font_stand_ins. The two share
 * only the table, and neither calls the other.
 */
#include "platform/fonts.h"

#include <QFont>

#include <fontconfig/fontconfig.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace orvanta {

QStringList font_stand_ins(const QString& family)
{
    for (const FontStandIn& entry : FONT_STAND_INS) {
        // The match is exact and case-sensitive: "arial" gets an empty list.
        if (family != QLatin1String(entry.family)) continue;
        QStringList list;
        for (const char* stand_in : entry.stand_ins)
            if (stand_in) list << QString::fromLatin1(stand_in);
        return list;
    }
    return {};
}

namespace {

bool installed_with_hebrew(const char* family)
{
    std::unique_ptr<FcPattern, decltype(&FcPatternDestroy)> pattern(FcPatternCreate(), &FcPatternDestroy);
    std::unique_ptr<FcLangSet, decltype(&FcLangSetDestroy)> hebrew(FcLangSetCreate(), &FcLangSetDestroy);
    std::unique_ptr<FcObjectSet, decltype(&FcObjectSetDestroy)> objects(
        FcObjectSetBuild(FC_FAMILY, nullptr), &FcObjectSetDestroy);
    if (!pattern || !hebrew || !objects) return false;
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    FcLangSetAdd(hebrew.get(), reinterpret_cast<const FcChar8*>("he"));
    FcPatternAddLangSet(pattern.get(), FC_LANG, hebrew.get());
    // FcFontList returns only fonts that meet the whole pattern, here both family and language,
    // where a best-match query would offer some other font instead. The null configuration means
    // the current one.
    std::unique_ptr<FcFontSet, decltype(&FcFontSetDestroy)> fonts(
        FcFontList(nullptr, pattern.get(), objects.get()), &FcFontSetDestroy);
    return fonts && fonts->nfont > 0;
}

} // namespace

void check_font_stand_ins()
{
    if (!FcInit()) throw std::runtime_error("the font configuration cannot be loaded");
    for (const FontStandIn& entry : FONT_STAND_INS) {
        bool found = false;
        std::string tried;
        for (const char* stand_in : entry.stand_ins) {
            if (!stand_in) continue;
            // Once one is found the remaining lookups are skipped, but the names are still
            // collected, so the error lists them all, as in "Liberation Sans, Noto Sans Hebrew".
            found = found || installed_with_hebrew(stand_in);
            tried += (tried.empty() ? "" : ", ") + std::string(stand_in);
        }
        if (!found)
            throw std::runtime_error(
                std::string(entry.family) + " has no installed stand-in with Hebrew (" + tried + ")");
    }
}

void install_font_substitutions()
{
    for (const FontStandIn& entry : FONT_STAND_INS) {
        const QString family = QString::fromLatin1(entry.family);
        // Replace rather than append, so a second call leaves the same list.
        QFont::removeSubstitutions(family);
        QFont::insertSubstitutions(family, font_stand_ins(family));
    }
}

} // namespace orvanta
