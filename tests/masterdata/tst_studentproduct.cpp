#include "TestSupport.h"

#include "data/Database.h"
#include "data/Records.h"
#include "data/SqlHelpers.h"
#include "masterdata/StudentProduct.h"

#include <QSqlQuery>
#include <QTest>

class TestStudentProduct : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void studentIdentity();
    void emptyStudentIsAStudent();
    void productNameWithoutCase();
    void productUnits();
    void searchProducts_data();
    void searchProducts();
    void searchProductsLimitAndPrice();
    void searchProductsByInitials_data();
    void searchProductsByInitials();
    void searchStudents_data();
    void searchStudents();
    void searchStudentsGivesTheShownColumns();
    void searchFailureIsReported();

private:
    TempProgramFolder* m_folder = nullptr;
    MessageRecorder* m_messages = nullptr;
};

namespace {

TStudent student(const QString& school, const QString& grade, const QString& name)
{
    TStudent s;
    s.School = school;
    s.Grade = grade;
    s.StudentName = name;
    return s;
}

void addProduct(const QString& code, const QString& name, const QString& unit, const QString& price)
{
    CurrentProduct = TProduct{QString(), code, name, unit, price, QStringLiteral("备注")};
    QVERIFY(InsertProduct());
}

void addStudents()
{
    const QStringList sql = {
        "insert into tb_Student (StudentName, StudentPhone, School, Classroom) values ('张三', '138', "
        "'一中', '301室')",
        "insert into tb_Student (StudentName, StudentPhone, School) values ('王五', '139', '一中')",
        "insert into tb_Student (StudentName, StudentPhone, School, Grade, IDCard, Address, Major, Teacher, "
        "Classtime, Classroom) values ('Li Si', '137', '二中', '三班', '110101', '长安街', '钢琴', '王老师', "
        "'周六', '201室')",
    };
    for (const QString& statement : sql)
        QVERIFY(ExecSql(statement));
}

QStringList codes(const QList<TProduct>& products)
{
    QStringList out;
    for (const TProduct& p : products)
        out << p.Code;
    return out;
}

} // namespace

void TestStudentProduct::init()
{
    m_folder = new TempProgramFolder;
    m_messages = new MessageRecorder;
    QVERIFY(m_folder->isValid());
}

void TestStudentProduct::cleanup()
{
    QVERIFY2(m_messages->isEmpty(), qPrintable(m_messages->messages.value(0).text));
    delete m_messages;
    delete m_folder;
}

void TestStudentProduct::studentIdentity()
{
    CurrentStudent = student(QStringLiteral("一中"), QStringLiteral("一班"), QStringLiteral("O'Neil"));
    CurrentStudent.StudentPhone = QStringLiteral(" 138 "); // nothing trimmed
    QVERIFY(!StudentExists());
    QVERIFY(InsertStudent());
    QVERIFY(StudentExists());
    QCOMPARE(QueryToStrings(QStringLiteral("select StudentPhone from tb_Student")), QStringList{" 138 "});

    // Same name, other class: another student.
    CurrentStudent = student(QStringLiteral("一中"), QStringLiteral("二班"), QStringLiteral("O'Neil"));
    QVERIFY(!StudentExists());
    // Letter case does not tell students apart.
    CurrentStudent = student(QStringLiteral("一中"), QStringLiteral("一班"), QStringLiteral("o'neil"));
    QVERIFY(StudentExists());
}

void TestStudentProduct::emptyStudentIsAStudent()
{
    CurrentStudent = TStudent();
    QVERIFY(!StudentExists());
    QVERIFY(InsertStudent());
    QVERIFY(StudentExists());
}

void TestStudentProduct::productNameWithoutCase()
{
    addProduct(QStringLiteral("ABC"), QStringLiteral("abc"), QStringLiteral("次"), QStringLiteral("1"));
    CurrentProduct.Name = QStringLiteral("ABC");
    QVERIFY(ProductNameExists());
    CurrentProduct.Name = QStringLiteral("ABD");
    QVERIFY(!ProductNameExists());
}

