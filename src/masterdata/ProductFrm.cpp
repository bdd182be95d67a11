#include "masterdata/ProductFrm.h"

#include "ui_ProductFrm.h"

#include "core/AppState.h"
#include "core/Pinyin.h"
#include "custom/Translation.h"
#include "data/ProgramFolder.h"
#include "data/Settings.h"
#include "grid/DataGrid.h"
#include "masterdata/ImportProductFrm.h"
#include "masterdata/LookupCombo.h"
#include "masterdata/StudentProduct.h"
#include "widgets/ComboHelpers.h"
#include "widgets/MessageBoxes.h"
#include "widgets/WidgetText.h"

#include <QKeyEvent>
#include <QPointer>

namespace {

QPointer<TfrmProduct> g_productWindow;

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

TfrmProduct::TfrmProduct(QWidget* parent) : TfrmRecord(ProductRecord(), parent), ui(new Ui::TfrmProduct)
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmProduct"));
    resize(1082, 673);
    // Texts are taken as they stand; only the price must make a number.
    setupRecordWindow({QStringLiteral("pmList"), Right::DeleteProducts, false});
    FormCreate();
}

TfrmProduct::~TfrmProduct()
{
    delete ui;
}

TfrmProduct* TfrmProduct::ShowInstance(QWidget* owner)
{
    return ShowKeptWindow(g_productWindow, owner);
}

TfrmImportProduct* TfrmProduct::importWindow() const
{
    return static_cast<TfrmImportProduct*>(TfrmRecord::importWindow());
}

// The remarks are read once, here: a remark added to its list later shows
// in the box after the next start.
void TfrmProduct::FormCreate()
{
    ui->edtPrice->installEventFilter(new PriceKeyFilter(ui->edtPrice));
    QPalette tip = ui->edtPrice->palette();
    tip.setColor(QPalette::Base, palette().color(QPalette::ToolTipBase));
    ui->edtPrice->setPalette(tip);
    FillNameCombo(QStringLiteral("tb_Remark"), ui->cbbRemark);
    ui->chkShowSgProduct->setChecked(ReadIniBool(Setting::ShowSgProduct, true));
    connect(ui->edtName, &QLineEdit::textEdited, this, &TfrmProduct::edtNameChange);
    connect(ui->chkShowSgProduct, &QCheckBox::clicked, this, &TfrmProduct::chkShowSgProductClick);
}

void TfrmProduct::FormShow()
{
    BindProduct();
    refillUnits();
    RestoreGridLayout(grid());
    ApplyTranslation(this, {grid()});
}

void TfrmProduct::recordsChanged()
{
    refillUnits();
}

void TfrmProduct::refillUnits()
{
    QString error;
    const std::optional<QStringList> units = GetProductUnits(&error);
    if (!units) {
        ShowMethodError(QStringLiteral("GetProductUnits"), error);
        return;
    }
    BindComboBox1(ui->cbbProUnit, *units);
}

std::optional<RecordValues> TfrmProduct::readForm()
{
    std::optional<RecordValues> values = TfrmRecord::readForm();
    QString& price = (*values)[ProductRecord().indexOf(QStringLiteral("Price"))];
    const std::optional<QString> stored = PriceForStore(price);
    if (!stored) {
        setMessage(QStringLiteral("提示: 单价不是有效的数字"));
        return std::nullopt;
    }
    price = *stored;
    return values;
}

// The unit stays: the next item is likely to have the same.
void TfrmProduct::clearForm()
{
    const QString unit = ui->cbbProUnit->currentText();
    TfrmRecord::clearForm();
    SetWidgetText(ui->cbbProUnit, unit);
    ui->edtPrice->setText(QStringLiteral("0"));
    m_initials.clear();
}

// Only the name the user types proposes a code, and only for a new item
// whose code is empty or still the one proposed: an item's own code (an
// imported one, say) is never replaced behind the user's back.
void TfrmProduct::edtNameChange(const QString& name)
{
    if (isEditing())
        return;
    const QString code = ui->edtCode->text();
    if (!code.isEmpty() && code != m_initials)
        return;
    m_initials = GetPinyinInitials(name);
    ui->edtCode->setText(m_initials);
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

TfrmImport* TfrmProduct::createImportWindow()
{
    return new TfrmImportProduct(this);
}
