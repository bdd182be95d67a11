/*
 * Edits one lookup table of names. The top group holds a name box, a status line and five buttons;
 * below it is a three-column grid of number, hidden ID and name. setTable picks the table and
 * rebuilds the store. Each show reloads the grid. Clicking a row copies its Id and Name into
 * m_current and enables Edit and Delete; the write buttons then validate, call BaseDataStore, and
 * pass the outcome to finishWrite. On success that reloads the list, empties the name box and
 * emits lookupChanged with the table's name.
 */
#include "masterdata/BaseDataFrm.h"

#include "custom/Translation.h"
#include "widgets/MessageBoxes.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Width of the number column, height of header and rows, and the margin left beside the name
// column, which is also its least width.
constexpr int kNumberWidth = 50;
constexpr int kRowHeight = 30;
constexpr int kSpare = 50;

QPushButton* newButton(QWidget* parent, const char* name, const QString& text)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    // No button becomes the default when it gets focus, so Enter keeps going to Add.
    button->setAutoDefault(false);
    return button;
}

QTableWidgetItem* centredItem(const QString& text, Qt::Alignment horizontal)
{
    auto* item = new QTableWidgetItem(text);
    item->setTextAlignment(horizontal | Qt::AlignVCenter);
    // Items are enabled and selectable but not editable.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

} // namespace

TfrmBaseData::TfrmBaseData(QWidget* parent) : TfrmBase(parent)
{
    setObjectName(QStringLiteral("frmBaseData"));
    setWindowTitle(QStringLiteral("基础数据模板"));
    setupUi();
    connectSignals();
}

TfrmBaseData::~TfrmBaseData() = default;

void TfrmBaseData::setTable(const QString& tableName, const QString& fieldCaption, const QString& caption)
{
    m_tableName = tableName;
    m_fieldCaption = fieldCaption;
    // A name not among the known lookup tables gives a store whose every call fails with an error.
    m_store = BaseDataStore(tableName);
    setWindowTitle(caption);
}

void TfrmBaseData::setupUi()
{
    resize(782, 555);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(5, 5, 5, 5);
    layout->addWidget(createEditGroup());
    layout->addWidget(createListGroup(), 1);
}

QWidget* TfrmBaseData::createEditGroup()
{
    auto* group = new QGroupBox(QStringLiteral("编辑"), this);
    group->setObjectName(QStringLiteral("gbEdit"));
    auto* layout = new QVBoxLayout(group);
    auto* nameRow = new QHBoxLayout;
    auto* caption = new QLabel(QStringLiteral("名称"), group);
    caption->setObjectName(QStringLiteral("lblName"));
    m_edtName = new QLineEdit(group);
    m_edtName->setObjectName(QStringLiteral("edtName"));
    caption->setBuddy(m_edtName);
    nameRow->addWidget(caption);
    nameRow->addWidget(m_edtName, 1);
    layout->addLayout(nameRow);
    m_lblMsg = new QLabel(QStringLiteral("提示"), group);
    m_lblMsg->setObjectName(QStringLiteral("lblMsg"));
    // A long name in a message must not stretch the window: the line is cut
    // at the window's edge and the whole text is in the tool tip.
    m_lblMsg->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    layout->addWidget(m_lblMsg);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_btnDeleteAll = newButton(group, "btnDeleteAll", QStringLiteral("全部删除"));
    m_btnDelete = newButton(group, "btnDelete", QStringLiteral("删除"));
    m_btnClean = newButton(group, "btnClean", QStringLiteral("清空"));
    m_btnEdit = newButton(group, "btnEdit", QStringLiteral("修改"));
    m_btnAdd = newButton(group, "btnAdd", QStringLiteral("增加"));
    m_btnAdd->setDefault(true); // Enter in the name adds it
    for (QPushButton* b : {m_btnDeleteAll, m_btnDelete, m_btnClean, m_btnEdit, m_btnAdd})
        buttons->addWidget(b);
    layout->addLayout(buttons);
    return group;
}

