/*
 * Tests the ini helpers and the string cipher. Each settings test makes its own TempProgramFolder,
 * may write raw bytes into Config.ini, then calls the ReadIni and WriteIni functions with
 * kConfigIni and checks both the returned values and the file's text. Results on failure differ
 * from the given defaults, so tests check each case separately. The cipher tests need no folder:
 * they encrypt, check the shape of the hex text, and decrypt back.
 */
#include "TestSupport.h"

#include "data/Cipher.h"
#include "data/ProgramFolder.h"
#include "data/Settings.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

class TestSettings : public QObject
{
    Q_OBJECT
private:
    // DataPath resolves inside the program folder of the TempProgramFolder alive at the time, so
    // call this only while one exists.
    static QString configPath() { return DataPath(QStringLiteral("Config.ini")); }
    static void writeConfig(const QByteArray& content)
    {
        QFile f(configPath());
        // QVERIFY returns only from this helper on failure; the test still records the failure.
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }

private Q_SLOTS:
    void missingFileGivesDefaults()
    {
        TempProgramFolder folder(false);
        QCOMPARE(ReadIniString("Main", "LastLogin", QStringLiteral("系统管理员"), kConfigIni),
                 QStringLiteral("系统管理员"));
        QCOMPARE(ReadIniInteger("Main", "TemplateIndex", 0, kConfigIni), 0);
        QCOMPARE(ReadIniBool("Main", "ShowSgProduct", true, kConfigIni), true);
        // Reading a missing file must not create it.
        QVERIFY(!QFile::exists(configPath()));
    }

