#include "app/DesignCommand.h"
#include "app/LoginFrm.h"
#include "app/MainFrm.h"
#include "app/PrintCommand.h"
#include "app/StartUp.h"
#include "core/DateFormats.h"
#include "data/Backup.h"
#include "data/ProgramFolder.h"
#include "widgets/MessageBoxes.h"
#include "widgets/ProgramIcon.h"
#include "widgets/QtTranslations.h"

#include <QApplication>
#include <QTimer>

#include <memory>

int main(int argc, char** argv)
{
    if (IsPrintCommand(argc, argv))
        return RunPrintCommand(argc, argv);
    if (IsDesignCommand(argc, argv))
        return RunDesignCommand(argc, argv);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tallyquill"));
    InstallDateFormats();
    InstallWidgetPresenters();
    InstallQtTranslations();

    // First start: the data folder with the files the program ships.
    // Existing files are left exactly as they are, whatever they hold.
    QString error;
    if (!ProvideDataFolder(&error))
        ShowError(error);
    // The database the settings name (the program's file or a server):
    // made with its tables and preset rows when there is none, backed up and
    // upgraded when it is older, refused when it is newer. One that cannot
    // be opened is reported by the login, which offers the settings. The
    // login window is made while the database is opened.
    std::unique_ptr<TfrmLogin> login;
    if (!StartProgramDatabase([&login] { login = std::make_unique<TfrmLogin>(); }))
        return 1;

    // The icon's pictures are read once the login is on the screen.
    QTimer::singleShot(0, &InstallProgramIcon);
    const bool loggedIn = login->exec() == QDialog::Accepted;
    login.reset();
    if (!loggedIn)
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
    // when the main window was closed, not after a restore. Whether a failed
    // backup is said is the database's: a failed copy of the file is silent;
    // on a server, a missing pg_dump or a failed dump is said, since the
    // server's data would otherwise go without any backup unnoticed. The
    // program ends in any case.
    QString backupError;
    if (closed && !BackUpOnClose(&backupError)) {
        const QString said = Db::Current()->closingBackupFailure(backupError);
        if (!said.isEmpty())
            ShowError(said);
    }
    return 0;
}