QWidget* TfrmBaseData::createListGroup()
{
    m_gbList = new QGroupBox(QStringLiteral("记录: 0"), this);
    m_gbList->setObjectName(QStringLiteral("gbList"));
    auto* layout = new QVBoxLayout(m_gbList);
    // Column 1 holds the ID, hidden later by setupGridColumns; sgClick reads the ID from it and
    // the name from column 2.
    m_sg = new QTableWidget(0, 3, m_gbList);
    m_sg->setObjectName(QStringLiteral("sg"));
    m_sg->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_sg->setSelectionMode(QAbstractItemView::SingleSelection);
    // Cells cannot be edited in place; names change only through the name box and the buttons.
    m_sg->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_sg->setWordWrap(false);
    m_sg->verticalHeader()->hide();
    m_sg->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_sg->verticalHeader()->setDefaultSectionSize(kRowHeight);
    m_sg->horizontalHeader()->setFixedHeight(kRowHeight);
    m_sg->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    m_sg->horizontalHeader()->setHighlightSections(false);
    layout->addWidget(m_sg);
    return m_gbList;
}

void TfrmBaseData::connectSignals()
{
    connect(m_sg, &QTableWidget::cellClicked, this, &TfrmBaseData::sgClick);
    connect(m_btnAdd, &QPushButton::clicked, this, &TfrmBaseData::btnAddClick);
    connect(m_btnEdit, &QPushButton::clicked, this, &TfrmBaseData::btnEditClick);
    connect(m_btnDelete, &QPushButton::clicked, this, &TfrmBaseData::btnDeleteClick);
    connect(m_btnDeleteAll, &QPushButton::clicked, this, &TfrmBaseData::btnDeleteAllClick);
    connect(m_btnClean, &QPushButton::clicked, this, &TfrmBaseData::btnCleanClick);
}

void TfrmBaseData::showEvent(QShowEvent* event)
{
    TfrmBase::showEvent(event);
    // Runs on every show, so reopening the window reloads the list and disables the row buttons
    // again.
    FormShow();
}

void TfrmBaseData::FormShow()
{
    // Edit and Delete stay off until a row is clicked, since m_current may not describe any shown
    // row yet.
    setRowButtons(false);
    setupGridColumns();
    BindBaseData();
    ApplyTranslation(this);
}

void TfrmBaseData::resizeEvent(QResizeEvent* event)
{
    TfrmBase::resizeEvent(event);
    sizeNameColumn();
}

void TfrmBaseData::setupGridColumns()
{
    m_sg->setHorizontalHeaderLabels({QStringLiteral("序号"), QStringLiteral("ID"), m_fieldCaption});
    m_sg->setColumnWidth(0, kNumberWidth);
    m_sg->setColumnHidden(1, true);
    sizeNameColumn();
}

// The name column takes the grid's width but for the number column and a
// margin; the hidden ID column counts as nothing.
void TfrmBaseData::sizeNameColumn()
{
    const int idWidth = m_sg->isColumnHidden(1) ? 0 : m_sg->columnWidth(1);
    // For example, a 600-pixel grid with the hidden ID column gives 600 - 50 - 0 - 50 = 500. Below
    // 150 pixels the column stays at 50.
    m_sg->setColumnWidth(2, qMax(kSpare, m_sg->width() - m_sg->columnWidth(0) - idWidth - kSpare));
}

void TfrmBaseData::BindBaseData()
{
    QString error;
    const std::optional<QList<TBaseData>> rows = m_store.Load(&error);
    // On failure the error is reported, and the grid and caption fall back to an empty list with
    // "记录: 0".
    if (!rows)
        reportError(QStringLiteral("GetQuery"), error);
    const QList<TBaseData> list = rows.value_or(QList<TBaseData>());
    m_sg->setRowCount(int(list.size()));
    for (int i = 0; i < list.size(); ++i) {
        // The number is the 1-based place in the sorted list, not the record's ID.
        m_sg->setItem(i, 0, centredItem(QString::number(i + 1), Qt::AlignHCenter));
        m_sg->setItem(i, 1, centredItem(list.at(i).Id, Qt::AlignLeft));
        m_sg->setItem(i, 2, centredItem(list.at(i).Name, Qt::AlignLeft));
    }
    m_gbList->setTitle(QStringLiteral("记录: ") + QString::number(list.size()));
}

void TfrmBaseData::setRowButtons(bool enabled)
{
    m_btnEdit->setEnabled(enabled);
    m_btnDelete->setEnabled(enabled);
}

void TfrmBaseData::showMessage(const QString& text)
{
    m_lblMsg->setText(text);
    m_lblMsg->setToolTip(text);
}

void TfrmBaseData::reportError(const QString& method, const QString& error)
{
    // An empty error text means the statement ran but touched no row. In that case only the status
    // line tells the user.
    if (!error.isEmpty())
        ShowMethodError(method, error);
}

