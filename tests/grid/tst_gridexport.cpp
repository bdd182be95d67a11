/*
 * Checks exporting a grouped master-detail grid to an .xls workbook. Each test gets a fresh setup
 * from init: a program folder, receipt rows with two detail lines for R003 only, and a grid with a
 * summed Total footer and a detail view, both bound before returning. init also installs hooks
 * that record shell-open requests and answer the save dialog from a queue. exportTo queues one
 * answer and runs the export. gnumeric then reads the file back on its own to check the headings,
 * group rows, outline levels, number cells and the footer. The failure and cancel tests check that
 * the output folder stays empty and nothing is opened.
 */
#include "GridFixture.h"
#include "IndependentReaders.h"
#include "WidgetTestSupport.h"

#include "core/Shell.h"
#include "grid/DataGrid.h"
#include "grid/GridExport.h"
#include "grid/GridHelpers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace GridFixture;

namespace {

// Every path the export asked the shell to open. init clears it, so each test sees only its own
// requests.
QStringList g_opened;
void recordOpen(const QString& target)
{
    g_opened << target;
}

} // namespace

class TestGridExport : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void offersDatedName();
    void writesTheWholeGrid();
    void replacesAnExistingFile();
    void failureLeavesNoFile();
    void cancelLeavesNoFile();

private:
    QString exportTo(const QString& path);
    QString outPath(const QString& name) const { return m_out + QLatin1Char('/') + name; }

    std::unique_ptr<TempProgramFolder> m_folder;
    // Holds the queued save-dialog answers that the presenter installed in init hands out, first
    // one first.
    std::unique_ptr<MessageRecorder> m_messages;
    std::unique_ptr<DataGrid> m_grid;
    std::unique_ptr<QTemporaryDir> m_outDir;
    QString m_out;
    // The file name the export last offered in the save dialog, recorded by the presenter.
    QString m_suggested;
};

void TestGridExport::init()
{
    m_folder = std::make_unique<TempProgramFolder>();
    QVERIFY(m_folder->isValid());
    m_messages = std::make_unique<MessageRecorder>();
    m_outDir = std::make_unique<QTemporaryDir>();
    m_out = m_outDir->path();
    QVERIFY(insertReceipts());
    // Only R003 gets detail lines, so it is the only receipt with rows beneath it in the export.
    for (const auto& line :
         QList<QStringList>{{"R003", "1", "书费", "12.5"}, {"R003", "2", "学费", "1222.06"}}) {
        QVERIFY(ExecSql(QStringLiteral("insert into tb_ReceiptDetail (ReceiptNO, \"index\", Name, SubTotal) "
                                       "values (?, ?, ?, ?)"),
                        {line[0], line[1], line[2], line[3]}));
    }
    m_grid = std::make_unique<DataGrid>();
    m_grid->setObjectName(QStringLiteral("tvTest"));
    m_grid->setColumns(columns());
    m_grid->setKeyField(QStringLiteral("ReceiptNO"));
    m_grid->setSummaries({{QStringLiteral("Total"), SummaryKind::Sum, QStringLiteral(",0.00")}});
    GridView* detail = m_grid->addDetailView(
        QStringLiteral("tvTestDetail"),
        {{QStringLiteral("index"), QStringLiteral("序号"), 60, true, GridDataKind::Integer, {}},
         {QStringLiteral("Name"), QStringLiteral("收费名称"), 80, true, GridDataKind::Text, {}},
         {QStringLiteral("SubTotal"), QStringLiteral("金额"), 80, true, GridDataKind::Money,
          QStringLiteral(",0.00")}},
        QStringLiteral("ReceiptNO"), QStringLiteral("ReceiptNO"));
    // Wait mode loads both views before any export runs, so the workbook reflects all rows.
    BindCxGrid(m_grid.get(), selectAll(), {}, BindMode::Wait);
    BindCxGrid(detail, QStringLiteral("select * from tb_ReceiptDetail order by \"index\""), {},
               BindMode::Wait);
    g_opened.clear();
    SetShellOpener(recordOpen);
    // With no answer queued the presenter returns an empty string, and offersDatedName shows the
    // export then returns an empty result without writing anything.
    SetFileDialogPresenter([this](FileDialogKind, const QString&, const QString& suggested, const QString&) {
        m_suggested = suggested;
        return m_messages->fileAnswers.isEmpty() ? QString() : m_messages->fileAnswers.takeFirst();
    });
}

