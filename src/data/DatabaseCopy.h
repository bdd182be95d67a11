#pragma once

#include <QString>

#include <utility>

/// The steps backups and restores are made of: copying a database file
/// through SQLite's backup interface, checking a copy, and file operations
/// that never leave a half-made file under a final name. Every function
/// returns false with a text for the user in @p error.

enum class CopySource
{
    ProgramDatabase, ///< the program's own file: opened for writing, so a journal left by a crash is rolled back
    ChosenFile,      ///< a file the user chose: only read
};

/// Copies the database @p from into the new file @p to (a consistent
/// snapshot, whatever else reads @p from meanwhile). A file that is not a
/// database, is damaged or stays locked by another program fails.
bool CopyDatabase(const QString& from, const QString& to, CopySource source, QString* error);

enum class DatabaseCheck
{
    Quick,          ///< PRAGMA quick_check, for a copy this program has just made
    TallyquillFull, ///< PRAGMA integrity_check, this program's tables and a version it can read
};

bool CheckDatabaseFile(const QString& path, DatabaseCheck check, QString* error);

/// A file being written under a temporary name: removed when the object
/// goes, unless release() says it has been given its final name.
class PartFile
{
public:
    explicit PartFile(QString path) : m_path(std::move(path)) {}
    ~PartFile();
    PartFile(const PartFile&) = delete;
    PartFile& operator=(const PartFile&) = delete;

    const QString& path() const { return m_path; }
    void release() { m_released = true; }

private:
    QString m_path;
    bool m_released = false;
};

/// Gives @p from the name @p to, unless a file of that name exists: then
/// false with @p taken set. The check and the rename are one step.
bool RenameNoReplace(const QString& from, const QString& to, bool* taken, QString* error);

/// Writes @p from to disk and puts it in the place of @p to in one rename:
/// afterwards @p to is either the old file or the whole new one.
bool ReplaceFile(const QString& from, const QString& to, QString* error);

/// Writes the file's data to disk (POSIX; on Windows the renames write through).
bool SyncFile(const QString& path, QString* error);

/// Makes a rename in @p folder last through a power cut (POSIX).
void SyncFolder(const QString& folder);

/// True when both paths lead to the same file.
bool SameFile(const QString& a, const QString& b);
