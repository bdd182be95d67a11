#pragma once

#include "report/DataFields.h"

#include <QDialog>

class QPlainTextEdit;
class QTreeWidget;
class QTreeWidgetItem;

namespace designer {

/// Helps to write a text with expressions: the data fields, the system
/// variables (date, page numbers …), functions and display formats are
/// listed with what they do; a double click puts one into the text at the
/// cursor, in the brackets a template needs.
class TfrmExpression : public QDialog
{
    Q_OBJECT
public:
    TfrmExpression(const QString& text, const QList<report::DataFieldInfo>& fields,
                   QWidget* parent = nullptr);
    QString text() const;

private:
    void insertChosen(QTreeWidgetItem* item);

    QPlainTextEdit* m_text = nullptr;
    QTreeWidget* m_items = nullptr;
};

} // namespace designer
