/*
 * Exercises the main window with a user put straight into CurrentUser rather than logged in. It
 * covers which entries each role sees and may use, the menus, tabs and status panels, and the
 * entries that open folders, addresses, a calculator and a desktop shortcut. It also covers the
 * backup on close, replaced interface texts, and how the editor works with the numbering dialog,
 * the lookup lists and printer calibration. SetShellOpener sends every open of a folder or address
 * to recordOpen, and init empties that list before each test. HOME and XDG_CONFIG_HOME point into
 * m_home for the whole run, and test functions run in declaration order, which keeps
 * restoreEndsTheProgram last.
 */
#include "WidgetTestSupport.h"

#include "app/Desktop.h"
#include "app/MainFrm.h"
#include "app/RestoreDBFrm.h"
#include "app/SqlServerFrm.h"
#include "core/AppState.h"
#include "core/Shell.h"
#include "data/Backup.h"
#include "data/ProgramFolder.h"
#include "data/Records.h"
#include "data/Settings.h"
#include "data/SqlHelpers.h"
#include "receipts/EditFrm.h"
#include "receipts/Numbering.h"
#include "receipts/ReceiptPrint.h"
#include "receipts/ReceiptNoFrm.h"
#include "receipts/ReceiptStore.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QNetworkInterface>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

namespace {

/// The status bar's connection mode for the database the test runs on.
QString modeText()
{
    // Chooses the expected text from TestServer::Wanted, so the same checks pass in a local run
    // and in a server run.
    return TestServer::Wanted() ? QStringLiteral("联网方式: 网络版") : QStringLiteral("联网方式: 单机版");
}
QStringList g_opened;
// Appends each target to g_opened in call order once SetShellOpener has installed it, so no folder
// or address is really opened.
void recordOpen(const QString& target)
{
    g_opened << target;
}

// Id is fixed at 1 and Status at active; tests vary only the name and the role.
TUser userNamed(const QString& name, const QString& power)
{
    TUser u;
    u.Id = QStringLiteral("1");
    u.Realname = name;
    u.Power = power;
    u.Status = kStatusActive;
    return u;
}
} // namespace

class TestMainFrm : public QObject
{
    Q_OBJECT
private:
    // Lives as long as the test object, because HOME points into it from initTestCase on.
    QTemporaryDir m_home;

private Q_SLOTS:
    void initTestCase()
    {
        // Set before any window exists, so folders derived from HOME, such as BackupFolder, fall
        // inside m_home and not the real home.
        qputenv("HOME", m_home.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", (m_home.path() + QStringLiteral("/.config")).toUtf8());
        SetShellOpener(recordOpen);
    }
    void init() { g_opened.clear(); }

    void menuVisibility_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("power");
        QTest::addColumn<bool>("users");
        QTest::addColumn<bool>("restore");
        // The user management entry follows the name alone. The fourth row, an ordinary user named
        // 超级管理员, still sees it, while restore and the backup folder follow the role.
        QTest::newRow("super administrator") << "超级管理员"
                                             << "管理员" << true << true;
        QTest::newRow("another administrator") << "系统管理员"
                                               << "管理员" << false << true;
        QTest::newRow("ordinary user") << "张三"
                                       << "普通用户" << false << false;
        QTest::newRow("ordinary user named like the super administrator") << "超级管理员"
                                                                          << "普通用户" << true << false;
    }
    void menuVisibility()
    {
        QFETCH(QString, name);
        QFETCH(QString, power);
        QFETCH(bool, users);
        QFETCH(bool, restore);
        TempProgramFolder folder;
        CurrentUser = userNamed(name, power);
        TfrmMain main;
        QCOMPARE(main.menuAction(QStringLiteral("mniUser"))->isVisible(), users);
        QCOMPARE(main.menuAction(QStringLiteral("mniRestoreDB"))->isVisible(), restore);
        QCOMPARE(main.menuAction(QStringLiteral("mniBackupFolder"))->isVisible(), restore);
        // These two entries stay visible in every row, whatever the role.
        QVERIFY(main.menuAction(QStringLiteral("mniSqlServer"))->isVisible());
        QVERIFY(main.menuAction(QStringLiteral("mniStudent"))->isVisible());
    }

