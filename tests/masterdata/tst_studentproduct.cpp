/*
 * Tests the student and charge-item master data calls against the database of a temporary program
 * folder. QtTest runs init before and cleanup after each test function and each data row, so every
 * case starts on empty tables. The helpers in the anonymous namespace wrap the calls that report
 * through an error out-parameter and turn them into plain bools or lists. The tests check how
 * students are told apart, the generic record store driven by a record declaration, price parsing,
 * name lookup without case, the unit list, the searches (newest first, with literal wildcards) and
 * that failed calls hand back the database's reason.
 */
#include "TestSupport.h"

#include "data/Database.h"
#include "data/Records.h"
#include "data/SqlHelpers.h"
#include "masterdata/StudentProduct.h"

#include <QSqlQuery>
#include <QTest>

// The private slots are QtTest cases; each *_data slot supplies the rows for the slot of the same
// name without the suffix.
class TestStudentProduct : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void studentIdentity();
    void emptyStudentIsAStudent();
    void updateLoadDelete_data();
    void updateLoadDelete();
    void storeErrorsAreReturned();
    void priceForStore_data();
    void priceForStore();
    void productNameWithoutCase_data();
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
    void searchFailureGivesTheReason();

private:
    // Owned here: created in init and deleted in cleanup, so its lifetime brackets a single test
    // run or data row.
    TempProgramFolder* m_folder = nullptr;
};

namespace {

// Sets only the three fields the identity tests vary; all other student fields stay empty.
TStudent student(const QString& school, const QString& grade, const QString& name)
{
    TStudent s;
    s.School = school;
    s.Grade = grade;
    s.StudentName = name;
    return s;
}

// QVERIFY returns only from this helper, so a failed insert marks the test failed but the caller
// goes on. The fixed remark is what searchProductsLimitAndPrice reads back.
void addProduct(const QString& code, const QString& name, const QString& unit, const QString& price)
{
    QString error;
    QVERIFY(InsertProduct(TProduct{QString(), code, name, unit, price, QStringLiteral("备注")}, &error));
}

// A database failure is logged and read as "not there"; storeErrorsAreReturned calls StudentExists
// directly to see the error itself.
bool studentExists(const TStudent& s)
{
    bool exists = false;
    QString error;
    if (!StudentExists(s, &exists, &error))
        qWarning() << error;
    return exists;
}

bool insertStudent(const TStudent& s)
{
    QString error;
    return InsertStudent(s, &error);
}

bool productNameExists(const QString& name)
{
    bool exists = false;
    QString error;
    if (!ProductNameExists(name, &exists, &error))
        qWarning() << error;
    return exists;
}

// The "failed" fallback keeps a failed call apart from an empty result when the list is compared.
QStringList units()
{
    QString error;
    return GetProductUnits(&error).value_or(QStringList{"failed"});
}

// Raw SQL, so each row carries only the columns named. Rows go in as 张三, 王五, Li Si, and
// newest-first searches expect the reverse order. Only Li Si has every shown column filled.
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

// Keeps the order of the search result, since the expected lists are ordered.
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
    // A failure here skips the test function, so no test runs without a usable folder.
    QVERIFY(m_folder->isValid());
}

void TestStudentProduct::cleanup()
{
    delete m_folder;
}

void TestStudentProduct::studentIdentity()
{
    TStudent first = student(QStringLiteral("一中"), QStringLiteral("一班"), QStringLiteral("O'Neil"));
    first.StudentPhone = QStringLiteral(" 138 "); // nothing trimmed
    // The check before the insert proves the later true comes from the new row.
    QVERIFY(!studentExists(first));
    QVERIFY(insertStudent(first));
    QVERIFY(studentExists(first));
    // Shows the phone was stored exactly as given, spaces included, and that the apostrophe in the
    // name did not break the statement.
    QCOMPARE(QueryToStrings(QStringLiteral("select StudentPhone from tb_Student")), QStringList{" 138 "});

    // Same name, other class: another student.
    QVERIFY(
        !studentExists(student(QStringLiteral("一中"), QStringLiteral("二班"), QStringLiteral("O'Neil"))));
    // Letter case does not tell students apart.
    QVERIFY(studentExists(student(QStringLiteral("一中"), QStringLiteral("一班"), QStringLiteral("o'neil"))));
}

