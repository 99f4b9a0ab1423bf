#include "ui/canvas/canvas.h"

#include <QMimeData>
#include <QStringDecoder>

namespace orvanta {

QMimeData* field_mime_data(const QString& name)
{
    auto* data = new QMimeData;
    data->setData(FIELD_MIME, name.toUtf8());
    data->setText(QStringLiteral("{{") + name + QStringLiteral("}}"));
    return data;
}

std::optional<QString> dropped_field_name(const QMimeData& data)
{
    if (!data.hasFormat(FIELD_MIME)) return std::nullopt;
    // The payload is the name byte for byte: a leading byte-order mark stays part of it.
    QStringDecoder decoder(
        QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    const QString name = decoder.decode(data.data(FIELD_MIME));
    if (decoder.hasError()) return std::nullopt;
    return name;
}

} // namespace orvanta
