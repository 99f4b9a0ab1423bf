/*
 * Packs a field's name into drag data twice: as bare UTF-8 bytes and as a braced text token.
 */
#include "ui/canvas/field_drag.h"

#include <QMimeData>

namespace orvanta {

std::unique_ptr<QMimeData> field_mime_data(const QString& name)
{
    auto mime = std::make_unique<QMimeData>();
    mime->setData(QString::fromLatin1(FIELD_MIME), name.toUtf8());
    mime->setText(QStringLiteral("{{") + name + QStringLiteral("}}"));
    return mime;
}

} // namespace orvanta
