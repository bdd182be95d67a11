/*
 * Loads a report template from XML bytes into a ReportTemplate. load reads at most a size limit
 * and parses the bytes into a node tree. TemplateReader then walks root, pages, bands and objects,
 * handing each element's attributes to an AttrReader, which removes every attribute it binds. What
 * is left goes to extra, and elements the model does not describe are kept whole as RawElement, so
 * saving can write them back. Every AttrReader appends to the reader's shared warning and fatal
 * lists. Any fatal message makes load fail; warnings are handed back on success.
 */
#include "ReportIo.h"

#include "DelphiStream.h"
#include "ReportBindings.h"
#include "ReportXml.h"

#include <QIODevice>

#include <algorithm>
#include <cmath>
#include <optional>

namespace report {

namespace {

/// Takes the attributes a binding names out of an element's list and parses them.
/// Absent attributes give the default; unreadable ones the default and a warning;
/// values beyond their range make the template unusable (fatal).
class AttrReader
{
public:
    // The lists are not owned: they belong to the TemplateReader that made this reader and must
    // outlive it.
    AttrReader(QList<RawAttribute> attributes, xml::Locator* locator, qsizetype offset, QStringList* warnings,
               QStringList* fatal)
        : m_attrs(std::move(attributes)), m_locator(locator), m_offset(offset), m_warnings(warnings), m_fatal(fatal)
    {
    }

    QList<RawAttribute> rest() const { return m_attrs; }

    void text(const char* names, QString& v, const QString& def) { v = take(names).value_or(def); }

    void number(const char* names, double& v, double def, double min, double max)
    {
        // The default is stored first, so an unreadable value (warning) and an out-of-range one
        // (fatal) both leave the default. The bounds are inclusive, and NaN or infinity counts as
        // out of range.
        v = def;
        const auto raw = take(names);
        if (!raw)
            return;
        const auto n = parseNumber(*raw);
        if (!n)
            warn(names, *raw);
        else if (!std::isfinite(*n) || *n < min || *n > max)
            m_fatal->append(where() + QStringLiteral("%1 的值 %2 超出范围").arg(first(names), *raw));
        else
            v = *n;
    }

    void integer(const char* names, int& v, int def, int min, int max)
    {
        // The bounds go through number() as doubles, and the result is rounded: "12.6" in range
        // gives 13.
        double d = def;
        number(names, d, def, min, max);
        v = int(std::lround(d));
    }

    void color(const char* names, qint64& v, qint64 def)
    {
        v = def;
        if (const auto raw = take(names)) {
            bool ok = false;
            // A leading '$' means hexadecimal, otherwise decimal: "$0000FF" and "255" both give
            // 255. Values outside the signed and unsigned 32-bit range together are warned about
            // and left at the default.
            const qint64 c = raw->startsWith(QLatin1Char('$')) ? raw->mid(1).toLongLong(&ok, 16) : raw->toLongLong(&ok);
            if (ok && c >= INT32_MIN && c <= UINT32_MAX)
                v = c;
            else
                warn(names, *raw);
        }
    }

    void boolean(const char* names, bool& v, bool def, const char* yes = "True", const char* no = "False")
    {
        v = def;
        if (const auto raw = take(names)) {
            // Besides the given words, compared case-insensitively, "1" and "0" are accepted.
            if (raw->compare(QLatin1String(yes), Qt::CaseInsensitive) == 0 || *raw == QLatin1String("1"))
                v = true;
            else if (raw->compare(QLatin1String(no), Qt::CaseInsensitive) == 0 || *raw == QLatin1String("0"))
                v = false;
            else
                warn(names, *raw);
        }
    }

    template<typename E, std::size_t N>
    void enumeration(const char* names, E& v, E def, const std::array<bind::EnumName<E>, N>& table)
    {
        v = def;
        const auto raw = take(names);
        if (!raw)
            return;
        // The first table entry whose name matches case-insensitively wins.
        for (const auto& e : table) {
            if (raw->compare(QLatin1String(e.name), Qt::CaseInsensitive) == 0) {
                v = e.value;
                return;
            }
        }
        warn(names, *raw);
    }

    void hex(const char* names, QByteArray& v)
    {
        v.clear();
        // Only the first 20 characters go into the warning, so a long hex stream does not flood
        // it.
        if (const auto raw = take(names); raw && !delphi::fromHex(*raw, &v))
            warn(names, raw->left(20));
    }

