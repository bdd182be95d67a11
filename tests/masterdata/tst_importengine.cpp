#include "ImportFixture.h"
#include "TestSupport.h"

#include "data/Database.h"
#include "data/SqlHelpers.h"
#include "masterdata/ImportEngine.h"
#include "spreadsheet/WorkbookReader.h"

#include <QSqlQuery>
#include <QTest>

class TestImportEngine : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void studentsFromWorkbook();
    void duplicateRules_data();
    void duplicateRules();
    void titleRowWhenIncluded();
    void refusedRowsAreListed();
    void rowsRefusedForTheirReason_data();
    void rowsRefusedForTheirReason();
    void databaseRefusalIsListed();
    void cancelStoresNothing();
    void failedImportStoresNothing();
    void longCellsAndShortRows();
    void resultTexts();

private:
    TempProgramFolder* m_folder = nullptr;
};

namespace {

QStringList student(const QString& school, const QString& grade, const QString& name)
{
    return {school, grade, name, "13800000000", "", "", "钢琴", "王老师", "周六", "201室"};
}

QStringList storedStudents()
{
    return QueryToStrings(
        QStringLiteral("select School || '|' || Grade || '|' || StudentName from tb_Student order by Id"));
}

QStringList storedProducts()
{
    return QueryToStrings(
        QStringLiteral("select Code || '|' || Name || '|' || Price from tb_Product order by Id"));
}

Import::Outcome run(const Import::Target& target, const QList<QStringList>& rows, int firstRow = 1,
                    const Import::Progress& progress = {})
{
    return Import::Run(Db::Connection(), target, rows, firstRow, progress);
}

} // namespace

void TestImportEngine::init()
{
    m_folder = new TempProgramFolder;
    QVERIFY(m_folder->isValid());
}

void TestImportEngine::cleanup()
{
    delete m_folder;
}

// A workbook as a user fills the template: a title row, Chinese texts, an
// identity card number kept as text (18 digits survive only as text) and
// telephone numbers typed as numbers.
void TestImportEngine::studentsFromWorkbook()
{
    const QString path = m_folder->path() + QStringLiteral("学生.xls");
    QList<QList<QVariant>> table = TextRows({{"学校信息", "班级信息", "学生姓名", "学生电话", "身份证号",
                                              "现住地址", "上课内容", "上课老师", "上课时间", "上课地点"}});
    for (int i = 1; i <= 5; ++i) {
        table << QList<QVariant>{"实验一中",
                                 QStringLiteral("%1班").arg(i),
                                 QStringLiteral("张%1").arg(i),
                                 13800138000.0 + i,
                                 QStringLiteral("11010119900307123%1").arg(i),
                                 "北京市东城区长安街1号",
                                 "钢琴",
                                 "王老师",
                                 "周六 9:00",
                                 "201室"};
    }
    QVERIFY(WriteWorkbook(path, table));
    QString error;
    const auto rows = Sheet::ReadFirstWorksheet(path, &error);
    QVERIFY2(rows, qPrintable(error));
    QCOMPARE(rows->size(), 6);

    const Import::Outcome first = run(Import::StudentTarget(), rows->mid(1));
    QVERIFY(first.stored());
    QCOMPARE(first.inserted, 5);
    QCOMPARE(first.duplicates, 0);
    QSqlQuery q = GetQuery(QStringLiteral("select * from tb_Student where StudentName = '张3'"));
    QVERIFY(q.next());
    QCOMPARE(q.value("StudentPhone").toString(), QStringLiteral("13800138003"));
    QCOMPARE(q.value("IDCard").toString(), QStringLiteral("110101199003071233"));
    QCOMPARE(q.value("Address").toString(), QStringLiteral("北京市东城区长安街1号"));
    QCOMPARE(q.value("Classroom").toString(), QStringLiteral("201室"));

    // The same workbook again: every row is present.
    const Import::Outcome again = run(Import::StudentTarget(), rows->mid(1));
    QCOMPARE(again.inserted, 0);
    QCOMPARE(again.duplicates, 5);
    QCOMPARE(storedStudents().size(), 5);
}

void TestImportEngine::duplicateRules_data()
{
    QTest::addColumn<bool>("products");
    QTest::addColumn<QList<QStringList>>("rows");
    QTest::addColumn<int>("inserted");
    QTest::addColumn<int>("duplicates");
    // Stored before each row: 一中/一班/张三 and the item GQ/钢琴课.
    QTest::newRow("same class and name, other school")
        << false << QList<QStringList>{student("二中", "一班", "张三")} << 0 << 1;
    QTest::newRow("letter case does not count")
        << false << QList<QStringList>{student("一中", "一班", "Li"), student("一中", "一班", "LI")} << 1
        << 1;
    QTest::newRow("same name, other class")
        << false << QList<QStringList>{student("一中", "二班", "张三")} << 1 << 0;
    QTest::newRow("twice in one workbook")
        << false << QList<QStringList>{student("一中", "三班", "李四"), student("二中", "三班", "李四")} << 1
        << 1;
    QTest::newRow("same code and name")
        << true << QList<QStringList>{{"GQ", "钢琴课", "课时", "120", ""}} << 0 << 1;
    QTest::newRow("same name, other code")
        << true << QList<QStringList>{{"GQ2", "钢琴课", "课时", "150", ""}} << 1 << 0;
}

