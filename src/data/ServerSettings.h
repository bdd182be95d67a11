#pragma once

#include "data/Database.h"

#include <QString>

/// The settings of "远程连接": where the shared database server is, how to
/// log in, and whether the program works on it (from the next start) or on
/// its own file. Kept in the section SqlServer of Config.ini, except the
/// password, which goes to the desktop's keyring when one answers and
/// otherwise into Config.ini, enciphered.
struct ServerSettings
{
    QString host;
    QString port; ///< as typed; empty means 5432
    QString database;
    QString user;
    QString password;
    bool useServer = false;
    bool requireTls = false;
    /// The server's certificate must be signed by the authority in caFile
    /// and name the server as it is reached (TLS is then required too).
    bool verifyCertificate = false;
    QString caFile;
};

enum class PasswordPlace
{
    Keyring,
    ConfigFile,
};

/// The stored settings; @p place says where the password was found. A
/// password that cannot be read (a keyring that does not answer, a text
/// that is not enciphered) reads as "" with the reason in @p error.
ServerSettings ReadServerSettings(PasswordPlace* place = nullptr, QString* error = nullptr);

/// Stores the settings, the password in the keyring when it answers and
/// otherwise in Config.ini; @p place says where it went. False with
/// @p error when Config.ini could not be written.
bool WriteServerSettings(const ServerSettings& settings, PasswordPlace* place, QString* error);

/// The address a connection uses; false with @p error for a port that is no
/// number from 1 to 65535, or a certificate check without a readable CA file.
bool ServerAddressOf(const ServerSettings& settings, Db::ServerAddress* address, QString* error);

/// True when @p path is a file the certificate check can read; false with
/// @p error saying what to choose.
bool CheckCaFile(const QString& path, QString* error);

/// The database @p settings choose: the server when "使用远程数据库" is on
/// (as far as its address can be read), else the program's own file.
Db::DatabasePtr ChosenDatabase(const ServerSettings& settings);

/// At start: points the program at the server when "使用远程数据库" is on.
/// False with @p error when it is on but its settings cannot be used (the
/// program then stays on nothing: every connection fails and says why).
bool ApplyServerSettings(QString* error);

/// "密码保存在: …" for the dialog.
QString PasswordPlaceText(PasswordPlace place);
