/*
 * Reads the first worksheet of an .xlsx package into rows of cell texts. PackageReader::read lists
 * the ZIP directory and finds the workbook part through the root relationships. readWorkbook
 * records the 1904 date flag and picks the first sheet whose relationship is a worksheet. It also
 * loads the shared strings and styles named by the workbook's relationships; these must be in
 * place before readSheet, because readCell looks up m_shared and m_cellFormats. Every part read
 * goes through part(), which adds its inflated bytes to one running total in m_unpacked. Failures
 * leave their Chinese message in m_reason, and read() hands that message out.
 */
#include "spreadsheet/XlsxReader.h"

#include "spreadsheet/CellText.h"
#include "spreadsheet/ZipParts.h"

#include <QHash>
#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>

namespace Sheet::Xlsx {

namespace {

// The width of the cell table and the cap on column letters. "XFD" works out to 24*676 + 6*26 + 4
// = 16384, the last allowed column.
constexpr int kMaxColumns = 16384;

// One entry of a .rels part. The type is the relationship type URI, matched by its ending. The
// target is already resolved to a package part name.
struct Relationship
{
    QString type;
    QString target;
};

// "xl/worksheets/../sharedStrings.xml" -> "xl/sharedStrings.xml"
QString resolve(const QString& folder, const QString& target)
{
    // An absolute target is taken from the package root, so "/xl/styles.xml" becomes
    // "xl/styles.xml" whatever the folder.
    if (target.startsWith(QLatin1Char('/')))
        return target.mid(1);
    // An empty folder must give an empty list, because splitting "" would leave one empty element
    // in front.
    QStringList parts = folder.isEmpty() ? QStringList() : folder.split(QLatin1Char('/'));
    for (const QString& part : target.split(QLatin1Char('/'))) {
        if (part == QLatin1String("..")) {
            // A ".." at the package root is dropped rather than failing, so "../a.xml" from the
            // root resolves to "a.xml".
            if (!parts.isEmpty())
                parts.removeLast();
        } else if (!part.isEmpty() && part != QLatin1String(".")) {
            parts << part;
        }
    }
    return parts.join(QLatin1Char('/'));
}

// The text of the element the reader stands on: its <t> elements joined
// (the runs of a rich text), the phonetic guides (rPh) left out.
QString runText(QXmlStreamReader& xml)
{
    QString text;
    int skipDepth = 0;
    int textDepth = 0;
    // Depth starts at 1 for the element the reader stands on. The loop ends when that element's
    // end tag brings the depth to 0, leaving the reader on it. For example,
    // <si><r><t>Ab</t></r><r><t>c</t></r><rPh><t>x</t></rPh></si> gives "Abc".
    for (int depth = 1; depth > 0 && !xml.atEnd();) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            ++depth;
            // Only the outermost rPh sets skipDepth. Text inside its own <t> is then dropped until
            // that rPh closes.
            if (xml.name() == QLatin1String("rPh") && !skipDepth)
                skipDepth = depth;
            else if (xml.name() == QLatin1String("t") && !textDepth)
                textDepth = depth;
        } else if (token == QXmlStreamReader::EndElement) {
            if (depth == skipDepth)
                skipDepth = 0;
            if (depth == textDepth)
                textDepth = 0;
            --depth;
        } else if (token == QXmlStreamReader::Characters && textDepth && !skipDepth) {
            text += xml.text();
        }
    }
    return text;
}

// "BC12" -> column 54, row 11 (zero-based); false for anything else.
bool parseReference(QStringView ref, qsizetype* row, qsizetype* column)
{
    qsizetype i = 0, c = 0, r = 0;
    // Letters count in bijective base 26, so "BC" is 2*26 + 3 = 55, the zero-based column 54. Only
    // ASCII counts, and lower case is folded to upper case.
    for (; i < ref.size() && ref[i].isLetter() && ref[i].unicode() < 128; ++i) {
        c = c * 26 + (ref[i].toUpper().unicode() - 'A' + 1);
        if (c > kMaxColumns)
            return false;
    }
    const qsizetype letters = i;
    for (; i < ref.size() && ref[i].isDigit() && ref[i].unicode() < 128; ++i) {
        r = r * 10 + (ref[i].unicode() - '0');
        // Bounding the row at 2^40 keeps r*10 from overflowing qsizetype.
        if (r > (qsizetype(1) << 40))
            return false;
    }
    // Rejects a reference with no letters, no digits, anything after the digits (such as "$A$1")
    // or row 0. On any failure the outputs are left untouched, and readCell relies on that.
    if (letters == 0 || i == letters || i != ref.size() || r == 0)
        return false;
    *row = r - 1;
    *column = c - 1;
    return true;
}