void TestGridExport::cleanup()
{
    // The opener is a process-wide hook, so it is unset before the next test installs its own.
    SetShellOpener(nullptr);
    m_grid.reset();
    m_messages.reset();
    m_folder.reset();
    m_outDir.reset();
}

// Queues exactly one dialog answer. The result is the path actually written, or empty when nothing
// was saved.
QString TestGridExport::exportTo(const QString& path)
{
    m_messages->fileAnswers = {path};
    return ExportGridToExcel(QStringLiteral("收据统计"), m_grid.get(), true);
}

void TestGridExport::offersDatedName()
{
    // The name is the title, the export date formatted as yyyy-MM-dd in full-width parentheses,
    // and ".xls", e.g. 2018-01-25.
    QCOMPARE(ExportFileName(QStringLiteral("收据统计"), QDate(2018, 1, 25)),
             QStringLiteral("收据统计（导出日期2018-01-25）.xls"));
    QCOMPARE(ExportGridToExcel(QStringLiteral("frmList"), m_grid.get(), true), QString()); // cancelled
    QCOMPARE(m_suggested, ExportFileName(QStringLiteral("frmList"), QDate::currentDate()));
    QVERIFY(g_opened.isEmpty());
    QVERIFY(ReadBack::FilesIn(m_out).isEmpty());
}

// Grouped by school with every group, every receipt's lines and the footer
// written out, as gnumeric reads it: numbers as numbers, outline levels.
void TestGridExport::writesTheWholeGrid()
{
    m_grid->view()->groupBy(QStringLiteral("School"));
    // Row layout traced below: 0 heading, 1 and 4 group rows, 2–3 and 5–6 receipts, 7 detail
    // captions, 8–9 R003's lines, 10 R001, 11 footer, 12 rows in all.
    const QString path = outPath(QStringLiteral("out")); // no extension: ".xls" is added
    QCOMPARE(exportTo(path), path + QStringLiteral(".xls"));
    QCOMPARE(g_opened, QStringList{path + QStringLiteral(".xls")});
    QString error;
    const auto sheets = ReadBack::ReadWithGnumeric(path + QStringLiteral(".xls"), &error);
    QVERIFY2(sheets, qPrintable(error));
    const ReadBack::Sheet& s = sheets->first();
    QCOMPARE(s.name, QStringLiteral("收据统计"));
    // School is grouped (not a column); the student name is hidden.
    QStringList heading;
    for (int c = 0; c < 4; ++c)
        heading << s.text(0, c);
    QCOMPARE(heading, QStringList({"收据编号", "开据日期", "合计金额", "班级信息"}));
    QVERIFY(s.cells.value({0, 0}).bold);
    // The 二中 group holds two receipts totalling 41.00. Its first receipt, R005, sits one outline
    // level down.
    QCOMPARE(s.text(1, 0), QStringLiteral("学校信息: 二中 (2 条记录, 合计金额 41.00)"));
    QCOMPARE(s.text(2, 0), QStringLiteral("R005"));
    QCOMPARE(s.outlineLevels.value(2), 1);
    QCOMPARE(s.cells.value({2, 2}).type, ReadBack::Cell::Number);
    QCOMPARE(s.cells.value({2, 2}).text.toDouble(), 20.5);
    QCOMPARE(s.cells.value({2, 2}).format, QStringLiteral("#,##0.00"));
    QCOMPARE(s.text(4, 0), QStringLiteral("学校信息: 一中 (3 条记录, 合计金额 1,331.56)"));
    // R003 with its two lines beneath: their captions, then the lines.
    QCOMPARE(s.text(6, 0), QStringLiteral("R003"));
    QCOMPARE(s.text(7, 1), QStringLiteral("收费名称"));
    QCOMPARE(s.outlineLevels.value(7), 2);
    // Row 9 is R003's second line: index 2, subtotal 1222.06, both stored as numbers.
    QCOMPARE(s.cells.value({9, 0}).type, ReadBack::Cell::Number); // "序号" 2
    QCOMPARE(s.cells.value({9, 2}).text.toDouble(), 1222.06);
    QCOMPARE(s.text(10, 0), QStringLiteral("R001"));
    // The footer: the sum under "合计金额", as a number.
    QCOMPARE(s.rowCount(), 12);
    QCOMPARE(s.cells.value({11, 2}).type, ReadBack::Cell::Number);
    // The footer sum is both groups together: 41.00 + 1331.56 = 1372.56.
    QCOMPARE(s.cells.value({11, 2}).text.toDouble(), 1372.56);
    QVERIFY(s.cells.value({11, 2}).bold);
    QVERIFY(m_messages->isEmpty());
}

