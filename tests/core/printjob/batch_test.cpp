/*
 * Turns a few rows into labels and compares the result with pictures rendered one at a time for a
 * known counter value. The helper template shows nothing but its counter, so two equal images mean
 * two equal counters. The counter arithmetic is then checked alone at the ends of the 64-bit
 * range, where pictures would say little. The last test sends rows with a bad, a good and a
 * missing value through check_rows and reads the lines it returns.
 */
#include "core/printjob/batch.h"

#include "core/datasource/datasource.h"
#include "core/model/model.h"
#include "core/render/render.h"
#include "core/tokens/tokens.h"
#include "tests/support/label_elements.h"

#include <gtest/gtest.h>
#include <limits>

using namespace orvanta;

namespace {

// A label that shows only its running counter, large enough to tell the numbers apart.
Template counter_template(std::int64_t start, std::int64_t step)
{
    Template t;
    t.counter_start = start;
    t.counter_step = step;
    ElementPtr e = orvanta::testing::token_text(QStringLiteral("{{counter}}"), 5, 5, 40, 20);
    e->size = 30;
    t.elements.push_back(e);
    return t;
}

// An empty record is enough for the reference picture because the template binds no field; the
// counter is the one input that changes it.
QImage label_with_counter(const Template& t, std::int64_t counter)
{
    Context ctx(Record(), counter);
    return render_template(t, nullptr, ctx, true);
}

// check_rows takes the number it prints from ROW_KEY, not from the row's place in the vector.
Record row_record(int row_key)
{
    Record r;
    r.set(ROW_KEY, row_key);
    return r;
}

} // namespace

TEST(Batch, OneLabelPerRowWithItsCounterAndCopies)
{
    struct Case {
        std::int64_t start, step;
        std::vector<std::int64_t> counters;
    } cases[] = {
        /*0*/ { 1, 1, { 1, 2, 3 } },
        /*1*/ { 100, 10, { 100, 110, 120 } },
        /*2*/ { 5, 0, { 5, 5, 5 } },
        /*3*/ { 3, -2, { 3, 1, -1 } },
    };
    for (const auto& c : cases) {
        const Template t = counter_template(c.start, c.step);
        // The row keys have gaps and the copies differ, so the expected counters hold only if the
        // counter moves by position: in case 1 the third row gets 100 + 2 * 10 = 120, whatever its
        // key 9 or its 5 copies.
        const std::vector<BatchRow> rows
            = { { row_record(2), 2 }, { row_record(3), 1 }, { row_record(9), 5 } };
        const LabelBatch labels = render_batch(t, nullptr, rows, QDateTime::currentDateTime());
        ASSERT_EQ(labels.size(), 3u);
        for (size_t k = 0; k < 3; ++k) {
            EXPECT_EQ(labels[k].copies, rows[k].copies);
            EXPECT_EQ(labels[k].image, label_with_counter(t, c.counters[k]))
                << c.start << "+" << c.step << " #" << k;
        }
        // the pictures differ where the counters do
        EXPECT_EQ(labels[0].image == labels[1].image, c.step == 0);
    }
}

TEST(Batch, CounterHeldAtTheLimitsInsteadOfWrapping)
{
    using limits = std::numeric_limits<std::int64_t>;
    EXPECT_EQ(batch_counter(100, 10, 2), 120);
    EXPECT_EQ(batch_counter(limits::max() - 1, 1, 5), limits::max());
    EXPECT_EQ(batch_counter(limits::min() + 1, -1, 5), limits::min());
    // Here the product 3 * max is already out of range before the start is added.
    EXPECT_EQ(batch_counter(0, limits::max(), 3), limits::max());
    EXPECT_EQ(batch_counter(0, limits::min(), 3), limits::min());
    // Both inputs are limits but their sum is -1, which fits, so it must come back exact and not
    // clamped.
    EXPECT_EQ(batch_counter(limits::max(), limits::min(), 1), -1);
}

TEST(Batch, CheckReportsRowsWithProblemsByTheirSourceNumber)
{
    Template t;
    const ElementPtr name = orvanta::testing::bound_element(QStringLiteral("text"), QStringLiteral("שם"));
    const ElementPtr code = orvanta::testing::bound_element(QStringLiteral("barcode"), QStringLiteral("ברקוד"));
    code->symbology = QStringLiteral("ean13");
    t.elements = { name, code };
    std::vector<BatchRow> rows(3);
    rows[0].record = row_record(7);
    rows[0].record.set(QStringLiteral("שם"), QStringLiteral(" "));
    rows[0].record.set(QStringLiteral("ברקוד"), QStringLiteral("12ab"));
    rows[1].record = row_record(8);
    rows[1].record.set(QStringLiteral("שם"), QStringLiteral("חלב"));
    rows[1].record.set(QStringLiteral("ברקוד"), QStringLiteral("7290000000015"));
    rows[2].record = row_record(12);
    // The name is never set in this record, and a missing key is reported like a blank one.
    rows[2].record.set(QStringLiteral("ברקוד"), QStringLiteral("7290000000015"));
    const QStringList lines = check_rows(t, rows);
    ASSERT_EQ(lines.size(), 2);
    // Only the start is compared, since the encoder's own message follows the bracket.
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("שורה 7: \"שם\" ריק, ברקוד לא תקין (")))
        << lines[0].toStdString();
    EXPECT_EQ(lines[1], QStringLiteral("שורה 12: \"שם\" ריק"));
}
