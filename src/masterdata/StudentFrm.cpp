#include "masterdata/StudentFrm.h"

#include "ui_StudentFrm.h"

#include "custom/Translation.h"
#include "data/Schema.h"
#include "grid/DataGrid.h"
#include "masterdata/ImportStudentFrm.h"
#include "masterdata/LookupCombo.h"
#include "masterdata/StudentProduct.h"

namespace {

QPointer<TfrmStudent> g_studentWindow;

} // namespace

TfrmStudent::TfrmStudent(QWidget* parent) : TfrmRecord(StudentRecord(), parent), ui(new Ui::TfrmStudent)
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmStudent"));
    resize(1056, 699);
    setupRecordWindow({QStringLiteral("PopupMenu1"), Right::DeleteStudents, true});
}

TfrmStudent::~TfrmStudent()
{
    delete ui;
}

TfrmStudent* TfrmStudent::ShowInstance(QWidget* owner)
{
    return ShowKeptWindow(g_studentWindow, owner);
}

TfrmImportStudent* TfrmStudent::importWindow() const
{
    return static_cast<TfrmImportStudent*>(TfrmRecord::importWindow());
}

// Every showing picks up the lookup lists as they are now; what the boxes
// show stays (a student being edited keeps his values), and on the first
// showing the first entry of each becomes the preset of a new student. The
// boxes are in the order of the lookup tables: school, class, course,
// teacher, time, room.
void TfrmStudent::FormShow()
{
    const QList<QComboBox*> boxes = {ui->cbbSchool,  ui->cbbGrade,     ui->cbbMajor,
                                     ui->cbbTeacher, ui->cbbClasstime, ui->cbbClassroom};
    const QStringList tables = Schema::LookupTables();
    for (int i = 0; i < boxes.size(); ++i)
        FillNameCombo(tables.at(i), boxes.at(i));
    BindStudent();
    ApplyTranslation(this, {grid()});
}

TfrmImport* TfrmStudent::createImportWindow()
{
    return new TfrmImportStudent(this);
}
