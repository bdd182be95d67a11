/*
 * Builds the dialog that asks a question and collects a typed reason. The constructor lays out the
 * widgets from the ReasonQuestion, wires edits of the reason to reasonChanged and the two buttons
 * to accept and reject, and the caller reads reason() once the dialog has closed.
 */
#include "widgets/ReasonFrm.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

TfrmReason::TfrmReason(const ReasonQuestion& question, QWidget* parent)
    : TfrmBase(parent), m_required(question.required)
{
    setObjectName(QStringLiteral("frmReason"));
    setWindowTitle(question.title);
    setupUi(question);
    connect(m_reason, &QPlainTextEdit::textChanged, this, &TfrmReason::reasonChanged);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Runs once before any typing, so a required reason starts with btnOK disabled; the signal
    // only fires on later edits.
    reasonChanged();
    m_reason->setFocus();
}

void TfrmReason::setupUi(const ReasonQuestion& question)
{
    auto* icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(32, 32));
    icon->setAlignment(Qt::AlignTop);
    m_question = new QLabel(question.text, this);
    m_question->setObjectName(QStringLiteral("lblQuestion"));
    // Plain text, so the question shows exactly as given and a character such as '<' is not read
    // as markup.
    m_question->setTextFormat(Qt::PlainText);
    m_question->setWordWrap(true);
    auto* label = new QLabel(question.label, this);
    label->setObjectName(QStringLiteral("lblReason"));
    m_reason = new QPlainTextEdit(this);
    m_reason->setObjectName(QStringLiteral("memReason"));
    // Tab moves on to the buttons instead of typing a tab into the reason.
    m_reason->setTabChangesFocus(true);
    m_reason->setMinimumSize(420, 90);
    label->setBuddy(m_reason);
    m_ok = new QPushButton(question.yes, this);
    m_ok->setObjectName(QStringLiteral("btnOK"));
    m_ok->setDefault(true);
    m_cancel = new QPushButton(question.no, this);
    m_cancel->setObjectName(QStringLiteral("btnCancel"));

    auto* top = new QHBoxLayout;
    top->addWidget(icon);
    top->addWidget(m_question, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(label);
    layout->addWidget(m_reason, 1);
    layout->addLayout(buttons);
}

QString TfrmReason::reason() const
{
    return m_reason->toPlainText();
}

void TfrmReason::reasonChanged()
{
    // When a reason is required, one of only spaces or line breaks keeps btnOK disabled, though
    // reason() itself is never trimmed.
    m_ok->setEnabled(!m_required || !reason().trimmed().isEmpty());
}
