/*
 * Writes a report template as indented XML to a device. For each element the attributes come from
 * the shared bind functions run through AttrWriter, followed by the item's extra attributes.
 * XmlOut tracks the nesting depth and whether any write failed. save() writes, in order: the
 * declaration, the TfrxReport root, the data set and variable lists, the root's raw children, then
 * each page with its bands, objects and raw children. A failed write does not stop the output;
 * save() reports it once at the end.
 */
#include "ReportIo.h"

#include "ReportBindings.h"
#include "ReportXml.h"

#include <QIODevice>

#include <charconv>

namespace report {

namespace {

// to_chars with general format and precision 15 picks fixed or exponent form by magnitude. The
// 64-byte buffer holds any such result, and result.ptr marks where the text ends.
QString formatNumber(double v)
{
    // Fifteen significant digits, always with a dot, as the engine that
    // made the format writes them: every value read from a file comes back
    // as it was, and the last bits that arithmetic leaves in a computed
    // value (552.5672860000001 for 146.2 mm) are not written.
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::general, 15);
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

/// Collects the attributes of one element, leaving out those at their default.
class AttrWriter
{
public:
    // Name and value pairs in the order the bind function visits the fields.
    QList<RawAttribute> attrs;

    // Each setter adds its field only when the value differs from the default, so attributes at
    // their default are left out of the file.
    void text(const char* names, const QString& v, const QString& def)
    {
        if (v != def)
            add(names, v);
    }
    void number(const char* names, double v, double def, double, double)
    {
        if (v != def)
            add(names, formatNumber(v));
    }
    void integer(const char* names, int v, int def, int, int)
    {
        if (v != def)
            add(names, QString::number(v));
    }
    void color(const char* names, qint64 v, qint64 def)
    {
        if (v != def)
            add(names, QString::number(v));
    }
    void boolean(const char* names, bool v, bool def, const char* yes = "True", const char* no = "False")
    {
        if (v != def)
            add(names, QString::fromLatin1(v ? yes : no));
    }
    // Writes the name of the table entry whose value matches; every matching entry is appended.
    template<typename E, std::size_t N>
    void enumeration(const char* names, E v, E def, const std::array<bind::EnumName<E>, N>& table)
    {
        if (v == def)
            return;
        for (const auto& e : table) {
            if (e.value == v)
                add(names, QString::fromLatin1(e.name));
        }
    }
    // No default to compare with: an empty array is left out, and any other is written as
    // uppercase hex digits.
    void hex(const char* names, const QByteArray& v)
    {
        if (!v.isEmpty())
            add(names, QString::fromLatin1(v.toHex().toUpper()));
    }

private:
    // A names string may list several names separated by '|'; only the first is written, so "A|B"
    // is written as A.
    void add(const char* names, const QString& value)
    {
        attrs.append({QString::fromLatin1(names).section(QLatin1Char('|'), 0, 0), value});
    }
};

// Writes elements line by line, indented two spaces per open level.
class XmlOut
{
public:
    explicit XmlOut(QIODevice* device) : m_device(device) {}

