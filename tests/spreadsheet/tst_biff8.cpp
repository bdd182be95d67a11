/*
 * Tests the BIFF8 writer pieces on their own, checking the SharedStrings table's records and
 * SingleStreamLayout's compound file layout. splitRecords cuts a byte run into records. SstDecoder
 * then walks the SST and its CONTINUE records as a reader would, recording where each string
 * starts and how many records it spans. The sharedStrings test compares the decoded strings, the
 * record limits and the EXTSST entries against those starts. compoundLayout follows the FAT sector
 * list from the header and the DIFAT, then follows the stream's chain and checks the directory
 * entry.
 */
#include "spreadsheet/Biff8Records.h"
#include "spreadsheet/CompoundFile.h"

#include <QTest>
#include <QtEndian>

using Sheet::Biff8::SharedStrings;

namespace {

quint16 u16(const QByteArray& b, qsizetype at)
{
    return qFromLittleEndian<quint16>(b.constData() + at);
}

quint32 u32(const QByteArray& b, qsizetype at)
{
    return qFromLittleEndian<quint32>(b.constData() + at);
}

struct Record
{
    quint16 type;
    qsizetype start; // of the data, in the whole buffer
    QByteArray data;
};

// Each record is a 2-byte type and a 2-byte data size followed by the data. A last record cut
// short gets only the bytes that remain.
QList<Record> splitRecords(const QByteArray& bytes)
{
    QList<Record> records;
    for (qsizetype at = 0; at + 4 <= bytes.size();) {
        const quint16 size = u16(bytes, at + 2);
        records.append({u16(bytes, at), at + 4, bytes.mid(at + 4, size)});
        at += 4 + size;
    }
    return records;
}

// Reads the strings back the way the format describes them, checking the
// rules readers depend on while doing so; the first broken rule ends it.
class SstDecoder
{
public:
    // Only a reference to the records is kept, so the list must outlive the decoder.
    explicit SstDecoder(const QList<Record>& records) : m_records(records) {}

    // The strings are read across as many records as needed. The stream offset of each string's
    // header is appended to @p starts, and decoding stops at the first error.
    QStringList decode(int count, QList<qsizetype>* starts)
    {
        QStringList out;
        // Skips the SST's two 32-bit counts: total uses and distinct strings.
        m_pos = 8;
        for (int i = 0; i < count && m_error.isEmpty(); ++i) {
            if (m_pos == m_records[m_index].data.size() && !nextRecord())
                break; // a string begins a record: no flags byte of its own
            const QByteArray& data = m_records[m_index].data;
            // Only the 3-byte header is checked here: the 2-byte unit count and the flags byte. A
            // header that ends exactly at the record end is counted as cut.
            if (m_pos + 3 >= data.size()) {
                m_error = QStringLiteral("the header of string %1 is cut by a record end").arg(i);
                break;
            }
            starts->append(m_records[m_index].start + m_pos);
            // The count is in UTF-16 units, and bit 0 of the flags selects two bytes per unit
            // instead of one.
            const int units = u16(data, m_pos);
            const bool wide = data.at(m_pos + 2) & 1;
            m_pos += 3;
            out << readChars(units, wide);
        }
        return out;
    }

    QString error() const { return m_error; }
    // The value is 0 for an index the decoder never reached.
    int recordsUsedBy(int stringIndex) const { return m_spans.value(stringIndex); }

private:
    bool nextRecord()
    {
        if (++m_index >= m_records.size()) {
            m_error = QStringLiteral("the strings run past the last record");
            return false;
        }
        m_pos = 0;
        return true;
    }

    // Reads @p units UTF-16 units. Each time it reaches a record end it moves to the next record
    // and reads that record's flags byte, which can switch between one and two bytes per unit.
    QString readChars(int units, bool wide)
    {
        QString text;
        int parts = 1;
        while (text.size() < units) {
            if (m_pos == m_records[m_index].data.size()) {
                // A high surrogate as the last unit before a boundary counts as a split pair,
                // which this decoder treats as an error.
                if (!text.isEmpty() && text.back().isHighSurrogate())
                    m_error = QStringLiteral("a surrogate pair is split");
                if (!m_error.isEmpty() || !nextRecord())
                    break;
                wide = m_records[m_index].data.at(m_pos++) & 1; // a continued part has its own flags
                ++parts;
                continue;
            }
            const QByteArray& d = m_records[m_index].data;
            // A two-byte unit must lie wholly in one record.
            if (wide && m_pos + 1 >= d.size()) {
                m_error = QStringLiteral("a UTF-16 unit is split");
                break;
            }
            text += wide ? QChar(u16(d, m_pos)) : QChar(uchar(d.at(m_pos)));
            m_pos += wide ? 2 : 1;
        }
        // The count is the number of records this string touched, starting from 1.
        m_spans.append(parts);
        return text;
    }