void TestStudentProduct::emptyStudentIsAStudent()
{
    // An all-empty student is not found at first, can be inserted, and is then found: empty fields
    // match empty fields.
    QVERIFY(!studentExists(TStudent()));
    QVERIFY(insertStudent(TStudent()));
    QVERIFY(studentExists(TStudent()));
}

// One store for every kind of record, working from its declaration.
void TestStudentProduct::updateLoadDelete_data()
{
    // The flag chooses which record declaration the store is built from; the row names say which.
    QTest::addColumn<bool>("students");
    QTest::newRow("students") << true;
    QTest::newRow("charge items") << false;
}

void TestStudentProduct::updateLoadDelete()
{
    QFETCH(bool, students);
    const RecordStore store(students ? StudentRecord() : ProductRecord());
    const QString table = store.record().table;
    RecordValues values;
    // One value per declared column, "值0", "值1" and so on, so the test follows the declaration,
    // whatever columns it has.
    for (int i = 0; i < store.record().columns.size(); ++i) {
        // A server keeps the price as a number and refuses text there.
        values << (store.record().columns.at(i) == QLatin1String("Price") ? QStringLiteral("12.5")
                                                                           : QStringLiteral("值%1").arg(i));
    }
    QString error;
    QVERIFY2(store.Insert(values, &error), qPrintable(error));
    // A second identical row lets the update check that only the named row changes.
    QVERIFY2(store.Insert(values, &error), qPrintable(error));
    // Ids ordered ascending, so ids[0] is the first row inserted.
    const QStringList ids =
        QueryToStrings(QStringLiteral("select Id from ") + table + QStringLiteral(" order by Id"));
    QCOMPARE(store.Load(ids[0], &error), values);

    RecordValues changed = values;
    // Quotes of both kinds in the changed value check that the update passes it through intact.
    changed.last() = QStringLiteral("O'Neil \"改\"");
    QVERIFY(store.Update(ids[0], changed, &error));
    QCOMPARE(store.Load(ids[0], &error), changed);
    QCOMPARE(store.Load(ids[1], &error), values); // only the row named
    QVERIFY(store.Delete(ids[0], &error));
    // Gone rows, no row and an empty table: failures without a database error.
    QVERIFY(!store.Update(ids[0], values, &error));
    QVERIFY(error.isEmpty());
    QVERIFY(!store.Load(ids[0], &error));
    QVERIFY(!store.Delete(ids[0], &error));
    QVERIFY(!store.Delete(QString(), &error));
    // The first DeleteAll succeeds because ids[1] is still there; the second finds an empty table
    // and fails, again without an error.
    QVERIFY(store.DeleteAll(&error));
    QVERIFY(!store.DeleteAll(&error));
    QVERIFY(error.isEmpty());

    // The grid: the hidden key, then the declared columns with their captions.
    const QList<GridColumnSpec> columns = store.GridColumns();
    // One extra column for the key, which comes first and is hidden; the declared columns follow
    // in order.
    QCOMPARE(columns.size(), store.record().columns.size() + 1);
    QVERIFY(!columns[0].visible);
    QCOMPARE(columns[1].field, store.record().columns[0]);
    QCOMPARE(columns[1].caption, QString::fromUtf8(students ? "学校信息" : "收费编号"));
}

void TestStudentProduct::storeErrorsAreReturned()
{
    QSqlQuery drop(Db::Connection());
    // With the table dropped, every later call must fail with a real database error.
    QVERIFY(drop.exec(QStringLiteral("drop table tb_Student")));
    bool exists = true;
    QString error;
    QVERIFY(!StudentExists(TStudent(), &exists, &error));
    // The reason names the missing table, so it comes from the database.
    QVERIFY(error.contains(QStringLiteral("tb_Student")));
    QVERIFY(!InsertStudent(TStudent(), &error));
    QVERIFY(!error.isEmpty());
    // Silent: nothing was shown.
}

