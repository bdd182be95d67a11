/*
 * For the life of a MessageRecorder, swaps the program's message, reason and file-dialog
 * presenters for ones that record and answer, and saves window pictures on request.
 */
#include "WidgetTestSupport.h"

#include <QDir>
#include <QPixmap>
#include <QWidget>

QString SaveScreenshot(QWidget* window, const QString& name)
{
    const QString dir = qEnvironmentVariable("TQ_SHOT_DIR");
    if (dir.isEmpty() || !window)
        return QString();
    QDir().mkpath(dir);
    const QString path = QDir(dir).filePath(name + QStringLiteral(".png"));
    return window->grab().save(path) ? path : QString();
}

MessageRecorder::MessageRecorder()
{
    SetMessagePresenter([this](MessageKind kind, const QString& title, const QString& text) {
        messages.append({kind, title, text});
        // Only a confirmation can be answered Yes; every other kind returns false.
        return kind == MessageKind::Confirm && confirmAnswer;
    });
    SetFileDialogPresenter([this](FileDialogKind, const QString&, const QString&, const QString&) {
        // Each dialog takes the next queued answer, and once the queue runs out every dialog
        // counts as cancelled.
        return fileAnswers.isEmpty() ? QString() : fileAnswers.takeFirst();
    });
    SetReasonPresenter([this](const ReasonQuestion& question) -> std::optional<QString> {
        messages.append({MessageKind::Confirm, question.title, question.text});
        if (!confirmAnswer)
            return std::nullopt;
        return reasonAnswer;
    });
}

MessageRecorder::~MessageRecorder()
{
    // Empty presenters bring back the defaults, so boxes shown after the recorder ends do not call
    // into it.
    SetMessagePresenter({});
    SetFileDialogPresenter({});
    SetReasonPresenter({});
}

QStringList MessageRecorder::texts(MessageKind kind) const
{
    QStringList out;
    for (const RecordedMessage& m : messages) {
        if (m.kind == kind)
            out << m.text;
    }
    return out;
}