bool TfrmBaseData::checkInput()
{
    // The trimmed name replaces m_current.Name, while m_current.Id keeps whatever the last clicked
    // row set.
    m_current.Name = m_edtName->text().trimmed();
    QString refusal;
    if (m_current.Name.isEmpty())
        refusal = QStringLiteral("提示: 请填写名称");
    else if (m_current.Name.size() > BaseDataStore::kMaxNameLength)
        refusal = QStringLiteral("提示: 名称不能超过%1个字符").arg(BaseDataStore::kMaxNameLength);
    if (refusal.isEmpty())
        return true;
    showMessage(refusal);
    m_edtName->setFocus();
    return false;
}

void TfrmBaseData::sgClick(int row, int)
{
    const QTableWidgetItem* id = m_sg->item(row, 1);
    const QTableWidgetItem* name = m_sg->item(row, 2);
    // A row without both ID and name items is ignored, leaving m_current unchanged.
    if (!id || !name)
        return;
    m_current.Id = id->text();
    m_current.Name = name->text();
    m_edtName->setText(m_current.Name);
    setRowButtons(true);
}

// After a successful change: the list again, the name box empty, and the
// editor's drop-down box in step.
void TfrmBaseData::afterChange(const QString& message, bool keepRowButtons)
{
    showMessage(message);
    BindBaseData();
    // Add passes true, so Edit and Delete keep their state. Edit and the deletes pass false, since
    // their row may have changed or gone.
    if (!keepRowButtons)
        setRowButtons(false);
    // Only the box is emptied; m_current keeps the last row's Id for a following Edit or Delete.
    m_edtName->clear();
    RefreshEditComboBox();
}

// The outcome of a write: on success the list again, the name box empty
// and the editor's box refreshed; a statement that could not run is also
// reported in the error box.
void TfrmBaseData::finishWrite(bool ok, const QString& error, const QString& success, const QString& failure,
                               bool keepRowButtons)
{
    if (ok) {
        afterChange(success, keepRowButtons);
        return;
    }
    // The error box appears only when there is error text. The failure line is shown either way.
    reportError(QStringLiteral("ExecSql"), error);
    showMessage(failure);
}

void TfrmBaseData::btnAddClick()
{
    if (!checkInput())
        return;
    QString error;
    const std::optional<bool> exists = m_store.NameExists(m_current.Name, &error);
    // No value means the lookup could not run; true means the name is already taken, so nothing is
    // inserted.
    if (!exists) {
        reportError(QStringLiteral("GetQuery"), error);
        showMessage(QStringLiteral("提示: 增加失败"));
    } else if (*exists) {
        showMessage(QStringLiteral("提示: 名称已存在 ") + m_current.Name);
    } else {
        const bool ok = m_store.Insert(m_current, &error);
        finishWrite(ok, error, QStringLiteral("提示: 增加成功"), QStringLiteral("提示: 增加失败"), true);
    }
}

// Renaming has no duplicate check: two rows may bear the same name.
void TfrmBaseData::btnEditClick()
{
    if (!checkInput())
        return;
    QString error;
    const bool ok = m_store.Update(m_current, &error);
    finishWrite(ok, error, QStringLiteral("提示: 修改成功"), QStringLiteral("提示: 修改失败"), false);
}

void TfrmBaseData::btnDeleteClick()
{
    // Declining the confirmation leaves everything as it was.
    if (!ShowConfirm(ConfirmDeleteOneText()))
        return;
    QString error;
    // Deletes the row whose Id the last grid click put into m_current.
    const bool ok = m_store.Delete(m_current.Id, &error);
    finishWrite(ok, error, QStringLiteral("提示: 删除成功"), QStringLiteral("提示: 删除失败"), false);
}

void TfrmBaseData::btnDeleteAllClick()
{
    if (!ShowConfirm(ConfirmDeleteAllText()))
        return;
    QString error;
    const bool ok = m_store.DeleteAll(&error);
    finishWrite(ok, error, QStringLiteral("提示: 全部删除成功"), QStringLiteral("提示: 全部删除失败"), false);
}

void TfrmBaseData::btnCleanClick()
{
    // Clears only the text. m_current and the row buttons stay as they were.
    m_edtName->clear();
}

void TfrmBaseData::RefreshEditComboBox()
{
    Q_EMIT lookupChanged(m_tableName);
}
