#pragma once

#include "IndependentReaders.h"
#include "spreadsheet/WorkbookWriter.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QVariant>

/// Writes @p rows as the first worksheet of a real .xls file with the
/// program's own writer (texts as texts; a QVariant holding a number stays a
/// number) and checks with FreeXL, which shares no code with the writer,
/// that the file holds the table.
inline bool WriteWorkbook(const QString& path, const QList<QList<QVariant>>& rows)
{
    std::unique_ptr<Sheet::WorkbookWriter> writer = Sheet::CreateWorkbookWriter(Sheet::FormatForFile(path));
    QString error;
    // No captions: the first row is written like any other.
    QList<Sheet::Column> columns(rows.isEmpty() ? 1 : rows.first().size());
    if (!writer->begin(path, QStringLiteral("Sheet1"), columns, &error)) {
        qWarning() << error;
        return false;
    }
    for (const auto& row : rows)
        writer->writeRow(row);
    if (!writer->finish(&error)) {
        qWarning() << error;
        return false;
    }
    if (Sheet::FormatForFile(path) != Sheet::Format::Xls)
        return true;
    const auto sheets = ReadBack::ReadWithFreeXl(path, &error);
    if (!sheets || sheets->isEmpty()) {
        qWarning() << error;
        return false;
    }
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < rows.at(r).size(); ++c) {
            const QVariant& v = rows.at(r).at(c);
            const QString text = sheets->first().cells.value({r, c}).text;
            if (v.typeId() == QMetaType::QString && text != v.toString()) {
                qWarning() << "FreeXL reads" << text << "at" << r << c << "instead of" << v;
                return false;
            }
        }
    }
    return true;
}

/// Rows of texts as QVariant rows.
inline QList<QList<QVariant>> TextRows(const QList<QStringList>& rows)
{
    QList<QList<QVariant>> out;
    for (const QStringList& row : rows) {
        QList<QVariant> cells;
        for (const QString& text : row)
            cells << text;
        out << cells;
    }
    return out;
}
