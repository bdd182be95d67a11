/*
 * Routes messages, file choices and reason questions through presenter functions held in globals,
 * so callers never build widgets themselves. Each Set call swaps a presenter under g_mutex, and
 * each public call copies it under the same lock and then runs it. Until InstallWidgetPresenters()
 * runs, messages go to stderr, confirmations answer no, file choices come back empty and reason
 * questions give nothing.
 */
#include "widgets/MessageBoxes.h"

#include "widgets/ReasonFrm.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QMutex>

#include <cstdio>

namespace {
QMutex g_mutex;
MessagePresenter g_presenter;
FileDialogPresenter g_filePresenter;
ReasonPresenter g_reasonPresenter;

bool present(MessageKind kind, const QString& text)
{
    // The presenter is copied and the lock released before it runs, so the mutex is not held while
    // a modal box is open, and a presenter may itself call SetMessagePresenter().
    MessagePresenter presenter;
    {
        QMutexLocker lock(&g_mutex);
        presenter = g_presenter;
    }
    const QString title = MessageTitle(kind);
    if (presenter)
        return presenter(kind, title, text);
    // With no presenter the text goes to stderr and false is returned, which ShowConfirm() passes
    // on as a no.
    std::fprintf(stderr, "[%s] %s\n", qUtf8Printable(title), qUtf8Printable(text));
    return false;
}
} // namespace

void SetMessagePresenter(MessagePresenter presenter)
{
    QMutexLocker lock(&g_mutex);
    g_presenter = std::move(presenter);
}

QString MessageTitle(MessageKind kind)
{
    switch (kind) {
    case MessageKind::Info:
        return QStringLiteral("提示");
    case MessageKind::Error:
        return QStringLiteral("错误");
    case MessageKind::Confirm:
        return QStringLiteral("确认");
    case MessageKind::Done:
        return QStringLiteral("完成");
    // Plain has no title, so ShowRoutineError() boxes have an empty caption.
    case MessageKind::Plain:
        break;
    }
    return QString();
}

void ShowInfo(const QString& text)
{
    present(MessageKind::Info, text);
}

void ShowError(const QString& text)
{
    present(MessageKind::Error, text);
}

bool ShowConfirm(const QString& text)
{
    return present(MessageKind::Confirm, text);
}

void ShowDone(const QString& text)
{
    present(MessageKind::Done, text);
}

void ShowMethodError(const QString& method, const QString& error)
{
    ShowError(QStringLiteral("【方法】") + method + QStringLiteral("\r\n\r\n【详情】\r\n") + error);
}

void ShowRoutineError(const QString& routine, const QString& errorType, const QString& message)
{
    present(MessageKind::Plain, QStringLiteral("函数名：") + routine + QStringLiteral("\r异常类名：") +
                                    errorType + QStringLiteral("\r异常信息：") + message);
}

QString ConfirmDeleteOneText()
{
    return QStringLiteral("确定要删除吗？\r\r选【是(Y)】继续删除，选【否(N)】取消操作");
}

QString ConfirmDeleteAllText()
{
    return QStringLiteral("将删除全部数据，删除后不能恢复！\r\r选【是(Y)】继续删除，选【否(N)】取消操作");
}

void SetReasonPresenter(ReasonPresenter presenter)
{
    QMutexLocker lock(&g_mutex);
    g_reasonPresenter = std::move(presenter);
}

std::optional<QString> AskReason(const ReasonQuestion& question)
{
    ReasonPresenter presenter;
    {
        QMutexLocker lock(&g_mutex);
        presenter = g_reasonPresenter;
    }
    if (presenter)
        return presenter(question);
    std::fprintf(stderr, "[%s] %s\n", qUtf8Printable(question.title), qUtf8Printable(question.text));
    return std::nullopt;
}

void SetFileDialogPresenter(FileDialogPresenter presenter)
{
    QMutexLocker lock(&g_mutex);
    g_filePresenter = std::move(presenter);
}

QString ChooseFile(FileDialogKind kind, const QString& title, const QString& suggested, const QString& filter)
{
    FileDialogPresenter presenter;
    {
        QMutexLocker lock(&g_mutex);
        presenter = g_filePresenter;
    }
    // With no presenter the result is empty text, the same as a cancelled file dialog.
    return presenter ? presenter(kind, title, suggested, filter) : QString();
}

namespace {

// Texts use "\r" and "\r\n" as line breaks; a box shows them as lines.
QString displayText(QString text)
{
    // "\r\n" is replaced first; replacing "\r" first would turn each such break into two lines,
    // making "a\r\nb" into "a\n\nb".
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

bool showBox(MessageKind kind, const QString& title, const QString& text)
{
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(title);
    box.setText(displayText(text));
    // Plain text, so characters such as < in database messages show as typed rather than as
    // markup.
    box.setTextFormat(Qt::PlainText);
    switch (kind) {
    case MessageKind::Info:
    case MessageKind::Done:
        box.setIcon(QMessageBox::Information);
        break;
    case MessageKind::Error:
        box.setIcon(QMessageBox::Critical);
        break;
    case MessageKind::Confirm:
        box.setIcon(QMessageBox::Question);
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
        // The ampersands make Y and N the keyboard accelerators of the two buttons.
        box.button(QMessageBox::Yes)->setText(QStringLiteral("是(&Y)"));
        box.button(QMessageBox::No)->setText(QStringLiteral("否(&N)"));
        // Only Confirm returns the answer; the other kinds wait for the box to close and return
        // false.
        return box.exec() == QMessageBox::Yes;
    case MessageKind::Plain:
        box.setIcon(QMessageBox::NoIcon);
        break;
    }
    box.exec();
    return false;
}

QString chooseFile(FileDialogKind kind, const QString& title, const QString& suggested, const QString& filter)
{
    QWidget* owner = QApplication::activeWindow();
    if (kind == FileDialogKind::Save)
        return QFileDialog::getSaveFileName(owner, title, suggested, filter);
    return QFileDialog::getOpenFileName(owner, title, suggested, filter);
}

std::optional<QString> askReason(const ReasonQuestion& question)
{
    ReasonQuestion shown = question;
    shown.text = displayText(shown.text);
    TfrmReason dialog(shown, QApplication::activeWindow());
    // Any close other than accept gives nothing, which callers can tell apart from an empty
    // reason.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.reason();
}

} // namespace

void InstallWidgetPresenters()
{
    SetMessagePresenter(showBox);
    SetFileDialogPresenter(chooseFile);
    SetReasonPresenter(askReason);
}