    const QList<Record>& m_records;
    qsizetype m_index = 0;
    qsizetype m_pos = 0;
    QList<int> m_spans;
    QString m_error;
};

// Repeats @p piece and then cuts it to @p units UTF-16 units. For example, repeated("😀", 10000)
// gives 5000 emoji.
QString repeated(const QString& piece, int units)
{
    QString text;
    while (text.size() < units)
        text += piece;
    return text.left(units);
}

} // namespace

class TestBiff8 : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void sharedStrings_data();
    void sharedStrings();
    void compoundLayout_data();
    void compoundLayout();
};

void TestBiff8::sharedStrings_data()
{
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<int>("uses");
    // No strings and no uses: the records must still include the SST and the EXTSST.
    QTest::newRow("none") << QStringList() << 0;
    QStringList many;
    for (int i = 0; i < 4000; ++i)
        many << repeated(i % 3 ? QStringLiteral("学费😀") : QStringLiteral("fee "), 1 + i % 53) +
                    QString::number(i);
    // 5000 uses over 4000 texts, so the first 1000 texts are used a second time and must get back
    // their first index.
    QTest::newRow("thousands of short texts") << many << 5000;
    // Each prefix length moves the record end to another place in the long
    // text, including between the halves of a surrogate pair.
    for (int prefix = 0; prefix < 6; ++prefix) {
        QTest::addRow("10,000 units outside the BMP after %d", prefix)
            << QStringList{repeated(QStringLiteral("x"), prefix + 1), repeated(QStringLiteral("😀"), 10000),
                           QStringLiteral("next")}
            << 3;
    }
    // Every character fits in one byte, so the long middle text can be stored compressed across
    // several records.
    QTest::newRow("20,000 Latin-1 characters")
        << QStringList{QStringLiteral("a"), repeated(QStringLiteral("é-"), 20000), QStringLiteral("b")} << 3;
    {
        // Enough distinct texts for the index to grow several times; texts
        // that begin alike stay apart.
        QStringList many;
        for (int i = 0; i < 5000; ++i)
            many << QStringLiteral("学生%1").arg(i) << QStringLiteral("学生%1x").arg(i);
        QTest::newRow("10,000 distinct texts, each used twice") << many << 20000;
    }
    // Texts of 5000 to 24000 units that span several records each, with CJK, Latin and astral
    // characters mixed.
    QTest::newRow("mixed long texts")
        << QStringList{repeated(QStringLiteral("汉"), 5000), repeated(QStringLiteral("ab"), 12000),
                       repeated(QStringLiteral("字x"), 8000), repeated(QStringLiteral("😀a"), 3000)}
        << 4;
}

void TestBiff8::sharedStrings()
{
    QFETCH(QStringList, texts);
    QFETCH(int, uses);
    SharedStrings table;
    // A new text gets the next index and a repeated one gets its first index, so use i must return
    // i modulo the count. This holds only while the texts are distinct.
    for (int i = 0; i < uses; ++i)
        QCOMPARE(table.use(texts.at(i % texts.size())), quint32(i % texts.size()));
    // The stream position the SST would be written at; EXTSST's stream offsets are checked against
    // it.
    const quint32 offset = 1000;
    const QByteArray bytes = table.records(offset);
    const QList<Record> records = splitRecords(bytes);
    QVERIFY(!records.isEmpty());
    QCOMPARE(records.first().type, quint16(Sheet::Biff8::kSst));
    QCOMPARE(records.last().type, quint16(Sheet::Biff8::kExtSst));
    for (int i = 0; i < records.size(); ++i) {
        // Every record, the SST and the EXTSST included, must respect the data limit, and only
        // CONTINUE records may sit between the two.
        QVERIFY(records[i].data.size() <= Sheet::Biff8::kMaxRecordData);
        if (i > 0 && i + 1 < records.size())
            QCOMPARE(records[i].type, quint16(Sheet::Biff8::kContinue));
    }
    // The SST's first field is the total number of uses and the second is the number of distinct
    // strings.
    QCOMPARE(u32(records[0].data, 0), quint32(uses));
    QCOMPARE(u32(records[0].data, 4), quint32(texts.size()));

    // The EXTSST is left out so the decoder walks only the SST and its CONTINUE records.
    const QList<Record> sst = records.mid(0, records.size() - 1);
    SstDecoder decoder(sst);
    QList<qsizetype> starts;
    const QStringList decoded = decoder.decode(texts.size(), &starts);
    QVERIFY2(decoder.error().isEmpty(), qPrintable(decoder.error()));
    QCOMPARE(decoded, texts);
    for (int i = 0; i < texts.size(); ++i) {
        // What FreeXL can read: a string continued at most once, whenever
        // two records can hold it.
        if (texts[i].size() <= 8200)
            QVERIFY2(decoder.recordsUsedBy(i) <= 2, qPrintable(QString::number(i)));
    }

    // EXTSST points at every dsst-th string: stream offset and offset in
    // its record.
    const QByteArray& ext = records.last().data;
    // The EXTSST begins with the number of strings per bucket, followed by one 8-byte entry per
    // bucket. With 4000 texts and 8 per bucket that makes 500 entries.
    const int perBucket = u16(ext, 0);
    QVERIFY(perBucket >= 8);
    QCOMPARE((ext.size() - 2) / 8, (texts.size() + perBucket - 1) / perBucket);
    for (int b = 0; b * perBucket < texts.size(); ++b) {
        const qsizetype start = starts[b * perBucket];
        QCOMPARE(u32(ext, 2 + b * 8), quint32(offset + start));
        // The record that holds the string is the last one whose data begins at or before the
        // string's start.
        const auto owner =
            std::find_if(records.rbegin(), records.rend(), [&](const Record& r) { return r.start <= start; });
        // The in-record offset counts the 4-byte record header. A string at data byte 100 of its
        // record is stored as 104.
        QCOMPARE(qsizetype(u16(ext, 2 + b * 8 + 4)), start - owner->start + 4);
    }
}