void TestStudentProduct::productUnits()
{
    QCOMPARE(GetProductUnits(), QStringList());
    addProduct(QStringLiteral("A"), QStringLiteral("a"), QStringLiteral("次"), QStringLiteral("1"));
    addProduct(QStringLiteral("B"), QStringLiteral("b"), QStringLiteral("学期"), QStringLiteral("1"));
    addProduct(QStringLiteral("C"), QStringLiteral("c"), QStringLiteral("次"), QStringLiteral("1"));
    QStringList units = GetProductUnits();
    units.sort();
    QCOMPARE(units, (QStringList{"学期", "次"}));
}

void TestStudentProduct::searchProducts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("codes"); // newest first
    QTest::newRow("empty lists all") << "" << QStringList{"GQ_1", "WD%2", "GQK01", "YY01"};
    QTest::newRow("blank lists all") << "  " << QStringList{"GQ_1", "WD%2", "GQK01", "YY01"};
    QTest::newRow("code without case") << "gqk" << QStringList{"GQK01"};
    QTest::newRow("name part") << "钢琴" << QStringList{"GQ_1", "GQK01"};
    QTest::newRow("code or name") << "01" << QStringList{"GQK01", "YY01"};
    QTest::newRow("percent is a character") << "%" << QStringList{"WD%2"};
    QTest::newRow("underscore is a character") << "Q_" << QStringList{"GQ_1"};
    QTest::newRow("quote") << "'" << QStringList{};
    QTest::newRow("no match") << "xyz" << QStringList{};
}

void TestStudentProduct::searchProducts()
{
    QFETCH(QString, text);
    QFETCH(QStringList, codes);
    addProduct(QStringLiteral("YY01"), QStringLiteral("英语"), QStringLiteral("课时"), QStringLiteral("80"));
    addProduct(QStringLiteral("GQK01"), QStringLiteral("钢琴课"), QStringLiteral("课时"),
               QStringLiteral("120"));
    addProduct(QStringLiteral("WD%2"), QStringLiteral("舞蹈"), QStringLiteral("课时"), QStringLiteral("90"));
    addProduct(QStringLiteral("GQ_1"), QStringLiteral("钢琴书"), QStringLiteral("本"),
               QStringLiteral("35.5"));
    QCOMPARE(::codes(SearchProducts(text)), codes);
}

// Imported charge items have codes of their own; their names are found by
// the pinyin initials as well.
void TestStudentProduct::searchProductsByInitials_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("codes"); // newest first
    QTest::newRow("zs-style initials") << "gqk" << QStringList{"P001"};
    QTest::newRow("capitals") << "GQ" << QStringList{"P001"};
    QTest::newRow("letters kept in the initials") << "yyab" << QStringList{"P002"};
    QTest::newRow("inside brackets") << "cj" << QStringList{"P003"};
    QTest::newRow("mixed Latin name") << "pianok" << QStringList{"P004"};
    QTest::newRow("Chinese in the name") << "钢" << QStringList{"P001"};
    QTest::newRow("codes as before") << "p00" << QStringList{"P004", "P003", "P002", "P001"};
    QTest::newRow("bracket is no initial") << "wd(" << QStringList{};
    QTest::newRow("no match") << "zz" << QStringList{};
}

void TestStudentProduct::searchProductsByInitials()
{
    QFETCH(QString, text);
    QFETCH(QStringList, codes);
    addProduct(QStringLiteral("P001"), QStringLiteral("钢琴课"), QStringLiteral("课时"), QStringLiteral("120"));
    addProduct(QStringLiteral("P002"), QStringLiteral("英语A班"), QStringLiteral("课时"), QStringLiteral("80"));
    addProduct(QStringLiteral("P003"), QStringLiteral("舞蹈(初级)"), QStringLiteral("课时"), QStringLiteral("90"));
    addProduct(QStringLiteral("P004"), QStringLiteral("Piano课"), QStringLiteral("本"), QStringLiteral("35.5"));
    QCOMPARE(::codes(SearchProducts(text)), codes);
}