// Reads one package once. Members fill up as read() runs, so one reader cannot be reused for
// another package.
class PackageReader
{
public:
    explicit PackageReader(const QByteArray& package) : m_package(package) {}

    bool read(QList<QStringList>* rows, QString* reason);

private:
    bool part(const QString& name, QByteArray* bytes, bool required);
    QHash<QString, Relationship> relationships(const QString& partName);
    bool readWorkbook(const QString& name, QString* sheet);
    bool readSharedStrings(const QString& name);
    bool readStyles(const QString& name);
    bool xmlError(const QXmlStreamReader& xml, const QString& name);
    bool readSheet(const QString& name);
    bool readCell(QXmlStreamReader& xml, qsizetype row, qsizetype* column);
    QString numberText(int style, const QString& value) const;

    // A reference, not a copy: the package passed to the constructor must outlive the reader.
    const QByteArray& m_package;
    QList<Zip::Entry> m_entries;
    // Counts every part inflated, relationship parts included, against Limits().unpackedBytes.
    qint64 m_unpacked = 0;
    // The message of the failure that stopped reading. readWorkbook writes its own message only
    // when this is still empty.
    QString m_reason;
    QStringList m_shared;
    // Number format id to kind, from the workbook's numFmt codes. numberText prefers these over
    // the built-in kinds.
    QHash<int, NumberKind> m_formats;
    QList<int> m_cellFormats; ///< number format of each cell style
    bool m_date1904 = false;
    // Collects each cell's text by row and column. set and take report their own failures into
    // m_reason.
    CellTable m_cells{kMaxColumns};
};

// Inflates one part, counting what is inflated against the limit.
bool PackageReader::part(const QString& name, QByteArray* bytes, bool required)
{
    bytes->clear();
    const QByteArray wanted = name.toUtf8();
    // Part names are matched without regard to case, so "xl/Workbook.xml" in the directory
    // satisfies "xl/workbook.xml".
    const auto entry = std::find_if(m_entries.cbegin(), m_entries.cend(), [&wanted](const Zip::Entry& e) {
        return e.name.compare(wanted, Qt::CaseInsensitive) == 0;
    });
    if (entry == m_entries.cend()) {
        // A missing optional part returns false with m_reason unchanged, so the caller decides
        // whether the absence is an error.
        if (required)
            m_reason = QStringLiteral("文件已损坏：缺少 %1").arg(name);
        return false;
    }
    bool tooLarge = false;
    const bool inflated = Zip::InflateEntry(m_package, *entry, [&](const char* data, qsizetype n) {
        m_unpacked += n;
        // The total spans all parts, so once one part crosses the limit, any later part stops at
        // its first piece.
        tooLarge = m_unpacked > Limits().unpackedBytes;
        if (!tooLarge)
            bytes->append(data, n);
        return !tooLarge;
    });
    // The size message wins, because a stopping sink also makes InflateEntry fail. The shift gives
    // whole MiB, for example 268435456 >> 20 = 256.
    if (tooLarge)
        m_reason = QStringLiteral("文件解压后超过 %1 MB，无法读取").arg(Limits().unpackedBytes >> 20);
    else if (!inflated)
        m_reason = QStringLiteral("文件已损坏：%1 无法解压").arg(name);
    return inflated;
}

QHash<QString, Relationship> PackageReader::relationships(const QString& partName)
{
    const qsizetype slash = partName.lastIndexOf(QLatin1Char('/'));
    const QString folder = slash < 0 ? QString() : partName.left(slash);
    // "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels". The empty name used for the package
    // root gives "_rels/.rels".
    const QString relsName = (folder.isEmpty() ? QString() : folder + QLatin1Char('/')) +
                             QStringLiteral("_rels/") + partName.mid(slash + 1) + QStringLiteral(".rels");
    QHash<QString, Relationship> out;
    QByteArray bytes;
    // A missing .rels part yields no relationships rather than an error. A part that is too large
    // or damaged also yields none, but sets m_reason.
    if (!part(relsName, &bytes, false))
        return out;
    QXmlStreamReader xml(bytes);
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("Relationship")) {
            const auto attributes = xml.attributes();
            // Targets are resolved against the source part's folder, not the _rels folder. A
            // repeated Id replaces the earlier entry.
            out.insert(attributes.value(QLatin1String("Id")).toString(),
                       {attributes.value(QLatin1String("Type")).toString(),
                        resolve(folder, attributes.value(QLatin1String("Target")).toString())});
        }
    }
    return out;
}

