#include "masterdata/StudentFrm.h"

#include "ui_StudentFrm.h"

#include "custom/Translation.h"
#include "data/Database.h"
#include "data/Schema.h"
#include "grid/DataGrid.h"
#include "masterdata/ImportStudentFrm.h"
#include "masterdata/LookupCombo.h"
#include "masterdata/StudentProduct.h"
#include "widgets/WidgetText.h"

#include <QPointer>

namespace {

QPointer<TfrmStudent> g_instance;

} // namespace

TfrmStudent::TfrmStudent(QWidget* parent) : TfrmBase(parent), ui(new Ui::TfrmStudent)
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmStudent"));
    setWindowFlag(Qt::Window);
    resize(1056, 699);
    m_buttons = {ui->btnCancel, ui->btnEdit, ui->btnDelete, ui->btnAdd};
    setupGrid();
    connectSignals();
    setEditMode(false);
}

TfrmStudent::~TfrmStudent()
{
    delete ui;
}

TfrmStudent* TfrmStudent::ShowInstance(QWidget* owner)
{
    if (!g_instance)
        g_instance = new TfrmStudent(owner);
    ShowModeless(g_instance);
    return g_instance;
}

DataGrid* TfrmStudent::grid() const
{
    return ui->tvStudent;
}

void TfrmStudent::setupGrid()
{
    ui->tvStudent->setColumns(StudentGridColumns());
    ui->tvStudent->setKeyField(QStringLiteral("Id"));
    m_popup = CreateGridPopupMenu(QStringLiteral("PopupMenu1"), ui->tvStudent, this);
}

void TfrmStudent::connectSignals()
{
    connect(ui->tvStudent, &DataGrid::cellClicked, this, &TfrmStudent::tvStudentCellClick);
    connect(ui->tvStudent, &DataGrid::cellDoubleClicked, this, &TfrmStudent::tvStudentCellDblClick);
    connect(ui->btnRefresh, &QPushButton::clicked, this, &TfrmStudent::BindStudent);
    connect(ui->btnImport, &QPushButton::clicked, this, &TfrmStudent::btnImportClick);
    connect(ui->btnExport, &QPushButton::clicked, this, &TfrmStudent::btnExportClick);
    connect(ui->btnDeleteAll, &QPushButton::clicked, this, &TfrmStudent::btnDeleteAllClick);
    connect(ui->btnDelete, &QPushButton::clicked, this, &TfrmStudent::btnDeleteClick);
    connect(ui->btnClean, &QPushButton::clicked, this, &TfrmStudent::clearForm);
    connect(ui->btnCancel, &QPushButton::clicked, this, &TfrmStudent::btnCancelClick);
    connect(ui->btnEdit, &QPushButton::clicked, this, &TfrmStudent::btnEditClick);
    connect(ui->btnAdd, &QPushButton::clicked, this, &TfrmStudent::btnAddClick);
}

void TfrmStudent::showEvent(QShowEvent* event)
{
    TfrmBase::showEvent(event);
    FormShow();
}

// Every showing picks up the lookup lists as they are now; the first entry
// of each becomes the preset of a new student.
void TfrmStudent::FormShow()
{
    const QList<QComboBox*> boxes = lookupBoxes();
    const QStringList tables = Schema::LookupTables();
    for (int i = 0; i < boxes.size(); ++i)
        FillNameCombo(tables.at(i), boxes.at(i));
    BindStudent();
    ApplyTranslation(this, {ui->tvStudent});
}

// In the order of the lookup tables: school, class, course, teacher, time, room.
QList<QComboBox*> TfrmStudent::lookupBoxes() const
{
    return {ui->cbbSchool, ui->cbbGrade, ui->cbbMajor, ui->cbbTeacher, ui->cbbClasstime, ui->cbbClassroom};
}

void TfrmStudent::BindStudent()
{
    ui->tvStudent->setKeyField(QStringLiteral("Id"));
    BindCxGrid(ui->tvStudent, StudentListSql());
}

TStudent TfrmStudent::readForm() const
{
    TStudent s;
    s.id = m_id;
    s.School = WidgetText(ui->cbbSchool).trimmed();
    s.Grade = WidgetText(ui->cbbGrade).trimmed();
    s.StudentName = ui->edtStudentName->text().trimmed();
    s.StudentPhone = ui->edtStudentPhone->text().trimmed();
    s.IDCard = ui->edtIDCard->text().trimmed();
    s.Address = ui->edtAddress->text().trimmed();
    s.Major = WidgetText(ui->cbbMajor).trimmed();
    s.Teacher = WidgetText(ui->cbbTeacher).trimmed();
    s.Classtime = WidgetText(ui->cbbClasstime).trimmed();
    s.Classroom = WidgetText(ui->cbbClassroom).trimmed();
    return s;
}

