#pragma once

#include "data/Records.h"

#include <QList>
#include <QString>

#include <optional>

/// The rows of one of the eleven lookup tables (tb_School … tb_Remark), each
/// an ID and a Name. Silent: every call returns its outcome and leaves the
/// reporting to the caller.
///
/// Writes return true when at least one row was affected; false with an
/// empty @p error means the statement ran but touched no row (the row was
/// gone, the table was already empty), false with an error text means it
/// could not run at all.
class BaseDataStore
{
public:
    /// Names are kept to this many characters, as a text column of the
    /// former database was.
    static constexpr int kMaxNameLength = 255;

    /// @p table must be one of Schema::LookupTables(); any other text gives
    /// a store whose every call fails, so no outside text ever reaches SQL.
    explicit BaseDataStore(const QString& table);

    bool isValid() const { return !m_table.isEmpty(); }
    QString table() const { return m_table; }

    /// Every row, ordered by Name (pinyin order).
    std::optional<QList<TBaseData>> Load(QString* error) const;
    /// The names in the order they were entered (ID).
    std::optional<QStringList> NamesInEntryOrder(QString* error) const;
    /// Whether a row already bears @p name, letter case not counting.
    std::optional<bool> NameExists(const QString& name, QString* error) const;

    /// Adds a row named @p row.Name (its Id is ignored).
    bool Insert(const TBaseData& row, QString* error) const;
    /// Renames row @p row.Id to @p row.Name.
    bool Update(const TBaseData& row, QString* error) const;
    bool Delete(const QString& id, QString* error) const;
    bool DeleteAll(QString* error) const;

private:
    bool checkTable(QString* error) const;
    bool checkName(const QString& name, QString* error) const;
    bool execute(const QString& sql, const TBaseData* row, const QString& id, QString* error) const;

    QString m_table;
};