    static std::optional<double> parseNumber(QString text)
    {
        // The author's locale decides the decimal separator: "718,1107", "718.1107", once "718/1107".
        text.replace(QLatin1Char(','), QLatin1Char('.')).replace(QLatin1Char('/'), QLatin1Char('.'));
        bool ok = false;
        const double d = text.trimmed().toDouble(&ok);
        return ok ? std::optional<double>(d) : std::nullopt;
    }

private:
    static QString first(const char* names) { return QString::fromLatin1(names).section(QLatin1Char('|'), 0, 0); }

    std::optional<QString> take(const char* names)
    {
        // names lists aliases separated by '|'. Every attribute that matches any alias is removed,
        // so none of them reach rest(). With "A|B" and attributes B=1, A=2, the result is "2".
        const QStringList aliases = QString::fromLatin1(names).split(QLatin1Char('|'));
        std::optional<QString> found;
        for (qsizetype i = 0; i < m_attrs.size();) {
            if (aliases.contains(m_attrs[i].first)) {
                found = m_attrs[i].second;  // the last one wins, as in the engine that wrote it
                m_attrs.removeAt(i);
            } else {
                ++i;
            }
        }
        return found;
    }

    void warn(const char* names, const QString& raw)
    {
        m_warnings->append(where() + QStringLiteral("%1 的值“%2”无法识别，已按默认值处理").arg(first(names), raw));
    }

    /// Line and column are counted only for a message.
    QString where() const { return m_locator->at(m_offset); }

    QList<RawAttribute> m_attrs;
    xml::Locator* m_locator;
    qsizetype m_offset;
    QStringList* m_warnings;
    QStringList* m_fatal;
};

class TemplateReader
{
public:
    // Only a reference to the bytes is kept, so the bytes must outlive the reader; load keeps them
    // alive for the whole read.
    explicit TemplateReader(const QByteArray& data) : m_data(data), m_locator(data) {}
    bool read(const xml::Node& root, ReportTemplate* report);
    QStringList warnings;
    QStringList fatal;

private:
    AttrReader attrs(const xml::Node& node) const
    {
        // attrs() is const but hands out writable lists; m_locator is mutable for the same reason.
        return AttrReader(node.attributes, &m_locator, node.offset, const_cast<QStringList*>(&warnings),
                          const_cast<QStringList*>(&fatal));
    }
    void readRootChild(const xml::Node& node, ReportTemplate* report);
    void readPage(const xml::Node& node, ReportPage* page);
    void readBand(const xml::Node& node, BandKind kind, ReportBand* band);
    void readObject(const xml::Node& node, ReportObject* object);

