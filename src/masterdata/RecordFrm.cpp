/*
 * Runs the flow shared by every record window on top of a RecordStore. setupRecordWindow wires a
 * subclass's controls after setupUi. A double-click loads a row into the fields and starts
 * editing, and the buttons turn the fields into RecordValues that the store inserts, updates or
 * deletes. Each stored change ends in afterChange. m_editId, null outside edit mode, is the only
 * editing state.
 */
#include "masterdata/RecordFrm.h"

#include "grid/DataGrid.h"
#include "masterdata/ImportFrm.h"
#include "widgets/MessageBoxes.h"
#include "widgets/RightCheck.h"
#include "widgets/TaggedMenu.h"
#include "widgets/WidgetText.h"

#include <QLabel>
#include <QMenu>
#include <QPushButton>

namespace {

void PopupClick(DataGrid* grid, int tag)
{
    // Tags outside the four known values fall to default and do nothing.
    switch (static_cast<GridPopupTag>(tag)) {
    case GridPopupTag::Expand:
        grid->expandAll();
        break;
    case GridPopupTag::Collapse:
        grid->collapseAll();
        break;
    case GridPopupTag::SaveLayout:
        SaveGridLayout(grid);
        break;
    case GridPopupTag::RestoreLayout:
        RestoreGridLayout(grid);
        break;
    default:
        break;
    }
}

QMenu* createGridPopupMenu(const QString& name, DataGrid* grid, QWidget* owner)
{
    auto* menu = new QMenu(owner);
    menu->setObjectName(name);
    // Entries and their tags come from GridLayoutEntries; a click hands the entry's tag to
    // PopupClick, which acts on this grid.
    AddTaggedEntries(menu, GridLayoutEntries(), [grid](int tag) { PopupClick(grid, tag); });
    grid->setRowMenu(menu);
    return menu;
}

QPushButton* button(const QWidget* window, const char* name)
{
    // Looks the button up by object name, so the form must contain every name that connectSignals
    // and setEditMode ask for; the assertion checks this only in debug builds.
    auto* b = window->findChild<QPushButton*>(QLatin1String(name));
    Q_ASSERT(b);
    return b;
}

/// The question before one record goes, naming it.
QString confirmDeleteText(const QString& name)
{
    return QStringLiteral("确定要删除“%1”吗？\r\r选【是(Y)】继续删除，选【否(N)】取消操作").arg(name);
}

} // namespace

// The declaration is kept by reference, here and in m_store, so it must outlive the window.
TfrmRecord::TfrmRecord(const RecordDeclaration& record, QWidget* parent)
    : TfrmBase(parent), m_record(record), m_store(record)
{
    // The window is top-level even though it has a parent.
    setWindowFlag(Qt::Window);
}

TfrmRecord::~TfrmRecord() = default;

void TfrmRecord::setupRecordWindow(const Setup& setup)
{
    m_setup = setup;
    m_grid = findChild<DataGrid*>();
    m_lblMsg = findChild<QLabel*>(QStringLiteral("lblMsg"));
    Q_ASSERT(m_grid && m_lblMsg);
    for (const QString& column : m_record.columns)
        Q_ASSERT(field(column));
    m_grid->setColumns(m_store.GridColumns());
    m_grid->setKeyField(QStringLiteral("Id"));
    m_popup = createGridPopupMenu(setup.popupName, m_grid, this);
    connectSignals();
    setEditMode(false);
}

QWidget* TfrmRecord::field(const QString& column) const
{
    // An edt control wins over a cbb one: for column Price, edtPrice is taken before cbbPrice; the
    // result is nullptr when neither exists.
    if (auto* edit = findChild<QWidget*>(QStringLiteral("edt") + column))
        return edit;
    return findChild<QWidget*>(QStringLiteral("cbb") + column);
}

