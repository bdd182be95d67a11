/*
 * Drives the receipt editor's student-name combo box, built by EditorFixture, against rows written
 * straight into tb_Student. Each test adds students with addStudent, shows the editor, then works
 * the box as a user would: opening its drop-down table, typing for the completer, and choosing
 * with Return. Choosing a student must fill nine other editor fields from the same row, and
 * nineFields reads them back in the column order of addStudent. Other tests cover column captions
 * and widths, search by letters in any case and by pinyin initials, free text clearing a chosen
 * student's data, and whether an opening or a search sees students stored after the editor was
 * shown.
 */
#include "EditorFixture.h"

#include "data/ProgramFolder.h"
#include "data/Settings.h"
#include "receipts/StudentPicker.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QHeaderView>

namespace {

// Binds the ten values by position, so f must hold at least ten strings in the insert's column
// order. f[0] is the name the picker shows.
void addStudent(const QStringList& f)
{
    QVERIFY(ExecSql(
        QStringLiteral("insert into tb_Student (StudentName, StudentPhone, School, Grade, IDCard, Address, "
                       "Major, Teacher, Classtime, Classroom) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7], f[8], f[9]}));
}

const QStringList kAnna = {"Anna Li",   "13800000001", "一中",   "初一(1)",  "110101200001010011",
                           "北京路1号", "钢琴",        "王老师", "周六上午", "琴房A"};
const QStringList kBob = {"bob zhang", "13900000002", "二中",   "初二(3)",  "110101200202020022",
                          "上海路2号", "舞蹈",        "李老师", "周日下午", "舞蹈室"};

// Object names of the nine fields a choice fills, in the same order as columns one to nine of
// addStudent. This lets nineFields(f) be compared with kAnna.mid(1).
const char* const kNine[] = {"edtStudentPhone", "cbbSchool",  "cbbGrade",     "edtIDCard",   "edtAddress",
                             "cbbMajor",        "cbbTeacher", "cbbClasstime", "cbbClassroom"};

QStringList nineFields(const EditorFixture& f)
{
    QStringList out;
    for (const char* name : kNine) {
        // The cbb names yield a combo box. When f.box gives none, the field is read as a line edit
        // instead.
        if (QComboBox* box = f.box(name))
            out << box->currentText();
        else
            out << f.edit(name)->text();
    }
    return out;
}

} // namespace

class TestStudentPicker : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void dropDownShowsTenColumnsUnderTheEditorsCaptions()
    {
        EditorFixture f;
        addStudent(kAnna);
        addStudent(kBob);
        // This tb_Translate row renames the phone caption, so the second expected caption below
        // comes through that table.
        QVERIFY(ExecSql(
            QStringLiteral("insert into tb_Translate (OldValue, NewValue) values ('学生电话', '家长电话')")));
        QVERIFY(f.show());
        QComboBox* name = f.box("cbbStudentName");
        name->showPopup();
        QAbstractItemView* list = name->view();
        QCOMPARE(list->model()->rowCount(), 2);
        QCOMPARE(list->model()->columnCount(), 10);
        const QStringList captions = {"学生姓名", "家长电话", "学校信息", "班级信息", "身份证号",
                                      "现住地址", "上课内容", "上课老师", "上课时间", "上课地点"};
        auto* table = qobject_cast<QTableView*>(list);
        QVERIFY(table);
        int width = 0;
        for (int c = 0; c < 10; ++c) {
            QCOMPARE(list->model()->headerData(c, Qt::Horizontal).toString(), captions.at(c));
            // Widths come from StudentPicker::ColumnWidths and must add up to 1700 pixels. The
            // table's minimum width must be at least that, so no column is squeezed.
            QCOMPARE(table->columnWidth(c), StudentPicker::ColumnWidths().at(c));
            width += table->columnWidth(c);
        }
        QCOMPARE(width, 1700);
        QVERIFY(table->minimumWidth() >= 1700);
        name->hidePopup();
    }

    void choosingFillsTheNineFields()
    {
        EditorFixture f;
        addStudent(kAnna);
        addStudent(kBob);
        QVERIFY(f.show());
        QComboBox* name = f.box("cbbStudentName");
        name->showPopup();
        QAbstractItemView* list = name->view();
        int bobRow = -1;
        for (int r = 0; r < list->model()->rowCount(); ++r) {
            if (list->model()->index(r, 0).data().toString() == kBob[0])
                bobRow = r;
        }
        QVERIFY(bobRow >= 0);
        // The current index is in column 3, not 0: choosing any cell of Bob's row must still pick
        // Bob.
        list->setCurrentIndex(list->model()->index(bobRow, 3));
        QTest::keyClick(list, Qt::Key_Return);
        QCOMPARE(name->currentText(), kBob[0]);
        // mid(1) drops the name and leaves the nine field values in kNine order.
        QCOMPARE(nineFields(f), kBob.mid(1));
    }

    void typingSearchesWithoutLetterCase()
    {
        EditorFixture f;
        addStudent(kAnna);
        addStudent(kBob);
        QVERIFY(f.show());
        QComboBox* name = f.box("cbbStudentName");
        name->setFocus();
        // Upper-case ZHA must match the lower-case "bob zhang", and no other student.
        QTest::keyClicks(name, QStringLiteral("ZHA"));
        QCompleter* completer = name->completer();
        QVERIFY(completer);
        QCOMPARE(completer->completionCount(), 1);
        QVERIFY(completer->popup()->isVisible());
        // The completer's popup carries the same captions as the drop-down. Column 6 is the one
        // sampled.
        QCOMPARE(completer->popup()->model()->headerData(6, Qt::Horizontal).toString(),
                 QStringLiteral("上课内容"));
        completer->popup()->setCurrentIndex(completer->completionModel()->index(0, 0));
        QTest::keyClick(completer->popup(), Qt::Key_Return);
        QCOMPARE(name->currentText(), kBob[0]);
        QCOMPARE(nineFields(f), kBob.mid(1));
    }

    // Typed letters find a student by the pinyin initials of the name, in
    // any letter case, beside the name itself.
    void searchByInitials_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("found"); // newest first
        QTest::newRow("zs") << "zs" << QStringList{"张三"};
        QTest::newRow("ZS") << "ZS" << QStringList{"张三"};
        // "s" is an initial of both names. 李四 was inserted after 张三 and so comes first, newest
        // first.
        QTest::newRow("one letter inside initials") << "s" << QStringList{"李四", "张三"};
        QTest::newRow("mixed Latin and Chinese") << "omz" << QStringList{"Tom张"};
        QTest::newRow("Latin name") << "anna" << QStringList{"Anna Li"};
        // 单 matches only the initial the pinyin table gives it, so dtf finds the name and stf
        // finds nothing.
        QTest::newRow("polyphonic as the table gives it") << "dtf" << QStringList{"单田芳"};
        QTest::newRow("other reading of a polyphonic character") << "stf" << QStringList{};
        QTest::newRow("Chinese") << "张" << QStringList{"Tom张", "张三"};
        QTest::newRow("no match") << "xyz" << QStringList{};
    }
    void searchByInitials()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, found);
        EditorFixture f;
        // Every student is a copy of kAnna with only the name replaced, so whichever one is
        // chosen, the nine fields equal kAnna's.
        for (const char* name : {"张三", "李四", "Anna Li", "单田芳", "Tom张"}) {
            QStringList fields = kAnna;
            fields[0] = QString::fromUtf8(name);
            addStudent(fields);
        }
        QVERIFY(f.show());
        QComboBox* name = f.box("cbbStudentName");
        name->setFocus();
        typeText(name, typed);
        QCompleter* completer = name->completer();
        QStringList listed;
        // setCurrentRow walks the completion model, so listed holds the matches in the completer's
        // own order.
        for (int r = 0; r < completer->completionCount(); ++r) {
            completer->setCurrentRow(r);
            listed << completer->currentIndex().data().toString();
        }
        QCOMPARE(listed, found);
        // With no match there is nothing to choose.
        if (found.isEmpty())
            return;
        // Choosing puts the name into the box, never the initials.
        completer->popup()->setCurrentIndex(completer->completionModel()->index(0, 0));
        QTest::keyClick(completer->popup(), Qt::Key_Return);
        QCOMPARE(name->currentText(), found.first());
        QCOMPARE(nineFields(f), kAnna.mid(1));
    }

    void freeTextForANewStudent()
    {
        EditorFixture f;
        addStudent(kAnna);
        // The School preset in the config ini gives a new form its default school, which must
        // survive typing a new name.
        QVERIFY(WriteIniString(QStringLiteral("Main"), QStringLiteral("School"), QStringLiteral("本校"),
                               kConfigIni));
        QVERIFY(f.show());
        QComboBox* name = f.box("cbbStudentName");
        name->setFocus();
        // Typed into an empty form: the school preset stays.
        typeText(name, QStringLiteral("新生"));
        QCOMPARE(name->currentText(), QStringLiteral("新生"));
        QCOMPARE(f.box("cbbSchool")->currentText(), QStringLiteral("本校"));

        // Typed over a chosen student: none of that student's data stays.
        name->showPopup();
        name->view()->setCurrentIndex(name->view()->model()->index(0, 0));
        QTest::keyClick(name->view(), Qt::Key_Return);
        QCOMPARE(nineFields(f), kAnna.mid(1));
        // end(false) puts the cursor at the end without selecting, so Backspace removes only the
        // last letter. That turns the chosen name into new free text.
        name->lineEdit()->end(false);
        QTest::keyClick(name, Qt::Key_Backspace);
        QCOMPARE(name->currentText(), QStringLiteral("Anna L"));
        // All nine fields are empty, the school included, so the preset is not restored once a
        // chosen student is edited away.
        QCOMPARE(nineFields(f), QStringList(9, QString()));
    }

    void everyOpeningShowsTheCurrentStudents()
    {
        EditorFixture f;
        addStudent(kAnna);
        QVERIFY(f.show());
        QComboBox* name = f.box("cbbStudentName");
        // Half-typed text must survive opening and closing the list. The second opening must show
        // the student inserted after the first, so the list is read afresh on each opening.
        name->setEditText(QStringLiteral("半截"));
        name->showPopup();
        QCOMPARE(name->view()->model()->rowCount(), 1);
        name->hidePopup();
        QCOMPARE(name->currentText(), QStringLiteral("半截"));
        addStudent(kBob);
        name->showPopup();
        QCOMPARE(name->view()->model()->rowCount(), 2);
        name->hidePopup();
        QCOMPARE(name->currentText(), QStringLiteral("半截"));
    }

    // Keys reach the box (it holds the focus), which hands them to its line
    // edit: typed initials search the students as they are now, whether the
    // drop-down was ever opened or not, and a student stored a moment ago
    // by saving a receipt is among them.
    void typedInitialsSearchTheCurrentStudents_data()
    {
        QTest::addColumn<bool>("openedBefore");
        QTest::addColumn<bool>("savedByReceipt");
        QTest::newRow("stored before, list never opened") << false << false;
        QTest::newRow("stored by another desk after the list was opened") << true << false;
        QTest::newRow("saved with a receipt a moment ago") << true << true;
    }
    void typedInitialsSearchTheCurrentStudents()
    {
        QFETCH(bool, openedBefore);
        QFETCH(bool, savedByReceipt);
        EditorFixture f;
        addStudent(kAnna);
        // Without an earlier opening, 张三 exists before the editor is shown. Otherwise the list is
        // first opened with Anna alone, and 张三 is added afterwards, either by SQL or by saving a
        // receipt.
        if (!openedBefore) {
            QStringList zhang = kAnna;
            zhang[0] = QStringLiteral("张三");
            addStudent(zhang);
        }
        QVERIFY(f.show());
        QComboBox* name = f.box("cbbStudentName");
        if (openedBefore) {
            name->showPopup();
            QCOMPARE(name->view()->model()->rowCount(), 1);
            name->hidePopup();
        }
        if (savedByReceipt) {
            QTest::mouseClick(name, Qt::LeftButton);
            typeText(name, QStringLiteral("张三"));
            // A save needs a name and a receipt line. A clean save shows no message and clears the
            // name box, which must still leave 张三 stored.
            f.typeLine(0, QStringLiteral("A"), QStringLiteral("课"), QStringLiteral("1"), QStringLiteral("5"));
            f.click("btnSave");
            QVERIFY(f.messages.isEmpty());
            QCOMPARE(name->currentText(), QString());
        } else if (openedBefore) {
            QStringList zhang = kAnna;
            zhang[0] = QStringLiteral("张三");
            addStudent(zhang);
        }
        // As the user does: into the box, then the keys.
        f.edit("edtStudentPhone")->setFocus();
        // Focus is moved away to the phone field and then brought back by a click, so the keys
        // take the box's own focus path.
        QTest::mouseClick(name, Qt::LeftButton);
        QTest::keyClicks(name, QStringLiteral("zs"));
        QCompleter* completer = name->completer();
        // "Anna Li" matches "zs" neither by name nor by initials, so 张三 is the only completion.
        QCOMPARE(completer->completionCount(), 1);
        QVERIFY(completer->popup()->isVisible());
        completer->setCurrentRow(0);
        QCOMPARE(completer->currentIndex().data().toString(), QStringLiteral("张三"));
        QTest::keyClick(completer->popup(), Qt::Key_Down);
        QTest::keyClick(completer->popup(), Qt::Key_Return);
        QCOMPARE(name->currentText(), QStringLiteral("张三"));
    }

    void savedStudentAppearsInThePicker()
    {
        EditorFixture f;
        QVERIFY(f.show());
        // The name and school are set as text without choosing anyone, so saving the receipt
        // stores a new student.
        f.setText("cbbStudentName", QStringLiteral("刚存的"));
        f.setText("cbbSchool", QStringLiteral("三中"));
        f.typeLine(0, QStringLiteral("A"), QStringLiteral("课"), QStringLiteral("1"), QStringLiteral("5"));
        f.click("btnSave");
        QComboBox* name = f.box("cbbStudentName");
        name->showPopup();
        QCOMPARE(name->view()->model()->rowCount(), 1);
        // Column 2 is the school, so the stored row must carry the school typed on the form.
        QCOMPARE(name->view()->model()->index(0, 2).data().toString(), QStringLiteral("三中"));
        name->hidePopup();
        // After storing, the cleared fields stay empty whatever the list holds.
        QCOMPARE(name->currentText(), QString());
        QCOMPARE(nineFields(f), QStringList(9, QString()));
    }
};

QTEST_MAIN(TestStudentPicker)
#include "tst_studentpicker.moc"
