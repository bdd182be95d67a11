// The designer on its own (tallyquill --design FILE.fr3), run here as the
// program runs it: its own application, its own event loop. Qt's own texts
// (message box buttons, file dialog labels) must be Chinese there too.
#include "app/DesignCommand.h"
#include "designer/DesignerFrm.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <string>
#include <vector>

namespace {

QStringList g_failures;
bool g_seen = false;
int g_tries = 0;

void check(bool ok, const QString& what)
{
    if (!ok)
        g_failures << what;
}

bool han(const QString& text)
{
    static const QRegularExpression chinese(QStringLiteral("\\p{Han}"));
    return text.contains(chinese);
}

// Runs inside the designer's event loop: looks at Qt's texts, then closes it.
void inspect()
{
    auto* designer = qobject_cast<designer::TfrmDesigner*>(QApplication::activeModalWidget());
    if (!designer) {
        if (++g_tries < 200)
            QTimer::singleShot(20, inspect);
        else
            QApplication::exit(3);
        return;
    }
    g_seen = true;
    QMessageBox box(designer);
    box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
    check(box.button(QMessageBox::Ok)->text() == QStringLiteral("确定"),
          QStringLiteral("message box button: ") + box.button(QMessageBox::Ok)->text());
    QFileDialog dialog(designer);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    for (const char* name : {"lookInLabel", "fileNameLabel", "fileTypeLabel"}) {
        auto* label = dialog.findChild<QLabel*>(QString::fromLatin1(name));
        check(label && han(label->text()),
              QStringLiteral("file dialog %1: %2").arg(QString::fromLatin1(name), label ? label->text() : QString()));
    }
    auto* buttons = dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    check(buttons && buttons->button(QDialogButtonBox::Cancel) &&
              buttons->button(QDialogButtonBox::Cancel)->text() == QStringLiteral("取消"),
          QStringLiteral("file dialog cancel button"));
    designer->close(); // as the window's close button
}

void scheduleInspection()
{
    QTimer::singleShot(0, inspect);
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("A4收据.fr3"));
    if (!folder.isValid() ||
        !QFile::copy(QStringLiteral(TQ_SOURCE_DIR "/Data/Template/A4收据.fr3"), file)) {
        std::fprintf(stderr, "FAIL: no template to open\n");
        return 1;
    }
    // Called as soon as the command has made its application.
    qAddPreRoutine(scheduleInspection);
    std::string design = "--design";
    std::string path = file.toLocal8Bit().toStdString();
    std::vector<char*> args{argc > 0 ? argv[0] : design.data(), design.data(), path.data(), nullptr};
    const int status = RunDesignCommand(3, args.data());
    if (status != 0)
        g_failures << QStringLiteral("exit status %1").arg(status);
    if (!g_seen)
        g_failures << QStringLiteral("the designer never showed");
    for (const QString& failure : std::as_const(g_failures))
        std::fprintf(stderr, "FAIL: %s\n", failure.toLocal8Bit().constData());
    if (g_failures.isEmpty())
        std::printf("PASS: Qt's dialogs speak Chinese in the designer on its own\n");
    return g_failures.isEmpty() ? 0 : 1;
}
