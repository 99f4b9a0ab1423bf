/*
 * Helpers for tests that read workbooks: they build fixture paths and expected cells, compare
 * tables cell by cell, and check how a failed read is reported. A test writes its expected table
 * with at() and none, then hands it to expect_rows, which words mismatches through describe.
 */
#pragma once
// Fixture paths and table comparison shared by the workbook reader tests.
#include "core/datasource/data_error.h"
#include "core/datasource/datasource.h"
#include "core/datasource/value.h"

#include <QString>
#include <gtest/gtest.h>
#include <string>

namespace orvanta::workbook_fixture {

inline QString fixture(const char* name)
{
    return QStringLiteral(ORVANTA_FIXTURES "/workbooks/") + QString::fromUtf8(name);
}

inline Value at(int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
{
    return Value::date_time(QDate(year, month, day), QTime(hour, minute, second));
}

// A blank cell in an expected table; it equals only a value of kind None, not an empty text.
inline const Value none;

// Serves failure messages only, never the comparison. Floats print with six decimals, so 0.1 and
// 0.10000001 differ as cells yet both read "float 0.100000".
inline std::string describe(const Value& value)
{
    switch (value.kind()) {
    case Value::Kind::None:
        return "none";
    case Value::Kind::Text:
        return "text '" + value.text().toStdString() + "'";
    case Value::Kind::Integer:
        return "integer " + std::to_string(value.integer());
    case Value::Kind::Float:
        return "float " + std::to_string(value.number());
    case Value::Kind::Boolean:
        return value.boolean() ? "true" : "false";
    case Value::Kind::DateTime:
        return "date-time " + value.date_time().toString(Qt::ISODateWithMs).toStdString();
    case Value::Kind::Time:
        return "time " + value.time().toString(Qt::ISODateWithMs).toStdString();
    case Value::Kind::Error:
        return "error " + value.error().code.toStdString();
    default:
        return "other";
    }
}

// Every row and cell equal, with the differing cell named in the failure.
inline void expect_rows(const Table& actual, const Table& expected, const std::string& context)
{
    // The sizes must match before cells are indexed. A failed ASSERT leaves only this function, so
    // the calling test runs on.
    ASSERT_EQ(actual.size(), expected.size()) << context;
    for (std::size_t r = 0; r < expected.size(); ++r) {
        ASSERT_EQ(actual[r].size(), expected[r].size()) << context << " row " << r;
        for (std::size_t c = 0; c < expected[r].size(); ++c)
            EXPECT_TRUE(actual[r][c] == expected[r][c])
                << context << " row " << r << " column " << c << ": got " << describe(actual[r][c])
                << ", want " << describe(expected[r][c]);
    }
}

// The read fails with a ReaderError whose description holds `description_part`.
template <typename Read> void expect_reader_error(Read read, const char* file, const char* description_part)
{
    // Only ReaderError is caught here; an exception of an unrelated type passes through to the
    // test.
    try {
        read(fixture(file));
        ADD_FAILURE() << file << " was read";
    } catch (const ReaderError& error) {
        EXPECT_NE(std::string(error.what()).find(description_part), std::string::npos)
            << file << ": " << error.what();
    }
}

// The message the user sees for a file, or empty when it reads.
inline QString user_message(const QString& path)
{
    try {
        // The table is dropped, as only the error's message matters here.
        read_table(path);
    } catch (const DataError& error) {
        return error.message();
    }
    return {};
}

} // namespace orvanta::workbook_fixture