void TestImportEngine::duplicateRules()
{
    QFETCH(bool, products);
    QFETCH(QList<QStringList>, rows);
    QFETCH(int, inserted);
    QFETCH(int, duplicates);
    QVERIFY(run(Import::StudentTarget(), {student("一中", "一班", "张三")}).inserted == 1);
    QVERIFY(run(Import::ProductTarget(), {{"GQ", "钢琴课", "课时", "120", ""}}).inserted == 1);
    const Import::Outcome out = run(products ? Import::ProductTarget() : Import::StudentTarget(), rows);
    QVERIFY(out.refused.isEmpty());
    QCOMPARE(out.inserted, inserted);
    QCOMPARE(out.duplicates, duplicates);
    QCOMPARE((products ? storedProducts() : storedStudents()).size(), 1 + inserted);
}

void TestImportEngine::titleRowWhenIncluded()
{
    const QList<QStringList> rows = {{"学校信息", "班级信息", "学生姓名"}, student("一中", "一班", "张三")};
    const Import::Outcome out = run(Import::StudentTarget(), rows, 0);
    QCOMPARE(out.inserted, 2);
    QCOMPARE(storedStudents(), (QStringList{"学校信息|班级信息|学生姓名", "一中|一班|张三"}));
}

// A price that is no number is refused with its row; the rest is stored.
// An empty price is stored as 0.
void TestImportEngine::refusedRowsAreListed()
{
    const QList<QStringList> rows = {
        {"A1", "钢琴课", "课时", "120.5", ""},
        {"A2", "舞蹈课", "课时", "一百", ""},
        {"A3", "书法课", "课时", "", "备注"},
        {"A4", "美术课", "课时", "1,000", ""},
    };
    const Import::Outcome out = run(Import::ProductTarget(), rows, 1);
    QVERIFY(out.stored());
    QCOMPARE(out.inserted, 2);
    QCOMPARE(out.refused.size(), 2);
    QCOMPARE(out.refused[0].row, 2);
    QCOMPARE(out.refused[0].reason, QStringLiteral("单价不是数字"));
    QCOMPARE(out.refused[0].value, QStringLiteral("一百"));
    QCOMPARE(out.refused[1].row, 4);
    QCOMPARE(storedProducts(), (QStringList{"A1|钢琴课|120.5", "A3|书法课|0"}));
    QCOMPARE(Import::RefusalList(out.refused, 1), QStringLiteral("单价不是数字（2 行）：第2行“一百”等"));
    QCOMPARE(Import::RefusalList(out.refused), QStringLiteral("单价不是数字（2 行）：第2行“一百”、第4行“1,000”"));
}

// A row is refused for one reason, once, before the database is asked:
// a blank name is no duplicate, a price must be a number of zero or more.
// The same reason found beforehand marks the row in the preview.
void TestImportEngine::rowsRefusedForTheirReason_data()
{
    QTest::addColumn<bool>("products");
    QTest::addColumn<QStringList>("row");
    QTest::addColumn<QString>("reason"); // "" when the row is stored
    QTest::addColumn<QString>("value");
    QTest::newRow("empty student name") << false << student("一中", "一班", "") << "学生姓名为空" << "";
    QTest::newRow("blank student name") << false << student("一中", "一班", " \t") << "学生姓名为空" << "";
    QTest::newRow("short row without a name") << false << QStringList{"一中", "一班"} << "学生姓名为空" << "";
    QTest::newRow("empty item name") << true << QStringList{"X", " ", "课时", "1", ""} << "收费名称为空" << "";
    QTest::newRow("negative price") << true << QStringList{"X", "课", "课时", "-5", ""} << "单价不能为负数"
                                    << "-5";
    QTest::newRow("negative price with decimals")
        << true << QStringList{"X", "课", "课时", " -0.01", ""} << "单价不能为负数" << " -0.01";
    QTest::newRow("minus zero is zero") << true << QStringList{"X", "课", "课时", "-0", ""} << "" << "";
    QTest::newRow("price no number") << true << QStringList{"X", "课", "课时", "abc", ""} << "单价不是数字"
                                     << "abc";
    QTest::newRow("blank name before a bad price")
        << true << QStringList{"X", "", "课时", "abc", ""} << "收费名称为空" << "";
    QTest::newRow("good item") << true << QStringList{"X", "课", "课时", "12.5", ""} << "" << "";
}

