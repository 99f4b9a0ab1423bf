#include "ui/mainwindow/template_thumbs.h"

#include <QString>
#include <algorithm>

namespace orvanta {

std::shared_ptr<const Template> template_copy(const Template& t, bool with_elements)
{
    auto copy = std::make_shared<Template>();
    copy->name = t.name;
    copy->width = t.width;
    copy->height = t.height;
    copy->dpi = t.dpi;
    copy->printer = t.printer;
    copy->mode = t.mode;
    copy->offset_x = t.offset_x;
    copy->offset_y = t.offset_y;
    copy->rotate180 = t.rotate180;
    copy->counter_start = t.counter_start;
    copy->counter_step = t.counter_step;
    copy->safe_margin = t.safe_margin;
    copy->columns = t.columns;
    copy->col_gap = t.col_gap;
    copy->side_margin = t.side_margin;
    copy->row_gap = t.row_gap;
    copy->media = t.media;
    copy->fill_order = t.fill_order;
    copy->id = t.id;
    if (!with_elements) return copy;
    copy->elements.reserve(t.elements.size());
    for (const ElementPtr& el : t.elements)
        copy->elements.push_back(el ? el->clone(false) : nullptr);
    return copy;
}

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
    if (same != kept.end()) {
        Drawn again = std::move(*same);
        kept.erase(same);
        again.icon = icon;
        kept.push_front(std::move(again));
        return;
    }
    kept.push_front(Drawn { template_copy(t), with, icon });
    if (kept.size() > KEPT_PER_TEMPLATE) kept.pop_back();
}

void TemplateThumbs::clear()
{
    by_template_.clear();
}

} // namespace orvanta