void TestBiff8::compoundLayout_data()
{
    QTest::addColumn<quint64>("streamSize");
    // A 100-byte stream must still be stored as at least 4096 bytes so it stays out of the mini
    // stream.
    QTest::newRow("tiny, padded to 4096") << quint64(100);
    QTest::newRow("one sector past 4096") << quint64(4097);
    QTest::newRow("109 FAT sectors, no DIFAT yet") << quint64(6'900'000);
    QTest::newRow("one DIFAT sector") << quint64(9'000'000);
    QTest::newRow("several DIFAT sectors") << quint64(300'000'000);
}

// Follows the header's and the DIFAT's FAT sector list and the stream's
// chain, as a reader does.
void TestBiff8::compoundLayout()
{
    QFETCH(quint64, streamSize);
    const Sheet::Cfb::SingleStreamLayout layout(streamSize);
    const QByteArray header = layout.header();
    const QByteArray trailer = layout.trailer();
    QCOMPARE(header.size(), 512);
    QCOMPARE(header.left(8), QByteArray::fromHex("D0CF11E0A1B11AE1"));
    // storedSize is the stream's size after padding, at least 4096 and never less than the stream.
    QVERIFY(layout.storedSize() >= 4096 && layout.storedSize() >= streamSize);
    const quint64 streamSectors = (layout.storedSize() + 511) / 512;
    // The trailer begins with the zero padding that runs from the stream's end to its last sector
    // boundary. After that come whole sectors.
    const qsizetype pad = qsizetype(streamSectors * 512 - streamSize);
    QCOMPARE((trailer.size() - pad) % 512, 0);
    // Sector n of the file, for the sectors after the stream.
    const auto at = [&](quint32 n) { return trailer.mid(pad + qsizetype(n - streamSectors) * 512, 512); };
    const quint32 fatCount = u32(header, 44);
    QList<quint32> fatSectors;
    // The header holds up to 109 FAT sector numbers, starting at offset 76.
    for (int i = 0; i < 109 && fatSectors.size() < int(fatCount); ++i)
        fatSectors << u32(header, 76 + i * 4);
    // Further FAT sector numbers come from the DIFAT chain that starts at header offset 68. Each
    // DIFAT sector holds 127 numbers, and its last slot gives the next DIFAT sector.
    for (quint32 difat = u32(header, 68); fatSectors.size() < int(fatCount);) {
        QVERIFY(difat != 0xFFFFFFFE);
        const QByteArray s = at(difat);
        for (int i = 0; i < 127 && fatSectors.size() < int(fatCount); ++i)
            fatSectors << u32(s, i * 4);
        difat = u32(s, 127 * 4);
    }
    QByteArray fat;
    for (quint32 s : fatSectors)
        fat += at(s);
    const auto next = [&](quint32 n) { return u32(fat, qsizetype(n) * 4); };
    // Every FAT sector must be marked as a FAT sector in the FAT itself.
    for (quint32 s : fatSectors)
        QCOMPARE(next(s), 0xFFFFFFFDu);
    quint32 chained = 0;
    // The stream must occupy sectors 0, 1, 2 and so on in order and end with end-of-chain. The
    // count checks that it covers every stored sector.
    for (quint32 s = 0; s != 0xFFFFFFFE; s = next(s), ++chained)
        QCOMPARE(s, chained);
    QCOMPARE(quint64(chained), streamSectors);

    const quint32 directory = u32(header, 48);
    QCOMPARE(next(directory), 0xFFFFFFFEu);
    const QByteArray entries = at(directory);
    // Entry 1 begins at byte 128 of the directory sector, and its name is stored in UTF-16.
    QCOMPARE(QString::fromUtf16(reinterpret_cast<const char16_t*>(entries.constData() + 128), 8),
             QStringLiteral("Workbook"));
    // The stream starts at sector 0 (offset 116 of the entry), and its size at 120 is the padded
    // stored size.
    QCOMPARE(u32(entries, 128 + 116), 0u);
    QCOMPARE(u32(entries, 128 + 120), quint32(layout.storedSize()));
    QCOMPARE(u32(entries, 76), 1u); // the root's child is the stream
}

QTEST_GUILESS_MAIN(TestBiff8)
#include "tst_biff8.moc"