// Returns true, after storing the message, when the reader met malformed XML. Callers turn that
// into their own false.
bool PackageReader::xmlError(const QXmlStreamReader& xml, const QString& name)
{
    if (!xml.hasError())
        return false;
    m_reason = QStringLiteral("文件已损坏：%1 的内容无效（%2）").arg(name, xml.errorString());
    return true;
}

bool PackageReader::readWorkbook(const QString& name, QString* sheet)
{
    QByteArray bytes;
    // The workbook is fetched as optional, so that a ZIP without it gets the "not a workbook"
    // message. A size or damage message from part() is kept.
    if (!part(name, &bytes, false)) {
        if (m_reason.isEmpty())
            m_reason = QStringLiteral("这是一个 ZIP 压缩文件，但不是 Excel 工作簿（.xlsx）");
        return false;
    }
    const auto rels = relationships(name);
    QXmlStreamReader xml(bytes);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const auto attributes = xml.attributes();
        if (xml.name() == QLatin1String("workbookPr")) {
            const auto value = attributes.value(QLatin1String("date1904"));
            m_date1904 = value == QLatin1String("1") || value == QLatin1String("true");
        } else if (xml.name() == QLatin1String("sheet") && sheet->isEmpty()) {
            // The relationship attribute is matched by its local name "id", so its namespace
            // prefix does not matter.
            for (const QXmlStreamAttribute& attribute : attributes) {
                const Relationship rel = rels.value(attribute.value().toString());
                if (attribute.name() == QLatin1String("id") && rel.type.endsWith(QLatin1String("/worksheet")))
                    *sheet = rel.target;
            }
        }
    }
    if (xmlError(xml, name))
        return false;
    // Shared strings and styles are loaded here, before readSheet runs, because readCell needs
    // both. The hash order does not matter, since each reader fills only its own member.
    for (const Relationship& rel : rels) {
        if (rel.type.endsWith(QLatin1String("/sharedStrings")) && !readSharedStrings(rel.target))
            return false;
        if (rel.type.endsWith(QLatin1String("/styles")) && !readStyles(rel.target))
            return false;
    }
    if (sheet->isEmpty())
        m_reason = QStringLiteral("工作簿中没有工作表");
    return !sheet->isEmpty();
}

bool PackageReader::readSharedStrings(const QString& name)
{
    QByteArray bytes;
    if (!part(name, &bytes, true))
        return false;
    QXmlStreamReader xml(bytes);
    while (!xml.atEnd()) {
        // Each si in order becomes the next index that t="s" cells refer to.
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("si"))
            m_shared << runText(xml);
    }
    return !xmlError(xml, name);
}

// The number format of each cell style (cellXfs) and the workbook's own
// format codes (numFmts).
bool PackageReader::readStyles(const QString& name)
{
    QByteArray bytes;
    if (!part(name, &bytes, true))
        return false;
    QXmlStreamReader xml(bytes);
    // xf elements also appear under cellStyleXfs. Only those inside cellXfs are counted, in order,
    // so a cell's s attribute indexes m_cellFormats.
    bool inCellStyles = false;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::EndElement && xml.name() == QLatin1String("cellXfs"))
            inCellStyles = false;
        if (token != QXmlStreamReader::StartElement)
            continue;
        const auto attributes = xml.attributes();
        // A missing numFmtId reads as 0.
        const int id = attributes.value(QLatin1String("numFmtId")).toInt();
        if (xml.name() == QLatin1String("numFmt"))
            m_formats.insert(id, FormatCodeKind(attributes.value(QLatin1String("formatCode")).toString()));
        else if (xml.name() == QLatin1String("cellXfs"))
            inCellStyles = true;
        else if (xml.name() == QLatin1String("xf") && inCellStyles)
            m_cellFormats << id;
    }
    return !xmlError(xml, name);
}

bool PackageReader::readSheet(const QString& name)
{
    QByteArray bytes;
    if (!part(name, &bytes, true))
        return false;
    QXmlStreamReader xml(bytes);
    // Starting at -1 makes the first row without an r attribute row 0.
    qsizetype row = -1, column = -1;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("row")) {
            bool ok = false;
            const qint64 r = xml.attributes().value(QLatin1String("r")).toLongLong(&ok);
            // A row without a valid r follows the previous row. For example, r="3" and then a row
            // without r gives rows 2 and 3.
            row = ok && r > 0 ? r - 1 : row + 1;
            // Reset so that the first cell without a reference in this row lands in column 0.
            column = -1;
        } else if (xml.name() == QLatin1String("c")) {
            // A cell met before any row element goes to row 0.
            row = std::max<qsizetype>(row, 0);
            if (!readCell(xml, row, &column))
                return false;
        }
    }
    return !xmlError(xml, name);
}

