#include "widgets/MessageBoxes.h"

#include "data/Messages.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

namespace {

// Texts use "\r" and "\r\n" as line breaks; a box shows them as lines.
QString displayText(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

bool showBox(MessageKind kind, const QString& title, const QString& text)
{
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(title);
    box.setText(displayText(text));
    box.setTextFormat(Qt::PlainText);
    switch (kind) {
    case MessageKind::Info:
    case MessageKind::Done:
        box.setIcon(QMessageBox::Information);
        break;
    case MessageKind::Error:
        box.setIcon(QMessageBox::Critical);
        break;
    case MessageKind::Confirm:
        box.setIcon(QMessageBox::Question);
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
        box.button(QMessageBox::Yes)->setText(QStringLiteral("是(&Y)"));
        box.button(QMessageBox::No)->setText(QStringLiteral("否(&N)"));
        return box.exec() == QMessageBox::Yes;
    case MessageKind::Plain:
        box.setIcon(QMessageBox::NoIcon);
        break;
    }
    box.exec();
    return false;
}

QString chooseFile(FileDialogKind kind, const QString& title, const QString& suggested, const QString& filter)
{
    QWidget* owner = QApplication::activeWindow();
    if (kind == FileDialogKind::Save)
        return QFileDialog::getSaveFileName(owner, title, suggested, filter);
    return QFileDialog::getOpenFileName(owner, title, suggested, filter);
}

} // namespace

void InstallWidgetPresenters()
{
    SetMessagePresenter(showBox);
    SetFileDialogPresenter(chooseFile);
}
