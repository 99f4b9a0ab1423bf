/*
 * Turns a project file into an icon and a description, and remembers the result. project_preview
 * looks in the cache first; on a miss compute_preview loads the file, renders its first template
 * and has draw_card paint it. The cache and the load counter are unlocked statics and the card is
 * a QPixmap, so call this from the GUI thread.
 */
#include "ui/mainwindow/project_preview.h"

#include "core/designer/window_text.h"
#include "core/model/model.h"
#include "core/printing/mono.h"
#include "core/render/render.h"
#include "core/tokens/tokens.h"
#include "ui/theme/theme.h"

#include <QColor>
#include <QDateTime>
#include <QFileInfo>
#include <QPainter>
#include <QPixmap>
#include <map>

namespace orvanta {

namespace {

using CacheKey = std::pair<QString, double>;

std::map<CacheKey, ProjectPreview>& preview_cache()
{
    static std::map<CacheKey, ProjectPreview> cache;
    return cache;
}

int& load_count()
{
    static int count = 0;
    return count;
}

QPixmap draw_card(const QImage& mono)
{
    const double W = PREVIEW_CARD_W;
    const double H = PREVIEW_CARD_H;
    QPixmap pixmap(PREVIEW_CARD_W, PREVIEW_CARD_H);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(QColor(0, 0, 0, 0));
    // With a pixel ratio of 2 the painter works in logical units, hence W / 2 and H / 2 below.
    QPainter p(&pixmap);
    p.setRenderHints(QPainter::SmoothPixmapTransform | QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(theme::CANVAS));
    p.drawRoundedRect(QRectF(0, 0, W / 2, H / 2), 6, 6);
    // Enlarged or reduced to leave 5 logical pixels of card on each side, aspect kept.
    const double s = std::min((W / 2 - 10) / mono.width(), (H / 2 - 10) / mono.height());
    const double w = mono.width() * s;
    const double h = mono.height() * s;
    const QRectF target((W / 2 - w) / 2, (H / 2 - h) / 2, w, h);
    // The shadow goes first, so only its right and bottom edges show past the label.
    p.fillRect(target.translated(0.8, 1), QColor(30, 40, 60, 45));
    p.drawImage(target, mono);
    p.end();
    return pixmap;
}

ProjectPreview compute_preview(const QString& path)
{
    try {
        // Counted before loading, so a failed load counts as well.
        ++load_count();
        const Project project = Project::load(path);
        if (project.templates.empty()) return std::nullopt;
        const Template& first = *project.templates.front();
        Context ctx(project.sample_record());
        const QImage label = render_template(first, &project, ctx);
        if (label.isNull() || label.width() <= 0 || label.height() <= 0) return std::nullopt;
        const QPixmap card = draw_card(mono_preview(label));
        return std::make_pair(
            QIcon(card), preview_description(first.size_label(), int(project.templates.size())));
    } catch (...) {
        // A file that cannot become a thumbnail still gets its row in the list, without one.
        return std::nullopt;
    }
}

} // namespace

ProjectPreview project_preview(const QString& path)
{
    const QFileInfo info(path);
    // A missing file returns before the cache, so it is looked for again on the next call.
    if (!info.exists()) return std::nullopt;
    const QDateTime modified = info.lastModified();
    if (!modified.isValid()) return std::nullopt;
    const CacheKey key { path, double(modified.toMSecsSinceEpoch()) / 1000.0 };
    auto& cache = preview_cache();
    if (auto found = cache.find(key); found != cache.end()) return found->second;
    ProjectPreview result = compute_preview(path);
    cache.emplace(key, result);
    return result;
}

int project_preview_loads()
{
    return load_count();
}

} // namespace orvanta
