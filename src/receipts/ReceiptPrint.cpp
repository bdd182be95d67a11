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

/// Where the program draws a mark a template does not print itself.
enum class StampPlace
{
    Across, ///< large and diagonal across the middle of the page ("作废")
    Corner, ///< smaller, diagonal in the upper right corner, by the number ("补打")
};

/// Draws @p text in light red over every page, over what is there.
void stampPages(report::LaidOutReport* pages, const QString& text, StampPlace place)
{
    for (report::LaidOutPage& page : pages->pages) {
        const double shortSide = std::min(page.size.width(), page.size.height());
        const double side = shortSide * (place == StampPlace::Across ? 0.8 : 0.34);
        const QPointF at = place == StampPlace::Across
                               ? QPointF(page.size.width() - side, page.size.height() - side) / 2
                               : QPointF(page.size.width() - side - shortSide * 0.04, shortSide * 0.04);
        report::LaidOutItem stamp;
        stamp.kind = report::LaidOutItem::Text;
        stamp.name = place == StampPlace::Across ? QStringLiteral("VoidStamp") : QStringLiteral("ReprintStamp");
        stamp.rect = QRectF(at, QSizeF(side, side));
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
    // A template that does not print a mark itself gets it drawn over its pages.
    const bool namesVoid = report::namesVariable(model, kVoidVariable);
    const bool namesReprint = report::namesVariable(model, kReprintVariable);
    setVariable(&model, kReprintVariable, marks.reprint ? kReprintVariable : QString());
    setVariable(&model, kVoidVariable, marks.voided ? kVoidVariable : QString());
    PreparedReport prepared;
    prepared.pages = report::layoutReport(model, sets, &prepared.warnings);
    if (marks.voided && !namesVoid)
        stampPages(&prepared.pages, kVoidVariable, StampPlace::Across);
    if (marks.reprint && !namesReprint)
        stampPages(&prepared.pages, kReprintVariable, StampPlace::Corner);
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