// One <c> element: its place (r, or the next column), style (s), type (t)
// and value (<v>, or <is> for an inline text); a formula's <f> is skipped,
// its cached result is the value.
bool PackageReader::readCell(QXmlStreamReader& xml, qsizetype row, qsizetype* column)
{
    const auto attributes = xml.attributes();
    // A valid reference sets both the row and the column. The row is a copy, so a reference to
    // another row moves only this cell. Without one, the column advances from the previous cell,
    // so after C5 (column 2) the next cell goes to column 3.
    if (!parseReference(attributes.value(QLatin1String("r")), &row, column))
        ++*column;
    const QString type = attributes.value(QLatin1String("t")).toString();
    // A missing s reads as style 0.
    const int style = attributes.value(QLatin1String("s")).toInt();
    QString value;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::EndElement && xml.name() == QLatin1String("c"))
            break;
        if (token != QXmlStreamReader::StartElement)
            continue;
        // Only v and is give the value. Anything else, such as the formula f, is skipped whole, so
        // a formula cell shows its cached result.
        if (xml.name() == QLatin1String("v"))
            value = xml.readElementText(QXmlStreamReader::IncludeChildElements);
        else if (xml.name() == QLatin1String("is"))
            value = runText(xml);
        else
            xml.skipCurrentElement();
    }
    QString text;
    if (type == QLatin1String("s")) {
        bool ok = false;
        const qsizetype index = value.toLongLong(&ok);
        // A shared string index that does not parse or is out of range gives an empty text.
        text = ok && index >= 0 && index < m_shared.size() ? m_shared.at(index) : QString();
    } else if (type == QLatin1String("b")) {
        // "1" reads as TRUE and any other non-empty value as FALSE. An empty value stays empty.
        text = value.isEmpty() ? QString() : QLatin1String(value == QLatin1String("1") ? "TRUE" : "FALSE");
    } else if (type == QLatin1String("str") || type == QLatin1String("inlineStr") ||
               type == QLatin1String("e")) {
        text = value;
    } else if (type == QLatin1String("d")) {
        // An ISO date-time value keeps its text, with every T replaced by a space.
        text = value.replace(QLatin1Char('T'), QLatin1Char(' '));
    } else {
        // Type "n" and a missing type both land here.
        text = numberText(style, value);
    }
    return m_cells.set(row, *column, text, &m_reason);
}

QString PackageReader::numberText(int style, const QString& value) const
{
    bool ok = false;
    const double number = value.toDouble(&ok);
    // Values that are not finite numbers are kept as written.
    if (!ok || !std::isfinite(number))
        return value;
    // A style outside the cellXfs list formats the value as a plain number.
    if (style >= 0 && style < m_cellFormats.size()) {
        const int format = m_cellFormats.at(style);
        // The workbook's own code for the id wins, and BuiltInFormatKind covers the ids it does
        // not define. Any non-Number kind is shown as date text, honouring the 1904 flag.
        const NumberKind kind = m_formats.value(format, BuiltInFormatKind(format));
        if (kind != NumberKind::Number)
            return SerialDateText(number, m_date1904, kind);
    }
    return ShortestNumberText(number);
}

bool PackageReader::read(QList<QStringList>* rows, QString* reason)
{
    if (!Zip::ReadDirectory(m_package, &m_entries)) {
        *reason = QStringLiteral("文件已损坏：不是有效的 ZIP 压缩包");
        return false;
    }
    // Used when the root relationships are missing or name no officeDocument. If several name one,
    // the last one seen wins.
    QString workbook = QStringLiteral("xl/workbook.xml");
    for (const Relationship& rel : relationships(QString())) {
        if (rel.type.endsWith(QLatin1String("/officeDocument")))
            workbook = rel.target;
    }
    QString sheet;
    // The chain stops at the first step that fails, so a missing sheet is never read.
    const bool ok = readWorkbook(workbook, &sheet) && readSheet(sheet) && m_cells.take(rows, &m_reason);
    // A failure that left no message of its own still returns a non-empty reason.
    if (!ok && m_reason.isEmpty())
        m_reason = QStringLiteral("文件已损坏");
    if (!ok)
        *reason = m_reason;
    return ok;
}

} // namespace

// A new reader is built for each call, so no state carries over between packages.
bool ReadFirstSheet(const QByteArray& package, QList<QStringList>* rows, QString* reason)
{
    return PackageReader(package).read(rows, reason);
}

} // namespace Sheet::Xlsx
