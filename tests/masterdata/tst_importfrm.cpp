#include "ImportFixture.h"
#include "WidgetTestSupport.h"
#include "WindowFixture.h"

#include "core/Shell.h"
#include "data/ProgramFolder.h"
#include "data/Records.h"
#include "data/SqlHelpers.h"
#include "grid/DataGrid.h"
#include "grid/GridModel.h"
#include "masterdata/ImportProductFrm.h"
#include "masterdata/ImportSheetModel.h"
#include "masterdata/ImportStudentFrm.h"
#include "masterdata/StudentFrm.h"

#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

class TestImportFrm : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void loadAndImportTwice();
    void titleRowWithTheBoxOff();
    void correctedCellsAreImported();
    void nothingLoaded();
    void productsWithTheirOwnRule();
    void badRowsAreMarkedAndReportedByTheirSpreadsheetRow_data();
    void badRowsAreMarkedAndReportedByTheirSpreadsheetRow();
    void ownerGridIsRebound();
    void unreadableFilesChangeNothing_data();
    void unreadableFilesChangeNothing();
    void workbooksFromOtherPrograms_data();
    void workbooksFromOtherPrograms();
    void openPathShowsTheTemplates();
    void shippedTemplates();
    void firstRowUnlikeTheTitlesIsAskedAbout_data();
    void firstRowUnlikeTheTitlesIsAskedAbout();
    void columnsFitTheirContent();

private:
    QString writeStudents(const QString& name, int count);

    std::unique_ptr<TempProgramFolder> m_folder;
    std::unique_ptr<MessageRecorder> m_messages;
};

namespace {

void select(QWidget* w)
{
    QTest::mouseClick(child<QToolButton>(w, "btnSelect"), Qt::LeftButton);
}

void import(QWidget* w)
{
    QTest::mouseClick(child<QPushButton>(w, "btnImport"), Qt::LeftButton);
}

QStringList names()
{
    return QueryToStrings(QStringLiteral("select StudentName from tb_Student order by Id"));
}

QString g_opened;

} // namespace

void TestImportFrm::init()
{
    m_folder = std::make_unique<TempProgramFolder>();
    m_messages = std::make_unique<MessageRecorder>();
    QVERIFY(m_folder->isValid());
    CurrentUser.Power = kRoleAdmin;
}

void TestImportFrm::cleanup()
{
    SetShellOpener(nullptr);
    m_messages.reset();
    m_folder.reset();
}

QString TestImportFrm::writeStudents(const QString& name, int count)
{
    QList<QStringList> rows = {{"学校信息", "班级信息", "学生姓名", "学生电话", "身份证号", "现住地址",
                                "上课内容", "上课老师", "上课时间", "上课地点"}};
    for (int i = 1; i <= count; ++i)
        rows << QStringList{"一中", "一班", QStringLiteral("学生%1").arg(i), "", "", "", "", "", "", ""};
    const QString path = m_folder->path() + name;
    if (!WriteWorkbook(path, TextRows(rows)))
        return QString();
    return path;
}

void TestImportFrm::loadAndImportTwice()
{
    const QString path = writeStudents(QStringLiteral("五个学生.xls"), 5);
    QVERIFY(!path.isEmpty());
    TfrmImportStudent w(nullptr);
    w.show();
    QCOMPARE(message(&w), QStringLiteral("导入结果: 总数: 0"));
    QVERIFY(child<QCheckBox>(&w, "chkFirstTitle")->isChecked());
    m_messages->fileAnswers << path;
    select(&w);
    QCOMPARE(child<QLineEdit>(&w, "edtExcel")->text(), path);
    QCOMPARE(message(&w), QStringLiteral("总数：5"));
    QAbstractItemModel* sg = child<QTableView>(&w, "sg")->model();
    QCOMPARE(sg->rowCount(), 5);
    QCOMPARE(sg->columnCount(), 11);
    QCOMPARE(sg->headerData(0, Qt::Horizontal).toString(), QStringLiteral("行号"));
    QCOMPARE(sg->headerData(3, Qt::Horizontal).toString(), QStringLiteral("学生姓名"));
    QCOMPARE(sg->index(4, 0).data().toInt(), 6); // the spreadsheet's row: the titles are row 1
    QCOMPARE(sg->index(4, 3).data().toString(), QStringLiteral("学生5"));
    SaveScreenshot(&w, QStringLiteral("frmImportStudent"));

    import(&w);
    QCOMPARE(message(&w), QStringLiteral("导入结果: 总数 5，成功 5，重复 0"));
    import(&w);
    QCOMPARE(message(&w), QStringLiteral("导入结果: 总数 5，成功 0，重复 5"));
    QCOMPARE(names().size(), 5);
    QVERIFY(m_messages->isEmpty());
}

