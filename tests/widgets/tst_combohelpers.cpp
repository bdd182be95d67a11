/*
 * Tests the combo-box helpers. SetComboBoxItemIndex picks an entry by exact text. BindComboBox1
 * replaces a box's list, returns the new count and keeps whatever text the box showed.
 * FillNameCombo reads the Name column of a table into a box through a started WindowWorkspace. The
 * database tests insert rows with ExecSql, fill a plain QComboBox, then check its items, its
 * selection and the messages the workspace collected.
 */
#include "WidgetTestSupport.h"

#include "data/SqlHelpers.h"
#include "masterdata/LookupCombo.h"
#include "widgets/ComboHelpers.h"

#include <QComboBox>
#include <QTest>

namespace {

// Collects the texts in index order, so a comparison checks both the entries and their order.
QStringList itemsOf(const QComboBox& box)
{
    QStringList items;
    for (int i = 0; i < box.count(); ++i)
        items << box.itemText(i);
    return items;
}

} // namespace

class TestComboHelpers : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void setComboBoxItemIndex_data()
    {
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("index");
        QTest::newRow("match") << QStringList{"a", "b", "c"} << "b" << 1;
        QTest::newRow("no match selects the first") << QStringList{"a", "b"} << "z" << 0;
        // The match is case-sensitive: "b" does not find "B", so the box falls back to index 0.
        QTest::newRow("case counts") << QStringList{"a", "B"} << "b" << 0;
        // With no entries there is nothing to select, and the index stays at -1.
        QTest::newRow("empty list selects nothing") << QStringList{} << "a" << -1;
    }
    void setComboBoxItemIndex()
    {
        QFETCH(QStringList, items);
        QFETCH(QString, text);
        QFETCH(int, index);
        QComboBox box;
        box.addItems(items);
        SetComboBoxItemIndex(&box, text);
        QCOMPARE(box.currentIndex(), index);
    }

    void bindReplacesTheListAndSelectsTheFirst()
    {
        QComboBox box;
        box.addItems({QStringLiteral("old")});
        // The returned count is the size of the new list, and "old" is gone from it, so the list
        // is replaced rather than appended to.
        QCOMPARE(BindComboBox1(&box, {QStringLiteral("甲"), QStringLiteral("乙")}), 2);
        QCOMPARE(itemsOf(box), QStringList({QStringLiteral("甲"), QStringLiteral("乙")}));
        QCOMPARE(box.currentIndex(), 0);
        // Binding an empty list returns 0 and clears the selection.
        QCOMPARE(BindComboBox1(&box, {}), 0);
        QCOMPARE(box.currentIndex(), -1);
    }

    // Reading a list again never changes what a box shows (a record being
    // edited, a receipt being typed): the same entry while it is listed,
    // otherwise the text itself. Only an empty box filled the first time
    // takes the first entry as its preset.
    void refillKeepsTheTextShown_data()
    {
        QTest::addColumn<bool>("editable");
        QTest::addColumn<QString>("shown"); // after the first filling with 甲, 乙: "" keeps the preset
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("index");
        QTest::newRow("preset of the first filling kept") << true << "" << QStringList{"丙", "甲"} << "甲" << 1;
        QTest::newRow("still listed, elsewhere") << true << "乙" << QStringList{"丙", "乙"} << "乙" << 1;
        // An editable box keeps the unlisted text as edit text, with no current index.
        QTest::newRow("no longer listed") << true << "乙" << QStringList{"甲"} << "乙" << -1;
        QTest::newRow("typed by hand") << true << "手填" << QStringList{"甲", "乙"} << "手填" << -1;
        QTest::newRow("emptied by the user stays empty") << true << "<empty>" << QStringList{"甲"} << "" << -1;
        QTest::newRow("list now empty") << true << "乙" << QStringList{} << "乙" << -1;
        QTest::newRow("letter case counts") << true << "Ab" << QStringList{"AB"} << "Ab" << -1;
        QTest::newRow("pick-only, still listed") << false << "乙" << QStringList{"丙", "乙"} << "乙" << 1;
        // A pick-only box cannot show unlisted text, so it falls back to the first entry.
        QTest::newRow("pick-only, gone: the first") << false << "乙" << QStringList{"丙"} << "丙" << 0;
    }
    void refillKeepsTheTextShown()
    {
        QFETCH(bool, editable);
        QFETCH(QString, shown);
        QFETCH(QStringList, items);
        QFETCH(QString, text);
        QFETCH(int, index);
        QComboBox box;
        box.setEditable(editable);
        QCOMPARE(BindComboBox1(&box, {QStringLiteral("甲"), QStringLiteral("乙")}), 2);
        QCOMPARE(box.currentText(), QStringLiteral("甲")); // the first filling's preset
        // Sets up the shown state. The "<empty>" marker clears the edit text, a listed text is
        // selected by index, and any other non-empty text is typed in. An empty value leaves the
        // preset 甲.
        if (shown == QLatin1String("<empty>"))
            box.setEditText(QString());
        else if (box.findText(shown) >= 0)
            box.setCurrentIndex(box.findText(shown));
        else if (!shown.isEmpty())
            box.setEditText(shown);
        // The return value is ignored here: each row checks only the resulting list, text and
        // index.
        BindComboBox1(&box, items);
        QCOMPARE(itemsOf(box), items);
        QCOMPARE(box.currentText(), text);
        QCOMPARE(box.currentIndex(), index);
    }

    void lookupNamesFillInPinyinOrder()
    {
        // The workspace is started first, because the inserts and FillNameCombo run against it and
        // its messages() holds any reports.
        WindowWorkspace work;
        QVERIFY(work.start());
        for (const QString& name : {QStringLiteral("张三"), QStringLiteral("阿明"), QStringLiteral("李四")})
            QVERIFY(ExecSql(QStringLiteral("insert into tb_Teacher (Name) values (?)"), {name}));
        QComboBox box;
        FillNameCombo(QStringLiteral("tb_Teacher"), &box);
        // The expected order matches neither the insertion order nor the code-point order of the
        // names, so the sort is doing the work.
        QCOMPARE(itemsOf(box), QStringList({QStringLiteral("阿明"), QStringLiteral("李四"), QStringLiteral("张三")}));
        QCOMPARE(box.currentIndex(), 0);
        // A successful fill reports nothing.
        QVERIFY(work.messages().isEmpty());
    }

    // A list that cannot be read is reported once and the box keeps what it
    // showed, so a half-typed receipt loses nothing.
    void aFailedReadIsReportedAndKeepsTheList()
    {
        WindowWorkspace work;
        QVERIFY(work.start());
        QString error;
        // The table is dropped so that the later read fails. The error string confirms the drop
        // itself succeeded.
        ExecSql(QStringLiteral("drop table tb_Teacher"), {}, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QComboBox box;
        box.addItems({QStringLiteral("kept")});
        FillNameCombo(QStringLiteral("tb_Teacher"), &box);
        QCOMPARE(itemsOf(box), QStringList{QStringLiteral("kept")});
        // Exactly one error is reported, and its text begins with the BindComboBox1 method tag.
        QCOMPARE(work.messages().texts(MessageKind::Error).size(), 1);
        QVERIFY(work.messages().texts(MessageKind::Error).first().startsWith(QStringLiteral("【方法】BindComboBox1")));
    }
};

QTEST_MAIN(TestComboHelpers)
#include "tst_combohelpers.moc"
