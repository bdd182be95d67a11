#pragma once

#include "spreadsheet/Biff8Records.h"
#include "spreadsheet/PagedWriter.h"

#include <QByteArray>
#include <QList>
#include <QSaveFile>
#include <QTemporaryFile>

#include <memory>

namespace Sheet::Detail {

/// Excel 97-2003 workbooks (BIFF8 in a compound file). Rows go to a spool
/// file beside the target, in blocks of 32 rows, as they come; finish()
/// writes the globals (whose shared string table is only complete then),
/// copies each sheet behind them and moves the file into place.
class XlsWriter final : public PagedWriter
{
public:
    XlsWriter();
    ~XlsWriter() override;

protected:
    bool open(const QString& path) override;
    bool addSheet(const QString& name) override;
    bool putRow(int row, const Row& cells, bool bold, int outlineLevel) override;
    void complete() override;
    void discard() override;

private:
    struct SheetPart
    {
        QString name;
        qint64 start = 0; ///< the sheet's rows in the spool: [start, end)
        qint64 end = 0;
        int rows = 0;
        int columns = 0;
        int maxLevel = 0;
    };

    quint16 cellXf(int column, bool bold) const;
    void appendCell(int row, int column, const QVariant& value, bool bold, int* first, int* last);
    void endBlock();
    bool flushSpool();
    QByteArray sheetHead(const SheetPart& sheet) const;
    QByteArray sheetTail(bool first) const;
    bool writeFile();
    bool write(const QByteArray& bytes);
    bool copySpool(qint64 start, qint64 end);

    std::unique_ptr<QSaveFile> m_out;
    std::unique_ptr<QTemporaryFile> m_spool;
    QByteArray m_pending;
    qint64 m_spoolSize = 0; ///< bytes written to the spool plus those pending
    QByteArray m_blockRows;
    QByteArray m_blockCells;
    int m_blockCount = 0;
    QList<SheetPart> m_sheets;
    Biff8::SharedStrings m_strings;
};

} // namespace Sheet::Detail