void TestImportFrm::titleRowWithTheBoxOff()
{
    TfrmImportStudent w(nullptr);
    m_messages->fileAnswers << writeStudents(QStringLiteral("a.xls"), 5);
    select(&w);
    child<QCheckBox>(&w, "chkFirstTitle")->setChecked(false);
    import(&w);
    QCOMPARE(message(&w), QStringLiteral("导入结果: 总数 5，成功 6，重复 0"));
    QCOMPARE(names().first(), QStringLiteral("学生姓名"));
}

void TestImportFrm::correctedCellsAreImported()
{
    TfrmImportStudent w(nullptr);
    w.show();
    m_messages->fileAnswers << writeStudents(QStringLiteral("a.xls"), 3);
    select(&w);
    QTableView* sg = child<QTableView>(&w, "sg");
    // A user's correction: the cell typed over, the editor still open.
    const QModelIndex cell = sg->model()->index(1, 3);
    sg->setCurrentIndex(cell);
    sg->edit(cell);
    auto* editor = sg->viewport()->findChild<QLineEdit*>();
    QVERIFY(editor);
    editor->setText(QStringLiteral("王小明"));
    sg->model()->setData(sg->model()->index(2, 3), QStringLiteral("  "));
    QCOMPARE(sg->model()->index(2, 1).data(Qt::BackgroundRole).isValid(), true); // marked at once
    import(&w);
    QCOMPARE(message(&w), QStringLiteral("导入结果: 总数 3，成功 2，重复 0，失败 1"));
    QCOMPARE(m_messages->texts(MessageKind::Error),
             QStringList{QStringLiteral("以下行未能导入：\n学生姓名为空（1 行）：第4行")});
    QCOMPARE(names(), (QStringList{"学生1", "王小明"}));
}

void TestImportFrm::nothingLoaded()
{
    TfrmImportStudent w(nullptr);
    import(&w);
    QCOMPARE(message(&w), QStringLiteral("导入结果: 总数 0，成功 0，重复 0"));
    child<QCheckBox>(&w, "chkFirstTitle")->setChecked(false);
    import(&w);
    QCOMPARE(message(&w), QStringLiteral("导入结果: 总数 0，成功 0，重复 0"));
    // A cancelled file dialog changes nothing.
    select(&w);
    QVERIFY(child<QLineEdit>(&w, "edtExcel")->text().isEmpty());
    QVERIFY(names().isEmpty());
}

void TestImportFrm::productsWithTheirOwnRule()
{
    QVERIFY(ExecSql(QStringLiteral("insert into tb_Product (Code, Name, Price) values ('GQ', '钢琴课', 1)")));
    const QString path = m_folder->path() + QStringLiteral("项目.xls");
    QList<QList<QVariant>> rows = TextRows({{"收费编号", "收费名称", "单位", "单价", "备注"},
                                            {"GQ", "钢琴课", "课时", "120", ""},
                                            {"GQ2", "钢琴课", "课时", "150", ""},
                                            {"WD", "舞蹈课", "学期", "", "寒假"},
                                            {"SF", "书法课", "学期", "免费", ""}});
    rows << QList<QVariant>{"MS", "美术课", "次", 80.5, ""};
    QVERIFY(WriteWorkbook(path, rows));
    TfrmImportProduct w(nullptr);
    QCOMPARE(w.windowTitle(), QStringLiteral("批量导入收费项目"));
    m_messages->fileAnswers << path;
    select(&w);
    import(&w);
    QCOMPARE(message(&w), QStringLiteral("导入结果: 总数 5，成功 3，重复 1，失败 1"));
    QCOMPARE(m_messages->texts(MessageKind::Error),
             QStringList{QStringLiteral("以下行未能导入：\n单价不是数字（1 行）：第5行“免费”")});
    m_messages->clear();
    QCOMPARE(QueryToStrings(QStringLiteral("select Code || ':' || Price from tb_Product order by Id")),
             (QStringList{"GQ:1", "GQ2:150", "WD:0", "MS:80.5"}));
}

