/*
 * Checks that InstallQtTranslations loads Qt's Chinese translation. Standard message-box buttons
 * and the labels and buttons of Qt's own file dialog must then show Chinese text. initTestCase
 * installs it once, before the other slots run.
 */
#include "widgets/QtTranslations.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

// Qt's own dialogs speak the program's language, whatever the locale.
class TestQtTranslations : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QVERIFY2(InstallQtTranslations(), "qtbase_zh_CN.qm not found"); }

    void messageBoxButtons()
    {
        QMessageBox box;
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        QCOMPARE(box.button(QMessageBox::Ok)->text(), QStringLiteral("确定"));
        QCOMPARE(box.button(QMessageBox::Cancel)->text(), QStringLiteral("取消"));
    }

    void fileDialogLabels()
    {
        QFileDialog dialog;
        // A non-native dialog is needed so that Qt's own child widgets, found by object name,
        // exist.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        for (const char* name : {"lookInLabel", "fileNameLabel", "fileTypeLabel"}) {
            auto* label = dialog.findChild<QLabel*>(QString::fromLatin1(name));
            QVERIFY2(label, name);
            // \p{Han} matches any Han character, so a label passes once it is translated, without
            // pinning its exact wording.
            QVERIFY2(label->text().contains(QRegularExpression(QStringLiteral("\\p{Han}"))),
                     qPrintable(label->text()));
        }
        auto* buttons = dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
        QVERIFY(buttons);
        QCOMPARE(buttons->button(QDialogButtonBox::Cancel)->text(), QStringLiteral("取消"));
    }
};

QTEST_MAIN(TestQtTranslations)
#include "tst_qttranslations.moc"
