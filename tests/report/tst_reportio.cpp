#include "ReportFixtures.h"

#include "report/DelphiStream.h"

#include <QImage>
#include <QTest>

using namespace report;

class TestReportIo : public QObject
{
    Q_OBJECT

private slots:
    void fixturesRoundTrip_data();
    void fixturesRoundTrip();
};

void TestReportIo::fixturesRoundTrip_data()
{
    QTest::addColumn<QString>("file");
    const QStringList files = fixtures::templateFiles();
    QCOMPARE(files.size(), 10);
    for (const QString& f : files)
        QTest::newRow(qPrintable(f)) << f;
}

void TestReportIo::fixturesRoundTrip()
{
    QFETCH(QString, file);
    ReportTemplate first;
    QString errors;
    QVERIFY2(fixtures::loadFile(fixtures::folder() + QLatin1Char('/') + file, &first, &errors), qPrintable(errors));
    QVERIFY(!first.pages.isEmpty());
    const QByteArray saved = fixtures::saveBytes(first);
    ReportTemplate second;
    QVERIFY2(fixtures::loadBytes(saved, &second, &errors), qPrintable(errors));
    QVERIFY(first == second);
    QCOMPARE(fixtures::saveBytes(second), saved);
}

QTEST_MAIN(TestReportIo)
#include "tst_reportio.moc"
