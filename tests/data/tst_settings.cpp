#include "TestSupport.h"

#include "data/Cipher.h"
#include "data/Settings.h"

#include <QTest>

class TestSettings : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void placeholder() { QVERIFY(true); }
};

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
