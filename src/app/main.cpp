#include "core/DateFormats.h"
#include "app/LoginFrm.h"
#include "app/MainFrm.h"
#include "widgets/MessageBoxes.h"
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
    TfrmMain mainWindow;
    mainWindow.showMaximized();
    app.exec();
    return 0;
}
