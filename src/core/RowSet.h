#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

/// A named set of rows handed from a store to whoever presents it (the
/// report engine binds such sets by name): column names, then the rows'
/// values in that order. Pictures travel as QByteArray values.
struct RowSet
{
    QString name;
    QStringList fields;
    QList<QVariantList> rows;
};
