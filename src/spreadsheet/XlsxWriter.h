#pragma once

#include "spreadsheet/PagedWriter.h"

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

namespace Sheet::Detail {

/// Excel 2007+ workbooks through libxlsxwriter, in its constant-memory mode
/// (rows go to temporary files as they come). The workbook is written under
/// a temporary name beside the target and renamed over it by finish().
class XlsxWriter final : public PagedWriter
{
public:
    XlsxWriter();
    ~XlsxWriter() override;

protected:
    bool open(const QString& path) override;
    bool addSheet(const QString& name) override;
    bool putRow(int row, const Row& cells, bool bold, int outlineLevel) override;
    void complete() override;
    void discard() override;

private:
    lxw_format* cellFormat(int column, bool bold) const;
    bool check(int result);
    bool moveIntoPlace();

    lxw_workbook* m_book = nullptr;
    lxw_worksheet* m_sheet = nullptr;
    lxw_format* m_bold = nullptr;
    lxw_format* m_money = nullptr;
    lxw_format* m_boldMoney = nullptr;
    QString m_tempPath;
};

} // namespace Sheet::Detail
