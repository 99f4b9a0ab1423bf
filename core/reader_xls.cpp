/*
 * Both entry points for xls workbooks throw ReaderError at once, without looking at their
 * arguments.
 */
#include "core/reader_xls.h"

#include "core/data_error.h"

namespace orvanta {

Table read_xls(const QString&, const QString&, long)
{
    throw ReaderError("workbook reader not available");
}

QStringList list_xls_sheets(const QString&)
{
    throw ReaderError("workbook reader not available");
}

} // namespace orvanta
