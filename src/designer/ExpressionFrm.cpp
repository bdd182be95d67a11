/*
 * Edits a text that may hold bracketed expressions: an editor on the left starts with the given
 * text, and a tree on the right lists the caller's data fields, then fixed tables of system
 * variables and of function and format samples. Each leaf that can be inserted keeps its insertion
 * text in Qt::UserRole of column 0. A double click hands the item to insertChosen, which puts that
 * text at the cursor. The caller reads the result through text().
 */
#include "designer/ExpressionFrm.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace designer {

namespace {

// One row of the variable and function tables: the text to insert and the description shown beside
// it.
struct Entry
{
    const char* insert; ///< put into the text as it is
    const char* description;
};

const Entry kVariables[] = {
    {"[Date]", "今天的日期"},
    {"[Time]", "现在的时间"},
    {"[Page#]", "页码"},
    {"[TotalPages#]", "总页数"},
    {"第 [Page#] 页 共 [TotalPages#] 页", "页码和总页数"},
    {"[Line#]", "数据行的序号（从 1 起）"},
};

const Entry kFunctions[] = {
    {"[IIF(<d.\"Total\"> > 0, '已收', '')]", "IIF(条件, 是的时候, 否的时候)"},
    {"[Copy(<d.\"ReceiptDate\">, 1, 10)]", "Copy(文字, 从第几个字, 取几个字)"},
    {"[FormatFloat('#,##0.00', <d.\"Total\">)]", "FormatFloat(格式, 数字)"},
    {"[FormatDateTime('yyyy年mm月dd日', <d.\"ReceiptDate\">)]", "FormatDateTime(格式, 日期)"},
    {"[SUM(<d.\"SubTotal\">, MasterData1)]", "SUM(数值, 数据区域)：合计"},
    {"[COUNT(MasterData1)]", "COUNT(数据区域)：行数"},
    {"[d.\"Total\" #n%2,2n]", "带显示格式：千位分隔、两位小数"},
    {"[d.\"ReceiptDate\" #dyyyy-mm-dd]", "带显示格式：日期"},
};

} // namespace

TfrmExpression::TfrmExpression(const QString& text, const QList<report::DataFieldInfo>& fields,
                               QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmExpression"));
    setWindowTitle(QStringLiteral("表达式"));
    auto* hint = new QLabel(
        QStringLiteral(
            "方括号 [ ] 里的内容在打印时换成它的值，其余文字照原样打印。双击右边一项插入到光标处。"),
        this);
    hint->setWordWrap(true);
    m_text = new QPlainTextEdit(text, this);
    m_text->setObjectName(QStringLiteral("mmExpression"));
    m_text->moveCursor(QTextCursor::End); // what is chosen goes after the text already there
    m_items = new QTreeWidget(this);
    m_items->setObjectName(QStringLiteral("tvExpressionItems"));
    m_items->setHeaderLabels({QStringLiteral("项目"), QStringLiteral("说明")});
    auto* data = new QTreeWidgetItem(m_items, {QStringLiteral("数据字段")});
    // Each data set node is made when the first field naming it comes by, so fields stay grouped
    // under their set, in the order the sets first appear.
    QHash<QString, QTreeWidgetItem*> sets;
    for (const report::DataFieldInfo& f : fields) {
        QTreeWidgetItem*& set = sets[f.dataSet];
        if (!set)
            set = new QTreeWidgetItem(data, {f.dataSet});
        // An entry with an empty field name describes the data set itself. Its description goes
        // into the set's second column, and no leaf is made for it.
        if (f.field.isEmpty()) {
            set->setText(1, f.description);
            continue;
        }
        auto* item = new QTreeWidgetItem(set, {f.field, f.description});
        // The stored text wraps the field in the template's bracket form: data set d with field
        // Total gives [d."Total"].
        item->setData(0, Qt::UserRole, QStringLiteral("[%1.\"%2\"]").arg(f.dataSet, f.field));
    }
    // A generic lambda, so both tables, which differ in length, go through the same loop.
    const auto group = [this](const QString& title, const auto& entries) {
        auto* top = new QTreeWidgetItem(m_items, {title});
        for (const Entry& e : entries) {
            auto* item =
                new QTreeWidgetItem(top, {QString::fromUtf8(e.insert), QString::fromUtf8(e.description)});
            item->setData(0, Qt::UserRole, QString::fromUtf8(e.insert));
        }
    };
    group(QStringLiteral("系统变量"), kVariables);
    group(QStringLiteral("函数和格式"), kFunctions);
    // Opens only the top-level groups; the data set nodes under the field group stay collapsed.
    m_items->expandToDepth(0);
    m_items->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    auto* split = new QSplitter(this);
    split->addWidget(m_text);
    split->addWidget(m_items);
    split->setStretchFactor(1, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("btnOk"));
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(hint);
    layout->addWidget(split, 1);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_items, &QTreeWidget::itemDoubleClicked, this, &TfrmExpression::insertChosen);
    resize(760, 420);
}

QString TfrmExpression::text() const
{
    return m_text->toPlainText();
}

void TfrmExpression::insertChosen(QTreeWidgetItem* item)
{
    // Group headers and data set nodes carry no UserRole value, so double-clicking them gives an
    // empty string and inserts nothing.
    const QString insert = item->data(0, Qt::UserRole).toString();
    if (insert.isEmpty())
        return;
    m_text->insertPlainText(insert);
    // Focus goes back to the editor so typing can go on right after the inserted text.
    m_text->setFocus();
}

} // namespace designer