void TfrmStudent::clearForm()
{
    for (QLineEdit* edit : {ui->edtStudentName, ui->edtStudentPhone, ui->edtIDCard, ui->edtAddress})
        edit->clear();
    for (QComboBox* box : lookupBoxes())
        SetWidgetText(box, QString());
}

void TfrmStudent::showStudent(const QString& id)
{
    QString error;
    const std::optional<TStudent> s = LoadStudent(Db::Connection(), id, &error);
    ReportStoreError(QStringLiteral("ShowStudent"), error);
    if (!s)
        return;
    SetWidgetText(ui->cbbSchool, s->School);
    SetWidgetText(ui->cbbGrade, s->Grade);
    ui->edtStudentName->setText(s->StudentName);
    ui->edtStudentPhone->setText(s->StudentPhone);
    ui->edtIDCard->setText(s->IDCard);
    ui->edtAddress->setText(s->Address);
    SetWidgetText(ui->cbbMajor, s->Major);
    SetWidgetText(ui->cbbTeacher, s->Teacher);
    SetWidgetText(ui->cbbClasstime, s->Classtime);
    SetWidgetText(ui->cbbClassroom, s->Classroom);
}

void TfrmStudent::setEditMode(bool on)
{
    m_buttons.setEditMode(on);
}

void TfrmStudent::setMessage(const QString& text)
{
    ui->lblMsg->setText(text);
}

void TfrmStudent::tvStudentCellClick()
{
    m_id = GridKeyValue(ui->tvStudent);
}

void TfrmStudent::tvStudentCellDblClick()
{
    m_id = GridKeyValue(ui->tvStudent);
    setEditMode(true);
    showStudent(m_id);
}

void TfrmStudent::btnAddClick()
{
    const TStudent s = readForm();
    QSqlDatabase db = Db::Connection();
    QString error;
    bool exists = false;
    if (!StudentExists(db, s, &exists, &error)) {
        ReportStoreError(QStringLiteral("StudentExists"), error);
        setMessage(QStringLiteral("提示: 增加失败"));
        return;
    }
    if (exists) {
        // The name field's caption as the user sees it (it may be replaced).
        setMessage(QStringLiteral("提示: ") + ui->dxLayoutItem_StudentName->text() +
                   QStringLiteral("已存在 ") + s.StudentName);
        return;
    }
    if (!InsertStudent(db, s, &error)) {
        ReportStoreError(QStringLiteral("InsertStudent"), error);
        setMessage(QStringLiteral("提示: 增加失败"));
        return;
    }
    BindStudent();
    clearForm();
    setMessage(QStringLiteral("提示: 增加成功"));
}

void TfrmStudent::btnEditClick()
{
    QString error;
    if (!UpdateStudent(Db::Connection(), readForm(), &error)) {
        ReportStoreError(QStringLiteral("UpdateStudent"), error);
        setMessage(QStringLiteral("提示: 修改失败"));
        return;
    }
    clearForm();
    setEditMode(false);
    BindStudent();
    setMessage(QStringLiteral("提示: 修改成功"));
}

void TfrmStudent::btnDeleteClick()
{
    if (!ConfirmDeletion(Right::DeleteStudents, false))
        return;
    QString error;
    const bool ok = DeleteStudent(Db::Connection(), m_id, &error);
    ReportStoreError(QStringLiteral("DeleteStudent"), error);
    afterDeletion(ok, QStringLiteral("提示: 删除成功"), QStringLiteral("提示: 删除失败"));
}

void TfrmStudent::btnDeleteAllClick()
{
    if (!ConfirmDeletion(Right::DeleteStudents, true))
        return;
    QString error;
    const bool ok = DeleteAllStudents(Db::Connection(), &error);
    ReportStoreError(QStringLiteral("DeleteAllStudents"), error);
    afterDeletion(ok, QStringLiteral("提示: 全部删除成功"), QStringLiteral("提示: 全部删除失败"));
}

void TfrmStudent::afterDeletion(bool ok, const QString& done, const QString& failed)
{
    if (!ok) {
        setMessage(failed);
        return;
    }
    BindStudent();
    clearForm();
    setEditMode(false);
    setMessage(done);
}

void TfrmStudent::btnCancelClick()
{
    clearForm();
    setEditMode(false);
}

void TfrmStudent::btnExportClick()
{
    ExportGridToExcel(windowTitle(), ui->tvStudent, true);
}

void TfrmStudent::btnImportClick()
{
    if (!m_import) {
        m_import = new TfrmImportStudent(this);
        connect(m_import, &TfrmImport::imported, this, &TfrmStudent::BindStudent);
    }
    ShowModeless(m_import);
}