void TfrmRecord::connectSignals()
{
    connect(m_grid, &DataGrid::cellDoubleClicked, this, &TfrmRecord::cellDblClick);
    connect(button(this, "btnRefresh"), &QPushButton::clicked, this, &TfrmRecord::BindRecords);
    connect(button(this, "btnImport"), &QPushButton::clicked, this, &TfrmRecord::btnImportClick);
    connect(button(this, "btnExport"), &QPushButton::clicked, this, &TfrmRecord::btnExportClick);
    connect(button(this, "btnDeleteAll"), &QPushButton::clicked, this, &TfrmRecord::btnDeleteAllClick);
    connect(button(this, "btnDelete"), &QPushButton::clicked, this, &TfrmRecord::btnDeleteClick);
    connect(button(this, "btnClean"), &QPushButton::clicked, this, &TfrmRecord::clearForm);
    connect(button(this, "btnCancel"), &QPushButton::clicked, this, &TfrmRecord::btnCancelClick);
    connect(button(this, "btnEdit"), &QPushButton::clicked, this, &TfrmRecord::btnEditClick);
    connect(button(this, "btnAdd"), &QPushButton::clicked, this, &TfrmRecord::btnAddClick);
}

void TfrmRecord::showEvent(QShowEvent* event)
{
    TfrmBase::showEvent(event);
    FormShow();
}

void TfrmRecord::BindRecords()
{
    m_grid->setKeyField(QStringLiteral("Id"));
    BindCxGrid(m_grid, m_store.ListSql());
}

// "删除" and "全部删除" work in both modes; "增加" only when no record is
// being edited.
void TfrmRecord::setEditMode(bool on)
{
    // Leaving edit mode nulls m_editId, which is what isEditing tests; on entering, the caller
    // sets the id.
    if (!on)
        m_editId = QString();
    button(this, "btnCancel")->setEnabled(on);
    button(this, "btnEdit")->setEnabled(on);
    button(this, "btnDelete")->setEnabled(true);
    button(this, "btnAdd")->setEnabled(!on);
}

void TfrmRecord::setMessage(const QString& text)
{
    m_lblMsg->setText(text);
}

// An empty error means the statement touched no row: the failure text says so.
void TfrmRecord::reportError(const QString& verb, const QString& error)
{
    // The reported method is the verb joined to the record kind: Insert on a Product record
    // reports InsertProduct.
    if (!error.isEmpty())
        ShowMethodError(verb + m_record.kind, error);
}

std::optional<RecordValues> TfrmRecord::readForm()
{
    RecordValues values;
    for (const QString& column : m_record.columns) {
        const QString text = WidgetText(field(column));
        // With trimmed set, " ab " is read as "ab"; values follow the declared column order, which
        // the store binds by position.
        values << (m_setup.trimmed ? text.trimmed() : text);
    }
    return values;
}

void TfrmRecord::clearForm()
{
    for (const QString& column : m_record.columns)
        SetWidgetText(field(column), QString());
}

void TfrmRecord::showRecord(const RecordValues& values)
{
    for (int i = 0; i < m_record.columns.size(); ++i)
        SetWidgetText(field(m_record.columns.at(i)), values.value(i));
}

// The form keeps the record it was loaded with until the editing ends,
// whatever row is clicked meanwhile.
void TfrmRecord::cellDblClick()
{
    const QString id = GridKeyValue(m_grid);
    QString error;
    const std::optional<RecordValues> values = m_store.Load(id, &error);
    // A database error is reported before the check; a missing row (empty error) returns without a
    // word and leaves the mode as it was.
    reportError(QStringLiteral("Show"), error);
    if (!values)
        return;
    showRecord(*values);
    setEditMode(true);
    // The id is kept so btnEditClick writes over this record even if another row is highlighted
    // later.
    m_editId = id;
}

