#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <functional>

/// Reading the parts of a ZIP package (.xlsx) with zlib. QuaZip cannot be
/// used for this: it exports minizip's functions under their own names with
/// another meaning, and libxlsxwriter, which calls minizip, then crashes in
/// the same program.
namespace Sheet::Zip {

struct Entry
{
    QByteArray name;
    quint16 method = 0;
    quint32 crc = 0;
    quint32 packedSize = 0;
    quint32 size = 0;
    quint32 localOffset = 0;
};

/// The central directory of the package @p data; false when there is none
/// or it runs past the data's end.
bool ReadDirectory(QByteArrayView data, QList<Entry>* entries);

/// Inflates @p entry of @p data, handing each piece to @p sink, which
/// returns false to stop. False when the part is cut off, damaged, stored
/// with a method other than deflate or none, or the sink stopped.
bool InflateEntry(QByteArrayView data, const Entry& entry,
                  const std::function<bool(const char*, qsizetype)>& sink);

} // namespace Sheet::Zip
