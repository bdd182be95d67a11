#pragma once

#include <QString>

#include <functional>
#include <optional>

/// The program's standard message boxes and file dialogs. Only windows show
/// them: the core returns its outcome and the window reports it here. The
/// program installs the presenters that show real boxes
/// (InstallWidgetPresenters); tests install ones that record them and answer
/// confirmations and file choices.

enum class MessageKind
{
    Info,    ///< title "提示", information icon
    Error,   ///< title "错误", error icon
    Confirm, ///< title "确认", Yes/No, Yes is the default
    Done,    ///< title "完成", information icon
    Plain,   ///< no title text of its own, no icon (grid loading failures)
};

/// Shows one box; returns true when a confirmation was answered Yes.
using MessagePresenter = std::function<bool(MessageKind kind, const QString& title, const QString& text)>;

/// Installs the presenter; an empty one restores the default, which writes
/// the box to standard error and answers No.
void SetMessagePresenter(MessagePresenter presenter);

/// The title a box of that kind carries ("提示", "错误", "确认", "完成", "").
QString MessageTitle(MessageKind kind);

void ShowInfo(const QString& text);
void ShowError(const QString& text);
/// True only when the user chose Yes.
bool ShowConfirm(const QString& text);
void ShowDone(const QString& text);

/// "【方法】" + method + "\r\n\r\n【详情】\r\n" + error, as an error box.
void ShowMethodError(const QString& method, const QString& error);

/// The plain report of a failed grid load: "函数名：" routine "\r异常类名："
/// type "\r异常信息：" message.
void ShowRoutineError(const QString& routine, const QString& errorType, const QString& message);

/// A question answered with a reason typed in a box beside it: the
/// confirmation of a deletion (the reason may be empty), voiding a receipt
/// and taking the void back (a reason is required).
struct ReasonQuestion
{
    QString title;
    QString text;  ///< the question, "\r" and "\r\n" as line breaks
    QString label; ///< the caption of the reason box
    bool required = false;
    QString yes = QStringLiteral("是(&Y)");
    QString no = QStringLiteral("否(&N)");
};

/// Shows the question; the reason typed (exactly as typed) when answered
/// Yes, nothing when answered No or closed.
using ReasonPresenter = std::function<std::optional<QString>(const ReasonQuestion& question)>;
void SetReasonPresenter(ReasonPresenter presenter);
std::optional<QString> AskReason(const ReasonQuestion& question);

/// The texts of the two standard deletion questions.
QString ConfirmDeleteOneText();
QString ConfirmDeleteAllText();

/// File choices go through the same kind of seam as message boxes.
enum class FileDialogKind
{
    Open,
    Save,
};

/// Returns the chosen path, or an empty text when cancelled.
/// @param suggested  file name (or path) preset in the dialog
/// @param filter     Qt filter text, e.g. "Excel 97-2003 (*.xls)"
using FileDialogPresenter = std::function<QString(FileDialogKind kind, const QString& title,
                                                  const QString& suggested, const QString& filter)>;

void SetFileDialogPresenter(FileDialogPresenter presenter);
QString ChooseFile(FileDialogKind kind, const QString& title, const QString& suggested,
                   const QString& filter);

/// Installs the presenters that show the program's message boxes and file
/// dialogs as real windows.
void InstallWidgetPresenters();
