/*
 * Qt Test cases for StudentListCache, run without a GUI, each with its own temporary program
 * folder and seeded tb_Student. They check that prefetch reads in the background and emits
 * prefetched, and that a prefetch while nothing has changed starts no second read. They also check
 * that students() shows changes made through this connection, through another connection, or while
 * a prefetch may still be running.
 */
#include "TestSupport.h"

#include "data/Database.h"
#include "data/ProgramFolder.h"
#include "data/SqlHelpers.h"
#include "masterdata/StudentCache.h"

#include <QSignalSpy>
#include <QSqlQuery>
#include <QTest>

namespace {
// Each student gets the same school and grade, so only the name tells them apart.
void addStudent(const QString& name)
{
    QVERIFY(ExecSql(QStringLiteral("insert into tb_Student (School, Grade, StudentName) values (?, ?, ?)"),
                    {QStringLiteral("一中"), QStringLiteral("一班"), name}));
}

// Keeps just the names, in the order the cache returns them.
QStringList names(const QList<TStudent>& students)
{
    QStringList out;
    for (const TStudent& s : students)
        out << s.StudentName;
    return out;
}
} // namespace

class TestStudentCache : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void backgroundReadIsKeptWhileNothingChanges()
    {
        TempProgramFolder folder;
        addStudent(QStringLiteral("甲"));
        addStudent(QStringLiteral("乙"));
        StudentListCache cache;
        QSignalSpy done(&cache, &StudentListCache::prefetched);
        cache.prefetch();
        QVERIFY(done.wait(5000));
        // 乙, inserted second, comes first, so the cache's order is not insertion order.
        QCOMPARE(names(cache.students().value()), QStringList({QStringLiteral("乙"), QStringLiteral("甲")}));
        cache.prefetch(); // still current: no second read
        QCOMPARE(done.count(), 1);
    }

    void changesAreSeen_data()
    {
        QTest::addColumn<bool>("otherConnection");
        QTest::newRow("change through this connection") << false;
        QTest::newRow("change by another connection") << true;
    }
    void changesAreSeen()
    {
        QFETCH(bool, otherConnection);
        TempProgramFolder folder;
        addStudent(QStringLiteral("甲"));
        StudentListCache cache;
        QCOMPARE(names(cache.students().value()), QStringList{QStringLiteral("甲")});
        if (otherConnection) {
            // The update goes through a separate connection's database handle instead of ExecSql.
            Db::ScopedConnection other(Db::Current());
            QSqlQuery q(other.database());
            QVERIFY(q.exec(QStringLiteral("update tb_Student set StudentName = '丙'")));
        } else {
            QVERIFY(ExecSql(QStringLiteral("update tb_Student set StudentName = ?"), {QStringLiteral("丙")}));
        }
        QCOMPARE(names(cache.students().value()), QStringList{QStringLiteral("丙")});
    }

    void readOverTakenByAChangeIsNotKept()
    {
        TempProgramFolder folder;
        addStudent(QStringLiteral("甲"));
        StudentListCache cache;
        cache.prefetch();
        addStudent(QStringLiteral("乙")); // while the read may still run
        // students() must give the new row even if the prefetch read finished before 乙 was
        // inserted.
        QCOMPARE(names(cache.students().value()), QStringList({QStringLiteral("乙"), QStringLiteral("甲")}));
    }
};

QTEST_GUILESS_MAIN(TestStudentCache)
#include "tst_studentcache.moc"
