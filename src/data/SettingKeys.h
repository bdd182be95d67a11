#pragma once

/// Every value the program keeps in Config.ini, declared once: its section
/// and its key. Read and written with the helpers of data/Settings.h that
/// take a SettingKey.
struct SettingKey
{
    const char* section;
    const char* key;
};

namespace Setting {

// [Main]
inline constexpr SettingKey LastLogin{"Main", "LastLogin"};             ///< name typed at the last login
inline constexpr SettingKey ShowSgProduct{"Main", "ShowSgProduct"};     ///< quick pick of charge items on
inline constexpr SettingKey School{"Main", "School"};                   ///< school preset of the editor
inline constexpr SettingKey EditReceiptDate{"Main", "EditReceiptDate"}; ///< receipt date set by hand
inline constexpr SettingKey TemplateIndex{"Main", "TemplateIndex"};     ///< position of the chosen template
inline constexpr SettingKey QuickSelect{"Main", "QuickSelect"};         ///< quick range of the receipt list
// The statistics window's filters, each on or off.
inline constexpr SettingKey StatBeginDate{"Main", "StatBeginDate"};
inline constexpr SettingKey StatEndDate{"Main", "StatEndDate"};
inline constexpr SettingKey StatPaytype{"Main", "StatPaytype"};
inline constexpr SettingKey StatAccount{"Main", "StatAccount"};
inline constexpr SettingKey StatRecheck{"Main", "StatRecheck"};
inline constexpr SettingKey StatCashier{"Main", "StatCashier"};
inline constexpr SettingKey StatIncludeVoid{
    "Main", "StatIncludeVoid"}; ///< void receipts counted too (off by default)

// [SqlServer]: the database server's connection.
inline constexpr SettingKey ServerDataSource{"SqlServer", "DataSource"};
inline constexpr SettingKey ServerPort{"SqlServer", "Port"};
inline constexpr SettingKey ServerDatabase{"SqlServer", "Database"};
inline constexpr SettingKey ServerUserID{"SqlServer", "UserID"};
inline constexpr SettingKey ServerPassword{"SqlServer", "Password"}; ///< enciphered
inline constexpr SettingKey ServerUse{"SqlServer", "UseServer"}; ///< work on the server from the next start
inline constexpr SettingKey ServerRequireTls{"SqlServer", "RequireTls"}; ///< refuse a server without TLS
inline constexpr SettingKey ServerVerifyCertificate{
    "SqlServer", "VerifyCertificate"}; ///< check the server's certificate against CaFile and its name
inline constexpr SettingKey ServerCaFile{"SqlServer", "CaFile"}; ///< the authority that signed the server's certificate
inline constexpr SettingKey ServerPasswordInKeyring{"SqlServer",
                                                    "PasswordInKeyring"}; ///< the password is in the keyring
inline constexpr SettingKey ServerPasswordUtf8{
    "SqlServer", "PasswordUtf8"}; ///< Password enciphers the UTF-8 bytes (else the characters, as before)

// [Help]: the addresses the help menu opens.
inline constexpr SettingKey HelpHomePage{"Help", "HomePage"};
inline constexpr SettingKey HelpQQ{"Help", "QQ"};
inline constexpr SettingKey HelpWangWang{"Help", "WangWang"};

} // namespace Setting
