/*
 * Opens and saves report templates for the designer. openTemplate turns a missing path into a new
 * report and an existing one into whatever report::load reads. In both cases the result is marked
 * read-only when canWrite says the path cannot be written. saveTemplate serialises the report into
 * memory and checks that report::load accepts those bytes. It then writes them through a
 * QSaveFile, copies the old file to "<path>.bak" and only then commits. A failure before the
 * commit leaves the file on disk as it was.
 */
#include "designer/TemplateFile.h"

#include "designer/DesignDocument.h"
#include "report/ReportIo.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace designer {

std::optional<OpenedTemplate> openTemplate(const QString& path, QString* error)
{
    OpenedTemplate opened;
    const QFileInfo info(path);
    // A missing file is not an error; whether it may be created depends on its folder being
    // writable.
    if (!info.exists()) {
        opened.report = newReport();
        opened.isNew = true;
        opened.readOnly = !canWrite(path);
        return opened;
    }
    QFile file(path);
    if (!info.isFile() || !file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("模板文件“%1”无法读取：%2")
                     .arg(QDir::toNativeSeparators(path), file.errorString());
        return std::nullopt;
    }
    QString messages;
    // On failure the loader's messages are the reason given; on success they are kept as warnings.
    if (!report::load(&file, &opened.report, &messages)) {
        *error = QStringLiteral("模板文件“%1”无法打开：%2").arg(QDir::toNativeSeparators(path), messages);
        return std::nullopt;
    }
    opened.warnings = messages;
    opened.readOnly = !canWrite(path);
    return opened;
}

bool canWrite(const QString& path)
{
    const QFileInfo info(path);
    // An existing file counts as writable only when it is writable and its owner write bit is also
    // set.
    if (info.exists())
        return info.isWritable() && (info.permissions() & QFileDevice::WriteOwner);
    const QFileInfo folder(info.absolutePath());
    return folder.isDir() && folder.isWritable();
}

bool saveTemplate(const QString& path, const report::ReportTemplate& report, QString* error)
{
    const QString shown = QDir::toNativeSeparators(path);
    if (QFileInfo::exists(path) && !canWrite(path)) {
        *error = QStringLiteral("模板文件“%1”是只读的。").arg(shown);
        return false;
    }
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QString writeError;
    if (!report::save(&buffer, report, &writeError)) {
        *error = writeError;
        return false;
    }
    // What is written must read back: never replace a file with one that cannot be opened.
    QBuffer check(&buffer.buffer());
    check.open(QIODevice::ReadOnly);
    report::ReportTemplate again;
    QString readError;
    if (!report::load(&check, &again, &readError)) {
        *error = QStringLiteral("模板无法保存：写出的内容不能读回（%1）。").arg(readError);
        return false;
    }
    QSaveFile out(path);
    // A short write counts as a failure; cancelWriting drops the temporary file so the target is
    // untouched.
    if (!out.open(QIODevice::WriteOnly) || out.write(buffer.data()) != buffer.size()) {
        *error = QStringLiteral("无法写入“%1”：%2").arg(shown, out.errorString());
        out.cancelWriting();
        return false;
    }
    if (QFileInfo::exists(path)) {
        const QString backup = path + QStringLiteral(".bak");
        // QFile::copy does not overwrite an existing file, so an old backup is removed first. If
        // either step fails, nothing is committed.
        if ((QFileInfo::exists(backup) && !QFile::remove(backup)) || !QFile::copy(path, backup)) {
            out.cancelWriting();
            *error =
                QStringLiteral("无法保留原来的模板“%1”：没有保存。").arg(QDir::toNativeSeparators(backup));
            return false;
        }
    }
    // Only the commit replaces the file at path; until then it still holds the old content.
    if (!out.commit()) {
        *error = QStringLiteral("无法写入“%1”：%2").arg(shown, out.errorString());
        return false;
    }
    return true;
}

} // namespace designer