    void layoutOfTheWindow()
    {
        TempProgramFolder folder;
        CurrentUser = userNamed(QStringLiteral("系统管理员"), kRoleAdmin);
        TfrmMain main;
        QCOMPARE(main.windowTitle(), QStringLiteral("Tallyquill"));
        auto* tabs = main.findChild<QTabWidget*>(QStringLiteral("pcMain"));
        QCOMPARE(tabs->count(), 2);
        QCOMPARE(tabs->tabText(0), QStringLiteral("收据编辑"));
        QCOMPARE(tabs->tabText(1), QStringLiteral("收据记录"));
        QCOMPARE(tabs->currentIndex(), 0);

        // Top-level actions are compared by text in order, menus and single commands alike; the
        // two | entries count as texts like any other.
        QStringList top;
        for (QAction* a : main.menuBar()->actions())
            top << a->text();
        QCOMPARE(top,
                 QStringList({"系统设置", "远程连接", "设置Logo", "设置二维码", "抬头设置", "切换收据模板",
                              "基础资料", "|", "学生信息", "收费项目", "收据统计", "|", "帮助", "计算器"}));
        QStringList baseData;
        // Separators become - and other entries become text:tag, so the order and each entry's tag
        // property are fixed together, from 收据编号:1 to 备注:12.
        for (QAction* a : main.findChild<QMenu*>(QStringLiteral("mniBaseData"))->actions())
            baseData << (a->isSeparator() ? QStringLiteral("-")
                                          : a->text() + QLatin1Char(':') + a->property("tag").toString());
        QCOMPARE(baseData, QStringList({"收据编号:1", "-", "学校信息:2", "班级信息:3", "-", "上课内容:4",
                                        "上课老师:5", "上课时间:6", "上课地点:7", "-", "付款方式:8",
                                        "会计老师:9", "复核老师:10", "出纳老师:11", "备注:12"}));

        QCOMPARE(main.findChild<QLabel*>(QStringLiteral("pnlUser"))->text(),
                 QStringLiteral("当前用户: 系统管理员 [ 管理员 ]"));
        // The address Qt's network module names first.
        QString address;
        for (const QHostAddress& a : QNetworkInterface::allAddresses()) {
            // Loopback and IPv6 addresses are skipped. With no other address, the expected panel
            // text ends after the colon and the blank.
            if (a.protocol() == QAbstractSocket::IPv4Protocol && !a.isLoopback()) {
                address = a.toString();
                break;
            }
        }
        QCOMPARE(main.findChild<QLabel*>(QStringLiteral("pnlIP"))->text(), QStringLiteral("本机 IP: ") + address);
        QCOMPARE(main.findChild<QLabel*>(QStringLiteral("pnlMode"))->text(), modeText());
        // The picture name depends on the mode, so a local run and a server run keep separate
        // screenshots.
        SaveScreenshot(&main,
                       TestServer::Wanted() ? QStringLiteral("frmMain-server") : QStringLiteral("frmMain-local"));
        QCOMPARE(main.findChild<QLabel*>(QStringLiteral("pnlFolder"))->text(),
                 QStringLiteral("程序目录: ") + QDir::toNativeSeparators(ProgramFolder()));
        QCOMPARE(main.findChild<QLabel*>(QStringLiteral("pnlUser"))->width(), 300);
    }

    void statusBarDoubleClickOpensProgramFolder()
    {
        TempProgramFolder folder;
        CurrentUser = userNamed(QStringLiteral("系统管理员"), kRoleAdmin);
        TfrmMain main;
        main.show();
        // A double click anywhere on the status bar opens ProgramFolder through the recorded
        // opener, exactly once.
        QTest::mouseDClick(main.statusBar(), Qt::LeftButton);
        QCOMPARE(g_opened, QStringList{ProgramFolder()});
    }

    void helpAddressesComeFromSettings()
    {
        TempProgramFolder folder;
        CurrentUser = userNamed(QStringLiteral("系统管理员"), kRoleAdmin);
        MessageRecorder recorder;
        TfrmMain main;
        // With no address in the settings, the home page entry opens nothing and says so once.
        main.menuAction(QStringLiteral("mniHomePage"))->trigger();
        QVERIFY(g_opened.isEmpty());
        QCOMPARE(recorder.texts(MessageKind::Info).size(), 1);

        // The address is written after the window was built, so mniQQ must read it when triggered,
        // not when constructed.
        QVERIFY(WriteIniString("Help", "QQ", QStringLiteral("https://example.org/qq"), kConfigIni));
        main.menuAction(QStringLiteral("mniQQ"))->trigger();
        QCOMPARE(g_opened, QStringList{QStringLiteral("https://example.org/qq")});
    }

