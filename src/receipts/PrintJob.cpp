/*
 * Turns a template file into laid-out pages filled with data, and separately scans a template's
 * raw text for the data sets and fields it names. PrepareReport checks the file, opens it, parses
 * it with report::load and hands the model to report::layoutReport, which collects what it could
 * not fill as warnings. ReferencedFields never parses the template: it runs two regular
 * expressions over the text. @p error is dereferenced on each refusal, so it must not be null.
 */
#include "receipts/PrintJob.h"

#include "report/ReportIo.h"
#include "report/ReportLayout.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

std::optional<PreparedReport> PrepareReport(const QString& templateFile, const QList<RowSet>& sets,
                                            QString* error)
{
    const QFileInfo info(templateFile);
    // A missing path, a directory or a zero-byte file are all refused here, before any open, with
    // the path shown in native form.
    if (!info.isFile() || info.size() == 0) {
        *error = QStringLiteral("模板文件“%1”不存在或为空。").arg(QDir::toNativeSeparators(templateFile));
        return std::nullopt;
    }
    QFile file(templateFile);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("无法打开模板文件“%1”：%2").arg(QDir::toNativeSeparators(templateFile), file.errorString());
        return std::nullopt;
    }
    report::ReportTemplate model;
    QString reason;
    // The loader's reason is passed on after a line break so it keeps its own wording.
    if (!report::load(&file, &model, &reason)) {
        *error = QStringLiteral("无法读取模板文件“%1”：\n%2").arg(QDir::toNativeSeparators(templateFile), reason);
        return std::nullopt;
    }
    PreparedReport prepared;
    // Layout cannot refuse: once the template has loaded, a result is always returned, with any
    // shortfalls only in warnings.
    prepared.pages = report::layoutReport(model, sets, &prepared.warnings);
    return prepared;
}

QHash<QString, QStringList> ReferencedFields(const QString& templateFile)
{
    QHash<QString, QStringList> out;
    QFile file(templateFile);
    // An unreadable file gives an empty hash, the same as a template that names nothing.
    if (!file.open(QIODevice::ReadOnly))
        return out;
    // Only names matter here: the bytes are read as Latin-1 so that any
    // encoding passes, and escaped quotes are restored.
    QString text = QString::fromLatin1(file.read(16 * 1024 * 1024));
    // Reading stops at 16 MiB. Both escaped forms become plain quotes so that the pattern below,
    // which needs literal quotes, also finds names stored inside attributes.
    text.replace(QLatin1String("&#34;"), QLatin1String("\"")).replace(QLatin1String("&quot;"), QLatin1String("\""));
    // Registers the set even for an empty field, so a DataSetName without DataField still lists
    // its set with no fields; repeats are dropped and first-seen order is kept.
    const auto add = [&out](const QString& set, const QString& field) {
        QStringList& fields = out[set];
        if (!field.isEmpty() && !fields.contains(field))
            fields << field;
    };
    // An identifier followed by a dot and a quoted name: ds."Total" gives set "ds" and field
    // "Total". The name is 1 to 64 characters with no quote, angle or square bracket.
    static const QRegularExpression expression(QStringLiteral("([A-Za-z_][A-Za-z0-9_]*)\\.\"([^\"<>\\[\\]]{1,64})\""));
    for (auto it = expression.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        add(m.captured(1), m.captured(2));
    }
    static const QRegularExpression tag(QStringLiteral("<[^<>]*DataSetName=\"([^\"]*)\"[^<>]*>"));
    // Searched only inside the tag that matched DataSetName; without a DataField the capture is
    // empty and just the set is added.
    static const QRegularExpression field(QStringLiteral("DataField=\"([^\"]*)\""));
    for (auto it = tag.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        add(m.captured(1), field.match(m.captured(0)).captured(1));
    }
    return out;
}