// Workbooks as an office keeps them, with a row without a name, a price
// below zero, a price that is no number and a row given twice. The preview
// marks the rows that will be refused before anything is imported; the
// report names each refused row once, under its reason, by the row number
// the spreadsheet shows (the titles are row 1).
void TestImportFrm::badRowsAreMarkedAndReportedByTheirSpreadsheetRow_data()
{
    QTest::addColumn<bool>("products");
    QTest::addColumn<QString>("file");
    QTest::newRow("students .xls") << false << "学生.xls";
    QTest::newRow("students .xlsx") << false << "学生.xlsx";
    QTest::newRow("charge items .xls") << true << "项目.xls";
    QTest::newRow("charge items .xlsx") << true << "项目.xlsx";
}

void TestImportFrm::badRowsAreMarkedAndReportedByTheirSpreadsheetRow()
{
    QFETCH(bool, products);
    QFETCH(QString, file);
    QList<QStringList> rows;
    QList<int> bad; // rows of the preview (the spreadsheet's row minus 2)
    QString report;
    QString result;
    if (products) {
        rows = {{"收费编号", "收费名称", "单位", "单价", "备注"},
                {"GQ", "钢琴课", "课时", "120", ""},       // row 2
                {"WD", "", "课时", "80", ""},              // row 3: no name
                {"SF", "书法课", "学期", "-5", ""},        // row 4: below zero
                {"MS", "美术课", "次", "八十", ""},        // row 5: no number
                {"GQ", "钢琴课", "课时", "120", ""},       // row 6: again
                {"YY", "英语课", "次", "-12.5", "寒假"},   // row 7: below zero
                {"", "  ", "", "", ""}};                   // row 8: nothing
        bad = {1, 2, 3, 5, 6};
        report = QStringLiteral("以下行未能导入：\n收费名称为空（2 行）：第3行、第8行\n"
                                "单价不能为负数（2 行）：第4行“-5”、第7行“-12.5”\n"
                                "单价不是数字（1 行）：第5行“八十”");
        result = QStringLiteral("导入结果: 总数 7，成功 1，重复 1，失败 5");
    } else {
        const QStringList titles = {"学校信息", "班级信息", "学生姓名", "学生电话", "身份证号",
                                    "现住地址", "上课内容", "上课老师", "上课时间", "上课地点"};
        rows = {titles,
                {"一中", "一班", "张三", "", "", "", "", "", "", ""},  // row 2
                {"一中", "一班", "", "139", "", "", "", "", "", ""},   // row 3: no name
                {"一中", "二班", "李四", "", "", "", "", "", "", ""},  // row 4
                {"一中", "一班", "张三", "", "", "", "", "", "", ""},  // row 5: again
                {"一中", "三班", " ", "", "", "", "", "", "", ""}};    // row 6: no name
        bad = {1, 4};
        report = QStringLiteral("以下行未能导入：\n学生姓名为空（2 行）：第3行、第6行");
        result = QStringLiteral("导入结果: 总数 5，成功 2，重复 1，失败 2");
    }
    const QString path = m_folder->path() + file;
    QVERIFY(WriteWorkbook(path, TextRows(rows)));
    std::unique_ptr<TfrmImport> w;
    if (products)
        w = std::make_unique<TfrmImportProduct>(nullptr);
    else
        w = std::make_unique<TfrmImportStudent>(nullptr);
    w->resize(982, 655);
    w->show();
    m_messages->fileAnswers << path;
    select(w.get());
    QCOMPARE(message(w.get()), QStringLiteral("总数：%1，其中 %2 行有问题（标红，不会导入，可先在表格中改正）")
                                   .arg(rows.size() - 1)
                                   .arg(bad.size()));
    QAbstractItemModel* sg = child<QTableView>(w.get(), "sg")->model();
    for (int r = 0; r < sg->rowCount(); ++r) {
        QCOMPARE(sg->index(r, 0).data().toInt(), r + 2);
        QCOMPARE(sg->index(r, 1).data(Qt::BackgroundRole).isValid(), bad.contains(r));
        QCOMPARE(sg->index(r, 0).data(Qt::ToolTipRole).toString().startsWith(QStringLiteral("不会导入：")),
                 bad.contains(r));
    }
    SaveScreenshot(w.get(), QStringLiteral("import-marked-") + QFileInfo(file).completeBaseName());
    import(w.get());
    QCOMPARE(message(w.get()), result);
    QCOMPARE(m_messages->texts(MessageKind::Error), QStringList{report});
    m_messages->clear();

    // A bad row corrected in the grid is no longer marked, and goes in.
    const QModelIndex fix = sg->index(bad.first(), products ? 2 : 3);
    QVERIFY(sg->setData(fix, QStringLiteral("改正后"), Qt::EditRole));
    QVERIFY(!sg->index(bad.first(), 1).data(Qt::BackgroundRole).isValid());
    import(w.get());
    QCOMPARE(m_messages->texts(MessageKind::Error).size(), 1);
    QVERIFY(!m_messages->texts(MessageKind::Error).first().contains(QStringLiteral("第3行")));
    m_messages->clear();
}

