#include "app/RestoreDBFrm.h"

#include "ui_RestoreDBFrm.h"

#include "core/Shell.h"
#include "data/Backup.h"
#include "data/ProgramFolder.h"
#include "data/Roles.h"
#include "widgets/MessageBoxes.h"
#include "widgets/RightCheck.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>

namespace {

QPointer<TfrmRestoreDB> g_restoreDBWindow;

} // namespace

TfrmRestoreDB::TfrmRestoreDB(QWidget* parent) : TfrmBase(parent), ui(std::make_unique<Ui::TfrmRestoreDB>())
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmRestoreDB"));
    connectSignals();
}

TfrmRestoreDB::~TfrmRestoreDB() = default;

TfrmRestoreDB* TfrmRestoreDB::ShowInstance(QWidget* owner)
{
    return ShowKeptWindow(g_restoreDBWindow, owner);
}

void TfrmRestoreDB::connectSignals()
{
    connect(ui->btnSelect, &QAbstractButton::clicked, this, &TfrmRestoreDB::btnSelectClick);
    connect(ui->btnOpen, &QPushButton::clicked, this, &TfrmRestoreDB::btnOpenClick);
    connect(ui->btnRestore, &QPushButton::clicked, this, &TfrmRestoreDB::btnRestoreClick);
    // What was said about one file is not said about another.
    connect(ui->edtPath, &QLineEdit::textChanged, this,
            [this] { ui->lblMsg->setText(QStringLiteral("提示:")); });
}

// Opened again, the window starts afresh: an earlier failure is history.
void TfrmRestoreDB::showEvent(QShowEvent* event)
{
    ui->lblMsg->setText(QStringLiteral("提示:"));
    TfrmBase::showEvent(event);
}

void TfrmRestoreDB::btnSelectClick()
{
    const QString chosen =
        ChooseFile(FileDialogKind::Open, QStringLiteral("选择备份文件"), BackupFolder(), QString());
    if (!chosen.trimmed().isEmpty())
        ui->edtPath->setText(QDir::toNativeSeparators(chosen.trimmed()));
}

void TfrmRestoreDB::btnOpenClick()
{
    if (QDir(BackupFolder()).exists())
        OpenWithShell(BackupFolder());
    else
        ui->lblMsg->setText(QStringLiteral("提示: 尚未备份，目录不存在"));
}

// The file is checked before the question, so nobody confirms restoring a
// file that cannot be restored; the restore checks its own copy again.
void TfrmRestoreDB::btnRestoreClick()
{
    if (!CheckRight(CurrentUser, Right::RestoreData))
        return;
    const QString path = QDir::fromNativeSeparators(ui->edtPath->text().trimmed());
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        ui->lblMsg->setText(QStringLiteral("提示: 请选择备份文件"));
        return;
    }
    QString error;
    if (!CheckRestoreFile(path, &error))
        return restoreFailed(error);
    if (!ShowConfirm(QStringLiteral("还原数据会将当前软件中所有的数据恢复到备份时的状态，且不能恢复\r\r"
                                    "先【是(Y)】执行操作，选【否(N)】取消操作")))
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool restored = RestoreCurrentDatabase(path, &error);
    QApplication::restoreOverrideCursor();
    if (!restored)
        return restoreFailed(error);
    ui->lblMsg->setText(QStringLiteral("提示: 还原数据成功"));
    ShowDone(QStringLiteral("还原数据成功，请重新运行程序"));
    Q_EMIT databaseRestored();
}

// A reason may name a long path: it wraps at its folders instead of
// widening the window past the screen.
void TfrmRestoreDB::restoreFailed(const QString& reason)
{
    QString shown = reason;
    shown.replace(QLatin1Char('/'), QStringLiteral("/\u200B"));
    ui->lblMsg->setText(QStringLiteral("提示: 还原数据失败：") + shown);
}