void TestGridExport::replacesAnExistingFile()
{
    // The old file is not a workbook. Export must overwrite it rather than fail or write a second
    // file.
    const QString path = outPath(QStringLiteral("list.xls"));
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("not a workbook");
    old.close();
    QCOMPARE(exportTo(path), path);
    QString error;
    const auto sheets = ReadBack::ReadWithGnumeric(path, &error);
    QVERIFY2(sheets, qPrintable(error));
    // Without grouping, row 0 is the heading and row 1 the first receipt.
    QCOMPARE(sheets->first().text(1, 0), QStringLiteral("R005"));
    QCOMPARE(ReadBack::FilesIn(m_out), QStringList{QStringLiteral("list.xls")});
}

void TestGridExport::failureLeavesNoFile()
{
    // The parent folders do not exist, so the write fails. Exactly one error names the path, and
    // no partial file is left.
    const QString path = outPath(QStringLiteral("missing/folder/list.xls"));
    QCOMPARE(exportTo(path), QString());
    const QStringList errors = m_messages->texts(MessageKind::Error);
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors.first().startsWith(QStringLiteral("导出失败，文件没有保存")), qPrintable(errors.first()));
    QVERIFY(errors.first().contains(path));
    QVERIFY(!QFile::exists(path));
    QVERIFY(g_opened.isEmpty());
    QVERIFY(ReadBack::FilesIn(m_out).isEmpty());
}

void TestGridExport::cancelLeavesNoFile()
{
    // The recursive query counts i from 0 to 2999, adding 3000 receipts X0…X2999 so the write
    // reports progress.
    QVERIFY(
        ExecSql(QStringLiteral("with recursive n(i) as (select 0 union all select i + 1 from n where i < ?) "
                               "insert into tb_ReceiptMain (ReceiptNO, Total) select 'X' || i, i from n"),
                {2999}));
    BindCxGrid(m_grid.get(), selectAll(), {}, BindMode::Wait);
    const QString path = outPath(QStringLiteral("list.xls"));
    QString error;
    qint64 calls = 0;
    // Calls the writer directly with a progress callback. The test expects one report, a false
    // result, an empty error text, and no file left behind.
    QVERIFY(!WriteGridWorkbook(
        *m_grid->view(), path, QStringLiteral("x"),
        [&calls](qint64, qint64 total) {
            ++calls;
            return total < 0; // cancel at the first report
        },
        &error));
    QCOMPARE(calls, 1);
    QCOMPARE(error, QString());
    QVERIFY(ReadBack::FilesIn(m_out).isEmpty());
}

QTEST_MAIN(TestGridExport)
#include "tst_gridexport.moc"
