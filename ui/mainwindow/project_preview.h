#pragma once
// The thumbnail and description of a project file in the welcome page's recent list: its first
// template with the sample values, in black and white as it prints, on a small rounded card.
#include <QIcon>
#include <QString>
#include <optional>
#include <utility>

namespace orvanta {

// 104 x 66 logical pixels, drawn at twice that size.
inline constexpr int PREVIEW_CARD_W = 208;
inline constexpr int PREVIEW_CARD_H = 132;

using ProjectPreview = std::optional<std::pair<QIcon, QString>>;

// None when the file is missing or cannot be loaded or drawn; never throws. Results, none included,
// are kept for the run under (path text, modification time), so an unchanged file is drawn once.
ProjectPreview project_preview(const QString& path);

// How many project files project_preview has loaded in this run (a cache miss each).
int project_preview_loads();

} // namespace orvanta