    const QByteArray& m_data;
    mutable xml::Locator m_locator;
};

bool TemplateReader::read(const xml::Node& root, ReportTemplate* report)
{
    // The inherited check ignores case and comes first; the TfrxReport name must match exactly.
    if (root.name.compare(QLatin1String("inherited"), Qt::CaseInsensitive) == 0) {
        fatal.append(QStringLiteral("这个模板继承自另一个模板（inherited），无法单独打开"));
        return false;
    }
    if (root.name != QLatin1String("TfrxReport")) {
        fatal.append(xml::location(m_data, root.offset) + QStringLiteral("这不是报表模板（根元素是 %1）").arg(root.name));
        return false;
    }
    AttrReader a = attrs(root);
    // Version and PropData are taken before rest(), so neither ends up in extra.
    a.text("Version", report->version, {});
    QString propData;
    a.text("PropData", propData, {});
    report->extra = a.rest();
    QByteArray stream;
    // A PropData stream that does not decode leaves dataSets empty and raises no warning.
    if (!propData.isEmpty() && delphi::fromHex(propData, &stream)) {
        // Names from the binary stream are held to what the writer can put in XML.
        report->dataSets = delphi::dataSetsFromStream(stream);
        for (DataSetRef& ref : report->dataSets) {
            xml::replaceUnwritable(&ref.dataSet);
            xml::replaceUnwritable(&ref.name);
        }
    }
    for (const xml::Node& child : root.children)
        readRootChild(child, report);
    // Reading goes on after a fatal message, so one load reports every fatal problem at once.
    return fatal.isEmpty();
}

void TemplateReader::readRootChild(const xml::Node& node, ReportTemplate* report)
{
    if (node.name == QLatin1String("Datasets")) {
        report->dataSets.clear();  // the element is newer than the stream and wins
        for (const xml::Node& item : node.children) {
            DataSetRef ref;
            AttrReader a = attrs(item);
            a.text("DataSet", ref.dataSet, {});
            a.text("DataSetName", ref.name, {});
            report->dataSets.append(ref);
        }
    } else if (node.name == QLatin1String("Variables")) {
        for (const xml::Node& item : node.children) {
            ReportVariable v;
            AttrReader a = attrs(item);
            a.text("Name", v.name, {});
            a.text("Value", v.value, {});
            report->variables.append(v);
        }
    } else if (node.name == QLatin1String("TfrxReportPage")) {
        ReportPage page;
        readPage(node, &page);
        report->pages.append(page);
    } else {
        report->children.append(xml::toRawElement(node));
    }
}

void TemplateReader::readPage(const xml::Node& node, ReportPage* page)
{
    AttrReader a = attrs(node);
    bind::bindPage(a, *page);
    page->extra = a.rest();
    for (const xml::Node& child : node.children) {
        BandKind kind;
        // A band class is tested first. Any other Tfrx name becomes an object, with kind Other
        // when unknown, and the rest are kept raw.
        if (bandKindFromClass(child.name, &kind)) {
            ReportBand band;
            readBand(child, kind, &band);
            page->bands.append(band);
        } else if (child.name.startsWith(QLatin1String("Tfrx"))) {
            ReportObject object;
            object.kind = objectKindFromClass(child.name);
            readObject(child, &object);
            page->objects.append(object);
        } else {
            page->children.append(xml::toRawElement(child));
        }
    }
}

void TemplateReader::readBand(const xml::Node& node, BandKind kind, ReportBand* band)
{
    band->kind = kind;
    band->className = node.name;
    AttrReader a = attrs(node);
    bind::bindBand(a, *band);
    band->extra = a.rest();
    for (const xml::Node& child : node.children) {
        const ObjectKind objectKind = objectKindFromClass(child.name);
        // The kind lookup ignores case but the prefix test does not: "tfrxmemoview" becomes a Memo
        // object, while an unknown lower-case class is kept raw.
        if (objectKind == ObjectKind::Other && !child.name.startsWith(QLatin1String("Tfrx"))) {
            band->children.append(xml::toRawElement(child));
            continue;
        }
        ReportObject object;
        object.kind = objectKind;
        readObject(child, &object);
        band->objects.append(object);
    }
}

void TemplateReader::readObject(const xml::Node& node, ReportObject* object)
{
    object->className = node.name;
    AttrReader a = attrs(node);
    bind::bindObject(a, *object);
    object->extra = a.rest();
    for (const xml::Node& child : node.children)
        object->children.append(xml::toRawElement(child));
}

/// All bytes left on @p device, nullopt when there are more than @p limit. A
/// buffer of the limit's size is never made: a small template costs a small one.
std::optional<QByteArray> readAtMost(QIODevice* device, qint64 limit)
{
    // A seekable device is measured without reading. A sequential one is read in 64 KiB pieces
    // until nothing more is ready at once.
    if (!device->isSequential()) {
        if (device->size() - device->pos() > limit)
            return std::nullopt;
        return device->readAll();
    }
    QByteArray data;
    while (true) {
        const QByteArray piece = device->read(64 * 1024);
        if (piece.isEmpty() && !device->waitForReadyRead(0))
            return data;
        data += piece;
        // Checked after appending, so up to one piece past the limit is held briefly. Exactly the
        // limit is accepted.
        if (data.size() > limit)
            return std::nullopt;
    }
}

}  // namespace

bool load(QIODevice* device, ReportTemplate* report, QString* errors)
{
    auto failWith = [errors](const QString& message) {
        if (errors)
            *errors = message;
        return false;
    };
    if (!device || !device->isReadable())
        return failWith(QStringLiteral("模板文件无法读取"));
    const std::optional<QByteArray> bytes = readAtMost(device, MaxTemplateBytes);
    if (!bytes)
        return failWith(QStringLiteral("模板文件太大（超过 100 MB）"));
    const QByteArray& data = *bytes;
    xml::Node root;
    QString xmlError;
    if (!xml::parse(data, &root, &xmlError))
        return failWith(QStringLiteral("模板文件已损坏：") + xmlError);
    TemplateReader reader(data);
    // Filled on the side, so *report is untouched when loading fails.
    ReportTemplate result;
    if (!reader.read(root, &result))
        return failWith(reader.fatal.join(QLatin1Char('\n')));
    *report = std::move(result);
    if (errors)
        *errors = reader.warnings.join(QLatin1Char('\n'));
    return true;
}

}  // namespace report
