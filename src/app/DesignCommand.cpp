#include "app/DesignCommand.h"

#include "app/StartUp.h"
#include "core/DateFormats.h"
#include "designer/DesignerFrm.h"
#include "receipts/ReceiptPrint.h"
#include "receipts/TemplateFields.h"
#include "widgets/MessageBoxes.h"
#include "widgets/ProgramIcon.h"
#include "widgets/QtTranslations.h"

#include <QApplication>

#include <cstdio>
#include <cstring>

bool IsDesignCommand(int argc, char** argv)
{
    return argc > 1 && std::strcmp(argv[1], "--design") == 0;
}

int RunDesignCommand(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tallyquill"));
    InstallDateFormats();
    InstallWidgetPresenters();
    InstallProgramIcon();
    InstallQtTranslations();
    const QStringList args = QApplication::arguments();
    if (args.size() != 3 || args.at(2).startsWith(QLatin1String("--"))) {
        std::fprintf(stderr, "%s\n",
                     QStringLiteral("用法：tallyquill --design FILE.fr3").toLocal8Bit().constData());
        return 2;
    }
    const QString file = args.at(2);
    // Through the database's start like every mode (chosen, opened, an older
    // one upgraded), but never made here: the designer works with a sample
    // receipt, so a database that cannot be opened is only mentioned.
    const StartOutcome start = StartDatabaseWithProgress(true, false);
    if (start.result != StartOutcome::Ready)
        std::fprintf(stderr, "tallyquill: 注意：%s\n", start.error.toLocal8Bit().constData());
    designer::TfrmDesigner designer(TemplateFields(),
                                    ReceiptPrint::SampleData(ReceiptPrint::ReferencedFields(file)));
    if (!designer.openFile(file))
        return 1;
    designer.exec();
    return 0;
}
