#pragma once

#include "data/Database.h"
#include "data/SqlDialect.h"

/// The program's own SQLite file as the program's database (Database.h).
/// Its connections know the collation PINYIN, which orders Chinese names as
/// a Chinese reader expects, and the functions pinyin_initials(text) and a
/// lower(text) that folds every letter. The tables' version is the file's
/// PRAGMA user_version. Backups are checked copies of the file.
namespace Db {

/// How SQL is spelt for SQLite (also for the files backups are checked against).
const Dialect& SqliteDialect();

class SqliteDatabase final : public Database
{
public:
    /// @p path empty: the program's Data/Data.db wherever the program folder
    /// is when it is asked; ":memory:": a database in memory, one per connection.
    explicit SqliteDatabase(QString path);

    /// The file.
    QString path() const;
    /// The upgrade, with a backup in @p backupFolder first, or without one
    /// (a copy being restored, of which another file is the backup).
    UpgradeOutcome upgradeFile(const QString* backupFolder, const UpgradeProgress& progress) const;

    QString modeText() const override;
    QString location() const override;
    bool sameAs(const Database& other) const override;
    const Dialect& dialect() const override;

    QString driverName() const override;
    bool open(QSqlDatabase& db, const ConnectionOptions& options, QString* error) const override;
    bool test(int timeoutSeconds, QString* reason) const override;
    bool beginWrite(QSqlDatabase& db, int lockWaitMs, QSqlError* failure) const override;
    bool isTransient(const QSqlError& error) const override;
    bool commitOutcomeUnknown(const QSqlDatabase& db) const override;
    quint64 changeStamp(const QSqlDatabase& db) const override;
    std::unique_ptr<ChangeWatcher> watchChanges() const override;

    std::unique_ptr<RowReader> read(const QSqlDatabase& db, const QString& sql,
                                    const SqlParams& params) const override;

    bool readVersion(QSqlDatabase db, int* version, QString* error) const override;
    bool writeVersion(QSqlDatabase db, int version, QString* error) const override;
    bool ensure(QString* error) const override;
    UpgradeOutcome upgrade(const QString& backupFolder, const UpgradeProgress& progress) const override;

    QString backupExtension() const override;
    bool backUp(const QString& folder, const QDateTime& time, QString* made, QString* error) const override;
    bool checkBackup(const QString& path, QString* error) const override;
    bool restore(const QString& path, const QString& backupFolder, QString* error) const override;
    QString closingBackupFailure(const QString& error) const override;

protected:
    void watchLongStatement(QSqlDatabase& db, const std::function<void()>& tick) const override;

private:
    QString m_path;
};

} // namespace Db
