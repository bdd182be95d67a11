#pragma once

#include "widgets/BaseFrm.h"
#include "widgets/MessageBoxes.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;

/// A question with a box for the reason: the question (lblQuestion), the
/// reason box (memReason, any text of any length, kept exactly as typed)
/// and the buttons btnOK and btnCancel. When a reason is required btnOK
/// waits for one that is more than blanks.
class TfrmReason : public TfrmBase
{
    Q_OBJECT
public:
    TfrmReason(const ReasonQuestion& question, QWidget* parent = nullptr);

    QString reason() const;

private:
    void setupUi(const ReasonQuestion& question);
    void reasonChanged();

    bool m_required = false;
    QLabel* m_question = nullptr;
    QPlainTextEdit* m_reason = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};
