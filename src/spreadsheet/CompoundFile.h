#pragma once

#include <QByteArray>
#include <QString>

/// The container of an Excel 97-2003 workbook: a compound file of version 3
/// with 512-byte sectors holding the single stream "Workbook".
namespace Sheet::Cfb {

/// The stream fills sectors 0, 1, 2 ... in order; the directory, the FAT and
/// (for files past about 6.8 MB) the DIFAT follow it. A file is the header,
/// the stream's bytes, then the trailer.
class SingleStreamLayout
{
public:
    explicit SingleStreamLayout(quint64 streamSize);

    /// The size the directory records: at least 4096 bytes, so that the
    /// stream never lives in the mini stream (FreeXL cannot read it there).
    quint64 storedSize() const { return m_storedSize; }
    /// The 512-byte file header.
    QByteArray header() const;
    /// Zero padding of the stream's last sector (and up to storedSize()),
    /// then the directory, FAT and DIFAT sectors.
    QByteArray trailer() const;

private:
    QByteArray directorySector() const;
    QByteArray fatSectors() const;
    QByteArray difatSectors() const;

    quint64 m_streamSize = 0;
    quint64 m_storedSize = 0;
    quint32 m_streamSectors = 0;
    quint32 m_fatSectors = 0;
    quint32 m_difatSectors = 0;
};

} // namespace Sheet::Cfb