void TfrmRecord::btnAddClick()
{
    const std::optional<RecordValues> values = readForm();
    if (!values)
        return;
    QString error;
    bool exists = false;
    // The declaration's own check decides sameness; a failed check is reported as kind plus
    // Exists, for example ProductExists.
    if (!m_record.exists(*values, &exists, &error)) {
        if (!error.isEmpty())
            ShowMethodError(m_record.kind + QStringLiteral("Exists"), error);
        setMessage(QStringLiteral("提示: 增加失败"));
        return;
    }
    if (exists) {
        // The name field's caption as the user sees it (it may be replaced).
        const auto* caption = findChild<QLabel*>(QStringLiteral("dxLayoutItem_") + m_record.nameColumn);
        setMessage(QStringLiteral("提示: ") + (caption ? caption->text() : QString()) +
                   QStringLiteral("已存在 ") + values->value(m_record.indexOf(m_record.nameColumn)));
        return;
    }
    if (!m_store.Insert(*values, &error)) {
        reportError(QStringLiteral("Insert"), error);
        setMessage(QStringLiteral("提示: 增加失败"));
        return;
    }
    // The form is cleared only after a successful insert; the mode stays normal because add is
    // enabled only there.
    BindRecords();
    recordsChanged();
    clearForm();
    setMessage(QStringLiteral("提示: 增加成功"));
}

void TfrmRecord::btnEditClick()
{
    if (!isEditing())
        return;
    const std::optional<RecordValues> values = readForm();
    if (!values)
        return;
    QString error;
    if (!m_store.Update(m_editId, *values, &error)) {
        reportError(QStringLiteral("Update"), error);
        setMessage(QStringLiteral("提示: 修改失败"));
        return;
    }
    afterChange(QStringLiteral("提示: 修改成功"));
}

// The row highlighted now is the one that goes, named in the question; a
// row deleted meanwhile (or none highlighted) is a failed deletion.
void TfrmRecord::btnDeleteClick()
{
    if (!CheckRight(CurrentUser, m_setup.deleteRight))
        return;
    const QString id = GridKeyValue(m_grid);
    QString error;
    // The highlighted row is reloaded to name it in the question and to find out whether it still
    // exists.
    const std::optional<RecordValues> values = m_store.Load(id, &error);
    reportError(QStringLiteral("Show"), error);
    if (!values) {
        setMessage(QStringLiteral("提示: 删除失败"));
        return;
    }
    if (!ShowConfirm(confirmDeleteText(values->value(m_record.indexOf(m_record.nameColumn)))))
        return;
    if (!m_store.Delete(id, &error)) {
        reportError(QStringLiteral("Delete"), error);
        setMessage(QStringLiteral("提示: 删除失败"));
        return;
    }
    afterChange(QStringLiteral("提示: 删除成功"));
}

void TfrmRecord::btnDeleteAllClick()
{
    // Short-circuit: the confirmation is asked only when the right check passes.
    if (!CheckRight(CurrentUser, m_setup.deleteRight) || !ShowConfirm(ConfirmDeleteAllText()))
        return;
    QString error;
    if (!m_store.DeleteAll(&error)) {
        // On an already empty table the store fails with an empty error, so only the failure
        // message shows.
        reportError(QStringLiteral("DeleteAll"), error);
        setMessage(QStringLiteral("提示: 全部删除失败"));
        return;
    }
    afterChange(QStringLiteral("提示: 全部删除成功"));
}

// After a stored change, a deletion included, no record is in the form any
// more: editing ends with it.
void TfrmRecord::afterChange(const QString& message)
{
    // The form is cleared and editing ended before the grid is rebound. Then recordsChanged lets
    // the subclass refill lists drawn from the records (the charge item units), and the message
    // comes last.
    clearForm();
    setEditMode(false);
    BindRecords();
    recordsChanged();
    setMessage(message);
}

void TfrmRecord::btnCancelClick()
{
    clearForm();
    setEditMode(false);
}

void TfrmRecord::btnExportClick()
{
    ExportGridToExcel(windowTitle(), m_grid, true);
}

void TfrmRecord::btnImportClick()
{
    // The import window is made once through the subclass's factory; its imported signal rebinds
    // this grid after each import.
    if (!m_import) {
        m_import = createImportWindow();
        connect(m_import, &TfrmImport::imported, this, &TfrmRecord::BindRecords);
    }
    m_import->show();
    m_import->raise();
    m_import->activateWindow();
}
