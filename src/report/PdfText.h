#pragma once

#include <QString>

namespace report {

struct LaidOutReport;

/// Makes the text of a PDF that Qt wrote from @p report read as it was
/// painted. Qt's PDF writer names each glyph after the first character
/// that uses it, and the Chinese fonts draw a radical and its ideograph
/// with one glyph (⽉ U+2F49 and 月 U+6708): copied, searched or extracted,
/// the text would read radicals. The glyphs' characters in the file at
/// @p path are set back to the ideographs the report holds, in place.
/// False, with @p error, when the file cannot be read or written.
bool fixPdfText(const QString& path, const LaidOutReport& report, QString* error);

} // namespace report
