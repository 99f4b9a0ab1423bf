#pragma once
// A non-fatal problem of one label, shown by the canvas, the preview bar and the print dialogs.
// Other screens look for the words "חורג" and "קרוב לקצה" in the message, so they are part of it.
#include <QString>
#include <optional>

namespace orvanta {

struct RenderWarning {
    std::optional<QString> element_id; // none for warnings about the whole label
    QString message;
    bool operator==(const RenderWarning&) const = default;
};

} // namespace orvanta