void TestImportEngine::rowsRefusedForTheirReason()
{
    QFETCH(bool, products);
    QFETCH(QStringList, row);
    QFETCH(QString, reason);
    QFETCH(QString, value);
    const Import::Target& target = products ? Import::ProductTarget() : Import::StudentTarget();
    const std::optional<Import::Refusal> problem = Import::RowProblem(target, row, 7);
    QCOMPARE(problem ? problem->reason : QString(), reason);
    const Import::Outcome out = run(target, {row}, 7);
    QVERIFY(out.stored());
    QCOMPARE(out.duplicates, 0);
    if (reason.isEmpty()) {
        QCOMPARE(out.inserted, 1);
        QVERIFY(out.refused.isEmpty());
        return;
    }
    QCOMPARE(out.inserted, 0);
    QCOMPARE(out.refused.size(), 1);
    QCOMPARE(out.refused.first().row, 7);
    QCOMPARE(out.refused.first().reason, reason);
    QCOMPARE(out.refused.first().value, value);
    QCOMPARE(problem->value, value);
    QVERIFY((products ? storedProducts() : storedStudents()).isEmpty());
}

void TestImportEngine::databaseRefusalIsListed()
{
    QSqlQuery q(Db::Connection());
    if (TestServer::Wanted()) {
        QVERIFY(q.exec(QStringLiteral("create function no_bad() returns trigger language plpgsql as "
                                      "$$ begin raise exception '不收这个学生'; end $$")));
        QVERIFY(q.exec(QStringLiteral("create trigger no_bad before insert on tb_Student for each row "
                                      "when (new.StudentName = '坏') execute function no_bad()")));
    } else {
        QVERIFY(
            q.exec(QStringLiteral("create trigger no_bad before insert on tb_Student when new.StudentName = "
                                  "'坏' begin select raise(abort, '不收这个学生'); end")));
    }
    const Import::Outcome out =
        run(Import::StudentTarget(),
            {student("一中", "一班", "甲"), student("一中", "一班", "坏"), student("一中", "一班", "乙")}, 0);
    QVERIFY(out.stored());
    QCOMPARE(out.inserted, 2);
    QCOMPARE(out.refused.size(), 1);
    QCOMPARE(out.refused[0].row, 1);
    QVERIFY2(out.refused[0].reason.contains(QStringLiteral("不收这个学生")),
             qPrintable(out.refused[0].reason));
    QCOMPARE(storedStudents(), (QStringList{"一中|一班|甲", "一中|一班|乙"}));
}

void TestImportEngine::cancelStoresNothing()
{
    QList<QStringList> rows;
    for (int i = 0; i < 1000; ++i)
        rows << student("一中", "一班", QStringLiteral("学生%1").arg(i));
    QList<int> calls;
    const Import::Outcome out = run(Import::StudentTarget(), rows, 1, [&calls](int done) {
        calls << done;
        return done < 500;
    });
    QVERIFY(out.cancelled);
    QVERIFY(!out.stored());
    QCOMPARE(out.inserted, 0);
    QCOMPARE(calls.first(), 0);
    QVERIFY(calls.last() >= 500);
    QVERIFY(storedStudents().isEmpty());
    // Not cancelled: the last call reports every row.
    calls.clear();
    QCOMPARE(
        run(Import::StudentTarget(), rows, 1, [&calls](int done) { return calls << done, true; }).inserted,
        1000);
    QCOMPARE(calls.last(), 1000);
}

void TestImportEngine::failedImportStoresNothing()
{
    QSqlQuery q(Db::Connection());
    QVERIFY(q.exec(QStringLiteral("drop table tb_Product")));
    const Import::Outcome out = run(Import::ProductTarget(), {{"A", "a", "次", "1", ""}});
    QVERIFY(!out.stored());
    QVERIFY(out.error.contains(QStringLiteral("tb_Product")));
    QCOMPARE(out.inserted, 0);
}

// Cells of the longest text a worksheet cell holds arrive whole; missing
// cells of a short row are stored empty, never as null.
void TestImportEngine::longCellsAndShortRows()
{
    const QString longText = QString(32767, QChar(0x4E2D));
    const Import::Outcome out =
        run(Import::StudentTarget(), {{"一中", "一班", "张三", "", "", longText}, {"一中", "一班", "李四"}});
    QCOMPARE(out.inserted, 2);
    QCOMPARE(QueryToStrings(QStringLiteral("select Address from tb_Student order by Id")),
             (QStringList{longText, ""}));
    QCOMPARE(QueryToStrings(QStringLiteral("select count(*) from tb_Student where Classroom is null")),
             QStringList{"0"});
}

void TestImportEngine::resultTexts()
{
    Import::Outcome out;
    out.inserted = 5;
    QCOMPARE(Import::ResultText(5, out), QStringLiteral("导入结果: 总数 5，成功 5，重复 0"));
    out.inserted = 3;
    out.duplicates = 1;
    out.refused = {{1, QStringLiteral("x"), QString()}};
    QCOMPARE(Import::ResultText(5, out), QStringLiteral("导入结果: 总数 5，成功 3，重复 1，失败 1"));
    QCOMPARE(Import::RefusalList(out.refused), QStringLiteral("x（1 行）：第1行"));
}

QTEST_GUILESS_MAIN(TestImportEngine)
#include "tst_importengine.moc"