void TestStudentProduct::priceForStore_data()
{
    QTest::addColumn<QString>("typed");
    // value_or maps a refused price to "-". Empty or blank input becomes 0, and blanks around a
    // number are trimmed: " 8 " gives "8".
    QTest::addColumn<QString>("stored"); // "-" for refused
    QTest::newRow("empty is 0") << ""
                                << "0";
    QTest::newRow("blank is 0") << "  "
                                << "0";
    QTest::newRow("as typed") << "12.5"
                              << "12.5";
    QTest::newRow("negative") << "-5.5"
                              << "-5.5";
    QTest::newRow("blanks around") << " 8 "
                                   << "8";
    QTest::newRow("minus alone") << "-"
                                 << "-";
    QTest::newRow("point alone") << "."
                                 << "-";
    QTest::newRow("separator") << "1,000"
                               << "-";
    QTest::newRow("letters") << "abc"
                             << "-";
}

void TestStudentProduct::priceForStore()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    QCOMPARE(PriceForStore(typed).value_or(QStringLiteral("-")), stored);
}

// Names match without case, for ASCII, for letters beyond ASCII and for full-width letters; "%" is
// an ordinary character, so "a%" does not match "ab".
void TestStudentProduct::productNameWithoutCase_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("asked");
    QTest::addColumn<bool>("exists");
    QTest::newRow("ASCII capitals") << "abc"
                                    << "ABC" << true;
    QTest::newRow("the same beyond ASCII") << "Ärger"
                                           << "Ärger" << true;
    QTest::newRow("beyond ASCII") << "Ärger"
                                  << "äRGER" << true;
    QTest::newRow("full-width letters") << "ＡＢ课"
                                        << "ａｂ课" << true;
    QTest::newRow("wildcard is no wildcard") << "a%"
                                             << "ab" << false;
    QTest::newRow("other name") << "abc"
                                << "ABD" << false;
}

void TestStudentProduct::productNameWithoutCase()
{
    QFETCH(QString, stored);
    QFETCH(QString, asked);
    QFETCH(bool, exists);
    // The same code "A" in every row is fine because each row gets a fresh folder.
    addProduct(QStringLiteral("A"), stored, QStringLiteral("次"), QStringLiteral("1"));
    QCOMPARE(productNameExists(asked), exists);
}

void TestStudentProduct::productUnits()
{
    // With no products the result is an empty list, not the "failed" fallback.
    QCOMPARE(units(), QStringList());
    addProduct(QStringLiteral("A"), QStringLiteral("a"), QStringLiteral("次"), QStringLiteral("1"));
    addProduct(QStringLiteral("B"), QStringLiteral("b"), QStringLiteral("学期"), QStringLiteral("1"));
    addProduct(QStringLiteral("C"), QStringLiteral("c"), QStringLiteral("次"), QStringLiteral("1"));
    // Three products but two units: the repeated "次" comes back once. The order is not fixed, so
    // it is sorted before the compare.
    QStringList found = units();
    found.sort();
    QCOMPARE(found, (QStringList{"学期", "次"}));
}

void TestStudentProduct::searchProducts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("codes"); // newest first
    // Products go in as YY01, GQK01, WD%2, GQ_1, so newest first is the reverse. "Q_" finds only
    // GQ_1, and "%" only WD%2: neither acts as a wildcard.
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
    // The qualified name reaches the helper, because the local QStringList named codes hides it.
    // value() needs the search to succeed.
    QCOMPARE(::codes(SearchProducts(text).value()), codes);
}

