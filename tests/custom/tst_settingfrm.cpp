/*
 * Checks the receipt-heading window TfrmSetting against tb_Setting row 1, whose Title, Label and
 * Remark it shows and saves. Each test starts from a fresh program folder and an empty message
 * recorder, and cleanup fails on any recorded message at all. Tests write to the database with
 * ExecSql, then build the window so it loads that data, or type with typeInto and compare
 * storedTexts after clicking Save.
 */
#include "WidgetTestSupport.h"
#include "WindowTestSupport.h"

#include "custom/SettingFrm.h"
#include "data/Records.h"
#include "data/SqlHelpers.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>

namespace {

QStringList storedTexts()
{
    // Only row 1 is read; if it is missing the list is empty and cannot equal any expected texts.
    QSqlQuery q = GetQuery(QStringLiteral("select Title, Label, Remark from tb_Setting where id = 1"));
    if (!q.next())
        return {};
    return {q.value(0).toString(), q.value(1).toString(), q.value(2).toString()};
}

void typeInto(TfrmSetting& w, const QString& title, const QString& label, const QString& remark)
{
    // The three fields map to Title, Label and Remark in that order, matching storedTexts.
    child<QLineEdit>(&w, "edtReceiptTitle")->setText(title);
    child<QLineEdit>(&w, "edtRightRemark")->setText(label);
    child<QPlainTextEdit>(&w, "mmBottomRemark")->setPlainText(remark);
}

} // namespace

class TestSettingFrm : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void controlsAndStoredTexts();
    void savesTrimmedTexts_data();
    void savesTrimmedTexts();
    void withoutRowShowsDefaultsAndSavingFails();
    void laterShowingsKeepEdits();
    void escapeCloses();
    void screenshot();

private:
    TempProgramFolder* m_folder = nullptr;
    MessageRecorder* m_messages = nullptr;
};

void TestSettingFrm::init()
{
    m_folder = new TempProgramFolder;
    QVERIFY(m_folder->isValid());
    m_messages = new MessageRecorder;
}

void TestSettingFrm::cleanup()
{
    // Unlike the picture tests, any message at all fails here, and the first one is shown as the
    // reason.
    QVERIFY2(m_messages->isEmpty(), qPrintable(m_messages->messages.value(0).text));
    delete m_messages;
    delete m_folder;
}