void TestImportFrm::ownerGridIsRebound()
{
    TfrmStudent owner;
    owner.show();
    QTRY_VERIFY_WITH_TIMEOUT(!owner.grid()->view()->isBinding(), 10000);
    QTest::mouseClick(child<QPushButton>(&owner, "btnImport"), Qt::LeftButton);
    TfrmImportStudent* w = owner.importWindow();
    m_messages->fileAnswers << writeStudents(QStringLiteral("a.xls"), 4);
    select(w);
    import(w);
    QTRY_COMPARE_WITH_TIMEOUT(owner.grid()->model()->rowCount(), 4, 10000);
}

void TestImportFrm::unreadableFilesChangeNothing_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("empty file") << "empty";
    QTest::newRow("truncated workbook") << "truncated";
    // A text table named .xls is read as the table it is; a picture is not.
    QTest::newRow("picture renamed to .xls") << "renamed";
    QTest::newRow("missing file") << "missing";
    QTest::newRow("damaged: FAT loop") << "ministream-fat-loop-256k.xls";
    QTest::newRow("damaged: 168M rows claimed") << "readCells-168M-rows-0-cols.xls";
    QTest::newRow("damaged: SST skip") << "parse-SST-wild-read-SEGV.xls";
}

// A file that cannot be read gives one clear message; the grid keeps the
// workbook loaded before and nothing reaches the database.
void TestImportFrm::unreadableFilesChangeNothing()
{
    QFETCH(QString, kind);
    const QString good = writeStudents(QStringLiteral("good.xls"), 2);
    QString bad = m_folder->path() + QStringLiteral("bad.xls");
    QFile file(bad);
    if (kind == QLatin1String("empty") || kind == QLatin1String("renamed") ||
        kind == QLatin1String("truncated")) {
        QVERIFY(file.open(QIODevice::WriteOnly));
        if (kind == QLatin1String("renamed"))
            file.write(QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x10", 20) + QByteArray(200, '\0'));
        if (kind == QLatin1String("truncated")) {
            QFile whole(good);
            QVERIFY(whole.open(QIODevice::ReadOnly));
            file.write(whole.read(whole.size() / 2));
        }
        file.close();
    } else if (kind != QLatin1String("missing")) {
        bad = QStringLiteral(TQ_SOURCE_DIR "/tests/fixtures/xls-damaged/") + kind;
        QVERIFY(QFile::exists(bad));
    }
    TfrmImportStudent w(nullptr);
    m_messages->fileAnswers << good << bad;
    select(&w);
    select(&w);
    const QStringList errors = m_messages->texts(MessageKind::Error);
    QCOMPARE(errors.size(), 1);
    QVERIFY2(!errors.first().isEmpty(), qPrintable(errors.first()));
    QCOMPARE(child<QLineEdit>(&w, "edtExcel")->text(), good);
    QCOMPARE(message(&w), QStringLiteral("总数：2"));
    QCOMPARE(w.sheet()->total(), 2);
    QVERIFY(names().isEmpty());
    m_messages->clear();
}

void TestImportFrm::workbooksFromOtherPrograms_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("number and date formats") << "Formate.xls";
    QTest::newRow("formula cells") << "formula_test_sjmachin.xls";
    QTest::newRow("rows of different lengths") << "ragged.xls";
}

