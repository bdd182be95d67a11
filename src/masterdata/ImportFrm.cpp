/*
 * A window that loads the first worksheet of a chosen file into an ImportSheetModel, which marks
 * in red the rows RowProblem would refuse. Cells stay editable before importing. On import it
 * first asks about a first row that matches none of the template titles, then takes the rows from
 * the model and runs Import::Run. Large sheets get a cancellable progress dialog. The label and
 * message boxes report the outcome, and imported is emitted only when the transaction was stored.
 */
#include "masterdata/ImportFrm.h"

#include "ui_ImportFrm.h"

#include "core/Shell.h"
#include "data/Database.h"
#include "data/ProgramFolder.h"
#include "masterdata/ImportSheetModel.h"
#include "spreadsheet/WorkbookReader.h"
#include "widgets/MessageBoxes.h"

#include <QHeaderView>
#include <QProgressDialog>
#include <QStyle>

namespace {

// The first entry is offered first and shows all three file kinds at once.
const QString kFilter = QStringLiteral("表格文件 (*.xls *.xlsx *.csv);;Excel 97-2003 (*.xls);;"
                                       "Excel 2007 (*.xlsx);;CSV (*.csv)");

/// Below this many rows an import is over before a progress bar could show.
constexpr int kRowsWithProgress = 2000;

} // namespace

TfrmImport::TfrmImport(const QString& caption, const Import::Target& target, QWidget* owner)
    : TfrmBase(owner), ui(new Ui::TfrmImport), m_target(target), m_sheet(new ImportSheetModel(this))
{
    ui->setupUi(this);
    setWindowFlag(Qt::Window);
    setWindowTitle(caption);
    resize(982, 655);
    ui->btnSelect->setIcon(style()->standardIcon(QStyle::SP_DialogOpenButton));
    // The lambda keeps target by reference, so the Target must live as long as the model. No row
    // number is passed because only the reason is used.
    m_sheet->setRowCheck([&target](const QStringList& row) {
        const std::optional<Import::Refusal> problem = Import::RowProblem(target, row);
        return problem ? problem->reason : QString();
    });
    setupGrid();
    connectSignals();
}

TfrmImport::~TfrmImport()
{
    delete ui;
}

void TfrmImport::setupGrid()
{
    QTableView* sg = ui->sg;
    sg->setModel(m_sheet);
    sg->verticalHeader()->hide(); // column 0 carries the row numbers
    sg->verticalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    sg->verticalHeader()->setDefaultSectionSize(30);
    sg->horizontalHeader()->setDefaultSectionSize(100);
    sg->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    sg->setTabKeyNavigation(true);
    // Any key or click starts an edit. The model's setData re-checks the row, so red marks follow
    // every correction.
    sg->setEditTriggers(QAbstractItemView::AllEditTriggers);
}

void TfrmImport::connectSignals()
{
    connect(ui->btnSelect, &QToolButton::clicked, this, &TfrmImport::btnSelectClick);
    connect(ui->btnImport, &QPushButton::clicked, this, &TfrmImport::btnImportClick);
    connect(ui->btnOpenPath, &QPushButton::clicked, this, &TfrmImport::btnOpenPathClick);
}

void TfrmImport::btnSelectClick()
{
    // The dialog starts from the path currently in the edit box. A cancelled dialog gives an empty
    // path, which changes nothing.
    const QString path = ChooseFile(FileDialogKind::Open, windowTitle(), ui->edtExcel->text(), kFilter);
    if (!path.isEmpty())
        LoadWorkbook(path);
}

bool TfrmImport::LoadWorkbook(const QString& path)
{
    QString error;
    std::optional<QList<QStringList>> rows = Sheet::ReadFirstWorksheet(path, &error);
    if (!rows) {
        ShowError(error);
        return false;
    }
    // The heading row does not count.
    const qsizetype total = rows->isEmpty() ? 0 : rows->size() - 1;
    if (total > Import::kMaxRows) {
        ShowError(QStringLiteral("工作表有 %1 行，一次最多导入 %2 行，请把数据分成几个文件导入。\n%3")
                      .arg(total)
                      .arg(Import::kMaxRows)
                      .arg(path));
        return false;
    }
    // The path and grid change only after the read and the size check both succeed.
    ui->edtExcel->setText(path);
    m_sheet->setSheet(std::move(*rows));
    fitColumns();
    QString loaded = QStringLiteral("总数：%1").arg(m_sheet->total());
    if (const int problems = m_sheet->problemCount())
        loaded += QStringLiteral("，其中 %1 行有问题（标红，不会导入，可先在表格中改正）").arg(problems);
    ui->lblMsg->setText(loaded);
    return true;
}