void TestSettingFrm::controlsAndStoredTexts()
{
    // The row is changed before the window is made, so the values checked below must come from the
    // window's own loading.
    QVERIFY(ExecSql(
        QStringLiteral("update tb_Setting set Title = ?, Label = ?, Remark = ? where id = 1"),
        {QStringLiteral("育才学校收据"), QStringLiteral("①存根  ②客户"), QStringLiteral("第一行\n第二行")}));
    TfrmSetting w;
    QCOMPARE(w.windowTitle(), QStringLiteral("抬头设置"));
    QCOMPARE(child<QLabel>(&w, "lblMsg")->text(), QStringLiteral("提示"));
    QCOMPARE(child<QPushButton>(&w, "btnSave")->text(), QStringLiteral("保存"));
    QCOMPARE(child<QLineEdit>(&w, "edtRightRemark")->toolTip(), QStringLiteral("第一联是必须的"));
    const auto* memo = child<QPlainTextEdit>(&w, "mmBottomRemark");
    QCOMPARE(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QCOMPARE(memo->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QCOMPARE(child<QLineEdit>(&w, "edtReceiptTitle")->text(), QStringLiteral("育才学校收据"));
    QCOMPARE(child<QLineEdit>(&w, "edtRightRemark")->text(), QStringLiteral("①存根  ②客户"));
    QCOMPARE(memo->toPlainText(), QStringLiteral("第一行\n第二行"));
}

void TestSettingFrm::savesTrimmedTexts_data()
{
    QTest::addColumn<QStringList>("typed");
    QTest::addColumn<QStringList>("stored");
    QTest::newRow("quote in title") << QStringList{"育才'学校收据", "①存根(白)  ②客户(红)  ③财务(黄)", "备注"}
                                    << QStringList{"育才'学校收据", "①存根(白)  ②客户(红)  ③财务(黄)",
                                                   "备注"};
    // Each text loses only its blanks at the two ends, newlines included: "  第一行\n  第二行  \n" is
    // stored as "第一行\n  第二行".
    QTest::newRow("outer blanks go, inner blanks stay")
        << QStringList{"  育才 学校  ", "\t①存根  ②客户 ", "  第一行\n  第二行  \n"}
        << QStringList{"育才 学校", "①存根  ②客户", "第一行\n  第二行"};
    // Text that looks like SQL must be stored word for word and leave the table in place.
    QTest::newRow("sql text stays text") << QStringList{"x'); drop table tb_Setting; --", "", ""}
                                         << QStringList{"x'); drop table tb_Setting; --", "", ""};
}

void TestSettingFrm::savesTrimmedTexts()
{
    QFETCH(QStringList, typed);
    QFETCH(QStringList, stored);
    TfrmSetting w;
    typeInto(w, typed[0], typed[1], typed[2]);
    QTest::mouseClick(child<QPushButton>(&w, "btnSave"), Qt::LeftButton);
    QCOMPARE(child<QLabel>(&w, "lblMsg")->text(), QStringLiteral("提示: 保存成功"));
    QCOMPARE(storedTexts(), stored);
}

void TestSettingFrm::withoutRowShowsDefaultsAndSavingFails()
{
    // With no row, the window shows built-in default texts instead.
    QVERIFY(ExecSql(QStringLiteral("delete from tb_Setting")));
    TfrmSetting w;
    QCOMPARE(child<QLineEdit>(&w, "edtReceiptTitle")->text(), QStringLiteral("Venmarro软件收据"));
    QCOMPARE(child<QLineEdit>(&w, "edtRightRemark")->text(),
             QStringLiteral("①存根(白)  ②客户(红)  ③财务(黄)"));
    QCOMPARE(child<QPlainTextEdit>(&w, "mmBottomRemark")->toPlainText(),
             QStringLiteral("此处文字内容可在菜单的[抬头设置]修改"));
    QTest::mouseClick(child<QPushButton>(&w, "btnSave"), Qt::LeftButton);
    QCOMPARE(child<QLabel>(&w, "lblMsg")->text(), QStringLiteral("提示: 保存失败"));
    // Saving without a row reports failure and does not insert one.
    QVERIFY(!SqlHasRows(QStringLiteral("select id from tb_Setting")));
}

void TestSettingFrm::laterShowingsKeepEdits()
{
    // The test runs as an admin user before asking for the shared window.
    CurrentUser.Power = kRoleAdmin;
    QWidget owner;
    // ShowInstance and Instance hand back the same window for the same owner.
    TfrmSetting* w = TfrmSetting::ShowInstance(&owner);
    QCOMPARE(TfrmSetting::Instance(&owner), w);
    child<QLineEdit>(w, "edtReceiptTitle")->setText(QStringLiteral("未保存的抬头"));
    // The database changes while the window holds an unsaved edit.
    QVERIFY(ExecSql(QStringLiteral("update tb_Setting set Title = ? where id = 1"),
                    {QStringLiteral("别处改的")}));
    w->close();
    // Showing again gives the same window and keeps the unsaved text instead of reloading from the
    // database.
    QCOMPARE(TfrmSetting::ShowInstance(&owner), w);
    QCOMPARE(child<QLineEdit>(w, "edtReceiptTitle")->text(), QStringLiteral("未保存的抬头"));
}

void TestSettingFrm::escapeCloses()
{
    TfrmSetting w;
    w.show();
    // The window must be exposed first so the key press is really delivered.
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QTest::keyClick(child<QLineEdit>(&w, "edtReceiptTitle"), Qt::Key_Escape);
    QVERIFY(!w.isVisible());
}

void TestSettingFrm::screenshot()
{
    // Renders the window for a person to look at when TQ_SCREENSHOTS names a folder.
    TfrmSetting w;
    w.show();
    const QPixmap shot = w.grab();
    QVERIFY(!shot.isNull());
    const QString folder = qEnvironmentVariable("TQ_SCREENSHOTS");
    if (!folder.isEmpty())
        shot.save(folder + QStringLiteral("/frmSetting.png"));
}

QTEST_MAIN(TestSettingFrm)
#include "tst_settingfrm.moc"