    void storedValues_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<bool>("boolValue");
        QTest::addColumn<int>("intValue");
        // Any non-zero number reads as true, as 2 does here.
        QTest::newRow("two reads true") << QByteArray("Key=2") << true << 2;
        QTest::newRow("zero reads false") << QByteArray("Key=0") << false << 0;
        QTest::newRow("one reads true") << QByteArray("Key=1") << true << 1;
        // "abc" is no number: both reads fall back to their defaults, true and 7, rather than to
        // false or zero.
        QTest::newRow("not a number gives the defaults") << QByteArray("Key=abc") << true << 7;
        // Blanks around key and value are trimmed before matching and converting.
        QTest::newRow("blanks around the value") << QByteArray("  Key =  0  ") << false << 0;
        QTest::newRow("key without letter case") << QByteArray("KEY=0") << false << 0;
    }
    void storedValues()
    {
        QFETCH(QByteArray, line);
        QFETCH(bool, boolValue);
        QFETCH(int, intValue);
        TempProgramFolder folder(false);
        // The [Other] section comes first with Key=5, so a reader that ignored sections would
        // return 5 and fail every row; CRLF line ends must be read too.
        writeConfig("[Other]\r\nKey=5\r\n[Main]\r\n" + line + "\r\n");
        QCOMPARE(ReadIniBool("Main", "Key", true, kConfigIni), boolValue);
        QCOMPARE(ReadIniInteger("Main", "Key", 7, kConfigIni), intValue);
    }

    void unreadableFileGivesFailureResults()
    {
        TempProgramFolder folder(false);
        // A folder at the file's path makes opening fail: reads then give an empty string, -1 and
        // false regardless of their defaults, and writes fail.
        QVERIFY(QDir().mkpath(configPath())); // a folder where the file should be
        QCOMPARE(ReadIniString("Main", "LastLogin", QStringLiteral("x"), kConfigIni), QString());
        QCOMPARE(ReadIniInteger("Main", "TemplateIndex", 3, kConfigIni), -1);
        QCOMPARE(ReadIniBool("Main", "ShowSgProduct", true, kConfigIni), false);
        QVERIFY(!WriteIniString("Main", "LastLogin", QStringLiteral("x"), kConfigIni));
    }

    void writesCreateAndKeepOtherLines()
    {
        TempProgramFolder folder(false);
        writeConfig(
            "; kept comment\r\n[Main]\r\nLastLogin=old\r\nQuickSelect=2\r\n\r\n[SqlServer]\r\nPort=1433\r\n");
        // The leading and trailing blanks must survive the write, as the next reads check.
        QVERIFY(WriteIniString("Main", "LastLogin", QStringLiteral(" 张三 "), kConfigIni));
        QVERIFY(WriteIniBool("Main", "StatPaytype", false, kConfigIni));
        // Writing to a section and key that do not exist adds them.
        QVERIFY(WriteIniInteger("New", "Count", -12, kConfigIni));
        QCOMPARE(ReadIniString("Main", "LastLogin", QString(), kConfigIni), QStringLiteral(" 张三 "));
        QCOMPARE(ReadIniInteger("Main", "QuickSelect", 0, kConfigIni), 2);
        QCOMPARE(ReadIniBool("Main", "StatPaytype", true, kConfigIni), false);
        QCOMPARE(ReadIniString("SqlServer", "Port", QString(), kConfigIni), QStringLiteral("1433"));
        QCOMPARE(ReadIniInteger("New", "Count", 0, kConfigIni), -12);
        QFile f(configPath());
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll());
        // The comment before the first section must stay where it was.
        QVERIFY(text.startsWith(QStringLiteral("; kept comment")));
        // A false bool is written as 0.
        QVERIFY(text.contains(QStringLiteral("StatPaytype=0")));
        // It may hold the server's password: only its owner reads it, also
        // when it was made readable to others before.
        QVERIFY(!OthersMayAccess(configPath()));
        // Making the file readable to others and writing again must take that permission back
        // away.
        QVERIFY(QFile::setPermissions(configPath(), QFile::permissions(configPath()) | QFile::ReadOther));
        QVERIFY(WriteIniString("Main", "LastLogin", QStringLiteral("x"), kConfigIni));
        QVERIFY(!OthersMayAccess(configPath()));
    }

    void textsPassThroughUnchanged_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("quotes and percent") << QStringLiteral("O'Neil \"x\" 100% \\path\\");
        QTest::newRow("chinese") << QStringLiteral("系统管理员");
        QTest::newRow("emoji") << QStringLiteral("学生😀");
        QTest::newRow("equals and brackets") << QStringLiteral("a=b [c]");
        QTest::newRow("blanks at both ends") << QStringLiteral("  系统管理员 ");
        QTest::newRow("quoted text") << QStringLiteral("\"quoted\"");
        QTest::newRow("single quote at both ends") << QStringLiteral("'x'");
        // Ten thousand characters check that long values are neither cut nor wrapped.
        QTest::newRow("ten thousand characters") << QString(10000, QLatin1Char('x'));
    }
    void textsPassThroughUnchanged()
    {
        QFETCH(QString, value);
        TempProgramFolder folder(false);
        QVERIFY(WriteIniString("Main", "Value", value, kConfigIni));
        QCOMPARE(ReadIniString("Main", "Value", QString(), kConfigIni), value);
    }

    void writeWithoutDataFolderFails()
    {
        TempProgramFolder folder(false);
        // Without the Data folder a write fails instead of recreating it, and reads give their
        // default.
        QVERIFY(QDir(DataPath()).removeRecursively());
        QVERIFY(!WriteIniString("Main", "LastLogin", QStringLiteral("x"), kConfigIni));
        QCOMPARE(ReadIniString("Main", "LastLogin", QStringLiteral("d"), kConfigIni), QStringLiteral("d"));
    }

    void backslashNameMeansTheSameFile()
    {
        TempProgramFolder folder(false);
        // A name with a backslash resolves to the same file as kConfigIni.
        QVERIFY(WriteIniString("Main", "LastLogin", QStringLiteral("a"), QStringLiteral("Data\\Config.ini")));
        QCOMPARE(ReadIniString("Main", "LastLogin", QString(), kConfigIni), QStringLiteral("a"));
    }

    void cipherRoundTrip_data()
    {
        QTest::addColumn<QString>("plain");
        QTest::addColumn<QString>("key");
        QTest::newRow("abc, built-in key") << QStringLiteral("abc") << QString();
        QTest::newRow("longer than the key") << QStringLiteral("password-longer-than-13") << QString();
        QTest::newRow("own key") << QStringLiteral("sa!@#$%^&*()") << QStringLiteral("k");
        QString all;
        // Code 0 is left out; every code from 1 to 254 must survive the round trip.
        for (int c = 1; c <= 254; ++c)
            all += QChar(c);
        QTest::newRow("every code 1 to 254") << all << QString();
    }
    void cipherRoundTrip()
    {
        QFETCH(QString, plain);
        QFETCH(QString, key);
        const QString secret = EncryptString(plain, key);
        // Two hex digits of offset plus two per character: "abc" gives 2 + 2 * 3 = 8 digits.
        QCOMPARE(secret.size(), 2 + 2 * plain.size());
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9A-F]+$")).match(secret).hasMatch());
        QCOMPARE(DecryptString(secret, key), plain);
        // Decryption accepts lower-case digits too.
        QCOMPARE(DecryptString(secret.toLower(), key), plain);
    }

    void cipherEdgeCases()
    {
        QString error;
        // Empty text still carries its two-digit offset; decrypting an empty string gives an empty
        // string and leaves the error empty.
        QCOMPARE(EncryptString(QString()).size(), 2);
        QCOMPARE(DecryptString(EncryptString(QString()), QString(), &error), QString());
        QCOMPARE(DecryptString(QString(), QString(), &error), QString());
        QVERIFY(error.isEmpty());

        // The first two digits are a random offset: forty tries of the same
        // text cannot all start alike.
        QSet<QString> offsets;
        for (int i = 0; i < 40; ++i)
            offsets.insert(EncryptString(QStringLiteral("abc")).left(2));
        QVERIFY(offsets.size() > 1);

        // Codes above 254 do not survive (Chinese passwords come back altered).
        QVERIFY(DecryptString(EncryptString(QStringLiteral("密码"))) != QStringLiteral("密码"));
    }

    void cipherRejectsBadDigits_data()
    {
        QTest::addColumn<QString>("text");
        // Each row holds a character that is no hex digit, in the offset or after it.
        QTest::newRow("letter after the offset") << QStringLiteral("0AZZ");
        QTest::newRow("bad offset") << QStringLiteral("G0A1");
        QTest::newRow("sign") << QStringLiteral("00+1");
        QTest::newRow("blank") << QStringLiteral("00 1");
    }
    void cipherRejectsBadDigits()
    {
        QFETCH(QString, text);
        QString error;
        // A bad digit yields an empty string with the hex error message, not a partial result.
        QCOMPARE(DecryptString(text, QString(), &error), QString());
        QVERIFY(error.contains(QStringLiteral("不是有效的十六进制数")));
    }
};

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
