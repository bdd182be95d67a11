/*
 * Asks for a save path, shows a window-modal progress dialog and writes the grid's view to a
 * workbook through WriteGridWorkbook, whose progress callback moves the dialog and reports Cancel.
 * An error is shown only when the writer gave a reason, so a cancelled export ends without a
 * message. The saved path is returned, or an empty string when nothing was saved.
 */
#include "core/Shell.h"
#include "grid/DataGrid.h"
#include "grid/GridExport.h"
#include "widgets/MessageBoxes.h"

#include <QFileInfo>
#include <QProgressDialog>

QString ExportGridToExcel(const QString& name, DataGrid* grid, bool openAfterwards)
{
    if (!grid)
        return QString();
    QString path = ChooseFile(FileDialogKind::Save, QStringLiteral("导出到Excel"),
                              ExportFileName(name, QDate::currentDate()), QStringLiteral("Excel (*.xls)"));
    if (path.isEmpty())
        return QString();
    // A name typed without an extension gets .xls, and the writer picks its format from that
    // extension.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".xls");

    QProgressDialog progress(QStringLiteral("正在导出到 ") + QFileInfo(path).fileName(),
                             QStringLiteral("取消"), 0, 100, grid->window());
    progress.setObjectName(QStringLiteral("exportProgress"));
    progress.setWindowTitle(QStringLiteral("导出"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(400);
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    // Both counts are clamped to the int range the dialog takes, and done never passes total.
    // Returning false once Cancel is pressed stops the writer.
    const ExportProgress step = [&progress](qint64 done, qint64 total) {
        progress.setMaximum(int(std::min<qint64>(total, INT_MAX)));
        progress.setValue(int(std::min<qint64>(done, total)));
        return !progress.wasCanceled();
    };
    QString error;
    const bool ok = WriteGridWorkbook(*grid->view(), path, name, step, &error);
    progress.close();
    if (!ok) {
        if (!error.isEmpty())
            ShowError(QStringLiteral("导出失败，文件没有保存：\r\n") + path + QStringLiteral("\r\n") + error);
        return QString();
    }
    if (openAfterwards && QFileInfo::exists(path))
        OpenWithShell(path);
    return path;
}
