/*
 * Tests TfrmReason, the dialog built from a ReasonQuestion. Its OK button is enabled according to
 * the required flag and the typed text, reason() returns the text exactly as typed, and the
 * question and caption come from the ReasonQuestion. AskReason is then driven through the
 * presenters installed by InstallWidgetPresenters. A zero-delay timer acts on the modal dialog
 * once its event loop runs, and the presenters are cleared at the end.
 */
#include "WidgetTestSupport.h"

#include "widgets/MessageBoxes.h"
#include "widgets/ReasonFrm.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

// Fills the question positionally. The tests read back only the question text, the required flag
// and the OK caption.
ReasonQuestion voidQuestion()
{
    return {
        QStringLiteral("作废收据"),
        QStringLiteral("确定要作废这张收据吗？\n\n收据编号：SJ180601012\n开据日期：2018-06-01 10:12:00\n"
                       "学生姓名：王小明\n合计金额：2,680.00\n\n作废的收据仍保留在记录中，不计入合计和统计，"
                       "不能再修改。"),
        QStringLiteral("作废原因（必填）："),
        true,
        QStringLiteral("作废(&V)"),
        QStringLiteral("取消")};
}

} // namespace

class TestReasonFrm : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // A required reason must be more than blanks; an optional one may be
    // empty. Whatever is typed comes back exactly as typed.
    void reasonIsKeptAsTyped_data()
    {
        QTest::addColumn<bool>("required");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("required, nothing typed") << true << QString() << false;
        QTest::newRow("required, blanks only") << true << QStringLiteral("  \n\t ") << false;
        QTest::newRow("required, quotes and emoji")
            << true << QStringLiteral(" O'Neil \"退费\" 😀\n第二行 ") << true;
        // 5000 repetitions of a two-character string give 10,000 characters.
        QTest::newRow("required, 10,000 characters") << true << QStringLiteral("原因").repeated(5000) << true;
        QTest::newRow("optional, nothing typed") << false << QString() << true;
    }
    void reasonIsKeptAsTyped()
    {
        QFETCH(bool, required);
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        ReasonQuestion question = voidQuestion();
        question.required = required;
        TfrmReason dialog(question);
        dialog.show();
        // Child looks widgets up by object name, so these names must match the dialog's own.
        auto* reason = Child<QPlainTextEdit>(&dialog, "memReason");
        auto* ok = Child<QPushButton>(&dialog, "btnOK");
        reason->setPlainText(typed);
        QCOMPARE(ok->isEnabled(), accepted);
        // The reason comes back untrimmed, even when it is only blanks and was not accepted.
        QCOMPARE(dialog.reason(), typed);
        QCOMPARE(Child<QLabel>(&dialog, "lblQuestion")->text(), question.text);
        QCOMPARE(ok->text(), QStringLiteral("作废(&V)"));
    }

    // The program's presenter shows the dialog: Yes gives the reason, No or
    // closing gives nothing.
    void askedThroughTheProgramsPresenter()
    {
        InstallWidgetPresenters();
        // The timer fires only after AskReason has opened its modal dialog and entered its loop.
        // If no such dialog is active the lambda does nothing, and the comparison below fails.
        QTimer::singleShot(0, [] {
            auto* dialog = qobject_cast<TfrmReason*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            Child<QPlainTextEdit>(dialog, "memReason")->insertPlainText(QStringLiteral("金额写错"));
            SaveScreenshot(dialog, QStringLiteral("void-dialog"));
            QTest::mouseClick(Child<QPushButton>(dialog, "btnOK"), Qt::LeftButton);
        });
        QCOMPARE(AskReason(voidQuestion()), std::optional<QString>(QStringLiteral("金额写错")));
        // Escape closes the dialog without Yes, so AskReason gives no reason.
        QTimer::singleShot(0, [] {
            if (auto* dialog = qobject_cast<TfrmReason*>(QApplication::activeModalWidget()))
                QTest::keyClick(dialog, Qt::Key_Escape);
        });
        QCOMPARE(AskReason(voidQuestion()), std::nullopt);
        // The presenters are reset to empty so that the ones installed above do not stay in effect
        // after this test.
        SetMessagePresenter({});
        SetFileDialogPresenter({});
        SetReasonPresenter({});
    }
};

QTEST_MAIN(TestReasonFrm)
#include "tst_reasonfrm.moc"