// Whatever these hold, they load, every row numbered, and import as
// students row by row; rows without a student name are marked before and
// listed after, nothing else fails.
void TestImportFrm::workbooksFromOtherPrograms()
{
    QFETCH(QString, file);
    const QString path = QStringLiteral(TQ_SOURCE_DIR "/tests/fixtures/xls/") + file;
    TfrmImportStudent w(nullptr);
    m_messages->fileAnswers << path;
    select(&w);
    QVERIFY2(m_messages->isEmpty(), qPrintable(m_messages->messages.value(0).text));
    const int total = w.sheet()->total();
    QVERIFY(message(&w).startsWith(QStringLiteral("总数：%1").arg(total)));
    QCOMPARE(message(&w).contains(QStringLiteral("行有问题")), w.sheet()->problemCount() > 0);
    child<QCheckBox>(&w, "chkFirstTitle")->setChecked(false);
    import(&w);
    QVERIFY(message(&w).startsWith(QStringLiteral("导入结果: 总数 %1，成功 ").arg(total)));
    const QStringList errors = m_messages->texts(MessageKind::Error);
    QCOMPARE(errors.size(), m_messages->messages.size());
    QCOMPARE(errors.size(), message(&w).contains(QStringLiteral("失败")) ? 1 : 0);
    if (!errors.isEmpty())
        QVERIFY2(errors.first().startsWith(QStringLiteral("以下行未能导入：\n学生姓名为空（")) &&
                     errors.first().count(QLatin1Char('\n')) == 1,
                 qPrintable(errors.first()));
    qInfo() << file << total << "rows:" << message(&w);
}

void TestImportFrm::openPathShowsTheTemplates()
{
    SetShellOpener([](const QString& target) { g_opened = target; });
    TfrmImportStudent w(nullptr);
    QTest::mouseClick(child<QPushButton>(&w, "btnOpenPath"), Qt::LeftButton);
    QCOMPARE(g_opened, DataPath());
}

// The templates hold the title row of their columns, in the import's order.
void TestImportFrm::shippedTemplates()
{
    TfrmImportStudent students(nullptr);
    m_messages->fileAnswers << QStringLiteral(TQ_SOURCE_DIR "/Data/学生信息导入模板.xls");
    select(&students);
    QCOMPARE(message(&students), QStringLiteral("总数：0"));
    QStringList titles;
    for (int c = 1; c < students.sheet()->columnCount(); ++c)
        titles << students.sheet()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    QCOMPARE(titles, (QStringList{"学校信息", "班级信息", "学生姓名", "学生电话", "身份证号", "现住地址",
                                  "上课内容", "上课老师", "上课时间", "上课地点"}));
    TfrmImportProduct products(nullptr);
    m_messages->fileAnswers << QStringLiteral(TQ_SOURCE_DIR "/Data/收费项目导入模板.xls");
    select(&products);
    titles.clear();
    for (int c = 1; c < products.sheet()->columnCount(); ++c)
        titles << products.sheet()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    QCOMPARE(titles, (QStringList{"收费编号", "收费名称", "单位", "单价", "备注"}));
    QVERIFY(m_messages->isEmpty());
}

