/*
 * Maps band kinds to their Tfrx class names and back, compares kept raw elements, turns Delphi
 * colour integers into QColor, and answers questions about what a template's expressions name.
 * walkExpressions visits variables, page objects and bands with their objects in file order.
 * referencedFields gathers data sets and fields through it. namesVariable searches the same
 * expressions for a name.
 */
#include "ReportTemplate.h"

#include "Expression.h"

#include <array>

namespace report {

namespace {

struct BandClass
{
    BandKind kind;
    const char* className;
};

// Exactly one entry per BandKind, searched linearly in both directions.
constexpr std::array<BandClass, 15> BandClasses{{
    {BandKind::ReportTitle, "TfrxReportTitle"},
    {BandKind::ReportSummary, "TfrxReportSummary"},
    {BandKind::PageHeader, "TfrxPageHeader"},
    {BandKind::PageFooter, "TfrxPageFooter"},
    {BandKind::Header, "TfrxHeader"},
    {BandKind::Footer, "TfrxFooter"},
    {BandKind::MasterData, "TfrxMasterData"},
    {BandKind::DetailData, "TfrxDetailData"},
    {BandKind::SubdetailData, "TfrxSubdetailData"},
    {BandKind::GroupHeader, "TfrxGroupHeader"},
    {BandKind::GroupFooter, "TfrxGroupFooter"},
    {BandKind::Child, "TfrxChild"},
    {BandKind::ColumnHeader, "TfrxColumnHeader"},
    {BandKind::ColumnFooter, "TfrxColumnFooter"},
    {BandKind::Overlay, "TfrxOverlay"},
}};

} // namespace

bool operator==(const RawElement& a, const RawElement& b)
{
    // Attribute lists are compared in order, so the same attributes in another order make elements
    // unequal. Children compare recursively.
    if (a.name != b.name || a.attributes != b.attributes || a.children.size() != b.children.size())
        return false;
    for (qsizetype i = 0; i < a.children.size(); ++i) {
        if (!(a.children[i] == b.children[i]))
            return false;
    }
    return true;
}

QColor toQColor(qint64 delphiColor, const QColor& systemFallback)
{
    if (delphiColor == ColorNone)
        return {};
    if (delphiColor < 0) {
        // Only the few system colours that templates use for backgrounds differ from the fallback.
        switch (delphiColor) {
        case -16777211:
            return Qt::white; // clWindow
        case -16777201:
            return QColor(240, 240, 240); // clBtnFace
        default:
            return systemFallback;
        }
    }
    // The low byte is red, the next green, then blue: 255 gives QColor(255, 0, 0) and 0xFF0000
    // gives blue. The top byte is dropped.
    const quint32 v = quint32(delphiColor);
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

namespace {

/// Walks the template in file order: @p band for each band, @p object for
/// each object, and @p expression with every expression (report variables,
/// the bracketed parts of memo texts, barcode expressions, highlight
/// conditions, band conditions and filters) where it stands.
template <typename B, typename O, typename E>
void walkExpressions(const ReportTemplate& report, B&& band, O&& object, E&& expression)
{
    // For each object: the object itself, then the bracketed parts of its text, its expression and
    // its highlight condition. Empty strings are passed too, so every expression callback must
    // accept them.
    const auto visit = [&](const ReportObject& o) {
        object(o);
        for (const QString& e : expressionsOf(o.text))
            expression(e);
        expression(o.expression);
        expression(o.highlightCondition);
    };
    // Variables come first, then each page's own objects, then its bands in file order.
    for (const ReportVariable& v : report.variables)
        expression(v.value);
    for (const ReportPage& page : report.pages) {
        for (const ReportObject& o : page.objects)
            visit(o);
        for (const ReportBand& b : page.bands) {
            band(b);
            expression(b.condition);
            expression(b.filter);
            for (const ReportObject& o : b.objects)
                visit(o);
        }
    }
}

class FieldCollector
{
public:
    void addSet(const QString& set)
    {
        // operator[] creates an empty field list, so a set only bound to a band still appears.
        if (!set.isEmpty())
            m_out[set];
    }
    void add(const QString& set, const QString& field)
    {
        if (set.isEmpty())
            return;
        // Even an empty field creates the set's entry. Fields keep first-seen order without
        // duplicates: adding ("A", "x") twice gives A: [x].
        QStringList& fields = m_out[set];
        if (!field.isEmpty() && !fields.contains(field))
            fields << field;
    }
    void expression(const QString& text)
    {
        for (const FieldRef& ref : fieldsOf(text))
            add(ref.dataSet, ref.field);
    }
    QHash<QString, QStringList> result() const { return m_out; }

private:
    QHash<QString, QStringList> m_out;
};

} // namespace

QHash<QString, QStringList> referencedFields(const ReportTemplate& report)
{
    FieldCollector c;
    walkExpressions(
        report, [&c](const ReportBand& band) { c.addSet(band.dataSetName); },
        [&c](const ReportObject& o) { c.add(o.dataSetName, o.dataField); },
        [&c](const QString& e) { c.expression(e); });
    return c.result();
}

bool namesVariable(const ReportTemplate& report, const QString& name)
{
    for (const ReportVariable& v : report.variables) {
        // Trimming drops the leading space that marks a category; the comparison ignores case.
        if (v.name.trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    bool named = false;
    walkExpressions(
        report, [](const ReportBand&) {}, [](const ReportObject&) {},
        [&](const QString& e) { named = named || e.contains(name, Qt::CaseInsensitive); });
    return named;
}

QString bandClassName(BandKind kind)
{
    for (const BandClass& c : BandClasses) {
        if (c.kind == kind)
            return QString::fromLatin1(c.className);
    }
    return {};
}

bool bandKindFromClass(const QString& className, BandKind* kind)
{
    for (const BandClass& c : BandClasses) {
        // On no match, *kind is left unchanged.
        if (className.compare(QLatin1String(c.className), Qt::CaseInsensitive) == 0) {
            *kind = c.kind;
            return true;
        }
    }
    return false;
}

ObjectKind objectKindFromClass(const QString& className)
{
    // Built once. Both the DMP memo and the plain memo class map to Memo; any class not listed
    // gives Other.
    static const QList<QPair<QString, ObjectKind>> kinds{
        {QStringLiteral("TfrxMemoView"), ObjectKind::Memo},
        {QStringLiteral("TfrxSysMemoView"), ObjectKind::SysMemo},
        {QStringLiteral("TfrxDMPMemoView"), ObjectKind::Memo},
        {QStringLiteral("TfrxPictureView"), ObjectKind::Picture},
        {QStringLiteral("TfrxLineView"), ObjectKind::Line},
        {QStringLiteral("TfrxShapeView"), ObjectKind::Shape},
        {QStringLiteral("TfrxBarCodeView"), ObjectKind::Barcode},
        {QStringLiteral("TfrxBarcode2DView"), ObjectKind::Barcode2D},
    };
    for (const auto& k : kinds) {
        if (className.compare(k.first, Qt::CaseInsensitive) == 0)
            return k.second;
    }
    return ObjectKind::Other;
}

} // namespace report
