/*
 * Reads and writes the print settings in tb_Setting through Db::Connection and the RunStatement
 * and ExecSqlWithBlob helpers. The texts are read from and written to the row with id 1. A picture
 * is read from the first row by id and written to every row. Database errors come back in error,
 * while nullopt or false cover both errors and missing rows.
 */
#include "custom/SettingStore.h"

#include "data/Database.h"
#include "data/SqlHelpers.h"

#include <QSqlError>
#include <QSqlQuery>

namespace SettingStore {

namespace {

QString columnName(Picture picture)
{
    // Any value other than Logo maps to the QRCode column.
    return picture == Picture::Logo ? QStringLiteral("Logo") : QStringLiteral("QRCode");
}

} // namespace

std::optional<HeaderTexts> LoadHeaderTexts(QString* error)
{
    QSqlQuery q(Db::Connection());
    // When q.next() fails, no row has id 1, so the result is nullopt and error stays untouched.
    if (!RunStatement(q, QStringLiteral("select Title, Label, Remark from tb_Setting where id = ?"), {1},
                      error) ||
        !q.next())
        return std::nullopt;
    return HeaderTexts{q.value(0).toString(), q.value(1).toString(), q.value(2).toString()};
}

bool SaveHeaderTexts(const HeaderTexts& texts, QString* error)
{
    QSqlQuery q(Db::Connection());
    if (!RunStatement(q,
                      QStringLiteral("update tb_Setting set Title = ?, Label = ?, Remark = ? where id = ?"),
                      {texts.title.trimmed(), texts.label.trimmed(), texts.remark.trimmed(), 1}, error))
        return false;
    // A missing row affects 0 rows, which gives false with no error text.
    return q.numRowsAffected() > 0;
}

std::optional<QByteArray> LoadPicture(Picture picture, QString* error)
{
    QSqlQuery q(Db::Connection());
    // The column name comes from the enum above, never from outside.
    const QString sql =
        QStringLiteral("select %1 from tb_Setting order by id limit 1").arg(columnName(picture));
    if (!RunStatement(q, sql, {}, error) || !q.next())
        return std::nullopt;
    return q.value(0).toByteArray();
}

bool SavePicture(Picture picture, const QByteArray* jpeg, QString* error)
{
    const QString column = columnName(picture);
    // With no where clause every row gets the data. The named placeholder carries the column's own
    // name, for example :Logo.
    return ExecSqlWithBlob(QStringLiteral("update tb_Setting set %1 = :%1").arg(column), column, jpeg, {},
                           error);
}

} // namespace SettingStore