// Phone and identity numbers show whole; a long address does not push the
// other columns out of sight.
void TfrmImport::fitColumns()
{
    constexpr int kMaxWidth = 320;
    QTableView* sg = ui->sg;
    // Columns are fitted to their content first, then any wider than 320 pixels is narrowed back.
    sg->resizeColumnsToContents();
    for (int c = 0; c < m_sheet->columnCount(); ++c) {
        if (sg->columnWidth(c) > kMaxWidth)
            sg->setColumnWidth(c, kMaxWidth);
    }
}

void TfrmImport::btnImportClick()
{
    // An open cell editor hands its text to the grid first.
    ui->sg->setCurrentIndex(QModelIndex());
    // The first row is left out as titles: a sheet whose first row is no
    // title row (a text file named .xls, say) is imported only when wanted.
    const bool firstIsTitle = ui->chkFirstTitle->isChecked();
    // The check is skipped when the first row is imported as data, or when there are no rows below
    // it. A declined question stops before anything is read into the database.
    if (firstIsTitle && m_sheet->total() > 0 && !Import::HeadingMatches(m_target, m_sheet->heading()) &&
        !ShowConfirm(Import::HeadingMismatchQuestion(m_sheet->heading()))) {
        ui->lblMsg->setText(QStringLiteral("导入结果: 已取消，没有导入任何数据"));
        return;
    }
    int firstRow = 1;
    // When the box is unchecked the heading is imported too, and firstRow becomes 1 instead of 2.
    const QList<QStringList> rows = m_sheet->importRows(!firstIsTitle, &firstRow);
    reportOutcome(runImport(rows, firstRow));
}

Import::Outcome TfrmImport::runImport(const QList<QStringList>& rows, int firstRow)
{
    // Small imports run without a callback, so Run never reports progress.
    if (rows.size() < kRowsWithProgress)
        return Import::Run(Db::Connection(), m_target, rows, firstRow);
    QProgressDialog progress(QStringLiteral("正在导入……"), QStringLiteral("取消"), 0, int(rows.size()), this);
    progress.setObjectName(QStringLiteral("dlgProgress"));
    progress.setWindowTitle(windowTitle());
    progress.setWindowModality(Qt::WindowModal);
    // The dialog appears only when the import lasts longer than 300 ms.
    progress.setMinimumDuration(300);
    // Pressing "取消" makes the callback return false, which Run turns into a cancelled outcome that
    // stores nothing.
    return Import::Run(Db::Connection(), m_target, rows, firstRow, [&progress](int done) {
        progress.setValue(done);
        return !progress.wasCanceled();
    });
}

void TfrmImport::reportOutcome(const Import::Outcome& outcome)
{
    if (outcome.cancelled) {
        ui->lblMsg->setText(QStringLiteral("导入结果: 已取消，没有导入任何数据"));
        return;
    }
    if (!outcome.error.isEmpty()) {
        ui->lblMsg->setText(QStringLiteral("导入结果: 导入失败，没有导入任何数据"));
        ShowMethodError(QStringLiteral("btnImportClick"), outcome.error);
        return;
    }
    // The total shown is the sheet's rows below the heading.
    ui->lblMsg->setText(Import::ResultText(m_sheet->total(), outcome));
    if (!outcome.refused.isEmpty())
        ShowError(QStringLiteral("以下行未能导入：\n") + Import::RefusalList(outcome.refused));
    // Emitted whenever the transaction was stored, even if every row turned out a duplicate or was
    // refused.
    emit imported();
}

// The templates ship in the data folder below the program's folder.
void TfrmImport::btnOpenPathClick()
{
    // DataPath() is opened with the system shell so the user can reach the template workbooks.
    OpenWithShell(DataPath());
}
