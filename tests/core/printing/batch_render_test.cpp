#include "core/printing/batch_render.h"

#include "core/model/library.h"
#include "core/model/model.h"
#include "core/printing/job_tspl.h"
#include "core/printing/job_zpl.h"
#include "core/printing/label_rows.h"
#include "core/render/pool_painter.h"
#include "core/render/render.h"
#include "platform/fonts.h"

#include <QDateTime>
#include <QThread>
#include <QThreadPool>
#include <atomic>
#include <gtest/gtest.h>
#include <stdexcept>

namespace orvanta {
namespace {

const QDateTime NOW(QDate(2026, 3, 5), QTime(9, 30));

// Rows of a shop's table for one format: the samples, then values that make each painter take
// its other roads (a long name, a code that is no barcode, a missing field).
std::vector<Context> shop_rows(const Samples& samples)
{
    std::vector<Record> records(4);
    for (const auto& [name, sample] : samples) {
        records[0].set(name, sample);
        records[1].set(name, sample + QStringLiteral(" גבינה צהובה 28% שומן במשקל Emek ₪ 12345.67"));
        records[2].set(name, QStringLiteral("12AB"));
        if (name != samples.begin()->first) records[3].set(name, sample); // the first field missing
    }
    std::vector<Context> contexts;
    for (size_t i = 0; i < records.size(); ++i) {
        Context ctx(records[i], std::int64_t(7 + 3 * i), NOW);
        ctx.warnings = std::vector<RenderWarning> {};
        contexts.push_back(std::move(ctx));
    }
    return contexts;
}

struct Rendered {
    std::vector<QImage> labels;
    std::vector<std::vector<RenderWarning>> warnings;
};

Rendered warnings_of(std::vector<QImage> labels, const std::vector<Context>& contexts)
{
    Rendered out { std::move(labels), {} };
    for (const Context& ctx : contexts)
        out.warnings.push_back(*ctx.warnings);
    return out;
}

::testing::AssertionResult expect_same_dots(const QImage& got, const QImage& expected)
{
    if (got.size() != expected.size() || got.format() != expected.format())
        return ::testing::AssertionFailure() << "size or format differs";
    if (got == expected) return ::testing::AssertionSuccess();
    int dots = 0;
    int most = 0;
    for (int y = 0; y < got.height(); ++y)
        for (int x = 0; x < got.width(); ++x) {
            const int difference = std::abs(int(got.constScanLine(y)[x]) - int(expected.constScanLine(y)[x]));
            dots += difference != 0;
            most = std::max(most, difference);
        }
    return ::testing::AssertionFailure() << dots << " dots differ, by up to " << most << " grey levels";
}

// Every built-in format at both resolutions, four rows each: painted on this thread one label at a
// time (where Qt's raster engine shares large fills with its pool), again on this thread in the
// opposite order after all the others (the glyphs a thread drew before must not move a label's
// dots), and as batches on one and on four painter threads. Dots, warnings and their order must
// agree label for label, to the dot.
TEST(BatchRender, EveryFormatGivesTheSameDotsAndWarningsOnAnyThread)
{
    install_font_substitutions();
    for (const FormatRow& format : FORMATS) {
        for (const int dpi : { 203, 300 }) {
            const auto [tpl, samples] = build(format.key);
            tpl->dpi = dpi;
            const QString where = format.key + QStringLiteral(" at ") + QString::number(dpi);

            std::vector<Context> here = shop_rows(samples);
            std::vector<QImage> painted;
            for (Context& ctx : here)
                painted.push_back(render_template_here(*tpl, nullptr, ctx, true));
            const Rendered expected = warnings_of(painted, here);

            std::vector<Context> backwards = shop_rows(samples);
            std::vector<QImage> painted_backwards(backwards.size());
            for (size_t i = backwards.size(); i-- > 0;)
                painted_backwards[i] = render_template_here(*tpl, nullptr, backwards[i], true);

            std::vector<Context> single_thread = shop_rows(samples);
            std::vector<Context> four_threads = shop_rows(samples);
            const Rendered got[] = {
                warnings_of(painted_backwards, backwards),
                warnings_of(render_labels(*tpl, nullptr, single_thread, true, {}, 1), single_thread),
                warnings_of(render_labels(*tpl, nullptr, four_threads, true, {}, 4), four_threads),
            };
            for (const Rendered& road : got) {
                ASSERT_EQ(road.labels.size(), expected.labels.size()) << where.toStdString();
                for (size_t i = 0; i < expected.labels.size(); ++i) {
                    EXPECT_TRUE(expect_same_dots(road.labels[i], expected.labels[i]))
                        << where.toStdString() << " label " << i;
                    EXPECT_EQ(road.warnings[i], expected.warnings[i])
                        << where.toStdString() << " label " << i;
                }
            }
            EXPECT_FALSE(expected.labels[0].isNull());
        }
    }
}

// A roll printed straight to packed rows, or straight into the job, sends the very bytes of the labels
// rendered, laid out, turned, shifted and packed one step after the other, with the same warnings per label:
// on one and on several columns, a last row short of labels, offsets and a turned roll.
TEST(BatchRender, PackedRowsSendTheBytesOfTheLabelsLaidOutOneStepAtATime)
{
    install_font_substitutions();
    struct Case {
        QString format;
        int dpi, columns;
        double offset_x, offset_y;
        bool rotate180;
    };
    const Case cases[] = {
        /* 0 */ { "price", 203, 2, 0.5, 0, false },
        /* 1 */ { "price", 300, 3, 0, -0.7, true },
        /* 2 */ { "per100", 300, 1, 0, 0, false },
        /* 3 */ { "full", 203, 2, -1.2, 0.4, true },
        /* 4: rows too tall for one ZPL graphic field */ { "full", 300, 1, 0.3, 0, true },
    };
    for (size_t c = 0; c < std::size(cases); ++c) {
        const Case& k = cases[c];
        const auto [tpl, samples] = build(k.format);
        tpl->dpi = k.dpi;
        tpl->columns = k.columns;
        tpl->offset_x = k.offset_x;
        tpl->offset_y = k.offset_y;
        tpl->rotate180 = k.rotate180;

        std::vector<Context> one_at_a_time = shop_rows(samples);
        one_at_a_time.push_back(shop_rows(samples)[0]); // five labels: the last row is short on two columns
        std::vector<Context> packed_contexts = one_at_a_time;
        LabelBatch batch;
        for (QImage& label : render_labels(*tpl, nullptr, one_at_a_time, true, {}, 1))
            batch.push_back({ std::move(label), 1 });
        std::vector<PrintRow> rows = compose_rows(*tpl, batch);
        for (PrintRow& row : rows)
            row.image = prepare(std::move(row.image), *tpl);

        const std::vector<PackedRow> packed = render_packed_rows(*tpl, nullptr, packed_contexts, {}, 4);
        ASSERT_EQ(packed.size(), rows.size()) << c;
        EXPECT_EQ(build_tspl_packed(*tpl, packed), build_tspl(*tpl, rows)) << c;
        EXPECT_EQ(build_zpl_packed(*tpl, packed), build_zpl(*tpl, rows)) << c;
        std::vector<Context> straight = shop_rows(samples);
        straight.push_back(shop_rows(samples)[0]);
        EXPECT_EQ(render_raw_job(*tpl, nullptr, straight, tspl_layout(*tpl), {}, 3), build_tspl(*tpl, rows))
            << c;
        EXPECT_EQ(render_raw_job(*tpl, nullptr, straight, zpl_layout(*tpl)), build_zpl(*tpl, rows)) << c;
        for (size_t i = 0; i < one_at_a_time.size(); ++i)
            EXPECT_EQ(*packed_contexts[i].warnings, *one_at_a_time[i].warnings) << c << " label " << i;
    }
}

TEST(BatchRender, PackedRowsCountLabelsAndCancel)
{
    const auto [tpl, samples] = build(QStringLiteral("price"));
    tpl->columns = 3;
    for (const size_t cancel_at : { size_t(0), size_t(1) }) {
        std::vector<Context> contexts;
        for (int i = 0; i < 10; ++i)
            contexts.emplace_back(Record(), i + 1, NOW);
        std::vector<size_t> reports;
        const std::vector<PackedRow> rows = render_packed_rows(
            *tpl, nullptr, contexts,
            [&](size_t finished) {
                reports.push_back(finished);
                return reports.size() != cancel_at;
            },
            4);
        ASSERT_FALSE(reports.empty());
        EXPECT_TRUE(std::is_sorted(reports.begin(), reports.end()));
        if (cancel_at == 0) {
            EXPECT_EQ(rows.size(), 4u); // 3 + 3 + 3 + 1
            EXPECT_EQ(reports.back(), contexts.size());
        } else {
            EXPECT_TRUE(rows.empty());
        }
    }
}

// Progress runs on the calling thread with the workers free to go on: labels that finish while it
// runs, the last ones included, are still reported.
TEST(BatchRender, LabelsFinishedWhileProgressRunsAreReported)
{
    const auto [tpl, samples] = build(QStringLiteral("price"));
    std::vector<Context> contexts;
    for (int i = 0; i < 8; ++i)
        contexts.emplace_back(Record(), i + 1, NOW);
    std::vector<size_t> reports;
    const std::vector<QImage> labels = render_labels(
        *tpl, nullptr, contexts, true,
        [&](size_t finished) {
            reports.push_back(finished);
            if (reports.size() == 1) painter_pool().waitForDone(); // the rest finish during this report
            return true;
        },
        4);
    EXPECT_EQ(labels.size(), contexts.size());
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back(), contexts.size());
}

TEST(BatchRender, ProgressCountsUpOnTheCallingThreadAndCancelDropsTheBatch)
{
    const auto [tpl, samples] = build(QStringLiteral("price"));
    struct Case {
        int threads;
        size_t cancel_at; // the report that answers false; 0 never
    };
    const Case cases[] = {
        /* 0 */ { 1, 0 },
        /* 1 */ { 4, 0 },
        /* 2 */ { 1, 1 },
        /* 3 */ { 4, 1 },
    };
    for (const Case& c : cases) {
        std::vector<Context> contexts;
        for (int i = 0; i < 40; ++i)
            contexts.emplace_back(Record(), i + 1, NOW);
        std::vector<size_t> reports;
        bool on_caller = true;
        const QThread* caller = QThread::currentThread();
        const std::vector<QImage> labels = render_labels(
            *tpl, nullptr, contexts, true,
            [&](size_t finished) {
                on_caller = on_caller && QThread::currentThread() == caller;
                reports.push_back(finished);
                return reports.size() != c.cancel_at;
            },
            c.threads);
        EXPECT_TRUE(on_caller);
        ASSERT_FALSE(reports.empty());
        EXPECT_TRUE(std::is_sorted(reports.begin(), reports.end()));
        EXPECT_EQ(std::adjacent_find(reports.begin(), reports.end()), reports.end());
        if (c.cancel_at == 0) {
            EXPECT_EQ(labels.size(), contexts.size());
            EXPECT_EQ(reports.back(), contexts.size());
        } else {
            EXPECT_TRUE(labels.empty()) << c.threads;
            EXPECT_EQ(reports.size(), c.cancel_at);
        }
    }
}

// A damaged embedded picture is an error, not a warning: it must leave the batch, not vanish in a
// worker thread.
TEST(BatchRender, AnErrorOfALabelReachesTheCaller)
{
    Project project;
    AssetEntry damaged;
    damaged.members
        = { { QStringLiteral("name"), "logo.png" }, { QStringLiteral("data"), "***not base64***" } };
    project.assets.emplace_back(QStringLiteral("logo"), damaged);
    Template tpl;
    tpl.width = 40;
    tpl.height = 30;
    auto logo = std::make_shared<Element>();
    logo->type = QStringLiteral("image");
    logo->w = 20;
    logo->h = 20;
    logo->asset = QStringLiteral("logo");
    tpl.elements.push_back(logo);
    std::vector<Context> contexts(5);
    EXPECT_THROW(render_labels(tpl, &project, contexts, true, {}, 3), ProjectError);
    EXPECT_THROW(render_packed_rows(tpl, &project, contexts, {}, 3), ProjectError);
    EXPECT_THROW(render_raw_job(tpl, &project, contexts, tspl_layout(tpl), {}, 3), ProjectError);
    Context ctx;
    EXPECT_THROW(render_template(tpl, &project, ctx, true), ProjectError);
}

TEST(PoolPainter, PaintsOnAPoolThreadAndInPlaceWhenAlreadyOnOne)
{
    bool pooled = false;
    bool nested_in_place = false;
    paint_on_pool_thread([&] {
        pooled = on_painter_thread();
        const QThread* outer = QThread::currentThread();
        paint_on_pool_thread([&] { nested_in_place = QThread::currentThread() == outer; });
    });
    EXPECT_TRUE(pooled);
    EXPECT_TRUE(nested_in_place);
    EXPECT_FALSE(on_painter_thread());
    EXPECT_THROW(
        paint_on_pool_thread([] { throw std::runtime_error("broken picture"); }), std::runtime_error);
}

} // namespace
} // namespace orvanta
