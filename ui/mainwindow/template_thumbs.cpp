/*
 * Keeps up to four thumbnails for each template id, the latest stored first, and finds one by
 * comparing both the drawn part of the context and a full copy of the template. A lookup leaves
 * the order alone; only a store moves a match to the front.
 */
#include "ui/mainwindow/template_thumbs.h"

#include <QString>
#include <algorithm>
#include <nlohmann/json.hpp>

namespace orvanta {

QIcon TemplateThumbs::find(const Template& t, const Context& ctx) const
{
    if (ctx.show_tokens) return {};
    const auto kept = by_template_.find(t.id);
    if (kept == by_template_.end()) return {};
    const DrawnContext with = DrawnContext::of(ctx);
    for (const Drawn& d : kept->second)
        if (d.with == with && *d.drawn == t) return d.icon;
    return {};
}

void TemplateThumbs::store(const Template& t, const Context& ctx, const QIcon& icon)
{
    if (ctx.show_tokens || icon.isNull()) return;
    const DrawnContext with = DrawnContext::of(ctx);
    std::deque<Drawn>& kept = by_template_[t.id];
    const auto same = std::find_if(
        kept.begin(), kept.end(), [&](const Drawn& d) { return d.with == with && *d.drawn == t; });
    // The entry is moved out before the erase invalidates its iterator, then goes back in front
    // with the new icon, so one state never takes two of the four places.
    if (same != kept.end()) {
        Drawn again = std::move(*same);
        kept.erase(same);
        again.icon = icon;
        kept.push_front(std::move(again));
        return;
    }
    // The file form holds every field, so its copy compares equal to t until t changes.
    kept.push_front(Drawn { Template::from_dict(t.to_dict()), with, icon });
    if (kept.size() > KEPT_PER_TEMPLATE) kept.pop_back();
}

void TemplateThumbs::clear()
{
    by_template_.clear();
}

} // namespace orvanta
