/*
 * Checks the help window as a user meets it: its title, its fixed size, the full role text in its
 * label with font and position, and that a click on the text, a click beside it or Escape each
 * hides it. Every test builds its own TfrmHelp on the stack, so nothing carries over between them.
 */
#include "WidgetTestSupport.h"

#include "app/HelpFrm.h"

#include <QLabel>
#include <QTest>

class TestHelpFrm : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void textAndLook()
    {
        TfrmHelp help;
        help.show();
        QCOMPARE(help.windowTitle(), QStringLiteral("使用说明"));
        // The width must be exactly 658, while the height only has a floor of 421, which leaves
        // room for the text to need more.
        QCOMPARE(help.width(), 658);
        QVERIFY(help.height() >= 421);
        // Equal minimum and maximum sizes mean the user cannot resize the window.
        QCOMPARE(help.minimumSize(), help.maximumSize());
        auto* label = help.findChild<QLabel*>(QStringLiteral("lblHelp"));
        QVERIFY(label);
        QCOMPARE(
            label->text(),
            QStringLiteral(
                "本系统共有3种用户：超级管理员，管理员，普通用户\r\n\r\n1、超级管理员:\r\n     拥有全部权限，"
                "包括管理全部用户帐号、修改收据单号等\r\n\r\n2、管理员:\r\n   （1）不能管理用户帐号\r\n  "
                " （2）可以修改收据单号\r\n   （3）可以进行还原数据库操作  \r\n   "
                "（4）可以添加、修改、删除收据 "
                "\r\n\r\n3、普通用户:\r\n   （1）不能管理用户帐号\r\n   （2）不能修改收据单号\r\n   "
                "（3）只能添"
                "加收据，不能修改和删除"));
        QCOMPARE(label->font().pixelSize(), 20);
        QCOMPARE(label->geometry().topLeft(), QPoint(10, 10));
        QVERIFY(label->height() >= label->sizeHint().height()); // the whole text is seen
        SaveScreenshot(&help, QStringLiteral("helpfrm"));
    }

    void closes_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("click on the text") << "label";
        QTest::newRow("click beside the text") << "window";
        QTest::newRow("Escape") << "escape";
    }
    void closes()
    {
        QFETCH(QString, how);
        TfrmHelp help;
        help.show();
        QVERIFY(QTest::qWaitForWindowExposed(&help));
        auto* label = help.findChild<QLabel*>(QStringLiteral("lblHelp"));
        // Any value other than label or window falls to the Escape branch, which is how the third
        // row is served.
        if (how == QLatin1String("label"))
            QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(20, 20));
        else if (how == QLatin1String("window"))
            QTest::mouseClick(&help, Qt::LeftButton, {}, QPoint(3, 3));
        else
            QTest::keyClick(&help, Qt::Key_Escape);
        QVERIFY(!help.isVisible());
    }
};

QTEST_MAIN(TestHelpFrm)
#include "tst_helpfrm.moc"
