#pragma once
// What a drawing takes from a token context: the record, the counter, field names or values, and
// the clock to the minute (the finest a token shows, "time" being hours and minutes). Two drawings
// of one template with equal DrawnContexts come out the same.
#include "core/tokens/tokens.h"

#include <QDate>
#include <QTime>
#include <cstdint>

namespace orvanta {

struct DrawnContext {
    Record record;
    std::int64_t counter = 1;
    bool show_tokens = false;
    QDate day;
    int minute_of_day = 0;

    static DrawnContext of(const Context& ctx)
    {
        const QTime time = ctx.now.time();
        return { ctx.record, ctx.counter, ctx.show_tokens, ctx.now.date(), time.hour() * 60 + time.minute() };
    }
    bool operator==(const DrawnContext&) const = default;
};

} // namespace orvanta
