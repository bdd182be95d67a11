// One desk saving receipts as fast as it can, for tst_concurrentsave:
//   tq_savereceipts PROGRAM-FOLDER COUNT DESK [SERVER-DATABASE]
// Works on PROGRAM-FOLDER's Data/Data.db, or with SERVER-DATABASE on that
// database of the test server (TestServer::Address). Each receipt takes the
// number the editor would show, as a desk does, and has three lines. Prints
// the numbers it stored, one a line; ends with 1 at the first failed save.
// With COUNT "hold" the desk starts a save, takes the numbering lock,
// prints "locked" and then does nothing more, as a desk that died there.
#include "TestSupport.h"

#include "data/Database.h"
#include "data/ProgramFolder.h"
#include "data/SqlHelpers.h"
#include "receipts/Numbering.h"
#include "receipts/ReceiptStore.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QTextStream>
#include <QThread>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4)
        return 2;
    SetProgramFolder(args.at(1));
    if (args.size() > 4)
        Db::UseServer(TestServer::Address(args.at(4)));
    if (args.at(2) == QLatin1String("hold")) {
        TransactionGuard save(Db::Connection());
        QSqlQuery lock(Db::Connection());
        if (!save.isActive() || !lock.exec(LockNumberingStatement()))
            return 1;
        QTextStream(stdout) << "locked" << Qt::endl;
        for (;;)
            QThread::sleep(60);
    }
    const int count = args.at(2).toInt();
    TUser desk;
    desk.Realname = args.at(3);
    QTextStream out(stdout);
    for (int i = 0; i < count; ++i) {
        ReceiptDraft draft;
        draft.main.ReceiptNO = NewReceiptNo();
        draft.main.ReceiptDate = QStringLiteral("2018-06-01 10:00:00");
        draft.main.Total = QStringLiteral("0.00");
        draft.student.StudentName = desk.Realname;
        draft.lines = QList<ReceiptLine>(10);
        for (int l = 0; l < 3; ++l)
            draft.lines[l] = ReceiptLine{QStringLiteral("C%1").arg(l),
                                         desk.Realname,
                                         QStringLiteral("次"),
                                         QStringLiteral("1"),
                                         QStringLiteral("10"),
                                         QStringLiteral("10.00"),
                                         QString::number(i)};
        const SaveOutcome saved = ReceiptStore::SaveNewReceipt(draft, desk);
        if (!saved.ok) {
            QTextStream(stderr) << saved.error << '\n';
            return 1;
        }
        out << saved.receiptNo << '\n';
    }
    return 0;
}
