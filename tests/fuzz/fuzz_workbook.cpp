// libFuzzer target over the whole reading path: the bytes of a file go
// through the same dispatch as an imported file (.xls, .xlsx or text).
// Built only with -DTQ_FUZZ=ON and clang; see run.sh.

#include "spreadsheet/WorkbookReader.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Lower limits keep each run small; the limits themselves are still hit.
    Sheet::ReadLimits limits;
    limits.cells = 1 << 20;
    limits.unpackedBytes = 64 << 20;
    Sheet::SetReadLimitsForTesting(limits);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Raw data without a copy: a read one byte past the end is caught.
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    QList<QStringList> rows;
    QString reason;
    Sheet::ReadWorkbookData(bytes, &rows, &reason);
    return 0;
}
