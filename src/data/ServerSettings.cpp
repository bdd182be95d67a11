#include "data/ServerSettings.h"

#include "data/Cipher.h"
#include "data/Keyring.h"
#include "data/ProgramFolder.h"
#include "data/Settings.h"

#include <QFileInfo>

namespace {

// One entry per program folder: two copies of the program keep their own.
QString keyringKey()
{
    return QStringLiteral("SqlServer ") + ProgramFolder();
}

// The cipher keeps one byte per character: a password is enciphered as its
// UTF-8 bytes, so that every character (Chinese ones too) comes back as it
// was typed. Values stored before, enciphered character by character, read
// as they always did.
QString encipherPassword(const QString& password)
{
    return EncryptString(QString::fromLatin1(password.toUtf8()));
}

QString decipherPassword(const QString& stored, bool utf8, QString* error)
{
    const QString plain = DecryptString(stored, QString(), error);
    return utf8 ? QString::fromUtf8(plain.toLatin1()) : plain;
}

} // namespace

ServerSettings ReadServerSettings(PasswordPlace* place, QString* error)
{
    ServerSettings s;
    s.host = ReadIniString(Setting::ServerDataSource, QString());
    s.port = ReadIniString(Setting::ServerPort, QString());
    s.database = ReadIniString(Setting::ServerDatabase, QString());
    s.user = ReadIniString(Setting::ServerUserID, QString());
    s.useServer = ReadIniBool(Setting::ServerUse, false);
    s.requireTls = ReadIniBool(Setting::ServerRequireTls, false);
    s.verifyCertificate = ReadIniBool(Setting::ServerVerifyCertificate, false);
    s.caFile = ReadIniString(Setting::ServerCaFile, QString());
    const bool inKeyring = ReadIniBool(Setting::ServerPasswordInKeyring, false);
    if (place)
        *place = inKeyring ? PasswordPlace::Keyring : PasswordPlace::ConfigFile;
    QString reason;
    if (inKeyring) {
        const std::optional<QString> secret = Keyring::Read(keyringKey(), &reason);
        if (secret)
            s.password = *secret;
        else if (error)
            *error = QStringLiteral("无法从系统钥匙环读取密码：") + reason;
    } else {
        s.password = decipherPassword(ReadIniString(Setting::ServerPassword, QString()),
                                      ReadIniBool(Setting::ServerPasswordUtf8, false), &reason);
        if (!reason.isEmpty() && error)
            *error = reason;
    }
    return s;
}

bool WriteServerSettings(const ServerSettings& s, PasswordPlace* place, QString* error)
{
    // The texts are stored as typed, not trimmed: a password may end in a blank.
    const bool inKeyring = Keyring::Write(keyringKey(), s.password, nullptr);
    if (place)
        *place = inKeyring ? PasswordPlace::Keyring : PasswordPlace::ConfigFile;
    const QList<QPair<SettingKey, QString>> values = {
        {Setting::ServerDataSource, s.host},
        {Setting::ServerPort, s.port},
        {Setting::ServerDatabase, s.database},
        {Setting::ServerUserID, s.user},
        {Setting::ServerCaFile, s.caFile},
        // Nothing of a password in the keyring stays in the file.
        {Setting::ServerPassword, inKeyring ? QString() : encipherPassword(s.password)},
    };
    // How the password is enciphered goes first: a write cut short never
    // leaves a new password to be read the old way.
    bool ok = WriteIniBool(Setting::ServerPasswordUtf8, !inKeyring);
    for (const auto& [key, value] : values)
        ok = ok && WriteIniString(key, value);
    ok = ok && WriteIniBool(Setting::ServerUse, s.useServer) &&
         WriteIniBool(Setting::ServerRequireTls, s.requireTls) &&
         WriteIniBool(Setting::ServerVerifyCertificate, s.verifyCertificate) &&
         WriteIniBool(Setting::ServerPasswordInKeyring, inKeyring);
    if (!ok && error)
        *error = QStringLiteral("无法写入设置文件：") + IniPath(QString::fromLatin1(kConfigIni));
    if (ok && !inKeyring)
        Keyring::Remove(keyringKey());
    return ok;
}

bool ServerAddressOf(const ServerSettings& s, Db::ServerAddress* address, QString* error)
{
    Db::ServerAddress a;
    a.host = s.host.trimmed();
    a.database = s.database.trimmed();
    a.user = s.user.trimmed();
    a.password = s.password;
    a.tls = s.verifyCertificate ? Db::ServerAddress::Tls::VerifyFull
            : s.requireTls      ? Db::ServerAddress::Tls::Require
                                : Db::ServerAddress::Tls::Prefer;
    if (s.verifyCertificate) {
        if (!CheckCaFile(s.caFile, error))
            return false;
        a.caFile = QFileInfo(s.caFile).absoluteFilePath();
    }
    a.port = 5432;
    if (!s.port.trimmed().isEmpty()) {
        bool ok = false;
        a.port = s.port.trimmed().toInt(&ok);
        if (!ok || a.port < 1 || a.port > 65535) {
            if (error)
                *error = QStringLiteral("服务端口“%1”不是 1 到 65535 之间的数字").arg(s.port);
            return false;
        }
    }
    if (a.host.isEmpty() || a.database.isEmpty() || a.user.isEmpty()) {
        if (error)
            *error = QStringLiteral("请填写服务器名、数据库名和登录名");
        return false;
    }
    *address = a;
    return true;
}

bool CheckCaFile(const QString& path, QString* error)
{
    QString problem;
    if (path.trimmed().isEmpty())
        problem = QStringLiteral("要验证服务器证书，请选择签发它的证书（CA 文件）");
    else if (const QFileInfo file(path); !file.isFile() || !file.isReadable())
        problem = QStringLiteral("无法读取证书文件：") + path;
    else if (path.contains(QLatin1Char(';')))
        problem = QStringLiteral("证书文件的路径不能含有分号：") + path; // QtSql splits its settings there
    if (!problem.isEmpty() && error)
        *error = problem;
    return problem.isEmpty();
}

Db::DatabasePtr ChosenDatabase(const ServerSettings& settings)
{
    if (!settings.useServer)
        return Db::LocalFile();
    Db::ServerAddress address;
    ServerAddressOf(settings, &address, nullptr);
    return Db::Server(address);
}

bool ApplyServerSettings(QString* error)
{
    QString reason;
    const ServerSettings s = ReadServerSettings(nullptr, &reason);
    if (!s.useServer) {
        Db::UseLocalFile();
        return true;
    }
    Db::ServerAddress address;
    const bool usable = ServerAddressOf(s, &address, &reason);
    // An address that cannot be used still leaves the program on the
    // server: the start says why and offers the settings.
    Db::UseServer(address);
    if (!usable || !reason.isEmpty()) {
        if (error)
            *error = reason;
        return false;
    }
    return true;
}

QString PasswordPlaceText(PasswordPlace place)
{
    return place == PasswordPlace::Keyring ? QStringLiteral("密码保存在: 系统钥匙环")
                                           : QStringLiteral("密码保存在: Config.ini（已加密）");
}
