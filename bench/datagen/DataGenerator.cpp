#include "DataGenerator.h"

#include "ChineseNames.h"
#include "Statement.h"

#include "data/Database.h"
#include "data/Schema.h"
#include "data/SqlDialect.h"
#include "receipts/Amounts.h"
#include "core/Money.h"

#include <QDateTime>
#include <QSqlDriver>
#include <QSqlQuery>

#include <memory>

namespace DataGen {

namespace {

const QDate kFirstDay(2014, 1, 1);
const QDate kLastDay(2018, 12, 31);
const QString kStampFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

struct Student
{
    QString school, grade, name, phone, idCard, address, major, teacher, classTime, classRoom;
};

QString amountText(qint64 fen)
{
    // Prices and totals are held as whole fen and are turned into text only when bound.
    return Money::fromFen(fen).toText();
}

// "?,?,?" for @p n parameters.
QString marks(int n)
{
    return QStringList(n, QStringLiteral("?")).join(QLatin1Char(','));
}

// Holds the generated lists between the fill steps. The receipt statements are kept as members so
// that the two insert methods can rebind and rerun them for every receipt.
class Filler
{
public:
    Filler(sqlite3* db, const Options& options) : m_db(db), m_options(options) {}

    bool run();
    Counts counts() const { return m_counts; }
    QString errorText() const { return m_error; }

private:
    std::unique_ptr<Statement> prepare(const QString& sql);
    bool step(Statement& statement);
    bool fillLookups();
    bool fillStudents();
    bool fillProducts();
    bool fillReceipts();
    bool insertLines(const QString& number, qint64* totalFen);
    bool insertReceipt(const QDateTime& when, const QString& number);

