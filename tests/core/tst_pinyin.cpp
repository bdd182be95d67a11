/*
 * Checks GetPinyinInitials, which turns each Chinese character into the capital letter of its
 * range and leaves every other character as it is. initials pairs a text with the initials
 * expected from it, including texts that should pass through unchanged. rangeBounds builds a
 * two-byte code from each listed range end, decodes it with code page 936 and expects that range's
 * letter. Both tests are data-driven: each _data method fills rows and the method with the same
 * name reads them with QFETCH.
 */
#include "core/Pinyin.h"

#include <QStringDecoder>
#include <QTest>

class TestPinyin : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initials_data();
    void initials();
    void rangeBounds_data();
    void rangeBounds();
};

void TestPinyin::initials_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("initials");
    QTest::newRow("张三") << "张三"
                          << "ZS";
    QTest::newRow("钢琴课") << "钢琴课"
                            << "GQK";
    QTest::newRow("brackets kept") << "舞蹈(初级)"
                                   << "WD(CJ)";
    QTest::newRow("letters kept") << "英语A班"
                                  << "YYAB";
    QTest::newRow("ascii unchanged") << "abc 12"
                                     << "abc 12";
    // Characters with no letter range come back unchanged, just like ASCII.
    QTest::newRow("outside first level") << "珺"
                                         << "珺";
    QTest::newRow("second level") << "亍"
                                  << "亍";
    // Only the Chinese characters are replaced; the full-width comma between them stays.
    QTest::newRow("full-width punctuation") << "钢琴，课"
                                            << "GQ，K";
    QTest::newRow("euro is one byte") << "€5"
                                      << "€5";
    QTest::newRow("empty") << ""
                           << "";
    // Code page 936 has no emoji: they become "?", and a surrogate pair is one character.
    QTest::newRow("emoji") << QStringLiteral("张😀三") << "Z?S";
    QTest::newRow("question mark") << "张?"
                                   << "Z?";
}

void TestPinyin::initials()
{
    QFETCH(QString, text);
    QFETCH(QString, initials);
    QCOMPARE(GetPinyinInitials(text), initials);
}

// The first and last code of every letter's range, decoded from code page
// 936, must give that letter (the ranges touch, so this also fixes where
// each neighbour begins).
void TestPinyin::rangeBounds_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("letter");
    const struct
    {
        int first, last;
        const char* letter;
    } ranges[] = {
        {0xB0A1, 0xB0C4, "A"}, {0xB0C5, 0xB2C0, "B"}, {0xB2C1, 0xB4ED, "C"}, {0xB4EE, 0xB6E9, "D"},
        {0xB6EA, 0xB7A1, "E"}, {0xB7A2, 0xB8C0, "F"}, {0xB8C1, 0xB9FD, "G"}, {0xB9FE, 0xBBF6, "H"},
        {0xBBF7, 0xBFA5, "J"}, {0xBFA6, 0xC0AB, "K"}, {0xC0AC, 0xC2E7, "L"}, {0xC2E8, 0xC4C2, "M"},
        {0xC4C3, 0xC5B5, "N"}, {0xC5B6, 0xC5BD, "O"}, {0xC5BE, 0xC6D9, "P"}, {0xC6DA, 0xC8BA, "Q"},
        {0xC8BB, 0xC8F5, "R"}, {0xC8F6, 0xCBF9, "S"}, {0xCBFA, 0xCDD9, "T"}, {0xCDDA, 0xCEF3, "W"},
        {0xCEF4, 0xD1B8, "X"}, {0xD1B9, 0xD4D0, "Y"}, {0xD4D1, 0xD7F9, "Z"},
    };
    for (const auto& r : ranges) {
        // %X prints the code in hex, so a row is named like "A first B0A1".
        QTest::addRow("%s first %X", r.letter, r.first) << r.first << QString::fromLatin1(r.letter);
        QTest::addRow("%s last %X", r.letter, r.last) << r.last << QString::fromLatin1(r.letter);
    }
}

void TestPinyin::rangeBounds()
{
    QFETCH(int, code);
    QFETCH(QString, letter);
    // The test cannot run without a CP936 codec, so it stops with its own message rather than
    // failing on decoding.
    QStringDecoder decoder("CP936");
    QVERIFY2(decoder.isValid(), "code page 936 is not available to Qt");
    // The high byte comes first, so 0xB0A1 becomes the bytes 0xB0 then 0xA1.
    const char bytes[] = {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
    const QString character = decoder.decode(QByteArrayView(bytes, 2));
    // One character proves the two bytes made a single code, not two stray bytes or a replacement
    // pair.
    QCOMPARE(character.size(), 1);
    QCOMPARE(GetPinyinInitials(character), letter);
}

QTEST_GUILESS_MAIN(TestPinyin)
#include "tst_pinyin.moc"