void TestImportFrm::firstRowUnlikeTheTitlesIsAskedAbout_data()
{
    QTest::addColumn<QByteArray>("text"); // saved as a file named .xls
    QTest::addColumn<bool>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<QStringList>("stored");
    const QByteArray readme = "Tallyquill 的数据目录\n\n"
                              "Data.db\t数据库\t收据\t学生\t收费项目\n"
                              "Config.ini\t设置\n"
                              "Template/\t收据打印模板\t模板\n";
    QTest::newRow("a text file, answered no") << readme << false << true << QStringList();
    // Read as one column: nothing that names a student.
    QTest::newRow("a text file, answered yes") << readme << true << true << QStringList();
    // Tab-separated text is how many systems export "Excel" files.
    QTest::newRow("exported table with the template's titles")
        << QByteArray("学校信息\t班级信息\t学生姓名\n一中\t一班\t张三\n") << true << false
        << QStringList{"张三"};
    QTest::newRow("titles of its own")
        << QByteArray("学校,班级,姓名（必填）\n一中,一班,张三\n") << true << false << QStringList{"张三"};
    QTest::newRow("no title row, answered no")
        << QByteArray("一中\t一班\t张三\n一中\t一班\t李四\n") << false << true << QStringList();
}

// With "第一行是标题，不导入" ticked, a first row that names none of the
// template's columns is no title row: the user is asked before anything
// is stored.
void TestImportFrm::firstRowUnlikeTheTitlesIsAskedAbout()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, answer);
    QFETCH(bool, asked);
    QFETCH(QStringList, stored);
    const QString path = m_folder->path() + QStringLiteral("学生.xls");
    QVERIFY(WriteFileBytes(path, text));
    TfrmImportStudent w(nullptr);
    m_messages->fileAnswers << path;
    select(&w);
    QVERIFY2(m_messages->isEmpty(), qPrintable(m_messages->messages.value(0).text));
    m_messages->confirmAnswer = answer;
    import(&w);
    const QStringList questions = m_messages->texts(MessageKind::Confirm);
    QCOMPARE(questions.size(), asked ? 1 : 0);
    if (asked) {
        const QString first = QString::fromUtf8(text.left(text.indexOf('\n'))).replace(u'\t', u'、');
        QCOMPARE(questions.first(), QStringLiteral("第一行与模板的列标题不符：%1，仍要导入吗？").arg(first));
    }
    QCOMPARE(names(), stored);
    if (answer)
        QVERIFY2(message(&w).startsWith(QStringLiteral("导入结果: 总数 ")), qPrintable(message(&w)));
    else
        QCOMPARE(message(&w), QStringLiteral("导入结果: 已取消，没有导入任何数据"));
}

// Telephone and identity numbers show whole; a long address is held back.
void TestImportFrm::columnsFitTheirContent()
{
    const QString phone = QStringLiteral("13812345678");
    const QString id = QStringLiteral("11010519491231002X");
    const QString address = QStringLiteral("北京市朝阳区").repeated(20);
    const QString path = m_folder->path() + QStringLiteral("a.xls");
    QVERIFY(WriteWorkbook(path,
                          TextRows({{"学校信息", "班级信息", "学生姓名", "学生电话", "身份证号", "现住地址"},
                                    {"一中", "一班", "张三", phone, id, address}})));
    TfrmImportStudent w(nullptr);
    w.resize(982, 655);
    w.show();
    m_messages->fileAnswers << path;
    select(&w);
    QTableView* sg = child<QTableView>(&w, "sg");
    const QFontMetrics metrics(sg->font());
    QVERIFY(sg->columnWidth(4) > metrics.horizontalAdvance(phone));
    QVERIFY(sg->columnWidth(5) > metrics.horizontalAdvance(id));
    QVERIFY(sg->columnWidth(6) < metrics.horizontalAdvance(address));
    QVERIFY(sg->columnWidth(6) >= 100);
    SaveScreenshot(&w, QStringLiteral("frmImportStudent-columns"));
}

QTEST_MAIN(TestImportFrm)
#include "tst_importfrm.moc"
