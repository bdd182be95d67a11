#pragma once

#include "data/Records.h"
#include "masterdata/BaseDataStore.h"
#include "widgets/BaseFrm.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

/// The window of the eleven lookup lists: an edit group (name, status line,
/// five buttons) above the list of the table's names. Each list is one row
/// of the table in LookupLists.cpp, which names its table, its caption and
/// the heading of the name column.
///
/// Every change of the list is announced with lookupChanged(), so that the
/// receipt editor refills the drop-down box of that table.
class TfrmBaseData : public TfrmBase
{
    Q_OBJECT
public:
    explicit TfrmBaseData(QWidget* parent = nullptr);
    ~TfrmBaseData() override;

    QString TableName() const { return m_tableName; }
    QString FieldCaption() const { return m_fieldCaption; }

    /// Reads the table into the grid and shows the count in the list's caption.
    void BindBaseData();

    /// Sets the list's table, the heading of its name column and the caption.
    void setTable(const QString& tableName, const QString& fieldCaption, const QString& caption);

Q_SIGNALS:
    /// The names of @p table changed; its drop-down box should be refilled.
    void lookupChanged(const QString& table);

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void setupUi();
    QWidget* createEditGroup();
    QWidget* createListGroup();
    void connectSignals();
    void FormShow();
    void setupGridColumns();
    void sizeNameColumn();
    void setRowButtons(bool enabled);
    bool checkInput();
    void showMessage(const QString& text);
    void reportError(const QString& method, const QString& error);
    void afterChange(const QString& message, bool keepRowButtons);
    void finishWrite(bool ok, const QString& error, const QString& success, const QString& failure,
                     bool keepRowButtons);
    void RefreshEditComboBox();

    void sgClick(int row, int column);
    void btnAddClick();
    void btnEditClick();
    void btnDeleteClick();
    void btnDeleteAllClick();
    void btnCleanClick();

    QString m_tableName;
    QString m_fieldCaption;
    BaseDataStore m_store{QString()};
    TBaseData m_current;

    QLineEdit* m_edtName = nullptr;
    QLabel* m_lblMsg = nullptr;
    QPushButton* m_btnDeleteAll = nullptr;
    QPushButton* m_btnDelete = nullptr;
    QPushButton* m_btnClean = nullptr;
    QPushButton* m_btnEdit = nullptr;
    QPushButton* m_btnAdd = nullptr;
    QGroupBox* m_gbList = nullptr;
    QTableWidget* m_sg = nullptr;
};