    // Without a calculator on the desktop the user learns which to install.
    void calculatorMissingIsSaid_data()
    {
        QTest::addColumn<QString>("installed");
        QTest::addColumn<int>("infos");
        // The none row expects one Info message naming both calculators; the galculator row
        // expects no message and a started script.
        QTest::newRow("none") << QString() << 1;
        QTest::newRow("galculator") << QStringLiteral("galculator") << 0;
    }
    void calculatorMissingIsSaid()
    {
        QFETCH(QString, installed);
        QFETCH(int, infos);
        TempProgramFolder folder;
        CurrentUser = userNamed(QStringLiteral("系统管理员"), kRoleAdmin);
        MessageRecorder recorder;
        TfrmMain main;
        // No calculator can be installed here: a script stands in for one.
        QTemporaryDir bin;
        const QString started = bin.filePath(QStringLiteral("started"));
        if (!installed.isEmpty()) {
            // The script does nothing but create the started file, so that file's existence shows
            // the entry ran a program called galculator from PATH.
            const QString script = bin.filePath(installed);
            QVERIFY(WriteFileBytes(script, "#!/bin/sh\n: > '" + started.toUtf8() + "'\n"));
            // Without the owner execute bit the script could not be started.
            QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        const QByteArray path = qgetenv("PATH");
        // PATH holds only the temporary folder during trigger, so no installed calculator can be
        // found. PATH is restored right after, so the lookup must happen inside the call.
        qputenv("PATH", bin.path().toUtf8());
        main.menuAction(QStringLiteral("mniCalculator"))->trigger();
        qputenv("PATH", path);
        QCOMPARE(recorder.texts(MessageKind::Info).size(), infos);
        if (infos) {
            QCOMPARE(recorder.texts(MessageKind::Info).first(),
                     QStringLiteral("没有找到计算器程序，请安装 gnome-calculator 或 galculator"));
        } else {
            // QTRY waits, because the script may run after trigger has returned.
            QTRY_VERIFY(QFile::exists(started));
        }
    }

    void backupFolderMissingIsReported()
    {
        TempProgramFolder folder;
        CurrentUser = userNamed(QStringLiteral("系统管理员"), kRoleAdmin);
        MessageRecorder recorder;
        TfrmMain main;
        main.menuAction(QStringLiteral("mniBackupFolder"))->trigger();
        // Before the folder exists the entry opens nothing; after mkpath the same entry opens the
        // folder.
        QCOMPARE(recorder.texts(MessageKind::Info), QStringList{QStringLiteral("尚未备份，目录不存在！")});
        QVERIFY(QDir().mkpath(BackupFolder()));
        main.menuAction(QStringLiteral("mniBackupFolder"))->trigger();
        QCOMPARE(g_opened, QStringList{BackupFolder()});
        // BackupFolder lies under HOME, which outlives each TempProgramFolder. It is removed here
        // so later counts of backup files stay exact.
        QDir(BackupFolder()).removeRecursively();
    }

    // "还原数据" shows the one restore window; the hidden "远程连接" entry
    // still leads to its dialog.
    void restoreAndRemoteEntriesOpenTheirWindows()
    {
        TempProgramFolder folder;
        CurrentUser = userNamed(QStringLiteral("系统管理员"), kRoleAdmin);
        TfrmMain main;
        QAction* restore = main.menuAction(QStringLiteral("mniRestoreDB"));
        QVERIFY(restore->isEnabled());
        restore->trigger();
        auto* window = main.findChild<TfrmRestoreDB*>();
        QVERIFY(window && window->isVisible());
        window->close();
        // Closing and triggering again shows the same TfrmRestoreDB; no second window is made.
        restore->trigger();
        QCOMPARE(main.findChildren<TfrmRestoreDB*>().size(), 1);
        QVERIFY(window->isVisible());

        QVERIFY(main.menuAction(QStringLiteral("mniSqlServer"))->isVisible());
        // Called directly with index 1, which the test expects to open a TfrmSqlServer as a child
        // of the main window.
        main.mniMainClick(1);
        auto* remote = main.findChild<TfrmSqlServer*>();
        QVERIFY(remote && remote->isVisible());
    }

    // Closing hides every window at once; the backup follows once the
    // windows are gone, and a backup that cannot be made is silent.
    void closingBacksUpAfterTheWindowsAreGone_data()
    {
        QTest::addColumn<bool>("folderCreatable");
        QTest::newRow("backup folder can be made") << true;
        QTest::newRow("backup folder cannot be made") << false;
    }
    void closingBacksUpAfterTheWindowsAreGone()
    {
        QFETCH(bool, folderCreatable);
        TempProgramFolder folder;
        CurrentUser = userNamed(QStringLiteral("系统管理员"), kRoleAdmin);
        MessageRecorder recorder;
        const QByteArray home = qgetenv("HOME");
        // A plain file under m_home. In the second row HOME points at it, so no folder can be made
        // beneath it; HOME is put back at the end.
        QFile blocker(m_home.path() + QStringLiteral("/not-a-folder"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        if (!folderCreatable)
            qputenv("HOME", blocker.fileName().toUtf8());

        // Built on the heap and deleted before BackUpOnClose runs, so the backup is tested with
        // the windows really destroyed and not only hidden.
        auto* main = new TfrmMain;
        main->show();
        main->menuAction(QStringLiteral("mniRestoreDB"))->trigger();
        auto* window = main->findChild<TfrmRestoreDB*>();
        QSignalSpy closed(main, &TfrmMain::closed);
        // close() returning true means the close was accepted. By then closed has fired once, and
        // both the main window and the restore window it made are hidden.
        QVERIFY(main->close());
        QCOMPARE(closed.count(), 1);
        QVERIFY(!main->isVisible());
        QVERIFY(!window->isVisible());
        delete main;

        // BackUpOnClose returns whether a backup was written, which here equals whether the folder
        // could be made, and neither outcome may leave a message.
        QCOMPARE(BackUpOnClose(), folderCreatable);
        QVERIFY(recorder.isEmpty());
        const QStringList made = QDir(BackupFolder()).entryList(QDir::Files);
        // The first row yields one file. In the second row BackupFolder lies beneath a file and
        // lists nothing.
        QCOMPARE(made.size(), folderCreatable ? 1 : 0);
        // A server's data is dumped by pg_dump; the file's is copied.
        if (folderCreatable)
            QVERIFY(
                made.value(0).endsWith(TestServer::Wanted() ? QStringLiteral(".dump") : QStringLiteral(".bak")));
        QDir(BackupFolder()).removeRecursively();
        qputenv("HOME", home);
    }

    void desktopShortcutIsReplacedNotDuplicated()
    {
        TempProgramFolder folder;
        CurrentUser = userNamed(QStringLiteral("系统管理员"), kRoleAdmin);
        TfrmMain main;
        main.menuAction(QStringLiteral("mniShortcut"))->trigger();
        // Triggered twice on purpose: the second run must overwrite the first file.
        main.menuAction(QStringLiteral("mniShortcut"))->trigger();
        const QString path = DesktopShortcutPath();
        QVERIFY(path.endsWith(QStringLiteral("/Tallyquill V2018.desktop")));
        // The whole folder is listed, so any second file, whatever its name, fails the check.
        const QStringList files = QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files);
        QCOMPARE(files, QStringList{QFileInfo(path).fileName()});
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll());
        QVERIFY(text.contains(QStringLiteral("Name=Tallyquill V2018")));
        // The Exec line must start with the quoted path of the running test binary, which is the
        // program the shortcut launches.
        QVERIFY(text.contains(QStringLiteral("Exec=\"") + QCoreApplication::applicationFilePath()));
    }

    void interfaceTextsReachMenusAndTabsButNotTheStatusBar()
    {
        TempProgramFolder folder;
        CurrentUser = userNamed(QStringLiteral("系统管理员"), kRoleAdmin);
        // Each pair becomes a tb_Translate row mapping an old text to a new one, written before
        // the window is built. The menu entry, the menu title and the tab take their new texts.
        // The mode panel keeps its own text even though both mode texts have a row.
        for (const auto& [from, to] : {std::pair{"学生信息", "学员信息"}, std::pair{"收据编辑", "开票"},
                                       std::pair{"联网方式: 单机版", "x"}, std::pair{"联网方式: 网络版", "y"},
                                       std::pair{"基础资料", "资料"}})
            QVERIFY(ExecSql(QStringLiteral("insert into tb_Translate (OldValue, NewValue) values (?, ?)"),
                            {QString::fromUtf8(from), QString::fromUtf8(to)}));
        TfrmMain main;
        QCOMPARE(main.menuAction(QStringLiteral("mniStudent"))->text(), QStringLiteral("学员信息"));
        QCOMPARE(main.findChild<QMenu*>(QStringLiteral("mniBaseData"))->title(), QStringLiteral("资料"));
        QCOMPARE(main.findChild<QTabWidget*>(QStringLiteral("pcMain"))->tabText(0), QStringLiteral("开票"));
        QCOMPARE(main.findChild<QLabel*>(QStringLiteral("pnlMode"))->text(), modeText());
    }

    // A button caption replaced in the interface-text editor shows after the
    // next start, in the windows that apply the texts (students, charge
    // items, the editor's tab).
    void aReplacedButtonCaptionShowsAfterRestart()
    {
        TempProgramFolder folder;
        CurrentUser = userNamed(QStringLiteral("超级管理员"), kRoleAdmin);
        MessageRecorder recorder;
        {
            // This first window adds two replacements through frmTranslate and is destroyed at the
            // end of the block. The second TfrmMain below then reads them as a new start would.
            TfrmMain main;
            main.show();
            main.menuAction(QStringLiteral("mniTranslate"))->trigger();
            auto* editor = main.findChild<QWidget*>(QStringLiteral("frmTranslate"));
            QVERIFY(editor && editor->isVisible());
            for (const auto& [from, to] : {std::pair{"导入", "载入"}, std::pair{"仅保存收据", "保存"}}) {
                auto* oldValue = editor->findChild<QLineEdit*>(QStringLiteral("edtOldValue"));
                auto* newValue = editor->findChild<QLineEdit*>(QStringLiteral("edtNewValue"));
                // Both fields are cleared before each pair, and lblMsgAdd must report success
                // before the next pair is entered.
                oldValue->clear();
                newValue->clear();
                // Chinese arrives as an input method sends it.
                for (const QChar c : QString::fromUtf8(from))
                    QTest::sendKeyEvent(QTest::Click, oldValue, Qt::Key_unknown, QString(c), Qt::NoModifier);
                for (const QChar c : QString::fromUtf8(to))
                    QTest::sendKeyEvent(QTest::Click, newValue, Qt::Key_unknown, QString(c), Qt::NoModifier);
                QTest::mouseClick(editor->findChild<QPushButton*>(QStringLiteral("btnAdd")), Qt::LeftButton);
                QCOMPARE(editor->findChild<QLabel*>(QStringLiteral("lblMsgAdd"))->text(),
                         QStringLiteral("提示: 增加成功"));
            }
        }
        TfrmMain main; // the next start
        main.show();
        // The editor's save button shows its replaced caption 保存 as soon as the window is shown.
        QCOMPARE(main.editor()->findChild<QPushButton*>(QStringLiteral("btnSave"))->text(), QStringLiteral("保存"));
        for (const char* entry : {"mniStudent", "mniProduct"}) {
            main.menuAction(QString::fromLatin1(entry))->trigger();
            // A modal window is taken from activeModalWidget. Otherwise the loop picks a visible
            // top-level child that has btnImport, so either kind of window is found.
            QWidget* window = QApplication::activeModalWidget();
            for (QWidget* w : main.findChildren<QWidget*>()) {
                if (w->isWindow() && w->isVisible() && w->findChild<QPushButton*>(QStringLiteral("btnImport")))
                    window = w;
            }
            QVERIFY2(window, entry);
            QCOMPARE(window->findChild<QPushButton*>(QStringLiteral("btnImport"))->text(), QStringLiteral("载入"));
            // 导出 had no replacement and keeps its caption, so only the listed texts change.
            QCOMPARE(window->findChild<QPushButton*>(QStringLiteral("btnExport"))->text(), QStringLiteral("导出"));
            window->close();
        }
        QVERIFY(recorder.isEmpty());
    }

    void editorAndNumberingDialogWorkTogether()
    {
        TempProgramFolder folder;
        CurrentUser = userNamed(QStringLiteral("系统管理员"), kRoleAdmin);
        MessageRecorder recorder;
        TfrmMain main;
        main.show();
        TfrmEdit* editor = main.editor();
        QVERIFY(editor);
        // The editor lives on the tsEdit page and starts with the number that NewReceiptNo()
        // gives.
        QCOMPARE(editor->parentWidget(), main.findChild<QWidget*>(QStringLiteral("tsEdit")));
        auto* number = editor->findChild<QLineEdit*>(QStringLiteral("edtReceiptNo"));
        QCOMPARE(number->text(), NewReceiptNo());

        // "收据编号" opens the numbering dialog; storing a scheme shows the new
        // number in the editor.
        main.menuAction(QStringLiteral("mniReceiptNo"))->trigger();
        auto* dialog = main.findChild<TfrmReceiptNo*>();
        QVERIFY(dialog && dialog->isVisible());
        auto* counter = dialog->findChild<QLineEdit*>(QStringLiteral("edtBeginNum"));
        counter->clear();
        QTest::keyClicks(counter, QStringLiteral("0500"));
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("btnSave")), Qt::LeftButton);
        // Storing 0500 as the begin number shows in the editor at once. The editor's number must
        // end in 0500 and match what NewReceiptNo() now returns.
        QVERIFY(number->text().endsWith(QStringLiteral("0500")));
        QCOMPARE(number->text(), NewReceiptNo());

