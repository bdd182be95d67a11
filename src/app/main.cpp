#include "core/DateFormats.h"
#include "app/LoginFrm.h"
#include "app/MainFrm.h"
#include "widgets/MessageBoxes.h"
#include "data/Backup.h"
#include "data/Messages.h"
#include "data/Schema.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tallyquill"));
    InstallDateFormats();
    InstallWidgetPresenters();

    // First start: make the database with its tables and preset rows. An
    // existing file is left exactly as it is, whatever it holds.
    QString error;
    if (!EnsureDatabase(&error))
        ShowError(QStringLiteral("无法创建数据库：") + error);

    if (!TfrmLogin::Execute())
        return 0;
    bool closed = false;
    {
        TfrmMain mainWindow;
        QObject::connect(&mainWindow, &TfrmMain::closed, [&closed] { closed = true; });
        mainWindow.showMaximized();
        app.exec();
    }
    // The windows are gone, and their reads in the background have been
    // called off; the backup waits for any still finishing. It is made only
    // when the main window was closed, not after a restore. A failure is
    // silent and the program ends in any case.
    if (closed)
        BackUpOnClose();
    return 0;
}
