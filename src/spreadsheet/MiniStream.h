#pragma once

#include <QByteArray>

#include <optional>

namespace Sheet::Cfb {

/// The workbook stream ("Workbook" or "Book") of the compound file @p file
/// when it is kept in the file's mini stream, as some programs store
/// workbooks under 4096 bytes; nothing when it is kept in regular sectors or
/// the file is no readable compound file. FreeXL cannot read mini streams:
/// the stream returned here, wrapped into a compound file of its own by
/// SingleStreamLayout, reads fine.
std::optional<QByteArray> WorkbookInMiniStream(const QByteArray& file);

} // namespace Sheet::Cfb