        // While a stored receipt is corrected the scheme cannot change.
        ReceiptDraft draft;
        draft.main.ReceiptNO = NewReceiptNo();
        draft.main.ReceiptDate = QStringLiteral("2026-01-02 03:04:05");
        draft.main.Total = QStringLiteral("10.00");
        draft.lines << ReceiptLine{
            QStringLiteral("A"),     QStringLiteral("学费"),  QString(), QStringLiteral("1"),
            QStringLiteral("10.00"), QStringLiteral("10.00"), QString()};
        // The receipt is stored through ReceiptStore directly, bypassing the editor, and then
        // opened in the editor for correction.
        const SaveOutcome saved = ReceiptStore::SaveNewReceipt(draft, CurrentUser);
        QVERIFY2(saved.ok, qPrintable(saved.error));
        QVERIFY(editor->OpenReceipt(saved.receiptNo));
        // Opening the stored receipt disables mniReceiptNo, and EndEdit enables it again.
        QVERIFY(!main.menuAction(QStringLiteral("mniReceiptNo"))->isEnabled());
        editor->EndEdit();
        QVERIFY(main.menuAction(QStringLiteral("mniReceiptNo"))->isEnabled());
    }

    void menuEntriesOpenOneWindowEach_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("caption");
        QTest::newRow("user management") << "mniUser"
                                         << "用户管理";
        QTest::newRow("password change") << "mniEditPassword"
                                         << "修改密码";
        QTest::newRow("interface texts") << "mniTranslate"
                                         << "改变软件界面文字";
        QTest::newRow("help") << "mniHelp"
                              << "使用说明";
    }
    void menuEntriesOpenOneWindowEach()
    {
        QFETCH(QString, entry);
        QFETCH(QString, caption);
        TempProgramFolder folder;
        CurrentUser = userNamed(QStringLiteral("超级管理员"), kRoleAdmin);
        TfrmMain main;
        QAction* action = main.menuAction(entry);
        QVERIFY(action->isEnabled());
        // Windows are found by title among the main window's children, so each window must be
        // parented to the main window to be seen here.
        auto opened = [&] {
            QList<QWidget*> out;
            for (QWidget* w : main.findChildren<QWidget*>()) {
                if (w->isWindow() && w->windowTitle() == caption)
                    out << w;
            }
            return out;
        };
        QVERIFY(opened().isEmpty()); // made on first use only
        action->trigger();
        QCOMPARE(opened().size(), 1);
        QWidget* window = opened().first();
        QVERIFY(window->isVisible());
        // Each window must be non-modal. After it is closed, a second trigger must show that same
        // object again.
        QVERIFY(!window->isModal());
        window->close();
        action->trigger();
        QCOMPARE(opened(), QList<QWidget*>{window});
        QVERIFY(window->isVisible());
    }

    // A school added in 基础资料 → 学校信息 refills the editor's box of
    // schools; the school being typed for the receipt stays, whether it is
    // in the list or not, and so do the other boxes.
    void aLookupRefillKeepsTheEditorsText_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("a school of the list") << "实验小学";
        QTest::newRow("a school typed by hand") << "外校";
        QTest::newRow("nothing") << "";
    }
    void aLookupRefillKeepsTheEditorsText()
    {
        QFETCH(QString, typed);
        TempProgramFolder folder;
        CurrentUser = userNamed(QStringLiteral("系统管理员"), kRoleAdmin);
        QVERIFY(ExecSql(QStringLiteral("insert into tb_School (Name) values ('第一中学'), ('实验小学')")));
        QVERIFY(ExecSql(QStringLiteral("insert into tb_Paytype (Name) values ('现金'), ('微信')")));
        MessageRecorder recorder;
        TfrmMain main;
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        TfrmEdit* editor = main.editor();
        auto* school = editor->findChild<QComboBox*>(QStringLiteral("cbbSchool"));
        auto* paytype = editor->findChild<QComboBox*>(QStringLiteral("cbbPaytype"));
        // The school box is emptied with select-all and Delete, then filled character by
        // character, so its text is typed, not chosen. The pay type, by contrast, is picked from
        // the list.
        QTest::mouseClick(school, Qt::LeftButton);
        school->lineEdit()->selectAll();
        QTest::keyClick(school, Qt::Key_Delete);
        for (const QChar c : typed)
            QTest::sendKeyEvent(QTest::Click, school, Qt::Key_unknown, QString(c), Qt::NoModifier);
        QCOMPARE(school->currentText(), typed);
        paytype->setCurrentIndex(paytype->findText(QStringLiteral("微信")));

        main.menuAction(QStringLiteral("mniSchool"))->trigger();
        QWidget* list = main.findChild<QWidget*>(QStringLiteral("frmSchool"));
        QVERIFY(list && list->isVisible());
        for (const QChar c : QStringLiteral("阿城小学"))
            QTest::sendKeyEvent(QTest::Click, list->findChild<QLineEdit*>(QStringLiteral("edtName")),
                                Qt::Key_unknown, QString(c), Qt::NoModifier);
        QTest::mouseClick(list->findChild<QPushButton*>(QStringLiteral("btnAdd")), Qt::LeftButton);
        QCOMPARE(list->findChild<QLabel*>(QStringLiteral("lblMsg"))->text(), QStringLiteral("提示: 增加成功"));
        QCOMPARE(school->count(), 3); // the new school is offered
        // The new school is expected at index 0, ahead of the two schools inserted before it.
        QCOMPARE(school->itemText(0), QStringLiteral("阿城小学"));
        QCOMPARE(school->currentText(), typed);
        QCOMPARE(paytype->currentText(), QStringLiteral("微信"));
        QVERIFY(recorder.isEmpty());
    }

    // What prints on every receipt (header, logo, QR code) and the
    // interface texts are for administrators: an ordinary user gets the
    // role message and no window.
    void anOrdinaryUserIsRefusedWhatEveryReceiptCarries_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("message");
        const QString receipts = QStringLiteral("只有管理员才能修改收据的抬头、Logo和二维码");
        QTest::newRow("header") << "mniSetting" << "frmSetting" << receipts;
        QTest::newRow("logo") << "mniLogo" << "frmLogo" << receipts;
        QTest::newRow("QR code") << "mniQRCode" << "frmQRCode" << receipts;
        QTest::newRow("interface texts") << "mniTranslate" << "frmTranslate"
                                         << QStringLiteral("只有管理员才能修改软件界面文字");
    }
    void anOrdinaryUserIsRefusedWhatEveryReceiptCarries()
    {
        QFETCH(QString, entry);
        QFETCH(QString, window);
        QFETCH(QString, message);
        TempProgramFolder folder;
        MessageRecorder recorder;
        {
            CurrentUser = userNamed(QStringLiteral("前台"), kRoleUser);
            TfrmMain main;
            // The entry is visible and enabled for an ordinary user, so the refusal happens when
            // it is triggered, not by hiding the entry.
            QAction* action = main.menuAction(entry);
            QVERIFY(action->isVisible() && action->isEnabled());
            action->trigger();
            QCOMPARE(recorder.texts(MessageKind::Info), QStringList{message});
            // No widget with the window's object name exists, so the window was never made, not
            // just left hidden.
            QVERIFY(!main.findChild<QWidget*>(window));
        }
        recorder.clear();
        CurrentUser = userNamed(QStringLiteral("系统管理员"), kRoleAdmin);
        TfrmMain main;
        // The same entry then opens its window for 系统管理员 without any message.
        main.menuAction(entry)->trigger();
        QVERIFY(recorder.isEmpty());
        auto* shown = main.findChild<QWidget*>(window);
        QVERIFY(shown && shown->isVisible());
    }

    // "打印机校准" in the system menu: the calibration for the paper of the
    // chosen template (A4 when there is none).
    void printerCalibrationFromTheMenu_data()
    {
        QTest::addColumn<bool>("formChosen");
        QTest::addColumn<QPointF>("markB");
        QTest::newRow("no template: A4") << false << QPointF(190, 277);
        QTest::newRow("a pre-printed form chosen") << true << QPointF(221, 73);
    }
    void printerCalibrationFromTheMenu()
    {
        QFETCH(bool, formChosen);
        QFETCH(QPointF, markB);
        TempProgramFolder folder;
        CurrentUser = userNamed(QStringLiteral("系统管理员"), kRoleAdmin);
        if (formChosen) {
            QVERIFY(QDir().mkpath(ReceiptPrint::TemplateFolder()));
            // Only the second row writes a template. Its page size gives markB (221, 73), against
            // (190, 277) for the A4 paper used when no template is chosen.
            QVERIFY(WriteFileBytes(
                ReceiptPrint::TemplateFile(QStringLiteral("套打")),
                "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<TfrxReport><TfrxReportPage Name=\"Page1\" "
                "PaperWidth=\"241\" PaperHeight=\"93,1\" PaperSize=\"256\"/></TfrxReport>\n"));
        }
        TfrmMain main;
        // The template list is reloaded after the file is written and the window is built, so the
        // calibration sees the new template.
        ReceiptPrint::Templates().load();
        QAction* entry = main.menuAction(QStringLiteral("mniCalibrate"));
        QVERIFY(entry && entry->isVisible());
        QCOMPARE(entry->text(), QStringLiteral("打印机校准"));
        QPointF shown(-1, -1);
        // The calibration dialog runs modally inside trigger. This zero-delay timer fires in the
        // dialog's event loop, reads the B mark and accepts, which lets trigger return. If some
        // other modal is active it does nothing, shown stays (-1, -1), and the compare fails.
        QTimer::singleShot(0, [&shown] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog || dialog->objectName() != QStringLiteral("frmCalibration"))
                return;
            shown = QPointF(dialog->findChild<QDoubleSpinBox*>(QStringLiteral("edtMarkBX"))->value(),
                            dialog->findChild<QDoubleSpinBox*>(QStringLiteral("edtMarkBY"))->value());
            dialog->accept();
        });
        entry->trigger();
        QCOMPARE(shown, markB);
    }

    void quickPickFlagDefaultsOn()
    {
        TempProgramFolder folder;
        CurrentUser = userNamed(QStringLiteral("系统管理员"), kRoleAdmin);
        {
            TfrmMain main;
            // With ShowSgProduct unset, the flag reads on once a window is built. After false is
            // written, a new window must read it off.
            QVERIFY(QuickPickFlag());
        }
        QVERIFY(WriteIniBool("Main", "ShowSgProduct", false, kConfigIni));
        TfrmMain main;
        QVERIFY(!QuickPickFlag());
    }

    // Runs last: ending the program ends every event loop of this test.
    // A restore ends it at once, without the close handler (no backup).
    void restoreEndsTheProgram()
    {
        TempProgramFolder folder;
        CurrentUser = userNamed(QStringLiteral("系统管理员"), kRoleAdmin);
        TfrmMain main;
        main.show();
        main.menuAction(QStringLiteral("mniRestoreDB"))->trigger();
        main.menuAction(QStringLiteral("mniRestoreDB"))->trigger();
        auto* window = main.findChild<TfrmRestoreDB*>();
        QSignalSpy closed(&main, &TfrmMain::closed);
        QEventLoop loop;
        // The signal is emitted from a timer inside the local loop. The program's exit then
        // returns loop.exec with 0, before the 10-second timer can fire.
        QTimer::singleShot(0, window, [window] { Q_EMIT window->databaseRestored(); });
        QTimer::singleShot(10000, &loop, [&loop] { loop.exit(1); });
        QCOMPARE(loop.exec(), 0); // 1 when nothing ended it
        QCOMPARE(closed.count(), 0);
    }
};

QTEST_MAIN(TestMainFrm)
#include "tst_mainfrm.moc"
