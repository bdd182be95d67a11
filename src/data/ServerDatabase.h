#pragma once

#include "data/Database.h"
#include "data/SqlDialect.h"

/// A PostgreSQL server as the program's database (Database.h), shared by
/// several desks. Its tables' version is kept in the table tb_Meta; names
/// sort by ICU's Chinese collation; pinyin_initials(text) is a SQL function
/// made with the tables. Backups are pg_dump's custom format, restored with
/// pg_restore in one transaction (ServerBackup.h). Every connection bounds
/// how long it waits: for a lock, for a statement, in a transaction left
/// idle, and for a peer that went silent (keepalives), so a desk that died
/// in the middle of a save frees its locks within half a minute.
namespace Db {

class ServerDatabase final : public Database
{
public:
    explicit ServerDatabase(ServerAddress address);

    const ServerAddress& address() const { return m_address; }

    /// Moves everything of the SQLite file @p databaseFile into this
    /// database, which must hold no receipts yet, in one transaction
    /// ("上传本地数据到服务器"); @p progress gets the rows copied and the rows
    /// in all now and then.
    bool upload(const QString& databaseFile, const std::function<void(qint64 done, qint64 total)>& progress,
                QString* error) const;

    QString modeText() const override;
    QString location() const override;
    bool sameAs(const Database& other) const override;
    const Dialect& dialect() const override;

    QString driverName() const override;
    bool open(QSqlDatabase& db, const ConnectionOptions& options, QString* error) const override;
    bool stillConnected(const QSqlDatabase& db) const override;
    bool test(int timeoutSeconds, QString* reason) const override;
    bool beginWrite(QSqlDatabase& db, int lockWaitMs, QSqlError* failure) const override;
    bool isTransient(const QSqlError& error) const override;
    bool commitOutcomeUnknown(const QSqlDatabase& db) const override;
    bool execute(QSqlDatabase& db, const QString& sql, const SqlParams& params, int* changed,
                 QSqlError* failure) const override;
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

    /// Inside the caller's transaction: waits for the other desks doing the
    /// same, then makes the tables and preset rows of an empty database and
    /// refuses one that holds other tables. @p version gets the tables'
    /// version (0: none, the database was empty before).
    bool prepare(QSqlDatabase db, int* version, QString* error) const;

private:
    ServerAddress m_address;
};

/// How SQL is spelt for a PostgreSQL server.
const Dialect& ServerDialect();

} // namespace Db
