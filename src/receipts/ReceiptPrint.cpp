// The template catalogue, the chosen template and preparing a report.
#include "receipts/ReceiptPrint.h"

#include "data/ProgramFolder.h"
#include "data/Settings.h"
#include "report/ReportIo.h"
#include "report/ReportLayout.h"
#include "report/ReportTemplate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace ReceiptPrint {

namespace {

const QString kFr3 = QStringLiteral(".fr3");
// The report variables of the marks; their values are also the texts printed.
const QString kReprintVariable = QStringLiteral("补打");
const QString kVoidVariable = QStringLiteral("作废");

/// Gives the report variable @p name the text @p value, declaring it when
/// the template does not.
void setVariable(report::ReportTemplate* model, const QString& name, const QString& value)
{
    const QString expression = QLatin1Char('\'') + value + QLatin1Char('\'');
    for (report::ReportVariable& v : model->variables) {
        if (v.name.trimmed().compare(name, Qt::CaseInsensitive) == 0) {
            v.value = expression;
            return;
        }
    }
    model->variables.append({name, expression});
}

/// Draws @p text large and diagonal across every page, over what is there.
void stampPages(report::LaidOutReport* pages, const QString& text)
{
    for (report::LaidOutPage& page : pages->pages) {
        const double side = std::min(page.size.width(), page.size.height()) * 0.8;
        report::LaidOutItem stamp;
        stamp.kind = report::LaidOutItem::Text;
        stamp.name = QStringLiteral("VoidStamp");
        stamp.rect =
            QRectF(QPointF(page.size.width() - side, page.size.height() - side) / 2, QSizeF(side, side));
        stamp.text = text;
        stamp.font.name = QStringLiteral("宋体");
        stamp.font.height = -side * 0.38;
        stamp.font.style = 1;
        stamp.hAlign = report::HAlign::Center;
        stamp.vAlign = report::VAlign::Center;
        stamp.wordWrap = false;
        stamp.rotation = 45;
        stamp.textColor = QColor(210, 20, 20, 120);
        page.items.append(stamp);
    }
}

/// Reads a template file into @p model; false with the reason.
bool readTemplate(const QString& templateFile, report::ReportTemplate* model, QString* error)
{
    const QString shown = QDir::toNativeSeparators(templateFile);
    const QFileInfo info(templateFile);
    if (!info.isFile() || info.size() == 0) {
        *error = QStringLiteral("模板文件“%1”不存在或为空。").arg(shown);
        return false;
    }
    QFile file(templateFile);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("无法打开模板文件“%1”：%2").arg(shown, file.errorString());
        return false;
    }
    QString reason;
    if (!report::load(&file, model, &reason)) {
        *error = QStringLiteral("无法读取模板文件“%1”：\n%2").arg(shown, reason);
        return false;
    }
    return true;
}

} // namespace

QString TemplateFolder()
{
    return DataPath(QStringLiteral("Template"));
}

QStringList TemplateNames()
{
    QStringList names;
    const QStringList files = QDir(TemplateFolder()).entryList(QDir::Files, QDir::Name);
    for (const QString& file : files) {
        if (file.endsWith(kFr3, Qt::CaseSensitive))
            names << file.chopped(kFr3.size());
    }
    return names;
}

QString TemplateFile(const QString& name)
{
    return TemplateFolder() + QLatin1Char('/') + name + kFr3;
}

QString TemplateChoice::name() const
{
    return m_index >= 0 && m_index < m_names.size() ? m_names.at(m_index) : QString();
}

QString TemplateChoice::file() const
{
    const QString chosen = name();
    return chosen.isEmpty() ? QString() : TemplateFile(chosen);
}

void TemplateChoice::load()
{
    const QStringList names = TemplateNames();
    const int stored = ReadIniInteger(Setting::TemplateIndex, 0);
    setList(names, stored >= 0 && stored < names.size() ? stored : -1);
}

void TemplateChoice::refresh()
{
    const QStringList names = TemplateNames();
    setList(names, names.isEmpty() ? -1 : 0);
}

void TemplateChoice::choose(int index)
{
    const int chosen = index >= 0 && index < m_names.size() ? index : -1;
    WriteIniInteger(Setting::TemplateIndex, index);
    if (chosen == m_index)
        return;
    m_index = chosen;
    emit chosenChanged(m_index);
}

void TemplateChoice::setList(const QStringList& names, int index)
{
    m_names = names;
    m_index = index;
    emit listChanged(m_names, m_index);
}

TemplateChoice& Templates()
{
    static TemplateChoice choice;
    return choice;
}

std::optional<PreparedReport> PrepareReport(const QString& templateFile, const QList<RowSet>& sets,
                                            QString* error, const PrintMarks& marks)
{
    report::ReportTemplate model;
    if (!readTemplate(templateFile, &model, error))
        return std::nullopt;
    const bool namesVoid = report::namesVariable(model, kVoidVariable);
    setVariable(&model, kReprintVariable, marks.reprint ? kReprintVariable : QString());
    setVariable(&model, kVoidVariable, marks.voided ? kVoidVariable : QString());
    PreparedReport prepared;
    prepared.pages = report::layoutReport(model, sets, &prepared.warnings);
    if (marks.voided && !namesVoid)
        stampPages(&prepared.pages, kVoidVariable);
    return prepared;
}

QHash<QString, QStringList> ReferencedFields(const QString& templateFile)
{
    report::ReportTemplate model;
    QString error;
    if (!readTemplate(templateFile, &model, &error))
        return {};
    return report::referencedFields(model);
}

} // namespace ReceiptPrint
