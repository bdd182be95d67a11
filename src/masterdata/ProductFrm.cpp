#include "masterdata/ProductFrm.h"

#include "ui_ProductFrm.h"

#include "core/AppState.h"
#include "core/Pinyin.h"
#include "custom/Translation.h"
#include "data/Database.h"
#include "data/ProgramFolder.h"
#include "data/Settings.h"
#include "grid/DataGrid.h"
#include "masterdata/ImportProductFrm.h"
#include "masterdata/LookupCombo.h"
#include "masterdata/StudentProduct.h"
#include "widgets/MessageBoxes.h"
#include "widgets/WidgetText.h"

#include <QKeyEvent>
#include <QPointer>

namespace {

QPointer<TfrmProduct> g_instance;

} // namespace

/// Drops the keys the price box does not take.
class TfrmProduct::PriceKeyFilter : public QObject
{
public:
    PriceKeyFilter(QLineEdit* edit) : QObject(edit), m_edit(edit) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            // Editing and moving keys (backspace, delete, arrows, shortcuts) carry no text
            // or a control character; they pass.
            const QString text = key->text();
            if (!text.isEmpty() && text.at(0).isPrint() && edtPriceKeyPress(m_edit->text(), text))
                return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QLineEdit* m_edit;
};

TfrmProduct::TfrmProduct(QWidget* parent) : TfrmBase(parent), ui(new Ui::TfrmProduct)
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmProduct"));
    setWindowFlag(Qt::Window);
    resize(1082, 673);
    m_buttons = {ui->btnCancel, ui->btnEdit, ui->btnDelete, ui->btnAdd};
    FormCreate();
}

TfrmProduct::~TfrmProduct()
{
    delete ui;
}

TfrmProduct* TfrmProduct::ShowInstance(QWidget* owner)
{
    if (!g_instance)
        g_instance = new TfrmProduct(owner);
    ShowModeless(g_instance);
    return g_instance;
}

DataGrid* TfrmProduct::grid() const
{
    return ui->tvProduct;
}

// The remarks are read once, here: a remark added to its list later shows
// in the box after the next start.
void TfrmProduct::FormCreate()
{
    setupGrid();
    ui->edtPrice->installEventFilter(new PriceKeyFilter(ui->edtPrice));
    QPalette tip = ui->edtPrice->palette();
    tip.setColor(QPalette::Base, palette().color(QPalette::ToolTipBase));
    ui->edtPrice->setPalette(tip);
    FillNameCombo(QStringLiteral("tb_Remark"), ui->cbbRemark);
    ui->chkShowSgProduct->setChecked(ReadIniBool(Setting::ShowSgProduct, true));
    connectSignals();
    m_buttons.setEditMode(false);
}

void TfrmProduct::setupGrid()
{
    ui->tvProduct->setColumns(ProductGridColumns());
    ui->tvProduct->setKeyField(QStringLiteral("Id"));
    m_popup = CreateGridPopupMenu(QStringLiteral("pmList"), ui->tvProduct, this);
}

void TfrmProduct::connectSignals()
{
    connect(ui->edtName, &QLineEdit::textChanged, this, &TfrmProduct::edtNameChange);
    connect(ui->chkShowSgProduct, &QCheckBox::clicked, this, &TfrmProduct::chkShowSgProductClick);
    connect(ui->tvProduct, &DataGrid::cellClicked, this, &TfrmProduct::tvProductCellClick);
    connect(ui->tvProduct, &DataGrid::cellDoubleClicked, this, &TfrmProduct::tvProductCellDblClick);
    connect(ui->btnRefresh, &QPushButton::clicked, this, &TfrmProduct::BindProduct);
    connect(ui->btnImport, &QPushButton::clicked, this, &TfrmProduct::btnImportClick);
    connect(ui->btnExport, &QPushButton::clicked, this, &TfrmProduct::btnExportClick);
    connect(ui->btnDeleteAll, &QPushButton::clicked, this, &TfrmProduct::btnDeleteAllClick);
    connect(ui->btnDelete, &QPushButton::clicked, this, &TfrmProduct::btnDeleteClick);
    connect(ui->btnClean, &QPushButton::clicked, this, &TfrmProduct::clearForm);
    connect(ui->btnCancel, &QPushButton::clicked, this, &TfrmProduct::btnCancelClick);
    connect(ui->btnEdit, &QPushButton::clicked, this, &TfrmProduct::btnEditClick);
    connect(ui->btnAdd, &QPushButton::clicked, this, &TfrmProduct::btnAddClick);
}

void TfrmProduct::showEvent(QShowEvent* event)
{
    TfrmBase::showEvent(event);
    FormShow();
}

void TfrmProduct::FormShow()
{
    BindProduct();
    refillUnits();
    RestoreGridLayout(ui->tvProduct);
    ApplyTranslation(this, {ui->tvProduct});
}

void TfrmProduct::BindProduct()
{
    ui->tvProduct->setKeyField(QStringLiteral("Id"));
    BindCxGrid(ui->tvProduct, ProductListSql());
}

void TfrmProduct::refillUnits()
{
    QString error;
    const std::optional<QStringList> units = GetProductUnits(Db::Connection(), &error);
    if (!units) {
        ReportStoreError(QStringLiteral("GetProductUnits"), error);
        return;
    }
    ui->cbbProUnit->clear();
    ui->cbbProUnit->addItems(*units);
    ui->cbbProUnit->setCurrentIndex(units->isEmpty() ? -1 : 0);
}