    sqlite3* m_db;
    Options m_options;
    // The fixed seed makes the data reproducible. Any change in how many values are drawn, or in
    // what order, changes all later rows.
    Random m_random{20180125};
    QString m_error;
    Counts m_counts;
    QStringList m_teachers, m_accountants, m_rechecks, m_cashiers, m_operators;
    const QStringList m_payTypes = PaymentTypes();
    const QStringList m_remarks = ReceiptRemarks();
    QList<Student> m_students;
    QList<ChargeItem> m_items;
    std::unique_ptr<Statement> m_main;
    std::unique_ptr<Statement> m_line;
};

// On failure the SQL is appended to SQLite's message and nullptr is returned, so callers stop at
// the first bad statement.
std::unique_ptr<Statement> Filler::prepare(const QString& sql)
{
    auto statement = std::make_unique<Statement>(m_db, sql);
    if (statement->isValid())
        return statement;
    m_error = statement->errorText() + QStringLiteral(": ") + sql;
    return nullptr;
}

bool Filler::step(Statement& statement)
{
    if (statement.run())
        return true;
    m_error = statement.errorText();
    return false;
}

// Draws 40 distinct teachers and 18 distinct staff, then splits the staff 5/5/5/3. Operators get
// one fixed name in front.
bool Filler::fillLookups()
{
    m_teachers = DistinctPeople(m_random, 40);
    const QStringList staff = DistinctPeople(m_random, 18);
    m_accountants = staff.mid(0, 5);
    m_rechecks = staff.mid(5, 5);
    m_cashiers = staff.mid(10, 5);
    m_operators = QStringList{QStringLiteral("系统管理员")} + staff.mid(15, 3);
    // The t-th list is written to the t-th table of Schema::LookupTables(), so this order must
    // follow that list's order.
    const QList<QStringList> lists{Schools(),    Classes(),    CourseContents(), m_teachers,
                                   ClassTimes(), ClassRooms(), m_payTypes,       m_accountants,
                                   m_rechecks,   m_cashiers,   m_remarks};
    const QStringList tables = Schema::LookupTables();
    for (int t = 0; t < tables.size(); ++t) {
        // The schema already holds some entries (payment types): keep them once.
        const auto insert =
            prepare(QStringLiteral(
                        "insert into %1 (Name) select ?1 where not exists (select 1 from %1 where Name = ?1)")
                        .arg(tables.at(t)));
        if (!insert)
            return false;
        for (const QString& name : lists.at(t)) {
            insert->text(1, name);
            if (!step(*insert))
                return false;
            // Counts every name offered, whether or not a new row was written.
            ++m_counts.lookupEntries;
        }
    }
    return true;
}

bool Filler::fillStudents()
{
    const QStringList schools = Schools(), classes = Classes(), courses = CourseContents();
    const QStringList times = ClassTimes(), rooms = ClassRooms();
    const auto insert =
        prepare(QStringLiteral("insert into tb_Student (School, Grade, StudentName, StudentPhone, "
                               "IDCard, Address, Major, Teacher, Classtime, Classroom) values (%1)")
                    .arg(marks(10)));
    if (!insert)
        return false;
    m_students.reserve(m_options.students);
    for (int i = 0; i < m_options.students; ++i) {
        const Student s{Pick(m_random, schools), Pick(m_random, classes),      PersonName(m_random),
                        MobileNumber(m_random),  IdentityCardNumber(m_random), Address(m_random),
                        Pick(m_random, courses), Pick(m_random, m_teachers),   Pick(m_random, times),
                        Pick(m_random, rooms)};
        // The pointer array puts the ten fields in column order, so parameter v + 1 takes field v.
        const QString* values[] = {&s.school,  &s.grade, &s.name,    &s.phone,     &s.idCard,
                                   &s.address, &s.major, &s.teacher, &s.classTime, &s.classRoom};
        for (int v = 0; v < 10; ++v)
            insert->text(v + 1, *values[v]);
        if (!step(*insert))
            return false;
        // Each student is kept so that its receipts later copy the same ten fields that went into
        // tb_Student.
        m_students << s;
    }
    m_counts.students = m_students.size();
    return true;
}

bool Filler::fillProducts()
{
    m_items = ChargeItems(m_random, m_options.products);
    const auto insert =
        prepare(QStringLiteral("insert into tb_Product (Code, Name, ProUnit, Price, Remark) values (%1)")
                    .arg(marks(5)));
    if (!insert)
        return false;
    for (const ChargeItem& item : std::as_const(m_items)) {
        insert->text(1, item.code);
        insert->text(2, item.name);
        insert->text(3, item.unit);
        insert->text(4, amountText(item.priceFen));
        // One charge item in ten gets a remark, and the rest get an empty string.
        insert->text(5, Between(m_random, 0, 9) == 0 ? QStringLiteral("热门") : QString());
        if (!step(*insert))
            return false;
    }
    m_counts.products = m_items.size();
    return true;
}

// Receipts spread evenly over the days, each day's between 08:00 and 18:00
// in order, numbered "SJ" + yyMMdd + the day's counter.
bool Filler::fillReceipts()
{
    QString mainColumns =
        QStringLiteral("ReceiptNO, ReceiptDate, Paytype, Accountant, Recheck, Cashier, Creater, "
                       "Total, TotalBig");
    QString lineColumns =
        SqlDialect::IndexColumn() + QStringLiteral(", ReceiptNO, Code, Name, ProUnit, Num, Price, SubTotal");
    // The amount-box columns are added from 9 down to 1. The bind loops later fill them in the
    // order the box lists come back, so the column order and the box order must agree. This gives
    // 33 receipt columns and 18 line columns.
    for (int place = 9; place >= 1; --place) {
        mainColumns += QStringLiteral(", TotalBig%1").arg(place);
        lineColumns += QStringLiteral(", SubTotal%1").arg(place);
    }
    mainColumns +=
        QStringLiteral(", Remark, PrintTimes, LastPrint, School, Grade, StudentName, StudentPhone, IDCard, "
                       "Address, Major, Teacher, Classtime, Classroom, LastEditor, LastEditTime");
    lineColumns += QStringLiteral(", Remark");
    m_main =
        prepare(QStringLiteral("insert into tb_ReceiptMain (%1) values (%2)").arg(mainColumns, marks(33)));
    m_line =
        prepare(QStringLiteral("insert into tb_ReceiptDetail (%1) values (%2)").arg(lineColumns, marks(18)));
    if (!m_main || !m_line)
        return false;

    // The day count includes both the first and the last day.
    const qint64 days = kFirstDay.daysTo(kLastDay) + 1;
    const qint64 total = m_options.receipts;
    // The counter width is the digit count of the largest possible daily count, and never less
    // than 3. 200000 receipts over 1826 days give 110 per day at most, so 3 digits and numbers
    // such as "…001".
    const int width = std::max(3, int(QString::number((total + days - 1) / days).size()));
    qint64 done = 0;
    for (qint64 d = 0; d < days; ++d) {
        const QDate date = kFirstDay.addDays(d);
        const QString prefix = QStringLiteral("SJ") + date.toString(QStringLiteral("yyMMdd"));
        // Rounding the running total makes the daily counts differ by at most one and add up to
        // exactly total. Day 0 gets 200000·1/1826 = 109, and day 1 gets 219 − 109 = 110.
        const qint64 count = (d + 1) * total / days - done;
        // The 10 hours after 08:00 are split into equal slots, one per receipt. With 110 receipts
        // each slot is 327 s.
        const qint64 spacing = count > 0 ? 36000 / count : 0;
        for (qint64 k = 0; k < count; ++k, ++done) {
            const qint64 seconds =
                8 * 3600 + k * spacing + (spacing > 1 ? Between(m_random, 0, int(spacing - 1)) : 0);
            // Clamping keeps the time of day valid for any seconds value.
            const QDateTime when(date, QTime(0, 0).addSecs(int(std::min<qint64>(seconds, 86399))));
            if (!insertReceipt(when, prefix + QStringLiteral("%1").arg(k + 1, width, 10, QLatin1Char('0'))))
                return false;
        }
    }
    m_counts.receipts = done;
    return true;
}

bool Filler::insertLines(const QString& number, qint64* totalFen)
{
    const int roll = Between(m_random, 0, 99);
    // Receipts have 1, 2, 3, 4 or 5 lines, with probabilities of 40, 30, 15, 10 and 5 %.
    const int lines = roll < 40 ? 1 : roll < 70 ? 2 : roll < 85 ? 3 : roll < 95 ? 4 : 5;
    for (int j = 0; j < lines; ++j) {
        // Popular items sell more: the square favours the first ones.
        const double u = std::uniform_real_distribution<double>(0, 1)(m_random);
        const ChargeItem& item = m_items.at(int(u * u * m_items.size()));
        // A line has a quantity of 1 with probability 7 in 10, and otherwise 2 to 20.
        const int quantity = Between(m_random, 0, 9) < 7 ? 1 : Between(m_random, 2, 20);
        const qint64 fen = item.priceFen * quantity;
        *totalFen += fen;
        Statement& line = *m_line;
        // Parameter 1 is the index column. It holds the line's position within the receipt,
        // starting at 1.
        line.integer(1, j + 1);
        line.text(2, number);
        line.text(3, item.code);
        line.text(4, item.name);
        line.text(5, item.unit);
        line.text(6, QString::number(quantity));
        line.text(7, amountText(item.priceFen));
        line.text(8, amountText(fen));
        // Parameters 9 to 17 take the nine amount boxes, and the remark then lands at 18. Every
        // parameter is rebound for each line, so nothing is left over from the previous line.
        int v = 9;
        for (const QString& box : SubTotalBoxes(Money::fromFen(fen)))
            line.text(v++, box);
        line.text(v, Between(m_random, 0, 9) == 0 ? Pick(m_random, m_remarks) : QString());
        if (!step(line))
            return false;
    }
    m_counts.lines += lines;
    return true;
}

bool Filler::insertReceipt(const QDateTime& when, const QString& number)
{
    qint64 totalFen = 0;
    // The lines go in first because the receipt row needs their summed total. Both use the same
    // receipt number.
    if (!insertLines(number, &totalFen))
        return false;
    static const Student nobody;
    // When no students were generated, the student fields are bound as empty strings.
    const Student& s =
        m_students.isEmpty() ? nobody : m_students.at(Between(m_random, 0, int(m_students.size()) - 1));
    const int pay = Between(m_random, 0, 99);
    const int printRoll = Between(m_random, 0, 19);
    // A receipt is printed 0 times with probability 2 in 20, once with probability 15 in 20, and
    // 2–3 times with probability 3 in 20.
    const int printTimes = printRoll < 2 ? 0 : printRoll < 17 ? 1 : Between(m_random, 2, 3);
    const bool edited = Between(m_random, 0, 99) < 3;
    const Money total = Money::fromFen(totalFen);

    Statement& main = *m_main;
    // A braced initializer is evaluated from left to right, so the Pick calls always draw in the
    // same order. The pay types 0–4 take 30, 35, 20, 10 and 5 %, which requires at least five
    // entries in m_payTypes.
    const QString head[] = {number,
                            when.toString(kStampFormat),
                            m_payTypes.at(pay < 30   ? 0
                                          : pay < 65 ? 1
                                          : pay < 85 ? 2
                                          : pay < 95 ? 3
                                                     : 4),
                            Pick(m_random, m_accountants),
                            Pick(m_random, m_rechecks),
                            Pick(m_random, m_cashiers),
                            Pick(m_random, m_operators),
                            total.toText(),
                            MoneyToChinese(total)};
    int v = 1;
    for (const QString& value : head)
        main.text(v++, value);
    for (const QString& box : TotalBigBoxes(total))
        main.text(v++, box);
    main.text(v++, Between(m_random, 0, 6) == 0 ? Pick(m_random, m_remarks) : QString());
    main.integer(v++, printTimes);
    // LastPrint is set 30–600 s after the receipt time, or is NULL for an unprinted receipt.
    // Either way v still advances, which keeps the student fields at parameters 22–31.
    if (printTimes > 0)
        main.text(v++, when.addSecs(Between(m_random, 30, 600)).toString(kStampFormat));
    else
        main.null(v++);
    for (const QString* value : {&s.school, &s.grade, &s.name, &s.phone, &s.idCard, &s.address, &s.major,
                                 &s.teacher, &s.classTime, &s.classRoom})
        main.text(v++, *value);
    main.text(v++, edited ? Pick(m_random, m_operators) : QString());
    // About 3 in 100 receipts are marked edited, 1–30 days later. Receipts not edited get an empty
    // editor and a NULL edit time.
    if (edited)
        main.text(v, when.addDays(Between(m_random, 1, 30)).toString(kStampFormat));
    else
        main.null(v);
    return step(main);
}

bool Filler::run()
{
    // Short-circuiting stops at the first failing step. With receipts == 0 the receipt statements
    // are never prepared.
    return fillLookups() && fillStudents() && fillProducts() && (m_options.receipts == 0 || fillReceipts());
}

} // namespace

bool FillDatabase(QSqlDatabase db, const Options& options, Counts* counts, QString* error)
{
    // The generator writes SQLite files only: straight through SQLite's interface.
    const QVariant native = db.isOpen() ? db.driver()->handle() : QVariant();
    // The Qt SQLite driver hands out its connection as a QVariant holding a sqlite3*. Checking the
    // type name keeps other drivers from being cast.
    sqlite3* handle = native.isValid() && qstrcmp(native.typeName(), "sqlite3*") == 0
                          ? *static_cast<sqlite3* const*>(native.data())
                          : nullptr;
    if (!handle) {
        *error = QStringLiteral("no SQLite connection");
        return false;
    }
    QSqlQuery pragma(db);
    // A generated file needs no crash safety while it is being filled.
    for (const char* sql :
         {"pragma synchronous = off", "pragma cache_size = -262144", "pragma temp_store = memory"})
        pragma.exec(QString::fromLatin1(sql));
    pragma.finish();
    TransactionGuard transaction(db);
    if (!transaction.isActive()) {
        *error = transaction.errorText();
        return false;
    }
    bool ok = false;
    {
        Filler filler(handle, options); // its statements end before the commit
        ok = filler.run();
        *counts = filler.counts();
        *error = filler.errorText();
    }
    // Counts and error text are written even on failure. The commit is attempted only when every
    // step succeeded.
    if (ok && !transaction.commit()) {
        *error = transaction.errorText();
        return false;
    }
    return ok;
}

} // namespace DataGen
