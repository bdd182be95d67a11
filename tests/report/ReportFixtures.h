#pragma once

#include "TestSupport.h"

#include "report/ReportIo.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QStringList>

/// The real templates of other report tools and small helpers around them.
/// The project does not carry those templates: they are read from the shared
/// fixture folder beside the repository, and the tests that need them skip
/// when it is missing (SKIP_WITHOUT_TEMPLATES).
namespace fixtures {

inline QString folder()
{
    return SharedFixtures(QStringLiteral("fr3"));
}

#define SKIP_WITHOUT_TEMPLATES() SKIP_WITHOUT_SHARED("fr3")

inline QStringList templateFiles()
{
    return QDir(folder()).entryList({QStringLiteral("*.fr3"), QStringLiteral("*.FR3")}, QDir::Files, QDir::Name);
}

inline bool loadFile(const QString& path, report::ReportTemplate* t, QString* errors)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *errors = f.errorString();
        return false;
    }
    return report::load(&f, t, errors);
}

inline bool loadBytes(const QByteArray& bytes, report::ReportTemplate* t, QString* errors)
{
    QBuffer b;
    b.setData(bytes);
    b.open(QIODevice::ReadOnly);
    return report::load(&b, t, errors);
}

inline QByteArray saveBytes(const report::ReportTemplate& t)
{
    QBuffer b;
    b.open(QIODevice::WriteOnly);
    QString error;
    report::save(&b, t, &error);
    return b.data();
}

}  // namespace fixtures