// Imported charge items have codes of their own; their names are found by
// the pinyin initials as well.
void TestStudentProduct::searchProductsByInitials_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("codes"); // newest first
    // Names match on their initials: 英语A班 gives "yyab", with the Latin letters kept; 舞蹈(初级) is
    // found by "cj" from inside the brackets; "Piano课" by "pianok". Brackets are not part of the
    // initials, so "wd(" finds nothing.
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
    addProduct(QStringLiteral("P001"), QStringLiteral("钢琴课"), QStringLiteral("课时"),
               QStringLiteral("120"));
    addProduct(QStringLiteral("P002"), QStringLiteral("英语A班"), QStringLiteral("课时"),
               QStringLiteral("80"));
    addProduct(QStringLiteral("P003"), QStringLiteral("舞蹈(初级)"), QStringLiteral("课时"),
               QStringLiteral("90"));
    addProduct(QStringLiteral("P004"), QStringLiteral("Piano课"), QStringLiteral("本"),
               QStringLiteral("35.5"));
    QCOMPARE(::codes(SearchProducts(text).value()), codes);
}

void TestStudentProduct::searchProductsLimitAndPrice()
{
    // P1 to P5 with prices "1.5" to "5.5", each newer than the last.
    for (int i = 1; i <= 5; ++i)
        addProduct(QStringLiteral("P%1").arg(i), QStringLiteral("项目%1").arg(i), QStringLiteral("次"),
                   QStringLiteral("%1.5").arg(i));
    // Limit 2 with "p" keeps the two newest, P5 and P4.
    const QList<TProduct> found = SearchProducts(QStringLiteral("p"), 2).value();
    QCOMPARE(codes(found), (QStringList{"P5", "P4"}));
    QCOMPARE(found[0].Name, QStringLiteral("项目5"));
    QCOMPARE(found[0].ProUnit, QStringLiteral("次"));
    // The price comes back with two decimals: stored "5.5", read "5.50".
    QCOMPARE(found[0].Price, QStringLiteral("5.50"));
    QCOMPARE(found[0].Remark, QStringLiteral("备注"));
    QVERIFY(!found[0].id.isEmpty());
}

void TestStudentProduct::searchStudents_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QStringList>("names"); // newest first
    // A limit of 0 returns every match, as the first row shows with all three students.
    QTest::newRow("empty lists all") << "" << 0 << QStringList{"Li Si", "王五", "张三"};
    QTest::newRow("limit") << "" << 2 << QStringList{"Li Si", "王五"};
    QTest::newRow("name without case") << "li si" << 0 << QStringList{"Li Si"};
    QTest::newRow("phone") << "139" << 0 << QStringList{"王五"};
    QTest::newRow("school") << "二中" << 0 << QStringList{"Li Si"};
    QTest::newRow("classroom, last column") << "301" << 0 << QStringList{"张三"};
    // The text is trimmed, so " 张 " searches for 张.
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
    const QList<TStudent> students = SearchStudents(text, limit).value();
    for (const TStudent& s : students)
        found << s.StudentName;
    QCOMPARE(found, names);
}

void TestStudentProduct::searchStudentsGivesTheShownColumns()
{
    addStudents();
    // One argument: the default limit, and no error string.
    const QList<TStudent> found = SearchStudents(QStringLiteral("Li")).value();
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
    const QList<TStudent> inOneSchool = SearchStudents(QStringLiteral("一中")).value();
    for (const TStudent& s : inOneSchool)
        schools << s.School + s.StudentName;
    // Both students of 一中 come back, newest first, each with the school filled.
    QCOMPARE(schools, (QStringList{"一中王五", "一中张三"}));
}

// The searches report nothing themselves: the window that asked shows the
// reason.
void TestStudentProduct::searchFailureGivesTheReason()
{
    QSqlQuery drop(Db::Connection());
    QVERIFY(drop.exec(QStringLiteral("drop table tb_Student")));
    // Both tables are dropped, so each search fails on its own table.
    QVERIFY(drop.exec(QStringLiteral("drop table tb_Product")));
    QString studentError;
    QString productError;
    // A failed search returns no value and fills the error string given.
    QVERIFY(!SearchStudents(QStringLiteral("张"), 0, &studentError));
    QVERIFY(!SearchProducts(QString(), 0, &productError));
    QVERIFY(studentError.contains(QStringLiteral("tb_Student")));
    QVERIFY(productError.contains(QStringLiteral("tb_Product")));
}

// Runs the tests with a core application and no GUI.
QTEST_GUILESS_MAIN(TestStudentProduct)
#include "tst_studentproduct.moc"
