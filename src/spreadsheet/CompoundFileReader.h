#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace Sheet::Cfb {

/// The workbook stream ("Workbook", or "Book" of older Excel versions) of the
/// compound file @p file, whether it is kept in regular sectors or in the
/// mini stream. Every sector chain is followed with a record of the sectors
/// already seen and never beyond the file's own size, so a damaged file
/// cannot make it loop or grow. Returns nothing, with a Chinese @p reason,
/// for anything that is not a readable compound file with a workbook.
std::optional<QByteArray> ReadWorkbookStream(const QByteArray& file, QString* reason);

} // namespace Sheet::Cfb
