#include "platform/fonts.h"

#include <QFont>

namespace orvanta {

QStringList font_stand_ins(const QString& family)
{
    for (const FontStandIn& entry : FONT_STAND_INS) {
        if (family != QLatin1String(entry.family)) continue;
        QStringList list;
        for (const char* stand_in : entry.stand_ins)
            if (stand_in) list << QString::fromLatin1(stand_in);
        return list;
    }
    return {};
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

}  // namespace orvanta
