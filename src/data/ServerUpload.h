#pragma once

#include <QString>

#include <functional>

namespace Db {
class ServerDatabase;
}

/// "上传本地数据到服务器" (part of ServerDatabase::upload): moves everything of
/// the program's SQLite file to a server database that holds no receipts
/// yet (a new one, or one with only the preset rows a first connection
/// made), in one transaction: the server gets all of it or nothing. The
/// server's tables are made first when the database is empty; its preset
/// rows are replaced by the file's.

/// Called now and then with the rows copied so far and the rows in all.
using UploadProgress = std::function<void(qint64 done, qint64 total)>;

/// False with a text for the user in @p error: the file is no database of
/// this program's version, the server cannot be reached, it already holds
/// receipts or a log of receipts (which nothing may remove), or a row could
/// not be stored.
bool UploadFile(const QString& databaseFile, const Db::ServerDatabase& server, const UploadProgress& progress,
                QString* error);
