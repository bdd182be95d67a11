#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

/// The print settings row of tb_Setting: the receipt title, the right-edge
/// label, the bottom remark and the two pictures (JPEG data) that every
/// printed receipt carries. Silent: outcomes are returned, never shown; a
/// database error comes back in @p error, a missing row leaves it empty.
namespace SettingStore {

struct HeaderTexts
{
    QString title;  ///< Title, "单据抬头"
    QString label;  ///< Label, "右侧标签"
    QString remark; ///< Remark, "下方备注"
};

/// The texts of the row with id 1; nullopt when there is no such row.
std::optional<HeaderTexts> LoadHeaderTexts(QString* error);

/// Stores the three texts, each trimmed of leading and trailing blanks, in
/// the row with id 1. True when that row was changed.
bool SaveHeaderTexts(const HeaderTexts& texts, QString* error);

enum class Picture
{
    Logo,
    QRCode,
};

/// The picture column of the first row: empty data when the column is
/// empty; nullopt when the table has no row.
std::optional<QByteArray> LoadPicture(Picture picture, QString* error);

/// Writes @p jpeg into the picture column of every row (the pictures are
/// the same on every receipt); a null pointer empties the column. True when
/// a row was changed.
bool SavePicture(Picture picture, const QByteArray* jpeg, QString* error);

} // namespace SettingStore