    // A self-closing element ends in "/>" and does not raise the depth, so close() must only
    // follow an open() with empty false.
    void open(const QString& name, const QList<RawAttribute>& attrs, bool empty)
    {
        QString line = QString(m_depth * 2, QLatin1Char(' ')) + QLatin1Char('<') + name;
        for (const RawAttribute& a : attrs)
            line += QLatin1Char(' ') + a.first + QStringLiteral("=\"") + xml::escapeValue(a.second) + QLatin1Char('"');
        line += empty ? QStringLiteral("/>\n") : QStringLiteral(">\n");
        write(line);
        if (!empty)
            ++m_depth;
    }
    void close(const QString& name)
    {
        // The depth is lowered before writing, so the end tag lines up with its start tag.
        --m_depth;
        write(QString(m_depth * 2, QLatin1Char(' ')) + QStringLiteral("</") + name + QStringLiteral(">\n"));
    }
    // Copies a stored element and its subtree back out unchanged; an element with no children is
    // written self-closing.
    void raw(const RawElement& e)
    {
        open(e.name, e.attributes, e.children.isEmpty());
        if (e.children.isEmpty())
            return;
        for (const RawElement& c : e.children)
            raw(c);
        close(e.name);
    }
    // A failed write is remembered and never cleared, and later writes still go ahead.
    void write(const QString& text)
    {
        if (m_device->write(text.toUtf8()) < 0)
            m_failed = true;
    }
    bool failed() const { return m_failed; }

private:
    QIODevice* m_device;
    int m_depth = 0;
    bool m_failed = false;
};

// The bound attributes come first and the item's extra ones after them, so the output order is the
// same on every save.
template<typename T, typename Bind>
QList<RawAttribute> attributesOf(const T& item, Bind bind)
{
    AttrWriter w;
    bind(w, const_cast<T&>(item));  // the writer only reads the fields
    return w.attrs + item.extra;
}

void writeObject(XmlOut& out, const ReportObject& o)
{
    out.open(o.className, attributesOf(o, [](AttrWriter& w, ReportObject& x) { bind::bindObject(w, x); }),
             o.children.isEmpty());
    if (o.children.isEmpty())
        return;
    for (const RawElement& c : o.children)
        out.raw(c);
    out.close(o.className);
}

void writeBand(XmlOut& out, const ReportBand& band)
{
    // A band with no stored class name is written under the name for its kind.
    const QString cls = band.className.isEmpty() ? bandClassName(band.kind) : band.className;
    // The band is self-closing only when it has neither objects nor raw children.
    const bool empty = band.objects.isEmpty() && band.children.isEmpty();
    out.open(cls, attributesOf(band, [](AttrWriter& w, ReportBand& b) { bind::bindBand(w, b); }), empty);
    if (empty)
        return;
    for (const ReportObject& o : band.objects)
        writeObject(out, o);
    for (const RawElement& c : band.children)
        out.raw(c);
    out.close(cls);
}

// Datasets is written before Variables, and each list only when it has entries.
void writeLists(XmlOut& out, const ReportTemplate& report)
{
    if (!report.dataSets.isEmpty()) {
        RawElement sets{QStringLiteral("Datasets"), {}, {}};
        for (const DataSetRef& d : report.dataSets) {
            RawElement item{QStringLiteral("item"), {}, {}};
            // DataSet is left out when empty, but DataSetName is always written, even if empty.
            if (!d.dataSet.isEmpty())
                item.attributes.append({QStringLiteral("DataSet"), d.dataSet});
            item.attributes.append({QStringLiteral("DataSetName"), d.name});
            sets.children.append(item);
        }
        out.raw(sets);
    }
    if (!report.variables.isEmpty()) {
        RawElement vars{QStringLiteral("Variables"), {}, {}};
        for (const ReportVariable& v : report.variables)
            vars.children.append({QStringLiteral("item"), {{QStringLiteral("Name"), v.name}, {QStringLiteral("Value"), v.value}}, {}});
        out.raw(vars);
    }
}

}  // namespace

bool save(QIODevice* device, const ReportTemplate& report, QString* error)
{
    // A null or read-only device fails before anything is written.
    if (!device || !device->isWritable()) {
        if (error)
            *error = QStringLiteral("模板文件无法写入");
        return false;
    }
    XmlOut out(device);
    out.write(QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>\n"));
    QList<RawAttribute> rootAttrs;
    // Version is the first root attribute and is written only when set.
    if (!report.version.isEmpty())
        rootAttrs.append({QStringLiteral("Version"), report.version});
    out.open(QStringLiteral("TfrxReport"), rootAttrs + report.extra, false);
    writeLists(out, report);
    for (const RawElement& c : report.children)
        out.raw(c);
    for (const ReportPage& page : report.pages) {
        // A page with no bands, objects or raw children is written self-closing and gets no end
        // tag.
        const bool empty = page.bands.isEmpty() && page.objects.isEmpty() && page.children.isEmpty();
        out.open(QStringLiteral("TfrxReportPage"),
                 attributesOf(page, [](AttrWriter& w, ReportPage& p) { bind::bindPage(w, p); }), empty);
        if (empty)
            continue;
        for (const ReportBand& band : page.bands)
            writeBand(out, band);
        for (const ReportObject& o : page.objects)
            writeObject(out, o);
        for (const RawElement& c : page.children)
            out.raw(c);
        out.close(QStringLiteral("TfrxReportPage"));
    }
    out.close(QStringLiteral("TfrxReport"));
    // The message includes the device's own error text.
    if (out.failed() && error)
        *error = QStringLiteral("模板文件写入失败：") + device->errorString();
    return !out.failed();
}

}  // namespace report
