/*
 * Reads and writes single values in INI text files without a full parser. Each call reads the
 * whole file into lines, scans for a bracketed section and a "key=value" line (both matched
 * without letter case), and for writes replaces or inserts one line and stores the file again
 * through QSaveFile. readLines and readValue return a ReadStatus, so the public readers can tell a
 * missing value (which gives the caller's default) from a file that exists but cannot be read
 * (which gives "", -1 or false). The SettingKey overloads pass kConfigIni, so they always go
 * through IniPath to the program's own Config.ini.
 */
#include "data/Settings.h"

#include "data/ProgramFolder.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>

namespace {

// Separates "no value" from "could not look", because the readers answer these two cases
// differently.
enum class ReadStatus
{
    Found,
    Absent,     // file, section or key missing
    Unreadable, // the file exists but cannot be read
};

// Gives the trimmed name inside the brackets, so "[ Main ]" gives "Main"; a line that is not a
// section gives "".
QString sectionName(const QString& line)
{
    const QString t = line.trimmed();
    if (t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']')))
        return t.mid(1, t.size() - 2).trimmed();
    return QString();
}

bool isSection(const QString& line)
{
    const QString t = line.trimmed();
    return t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']'));
}

// A value that begins and ends with the same quote mark is stored quoted: the
// marks are dropped on reading, so blanks at either end survive.
QString unquote(const QString& value)
{
    // Only a matching pair is dropped: "\"a\"" gives a, while "\"a'" and a lone "\"" stay as they
    // are.
    if (value.size() >= 2 && (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\'')) &&
        value.back() == value.front())
        return value.mid(1, value.size() - 2);
    return value;
}

QString quoteIfNeeded(const QString& value)
{
    if (value.isEmpty())
        return value;
    const bool blanks = value.front().isSpace() || value.back().isSpace();
    // A value that would lose its own outer quotes on reading gets a second pair, so "\"x\"" is
    // written as "\"\"x\"\"" and reads back as "\"x\"".
    const bool quoted = value.size() >= 2 && unquote(value).size() != value.size();
    return blanks || quoted ? QLatin1Char('"') + value + QLatin1Char('"') : value;
}

// Splits "key=value"; returns false for blank lines, comments and sections.
bool splitEntry(const QString& line, QString* key, QString* value)
{
    const QString t = line.trimmed();
    if (t.isEmpty() || t.startsWith(QLatin1Char(';')) || isSection(t))
        return false;
    const qsizetype eq = t.indexOf(QLatin1Char('='));
    // Not found (-1) and a leading '=' (an empty key, 0) are both not entries.
    if (eq <= 0)
        return false;
    *key = t.left(eq).trimmed();
    *value = unquote(t.mid(eq + 1).trimmed());
    return true;
}

// A missing file is not an error: it returns true with exists false, and the caller treats it as
// empty. Only a path that is not a plain file, or a file that will not open, returns false.
bool readLines(const QString& path, QStringList* lines, bool* exists)
{
    QFileInfo info(path);
    *exists = info.exists();
    if (!*exists)
        return true;
    QFile file(path);
    if (!info.isFile() || !file.open(QIODevice::ReadOnly))
        return false;
    // Text is UTF-8. A leading byte-order mark is dropped so it does not stick to the first
    // section name, and CRLF is folded to LF before splitting.
    QString text = QString::fromUtf8(file.readAll());
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    *lines = text.split(QLatin1Char('\n'));
    // The final line break leaves an empty last element; it is removed so that rewriting does not
    // add a blank line each time.
    if (!lines->isEmpty() && lines->constLast().isEmpty())
        lines->removeLast();
    return true;
}

// Returns the first matching key in any block headed by the section. Because inSection is worked
// out again at each header, a section that appears twice is searched in both places, and lines
// before the first header never match.
ReadStatus readValue(const QString& section, const QString& key, const QString& fileName, QString* value)
{
    QStringList lines;
    bool exists = false;
    if (!readLines(IniPath(fileName), &lines, &exists))
        return ReadStatus::Unreadable;
    if (!exists)
        return ReadStatus::Absent;
    bool inSection = false;
    for (const QString& line : std::as_const(lines)) {
        if (isSection(line)) {
            inSection = sectionName(line).compare(section, Qt::CaseInsensitive) == 0;
            continue;
        }
        QString k, v;
        if (inSection && splitEntry(line, &k, &v) && k.compare(key, Qt::CaseInsensitive) == 0) {
            *value = v;
            return ReadStatus::Found;
        }
    }
    return ReadStatus::Absent;
}

} // namespace

QString IniPath(const QString& fileName)
{
    // Both slash forms of the config name map to the same file under the program folder; any other
    // name is used unchanged as a path.
    if (fileName == QLatin1String(kConfigIni) || fileName == QStringLiteral("Data\\Config.ini"))
        return DataPath(QStringLiteral("Config.ini"));
    return fileName;
}

