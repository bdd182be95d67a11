// The designer window's file: opening, saving, closing, and the preview.
#include "designer/DesignerFrm.h"

#include "designer/DesignCanvas.h"
#include "designer/DesignDocument.h"
#include "designer/TemplateFile.h"
#include "report/PreviewFrm.h"
#include "report/ReportLayout.h"
#include "widgets/MessageBoxes.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QTimer>

namespace designer {

bool TfrmDesigner::openFile(const QString& path)
{
    QString error;
    const std::optional<OpenedTemplate> opened = openTemplate(path, &error);
    if (!opened) {
        ShowError(error);
        return false;
    }
    m_path = QFileInfo(path).absoluteFilePath();
    m_readOnly = opened->readOnly;
    m_doc->setTemplate(opened->report);
    m_pages->clear();
    for (int i = 0; i < m_doc->report().pages.size(); ++i)
        m_pages->addItem(QStringLiteral("第 %1 页").arg(i + 1));
    m_pages->setVisible(m_doc->report().pages.size() > 1);
    if (opened->isNew)
        m_message->setText(QStringLiteral("新模板：保存时写入 %1").arg(QDir::toNativeSeparators(m_path)));
    // What the reader had to guess at, and objects it does not know, are said, not hidden.
    const QStringList warnings = opened->warnings.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    int unknown = 0;
    for (const report::ReportPage& p : m_doc->report().pages) {
        for (const report::ReportBand& b : p.bands)
            unknown +=
                int(std::count_if(b.objects.cbegin(), b.objects.cend(), [](const report::ReportObject& o) {
                    return o.kind == report::ObjectKind::Other;
                }));
    }
    QStringList notes = warnings.mid(0, 3);
    if (warnings.size() > 3)
        notes << QStringLiteral("……（共 %1 条）").arg(warnings.size());
    if (unknown)
        notes.prepend(
            QStringLiteral("模板中有 %1 个本程序不能显示的对象，以虚线框表示，保存时原样保留").arg(unknown));
    m_warnings->setText(QStringLiteral("注意：") + notes.join(QStringLiteral("；")));
    m_warnings->setVisible(!notes.isEmpty());
    updateTitle();
    if (m_readOnly)
        ShowInfo(QStringLiteral("模板文件“%1”是只读的：可以修改，但只能用“另存为”保存到别的文件。")
                     .arg(QDir::toNativeSeparators(m_path)));
    QTimer::singleShot(0, m_canvas, &DesignCanvas::zoomToWidth);
    return true;
}

void TfrmDesigner::updateTitle()
{
    const QString name = m_path.isEmpty() ? QStringLiteral("新模板") : QFileInfo(m_path).fileName();
    setWindowTitle(QStringLiteral("报表设计 - %1%2%3")
                       .arg(name, m_doc->isModified() ? QStringLiteral(" *") : QString(),
                            m_readOnly ? QStringLiteral("（只读）") : QString()));
}

bool TfrmDesigner::save()
{
    if (m_path.isEmpty())
        return saveAs();
    if (m_readOnly) {
        if (!ShowConfirm(QStringLiteral("模板文件“%1”是只读的，不能保存到原处。\r\r要另存为其他文件吗？")
                             .arg(QDir::toNativeSeparators(m_path))))
            return false;
        return saveAs();
    }
    return writeTo(m_path);
}

bool TfrmDesigner::saveAs()
{
    // Until a file is written or the user gives up; the designer moves to a
    // file only once the template is in it.
    for (;;) {
        QString path = ChooseFile(FileDialogKind::Save, QStringLiteral("另存为"), m_path,
                                  QStringLiteral("报表模板 (*.fr3)"));
        if (path.isEmpty())
            return false;
        if (!path.endsWith(QLatin1String(".fr3"), Qt::CaseInsensitive))
            path += QStringLiteral(".fr3");
        QString error;
        if (write(path, &error)) {
            m_path = QFileInfo(path).absoluteFilePath();
            m_readOnly = false;
            updateTitle();
            return true;
        }
        if (!ShowConfirm(QStringLiteral("模板没有保存：%1\r\r要另存为其他文件吗？").arg(error)))
            return false;
    }
}

bool TfrmDesigner::writeTo(const QString& path)
{
    QString error;
    if (write(path, &error))
        return true;
    if (ShowConfirm(QStringLiteral("模板没有保存：%1\r\r要另存为其他文件吗？").arg(error)))
        return saveAs();
    return false;
}

bool TfrmDesigner::write(const QString& path, QString* error)
{
    if (!saveTemplate(path, m_doc->report(), error))
        return false;
    m_doc->markSaved();
    m_message->setText(QStringLiteral("已保存：%1").arg(QDir::toNativeSeparators(path)));
    return true;
}

void TfrmDesigner::preview()
{
    QStringList warnings;
    const report::LaidOutReport pages = report::layoutReport(m_doc->report(), m_sets, &warnings);
    report::TfrmPreview preview(pages, QFileInfo(m_path).completeBaseName(), warnings, this);
    preview.exec();
}

bool TfrmDesigner::mayClose()
{
    if (!m_doc->isModified())
        return true;
    if (ShowConfirm(QStringLiteral("模板已修改。\r\r选【是(Y)】保存修改，选【否(N)】不保存")))
        return save();
    return ShowConfirm(
        QStringLiteral("不保存修改就关闭设计窗口吗？\r\r选【是(Y)】放弃修改并关闭，选【否(N)】回到设计窗口"));
}

void TfrmDesigner::reject()
{
    // The window's close button and "关闭" end here.
    if (mayClose())
        QDialog::reject();
}

void TfrmDesigner::keyPressEvent(QKeyEvent* event)
{
    // Escape belongs to the canvas (it lets go of an insertion or the
    // selection); it never closes the designer. Enter applies what was typed
    // into a field (the field has done that when it comes here); the
    // designer has no default button for it to press.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace designer
