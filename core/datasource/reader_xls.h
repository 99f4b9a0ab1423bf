#pragma once
// The .xls table reader. Failures throw ReaderError (with the reader's own description) or
// FileAccessDenied; the caller translates them into the user's message.
#include "core/datasource/value.h"

#include <QString>
#include <QStringList>

namespace orvanta {

// The rows of the chosen sheet (the first one when `sheet` is empty or unknown), at most
// `max_rows` rows when it is positive. Cells come in normal form; trailing rows are not trimmed.
Table read_xls(const QString& path, const QString& sheet, long max_rows);

// The names of the workbook's sheets in workbook order.
QStringList list_xls_sheets(const QString& path);

// Whether the file is a compound document holding an encrypted package (EncryptionInfo and
// EncryptedPackage streams): an .xlsx saved with a password.
bool is_encrypted_package(const QString& path);

// Brings the compound-document library into use as a first read does; throws std::runtime_error
// when it does not work on this installation.
void check_xls_reader();

} // namespace orvanta
