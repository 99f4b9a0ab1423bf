#include "core/reader_xlsx.h"

#include "core/data_error.h"

namespace orvanta {

Table read_xlsx(const QString&, const QString&, long)
{
    throw ReaderError("workbook reader not available");
}

QStringList list_xlsx_sheets(const QString&)
{
    throw ReaderError("workbook reader not available");
}

} // namespace orvanta
