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
    const quint32 v = quint32(delphiColor);
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

namespace {

class FieldCollector
{
public:
    void addSet(const QString& set)
    {
        if (!set.isEmpty())
            m_out[set];
    }
    void add(const QString& set, const QString& field)
    {
        if (set.isEmpty())
            return;
        QStringList& fields = m_out[set];
        if (!field.isEmpty() && !fields.contains(field))
            fields << field;
    }
    void expression(const QString& text)
    {
        for (const FieldRef& ref : fieldsOf(text))
            add(ref.dataSet, ref.field);
    }
    void memoText(const QString& text)
    {
        for (const QString& e : expressionsOf(text))
            expression(e);
    }
    void object(const ReportObject& o)
    {
        add(o.dataSetName, o.dataField);
        memoText(o.text);
        expression(o.expression);
        expression(o.highlightCondition);
    }
    QHash<QString, QStringList> result() const { return m_out; }

private:
    QHash<QString, QStringList> m_out;
};

} // namespace

QHash<QString, QStringList> referencedFields(const ReportTemplate& report)
{
    FieldCollector c;
    for (const ReportVariable& v : report.variables)
        c.expression(v.value);
    for (const ReportPage& page : report.pages) {
        for (const ReportObject& o : page.objects)
            c.object(o);
        for (const ReportBand& band : page.bands) {
            c.addSet(band.dataSetName);
            c.expression(band.condition);
            c.expression(band.filter);
            for (const ReportObject& o : band.objects)
                c.object(o);
        }
    }
    return c.result();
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
        if (className.compare(QLatin1String(c.className), Qt::CaseInsensitive) == 0) {
            *kind = c.kind;
            return true;
        }
    }
    return false;
}

ObjectKind objectKindFromClass(const QString& className)
{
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