void TestStudentProduct::searchProductsLimitAndPrice()
{
    for (int i = 1; i <= 5; ++i)
        addProduct(QStringLiteral("P%1").arg(i), QStringLiteral("项目%1").arg(i), QStringLiteral("次"),
                   QStringLiteral("%1.5").arg(i));
    const QList<TProduct> found = SearchProducts(QStringLiteral("p"), 2);
    QCOMPARE(codes(found), (QStringList{"P5", "P4"}));
    QCOMPARE(found[0].Name, QStringLiteral("项目5"));
    QCOMPARE(found[0].ProUnit, QStringLiteral("次"));
    QCOMPARE(found[0].Price, QStringLiteral("5.50"));
    QCOMPARE(found[0].Remark, QStringLiteral("备注"));
    QVERIFY(!found[0].id.isEmpty());
}

void TestStudentProduct::searchStudents_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QStringList>("names"); // newest first
    QTest::newRow("empty lists all") << "" << 0 << QStringList{"Li Si", "王五", "张三"};
    QTest::newRow("limit") << "" << 2 << QStringList{"Li Si", "王五"};
    QTest::newRow("name without case") << "li si" << 0 << QStringList{"Li Si"};
    QTest::newRow("phone") << "139" << 0 << QStringList{"王五"};
    QTest::newRow("school") << "二中" << 0 << QStringList{"Li Si"};
    QTest::newRow("classroom, last column") << "301" << 0 << QStringList{"张三"};
    QTest::newRow("trimmed") << " 张 " << 0 << QStringList{"张三"};
    QTest::newRow("no match") << "不存在" << 0 << QStringList{};
}

void TestStudentProduct::searchStudents()
{
    QFETCH(QString, text);
    QFETCH(int, limit);
    QFETCH(QStringList, names);
    addStudents();
    QStringList found;
    for (const TStudent& s : SearchStudents(text, limit))
        found << s.StudentName;
    QCOMPARE(found, names);
}

void TestStudentProduct::searchStudentsGivesTheShownColumns()
{
    addStudents();
    const QList<TStudent> found = SearchStudents(QStringLiteral("Li"));
    QCOMPARE(found.size(), 1);
    QCOMPARE(found[0].StudentPhone, QStringLiteral("137"));
    QCOMPARE(found[0].School, QStringLiteral("二中"));
    QCOMPARE(found[0].Grade, QStringLiteral("三班"));
    QCOMPARE(found[0].IDCard, QStringLiteral("110101"));
    QCOMPARE(found[0].Address, QStringLiteral("长安街"));
    QCOMPARE(found[0].Major, QStringLiteral("钢琴"));
    QCOMPARE(found[0].Teacher, QStringLiteral("王老师"));
    QCOMPARE(found[0].Classtime, QStringLiteral("周六"));
    QCOMPARE(found[0].Classroom, QStringLiteral("201室"));
    QVERIFY(!found[0].id.isEmpty());
    // A school that repeats comes back for every student that has it.
    QStringList schools;
    for (const TStudent& s : SearchStudents(QStringLiteral("一中")))
        schools << s.School + s.StudentName;
    QCOMPARE(schools, (QStringList{"一中王五", "一中张三"}));
}

void TestStudentProduct::searchFailureIsReported()
{
    QSqlQuery drop(Db::Connection());
    QVERIFY(drop.exec(QStringLiteral("drop table tb_Student")));
    QVERIFY(drop.exec(QStringLiteral("drop table tb_Product")));
    QVERIFY(SearchStudents(QStringLiteral("张")).isEmpty());
    QVERIFY(SearchProducts(QString()).isEmpty());
    const QStringList errors = m_messages->texts(MessageKind::Error);
    QCOMPARE(errors.size(), 2);
    QVERIFY(errors[0].contains(QStringLiteral("SearchStudents")) &&
            errors[0].contains(QStringLiteral("tb_Student")));
    QVERIFY(errors[1].contains(QStringLiteral("SearchProducts")));
    m_messages->clear();
}

QTEST_GUILESS_MAIN(TestStudentProduct)
#include "tst_studentproduct.moc"
