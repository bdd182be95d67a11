#include "widgets/ComboHelpers.h"

#include "data/Messages.h"
#include "data/SqlDialect.h"

#include <QComboBox>
#include <QDir>
#include <QSqlQuery>
#include <QSqlRecord>

int BindComboBox1(QComboBox* box, const QString& sql, const QString& column, const SqlParams& params)
{
    if (!box)
        return 0;
    QSqlQuery query = GetQuery(sql, params);
    if (!query.isActive()) {
        ShowMethodError(QStringLiteral("BindComboBox1"), QStringLiteral("查询未打开"));
        return 0;
    }
    const int field = query.record().indexOf(column);
    if (field < 0) {
        ShowMethodError(QStringLiteral("BindComboBox1"), QStringLiteral("字段不存在: ") + column);
        return 0;
    }
    QStringList items;
    while (query.next())
        items << FieldText(query.value(field));
    box->clear();
    box->addItems(items);
    box->setCurrentIndex(items.isEmpty() ? -1 : 0);
    return static_cast<int>(items.size());
}

void FillComboFromTable(const QString& table, const QString& column, QComboBox* box)
{
    if (!SqlDialect::IsIdentifier(table) || !SqlDialect::IsIdentifier(column)) {
        ShowMethodError(QStringLiteral("BindComboBox1"),
                        QStringLiteral("无效的表名或列名: ") + table + QLatin1Char('.') + column);
        return;
    }
    BindComboBox1(box,
                  QStringLiteral(" select * from %1 order by %2").arg(table, SqlDialect::PinyinOrder(column)),
                  column);
}

void FillNameCombo(const QString& table, QComboBox* box)
{
    FillComboFromTable(table, QStringLiteral("Name"), box);
}

void SetComboBoxItemIndex(QComboBox* box, const QString& text)
{
    if (!box)
        return;
    const int index = box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index >= 0)
        box->setCurrentIndex(index);
    else
        box->setCurrentIndex(box->count() > 0 ? 0 : -1);
}

void ListFilesToCombo(const QString& folder, QComboBox* box, bool strip, const QString& extension)
{
    if (!box)
        return;
    box->clear();
    QDir dir(folder);
    if (!dir.exists())
        return;
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString& name : names) {
        const QString last4 = name.right(4);
        if (!extension.isEmpty() && last4 != extension)
            continue;
        if (strip) {
            QString shown = name;
            shown.remove(name.indexOf(last4, 0, Qt::CaseInsensitive), last4.size());
            box->addItem(shown);
        } else {
            box->addItem(name);
        }
    }
}
