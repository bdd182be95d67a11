#include "app/LoginFrm.h"
#include "app/MainFrm.h"
#include "app/PrintCommand.h"
#include "core/DateFormats.h"
#include "data/Messages.h"
#include "data/ProgramFolder.h"
#include "data/Schema.h"
#include "widgets/MessageBoxes.h"
#include "widgets/ProgramIcon.h"

#include <QApplication>

int main(int argc, char** argv)
{
    if (IsPrintCommand(argc, argv))
        return RunPrintCommand(argc, argv);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tallyquill"));
    InstallDateFormats();
    InstallWidgetPresenters();
    InstallProgramIcon();

    // First start: the data folder with the files the program ships, and
    // the database with its tables and preset rows. Existing files are left
    // exactly as they are, whatever they hold.
    QString error;
    if (!ProvideDataFolder(&error))
        ShowError(error);
    if (!EnsureDatabase(&error))
        ShowError(QStringLiteral("无法创建数据库：") + error);

    if (!TfrmLogin::Execute())
        return 0;
    TfrmMain mainWindow;
    mainWindow.showMaximized();
    app.exec();
    return 0;
}
