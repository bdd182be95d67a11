#pragma once

#include "data/Records.h"

#include <QObject>

class QTableView;
class QTableWidget;
class QWidget;
class QuickPickModel;
class TranslatableColumns;

/// The quick-pick list sgProduct of the line grid: charge items whose code or
/// name contains a text, newest first, dropping down under a line of the grid.
/// A click or Enter on an item picks it; Esc closes the list.
class QuickPick : public QObject
{
    Q_OBJECT
public:
    /// The list floats over @p host (the editor), positioned relative to @p lines.
    QuickPick(QTableWidget* lines, QWidget* host);
    ~QuickPick() override;

    QTableView* view() const { return m_view; }
    /// The column headings, for the interface text replacement.
    TranslatableColumns* columns() const;

    /// Lists the charge items whose code or name contains the trimmed
    /// @p text (all of them for an empty text), newest first. The item
    /// whose code is the text (letter case aside) is highlighted, otherwise
    /// the first.
    void ProductSearch(const QString& text);
    /// The number of items listed.
    int count() const;

    /// Shows the list under line @p row of the grid (above it when the
    /// editor has no room below).
    void showUnderRow(int row);
    void hide();
    bool isVisible() const;
    /// Moves the keyboard into the list, on its first item.
    void enterList();
    /// Picks the highlighted item (as a click on it would); an empty list
    /// only closes.
    void pickCurrent();

signals:
    /// An item was picked; the list is already hidden.
    void picked(const TProduct& product);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void pickRow(int row);

    QTableWidget* m_lines;
    QWidget* m_host;
    QTableView* m_view;
    QuickPickModel* m_model;
};
