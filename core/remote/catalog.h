#pragma once
// The catalogue the phones browse: for each chosen project file, its templates with size, printer,
// capabilities, the fields a phone fills in or takes from a product, and a small preview; beside it,
// per project, the products a phone user searches. Built from the files as saved on disk.
#include "core/model/model.h"
#include "core/remote/station_config.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace orvanta {

// The most products published for one project.
inline constexpr int MAX_PRODUCTS = 5000;
// Previews are scaled down to this width in pixels, never up.
inline constexpr int PREVIEW_WIDTH_PX = 360;

struct Catalog {
    Json catalog; // {"version": 1, "projects": [...]}
    Json products; // project id to its product list
    Json mapping; // project id to the path as given
    QStringList problems; // notes for the user, in the order they arose
};

// Reads every project file and its data table again; without previews no label is drawn.
Catalog build_catalog(const QStringList& paths, bool previews = true);

// "data:image/png;base64,..." of template t drawn with the sample record, at most width_px wide;
// none on any failure.
std::optional<QString> preview_png(
    const Project& project, const Template& t, int width_px = PREVIEW_WIDTH_PX);

} // namespace orvanta
