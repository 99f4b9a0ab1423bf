#include "core/datasource/value.h"

#include <gtest/gtest.h>

#include <QStringView>
#include <thread>
#include <variant>

namespace orvanta {
namespace {

// One value of every kind, with a second value of the same kind that differs.
struct KindCase {
    const char* name;
    Value value;
    Value other_of_same_kind;
};

std::vector<KindCase> every_kind()
{
    return {
        { "none", Value(), Value() },
        { "text", Value(QStringLiteral("חלב 3% 1 ליטר")), Value(QStringLiteral("חלב 1% 1 ליטר")) },
        { "integer", Value(std::int64_t(1) << 40), Value(7) },
        { "float", Value(12.9), Value(-0.5) },
        { "boolean", Value(true), Value(false) },
        { "date", Value(QDate(2026, 12, 17)), Value(QDate(1900, 1, 1)) },
        { "date-time", Value::date_time(QDate(2026, 3, 27), QTime(2, 30, 5, 123)),
            Value::date_time(QDate(2026, 3, 27), QTime(2, 30, 5, 124)) },
        { "time", Value(QTime(23, 59, 59, 999)), Value(QTime(0, 0)) },
        { "duration", Value(Duration { 90061.5 }), Value(Duration { 1 }) },
        { "error", Value(CellError { QStringLiteral("#N/A") }), Value(CellError { QStringLiteral("#DIV/0!") }) },
    };
}

TEST(Value, EveryKindSurvivesCopyMoveAndAssignment)
{
    const std::vector<KindCase> cases = every_kind();
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Value copy(c.value);
        EXPECT_EQ(copy, c.value);
        EXPECT_EQ(copy.kind(), c.value.kind());

        Value moved_from(c.value);
        const Value moved(std::move(moved_from));
        EXPECT_EQ(moved, c.value);

        if (c.value.kind() != Value::Kind::None) {
            EXPECT_FALSE(c.value == c.other_of_same_kind);
        }

        // Assigned over a value of every other kind, and back again.
        for (const KindCase& over : cases) {
            Value target(over.value);
            target = c.value;
            EXPECT_EQ(target, c.value) << "over " << over.name;
            target = Value(over.value);
            EXPECT_EQ(target, over.value) << "back to " << over.name;
            target = target; // NOLINT: assigning a value to itself keeps it
            EXPECT_EQ(target, over.value);
        }
        for (const KindCase& other : cases)
            if (&other != &c) {
                EXPECT_FALSE(c.value == other.value) << "against " << other.name;
            }
    }
}

TEST(Value, AccessorsGiveWhatWasStoredAndRefuseOtherKinds)
{
    EXPECT_EQ(Value(QStringLiteral("שקל ₪")).text(), QStringLiteral("שקל ₪"));
    EXPECT_EQ(Value(std::int64_t(-9007199254740993)).integer(), -9007199254740993);
    EXPECT_EQ(Value(0.1).number(), 0.1);
    EXPECT_TRUE(Value(true).boolean());
    EXPECT_EQ(Value(QDate(2026, 2, 28)).date(), QDate(2026, 2, 28));
    EXPECT_EQ(Value(QTime(7, 5, 3, 2)).time(), QTime(7, 5, 3, 2));
    EXPECT_EQ(Value(Duration { 3.25 }).duration().seconds, 3.25);
    EXPECT_EQ(Value(CellError { QStringLiteral("#REF!") }).error().code, QStringLiteral("#REF!"));

    // A date and time is held as the wall clock gave it.
    const Value moment(QDateTime(QDate(2026, 3, 27), QTime(2, 30), Qt::LocalTime));
    EXPECT_EQ(moment.date_time().date(), QDate(2026, 3, 27));
    EXPECT_EQ(moment.date_time().time(), QTime(2, 30));

    // Dates and times that are not valid stay not valid (a time is not turned into midnight).
    EXPECT_FALSE(Value(QDate()).date().isValid());
    EXPECT_FALSE(Value(QTime()).time().isValid());
    EXPECT_FALSE(Value(QDate()) == Value(QDate(2026, 1, 1)));
    EXPECT_FALSE(Value(QTime()) == Value(QTime(0, 0)));

    EXPECT_THROW((void)Value(5).text(), std::bad_variant_access);
    EXPECT_THROW((void)Value(QStringLiteral("5")).integer(), std::bad_variant_access);
    EXPECT_THROW((void)Value().date(), std::bad_variant_access);
    EXPECT_THROW((void)Value(CellError { QStringLiteral("#N/A") }).text(), std::bad_variant_access);
    EXPECT_THROW((void)Value(QStringLiteral("#N/A")).error(), std::bad_variant_access);
}

TEST(Value, TextsShareTheirCharactersAndOutliveTheirSource)
{
    QString source = QStringLiteral("גבינה צהובה 28%").repeated(3);
    const char16_t* const characters = reinterpret_cast<const char16_t*>(source.constData());
    const Value cell(source);
    EXPECT_EQ(reinterpret_cast<const char16_t*>(cell.text().constData()), characters) << "not copied";

    // Changing or dropping the source leaves the cell as it was.
    source[0] = u'X';
    EXPECT_EQ(cell.text(), QStringLiteral("גבינה צהובה 28%").repeated(3));
    source = QString();
    const Value copy = cell;
    EXPECT_EQ(copy.text().left(5), QStringLiteral("גבינה"));

    // A string taken from a cell and changed is a string of its own.
    QString taken = cell.text();
    taken.append(u'!');
    EXPECT_EQ(cell.text().size(), taken.size() - 1);

    // Characters inside a larger block (as the table readers write them) are found by their place.
    QString block = QString::fromLatin1("0123456789abcdef"); // characters with an owner
    QStringPrivate& whole = block.data_ptr();
    whole.d_ptr()->ref();
    const Value inside(QString(QStringPrivate(whole.d_ptr(), whole.data() + 10, 4)));
    EXPECT_EQ(inside.text(), QStringLiteral("abcd"));
    block = QString();
    EXPECT_EQ(Value(inside).text(), QStringLiteral("abcd"));
}

TEST(Value, TextsWithoutAnOwnerAreCopiedAndEmptyTextsKeepTheirKind)
{
    static const char16_t raw[] = u"raw characters";
    QString borrowed = QString::fromRawData(reinterpret_cast<const QChar*>(raw), 3);
    const Value cell(borrowed);
    EXPECT_EQ(cell.text(), QStringLiteral("raw"));
    EXPECT_NE(reinterpret_cast<const char16_t*>(cell.text().constData()), raw);

    EXPECT_TRUE(Value(QString()).is_text());
    EXPECT_TRUE(Value(QString()).text().isNull());
    EXPECT_TRUE(Value(QStringLiteral("")).is_text());
    EXPECT_FALSE(Value(QStringLiteral("")).text().isNull());
    EXPECT_EQ(Value(QString()), Value(QStringLiteral(""))); // as QString compares them
    EXPECT_FALSE(Value(QString()) == Value());

    // A text far inside a huge string is kept apart, so its place still fits the cell.
    QString huge(17'000'000, u'x');
    huge.replace(16'999'990, 5, QStringLiteral("tail!"));
    QStringPrivate& whole = huge.data_ptr();
    whole.d_ptr()->ref();
    const Value far(QString(QStringPrivate(whole.d_ptr(), whole.data() + 16'999'990, 5)));
    huge = QString();
    EXPECT_EQ(far.text(), QStringLiteral("tail!"));
}

TEST(Value, CopiesOnSeveralThreadsKeepTheTextAlive)
{
    const Value shared(QStringLiteral("מחיר לק\"ג").repeated(10));
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&shared] {
            for (int i = 0; i < 20000; ++i) {
                std::vector<Value> copies(8, shared);
                Value moved = std::move(copies.back());
                if (moved.text().size() != shared.text().size()) std::abort();
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(shared.text(), QStringLiteral("מחיר לק\"ג").repeated(10));
}

} // namespace
} // namespace orvanta
