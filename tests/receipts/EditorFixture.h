#pragma once

#include "WidgetTestSupport.h"

#include "data/Records.h"
#include "data/SqlHelpers.h"
#include "receipts/EditFrm.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

#include <memory>

/// Types @p text into @p widget key by key; characters without a key of
/// their own (Chinese, emoji) arrive as typed text, as an input method sends them.
inline void typeText(QWidget* widget, const QString& text)
{
    for (int i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        if (ch.unicode() >= 0x20 && ch.unicode() < 0x7f) {
            QTest::keyClick(widget, ch.toLatin1());
            continue;
        }
        const int length = ch.isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, text.mid(i, length), Qt::NoModifier);
        i += length - 1;
    }
}

/// Types @p text into a cell of the line grid @p g through its editor and,
/// with @p leave, leaves the cell with Enter.
inline void typeCell(QTableWidget* g, int row, int column, const QString& text, bool leave = true)
{
    g->setFocus();
    g->setCurrentCell(row, column);
    QTest::keyClick(g, Qt::Key_F2);
    QWidget* editor = g->indexWidget(g->currentIndex());
    QVERIFY2(editor, "no cell editor opened");
    QLineEdit* line = qobject_cast<QLineEdit*>(editor);
    if (auto* combo = qobject_cast<QComboBox*>(editor))
        line = combo->lineEdit();
    QVERIFY(line);
    line->selectAll();
    if (text.isEmpty())
        QTest::keyClick(line, Qt::Key_Delete);
    typeText(line, text);
    if (leave) {
        QTest::keyClick(line, Qt::Key_Return);
        QCoreApplication::processEvents(); // the view closes the editor after the key
    }
}

/// A receipt editor on a fresh program folder, shown at its working size and
/// driven through its object names as a user would.
class EditorFixture
{
public:
    explicit EditorFixture(const QString& user = QStringLiteral("张会计"))
    {
        CurrentUser = TUser();
        CurrentUser.Realname = user;
        CurrentUser.Power = kRoleAdmin;
    }

    /// Creates and shows the editor (settings and rows written before this count).
    TfrmEdit* show(QWidget* parent = nullptr)
    {
        m_frm = std::make_unique<TfrmEdit>(parent);
        m_frm->resize(1400, 800);
        QWidget* top = parent ? parent->window() : m_frm.get();
        top->show();
        if (!QTest::qWaitForWindowExposed(top))
            return nullptr;
        top->activateWindow();
        // Keys and focus follow the active window; offscreen it activates at once.
        return QTest::qWaitForWindowActive(top) ? m_frm.get() : nullptr;
    }
    /// For an editor embedded in a host that owns it.
    void release() { (void)m_frm.release(); }

    TfrmEdit* frm() const { return m_frm.get(); }
    template <typename T> T* child(const char* name) const
    {
        return m_frm->findChild<T*>(QString::fromLatin1(name));
    }
    QComboBox* box(const char* name) const { return child<QComboBox>(name); }
    QLineEdit* edit(const char* name) const { return child<QLineEdit>(name); }
    QPushButton* button(const char* name) const { return child<QPushButton>(name); }
    QTableWidget* grid() const { return child<QTableWidget>("sgAdd"); }
    QTableView* quickPick() const { return child<QTableView>("sgProduct"); }
    QString cell(int row, int column) const
    {
        const QTableWidgetItem* item = grid()->item(row, column);
        return item ? item->text() : QStringLiteral("<none>");
    }

    void click(const char* buttonName) const { QTest::mouseClick(button(buttonName), Qt::LeftButton); }
    void setText(const char* name, const QString& text) const
    {
        if (QComboBox* b = box(name))
            b->setEditText(text);
        else
            edit(name)->setText(text);
    }

    /// Types @p text into a cell through its editor and leaves the cell with Enter.
    void typeCell(int row, int column, const QString& text, bool leave = true) const
    {
        ::typeCell(grid(), row, column, text, leave);
    }

    /// Fills a whole line by typing code, name, unit, quantity and price.
    void typeLine(int row, const QString& code, const QString& name, const QString& num,
                  const QString& price) const
    {
        typeCell(row, 1, code);
        typeCell(row, 2, name);
        typeCell(row, 4, num);
        typeCell(row, 5, price);
    }

    void clickCell(int row, int column) const
    {
        QTableWidget* g = grid();
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {},
                          g->visualRect(g->model()->index(row, column)).center());
    }

    MessageRecorder messages;

private:
    TempProgramFolder m_folder;
    std::unique_ptr<TfrmEdit> m_frm;
};

/// One column of the first row that @p sql returns, as text.
inline QString scalar(const QString& sql, const SqlParams& params = {})
{
    QSqlQuery q = GetQuery(sql, params);
    return q.next() ? FieldText(q.value(0)) : QStringLiteral("<no row>");
}

/// The receipt's stored lines as "index|Code|Name|Num|Price|SubTotal" in index order.
inline QStringList storedLines(const QString& receiptNo)
{
    QStringList out;
    QSqlQuery q =
        GetQuery(QStringLiteral("select \"index\", Code, Name, Num, Price, SubTotal from tb_ReceiptDetail "
                                "where ReceiptNO = ? order by \"index\""),
                 {receiptNo});
    while (q.next()) {
        QStringList fields;
        for (int c = 0; c < 6; ++c)
            fields << FieldText(q.value(c));
        out << fields.join(QLatin1Char('|'));
    }
    return out;
}

inline void addProduct(const QString& code, const QString& name, const QString& unit, const QString& price,
                       const QString& remark = QString())
{
    QVERIFY(ExecSql(
        QStringLiteral("insert into tb_Product (Code, Name, ProUnit, Price, Remark) values (?, ?, ?, ?, ?)"),
        {code, name, unit, price, remark}));
}
