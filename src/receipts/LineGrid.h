#pragma once

#include "receipts/ReceiptStore.h"

#include <QObject>

class LineDelegate;
class QKeyEvent;
class QLineEdit;
class QTableWidget;
class QWidget;
class QuickPick;

/// The line grid sgAdd of the receipt editor: eight columns (line number,
/// code, name, unit, quantity, price, amount, remark), ten lines, amounts
/// and the total recomputed as quantity or price is typed, and the quick-pick
/// list of charge items under the line whose code or name is clicked.
class LineGrid : public QObject
{
    Q_OBJECT
public:
    enum Column
    {
        ColNo,
        ColCode,
        ColName,
        ColUnit,
        ColNum,
        ColPrice,
        ColSubTotal,
        ColRemark,
        ColumnCount
    };
    /// Lines of a new receipt; a stored receipt with more lines shows them all.
    static constexpr int kLineRows = 10;

    /// @param total  the total field, rewritten whenever amounts are recomputed
    /// @param host   the window over which the quick-pick list floats
    LineGrid(QTableWidget* grid, QLineEdit* total, QWidget* host);
    ~LineGrid() override;

    QuickPick* quickPick() const { return m_quickPick; }

    /// Headings, widths, editors and the line numbers.
    void SetupLineGrids();

    /// Recomputes the amount of line @p row (0-based) when quantity and price
    /// are both given, then the total over all lines; a stored line whose
    /// quantity and price are as stored shows its stored amount (KeptAmount
    /// in ReceiptCheck.h). A lone "-" as price changes nothing. When quantity or price is not a number, or the amount
    /// is out of range, nothing changes and @p error says why.
    bool RecalcAmounts(int row, QString* error = nullptr);

    /// Empties the current line and recomputes the total.
    void ClearCurrentLine();
    /// Empties every line (back to ten), the total reads 0.00 and the cursor
    /// goes to the code of line 1.
    void ClearAllLines();

    /// Every line in grid order, empty ones included, texts as shown.
    QList<ReceiptLine> lines() const;
    /// Shows stored lines as they were stored (amounts with two decimals);
    /// the grid grows when there are more than ten. They are kept as
    /// loadedLines() until the lines are cleared.
    void setLines(const QList<ReceiptLine>& lines);
    /// The lines setLines() showed, by grid line; empty after a clear.
    const QList<ReceiptLine>& loadedLines() const { return m_loaded; }
    /// Makes line @p line (1-based) current, for pointing at a refused line.
    void selectLine(int line);
    /// Takes over what is being typed in an open cell editor (before storing).
    void commitEdit();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setupQuickPick();
    void setupDelegate();
    void ensureRows(int count);
    void clearCells();
    QString text(int row, int column) const;
    void setText(int row, int column, const QString& value);
    void typed(QWidget* editor, int row, int column, const QString& value);
    void committed(int row, int column);
    bool editorKey(int column, QKeyEvent* event);
    void cellClicked(int row, int column);
    void fillFromProduct(const TProduct& product);
    void fillLine(int row, const TProduct& product, const QString& num);
    void setSource(int row, const QString& code);
    QString source(int row) const;
    void codeChanged(int row);
    void closeEditorQuietly();

    QTableWidget* m_grid;
    QLineEdit* m_total;
    LineDelegate* m_delegate = nullptr;
    QuickPick* m_quickPick = nullptr;
    QList<ReceiptLine> m_loaded;
    bool m_quietCommit = false;
    bool m_quietClose = false;
    QString m_pendingError;
};