// Texts are taken as they stand; only the price must make a number.
std::optional<TProduct> TfrmProduct::readForm()
{
    const std::optional<QString> price = PriceForStore(ui->edtPrice->text());
    if (!price) {
        setMessage(QStringLiteral("提示: 单价不是有效的数字"));
        return std::nullopt;
    }
    TProduct p;
    p.id = m_id;
    p.Code = ui->edtCode->text();
    p.Name = ui->edtName->text();
    p.ProUnit = WidgetText(ui->cbbProUnit);
    p.Price = *price;
    p.Remark = WidgetText(ui->cbbRemark);
    return p;
}

// The unit stays: the next item is likely to have the same.
void TfrmProduct::clearForm()
{
    ui->edtCode->clear();
    ui->edtName->clear();
    ui->edtPrice->setText(QStringLiteral("0"));
    SetWidgetText(ui->cbbRemark, QString());
}

void TfrmProduct::ShowProduct(const QString& id)
{
    QString error;
    const std::optional<TProduct> p = LoadProduct(Db::Connection(), id, &error);
    ReportStoreError(QStringLiteral("ShowProduct"), error);
    if (!p)
        return;
    // The name comes after the code, so the code shows the name's initials.
    ui->edtCode->setText(p->Code);
    ui->edtName->setText(p->Name);
    SetWidgetText(ui->cbbProUnit, p->ProUnit);
    ui->edtPrice->setText(p->Price);
    SetWidgetText(ui->cbbRemark, p->Remark);
}

void TfrmProduct::setMessage(const QString& text)
{
    ui->lblMsg->setText(text);
}

void TfrmProduct::edtNameChange(const QString& name)
{
    ui->edtCode->setText(GetPinyinInitials(name));
}

void TfrmProduct::chkShowSgProductClick(bool on)
{
    SetQuickPickFlag(on);
    WriteIniBool(Setting::ShowSgProduct, on);
}

bool TfrmProduct::edtPriceKeyPress(const QString& current, const QString& typed)
{
    for (const QChar c : typed) {
        if (c == QLatin1Char('.')) {
            if (current.contains(QLatin1Char('.')))
                return true;
        } else if (c == QLatin1Char('-')) {
            if (!current.isEmpty())
                return true;
        } else if (!(c >= QLatin1Char('0') && c <= QLatin1Char('9'))) {
            return true;
        }
    }
    return false;
}

void TfrmProduct::tvProductCellClick()
{
    m_id = GridKeyValue(ui->tvProduct);
}

void TfrmProduct::tvProductCellDblClick()
{
    m_id = GridKeyValue(ui->tvProduct);
    m_buttons.setEditMode(true);
    ShowProduct(m_id);
}

void TfrmProduct::btnAddClick()
{
    const std::optional<TProduct> p = readForm();
    if (!p)
        return;
    QSqlDatabase db = Db::Connection();
    QString error;
    bool exists = false;
    if (!ProductNameExists(db, p->Name, &exists, &error)) {
        ReportStoreError(QStringLiteral("ProductNameExists"), error);
        setMessage(QStringLiteral("提示: 增加失败"));
        return;
    }
    if (exists) {
        setMessage(QStringLiteral("提示: ") + ui->dxLayoutItem_Name->text() + QStringLiteral("已存在 ") +
                   p->Name);
        return;
    }
    if (!InsertProduct(db, *p, &error)) {
        ReportStoreError(QStringLiteral("InsertProduct"), error);
        setMessage(QStringLiteral("提示: 增加失败"));
        return;
    }
    BindProduct();
    refillUnits();
    clearForm();
    setMessage(QStringLiteral("提示: 增加成功"));
}

void TfrmProduct::btnEditClick()
{
    const std::optional<TProduct> p = readForm();
    if (!p)
        return;
    QString error;
    if (!UpdateProduct(Db::Connection(), *p, &error)) {
        ReportStoreError(QStringLiteral("UpdateProduct"), error);
        setMessage(QStringLiteral("提示: 修改失败"));
        return;
    }
    clearForm();
    m_buttons.setEditMode(false);
    BindProduct();
    refillUnits();
    setMessage(QStringLiteral("提示: 修改成功"));
}

void TfrmProduct::btnDeleteClick()
{
    if (!ConfirmDeletion(Right::DeleteProducts, false))
        return;
    QString error;
    const bool ok = DeleteProduct(Db::Connection(), m_id, &error);
    ReportStoreError(QStringLiteral("DeleteProduct"), error);
    afterDeletion(ok, QStringLiteral("提示: 删除成功"), QStringLiteral("提示: 删除失败"));
}

void TfrmProduct::btnDeleteAllClick()
{
    if (!ConfirmDeletion(Right::DeleteProducts, true))
        return;
    QString error;
    const bool ok = DeleteAllProducts(Db::Connection(), &error);
    ReportStoreError(QStringLiteral("DeleteAllProducts"), error);
    afterDeletion(ok, QStringLiteral("提示: 全部删除成功"), QStringLiteral("提示: 全部删除失败"));
}

// The mode stays as it was: a deletion does not end editing another row.
void TfrmProduct::afterDeletion(bool ok, const QString& done, const QString& failed)
{
    if (!ok) {
        setMessage(failed);
        return;
    }
    BindProduct();
    clearForm();
    refillUnits();
    setMessage(done);
}

void TfrmProduct::btnCancelClick()
{
    clearForm();
    m_buttons.setEditMode(false);
}

void TfrmProduct::btnExportClick()
{
    ExportGridToExcel(windowTitle(), ui->tvProduct, true);
}

void TfrmProduct::btnImportClick()
{
    if (!m_import) {
        m_import = new TfrmImportProduct(this);
        connect(m_import, &TfrmImport::imported, this, &TfrmProduct::BindProduct);
    }
    ShowModeless(m_import);
}
