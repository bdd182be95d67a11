#pragma once

#include "TestSupport.h"
#include "widgets/MessageBoxes.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>

struct RecordedMessage
{
    MessageKind kind;
    QString title;
    QString text;
};

/// Records every message box instead of showing it, answers confirmations
/// with confirmAnswer, and answers file dialogs from fileAnswers (first in,
/// first out; empty means cancelled). A question with a reason is recorded
/// as a confirmation and answered with reasonAnswer when confirmAnswer says
/// Yes.
class MessageRecorder
{
public:
    MessageRecorder();
    ~MessageRecorder();

    QList<RecordedMessage> messages;
    bool confirmAnswer = true;
    QString reasonAnswer;
    QStringList fileAnswers;

    void clear() { messages.clear(); }
    /// Texts of the recorded boxes of one kind.
    QStringList texts(MessageKind kind) const;
    bool isEmpty() const { return messages.isEmpty(); }
};

/// What window tests start from: a fresh program folder with its database,
/// and a recorder for the message boxes. start() in init(), stop() in
/// cleanup().
class WindowWorkspace
{
public:
    /// False when the folder or its database could not be made.
    bool start()
    {
        m_messages = std::make_unique<MessageRecorder>();
        return m_folder.start();
    }
    void stop()
    {
        m_messages.reset();
        m_folder.stop();
    }
    MessageRecorder& messages() { return *m_messages; }
    TempProgramFolder& folder() { return m_folder.folder(); }

private:
    TestWorkspace m_folder;
    std::unique_ptr<MessageRecorder> m_messages;
};

/// Saves a picture of the window as <name>.png in the folder named by the
/// environment variable TQ_SHOT_DIR, so a developer can look at what a test
/// drove; does nothing when the variable is unset. Returns the file written.
QString SaveScreenshot(QWidget* window, const QString& name);

#include <QObject>

/// The child of @p parent named @p name; stops the test program when there
/// is none, so a renamed control fails loudly instead of crashing later.
template <typename T> T* Child(const QObject* parent, const char* name)
{
    T* c = parent->findChild<T*>(QLatin1String(name));
    if (!c)
        qFatal("missing control %s", name);
    return c;
}