QString ReadIniString(const QString& section, const QString& key, const QString& defaultValue,
                      const QString& fileName)
{
    QString value;
    switch (readValue(section, key, fileName, &value)) {
    case ReadStatus::Found:
        return value;
    case ReadStatus::Absent:
        return defaultValue;
    case ReadStatus::Unreadable:
        break;
    }
    // An unreadable file gives "" instead of the default, so callers can tell it apart.
    return QString();
}

int ReadIniInteger(const QString& section, const QString& key, int defaultValue, const QString& fileName)
{
    QString value;
    switch (readValue(section, key, fileName, &value)) {
    case ReadStatus::Found: {
        bool ok = false;
        const int n = value.toInt(&ok);
        // A value that is present but not a whole number (for example "abc") falls back to the
        // default.
        return ok ? n : defaultValue;
    }
    case ReadStatus::Absent:
        return defaultValue;
    case ReadStatus::Unreadable:
        break;
    }
    return -1;
}

bool ReadIniBool(const QString& section, const QString& key, bool defaultValue, const QString& fileName)
{
    QString value;
    switch (readValue(section, key, fileName, &value)) {
    case ReadStatus::Found: {
        bool ok = false;
        const int n = value.toInt(&ok);
        // For example, "2" reads as true, "0" as false, and "yes" as the default, because toInt
        // fails.
        return ok ? n != 0 : defaultValue;
    }
    case ReadStatus::Absent:
        return defaultValue;
    case ReadStatus::Unreadable:
        break;
    }
    return false;
}

// Rewrites the whole file. The first matching key inside a matching section is replaced in place,
// so its position and any comments around it stay. If there is no such key, the entry is added to
// the section, and if there is no section, a new one is added at the end.
bool WriteIniString(const QString& section, const QString& key, const QString& value, const QString& fileName)
{
    const QString path = IniPath(fileName);
    QStringList lines;
    bool exists = false;
    if (!readLines(path, &lines, &exists))
        return false;
    // Values are single lines; a line break would start a new entry.
    QString clean = value;
    clean.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    const QString entry = key + QLatin1Char('=') + quoteIfNeeded(clean);

    qsizetype sectionLine = -1;
    qsizetype lastOfSection = -1;
    bool inSection = false;
    bool written = false;
    for (qsizetype i = 0; i < lines.size() && !written; ++i) {
        // sectionLine and lastOfSection are reset at every matching header, so a key that is not
        // found is added to the last block with that section name.
        if (isSection(lines[i])) {
            inSection = sectionName(lines[i]).compare(section, Qt::CaseInsensitive) == 0;
            if (inSection) {
                sectionLine = i;
                lastOfSection = i;
            }
            continue;
        }
        QString k, v;
        if (!inSection)
            continue;
        // Comments count as content, so a new entry goes after them; blank lines after the
        // section's last entry stay after it.
        if (!lines[i].trimmed().isEmpty())
            lastOfSection = i;
        if (splitEntry(lines[i], &k, &v) && k.compare(key, Qt::CaseInsensitive) == 0) {
            lines[i] = entry;
            written = true;
        }
    }
    if (!written) {
        if (sectionLine < 0) {
            // A new section is set off by one blank line, except in an empty file or one that
            // already ends blank.
            if (!lines.isEmpty() && !lines.constLast().trimmed().isEmpty())
                lines << QString();
            lines << QLatin1Char('[') + section + QLatin1Char(']') << entry;
        } else {
            lines.insert(lastOfSection + 1, entry);
        }
    }

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The file may hold the server's password (enciphered): only its owner
    // reads it.
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    // Written with CRLF endings, a final line break and no byte-order mark; readLines accepts this
    // form on the next read.
    const QByteArray data = (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
    // A short write returns without commit(), so QSaveFile discards its temporary and the old file
    // stays whole.
    if (file.write(data) != data.size())
        return false;
    return file.commit();
}

bool WriteIniInteger(const QString& section, const QString& key, int value, const QString& fileName)
{
    return WriteIniString(section, key, QString::number(value), fileName);
}

bool WriteIniBool(const QString& section, const QString& key, bool value, const QString& fileName)
{
    return WriteIniString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"), fileName);
}

QString ReadIniString(const SettingKey& key, const QString& defaultValue)
{
    return ReadIniString(QLatin1String(key.section), QLatin1String(key.key), defaultValue, kConfigIni);
}

int ReadIniInteger(const SettingKey& key, int defaultValue)
{
    return ReadIniInteger(QLatin1String(key.section), QLatin1String(key.key), defaultValue, kConfigIni);
}

bool ReadIniBool(const SettingKey& key, bool defaultValue)
{
    return ReadIniBool(QLatin1String(key.section), QLatin1String(key.key), defaultValue, kConfigIni);
}

bool WriteIniString(const SettingKey& key, const QString& value)
{
    return WriteIniString(QLatin1String(key.section), QLatin1String(key.key), value, kConfigIni);
}

bool WriteIniInteger(const SettingKey& key, int value)
{
    return WriteIniInteger(QLatin1String(key.section), QLatin1String(key.key), value, kConfigIni);
}

bool WriteIniBool(const SettingKey& key, bool value)
{
    return WriteIniBool(QLatin1String(key.section), QLatin1String(key.key), value, kConfigIni);
}
