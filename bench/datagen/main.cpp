// tq_datagen: makes a Tallyquill database full of realistic data for the
// benchmarks. Usage: tq_datagen <program-folder> [--receipts N]
// [--students N] [--products N] [--version N] [--force]
#include "DataGenerator.h"

#include "data/Database.h"
#include "data/ProgramFolder.h"
#include "data/Schema.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace {

// Leaves *value untouched when the option is absent, so the caller's default stands. Otherwise it
// accepts only a whole number from 0 to max; for example, --students 20000000 is above 10,000,000
// and prints the message. On failure *value may already hold the rejected number, but main then
// exits with 2 and never uses it.
bool readCount(const QCommandLineParser& parser, const QString& name, qint64 max, qint64* value)
{
    if (!parser.isSet(name))
        return true;
    bool ok = false;
    *value = parser.value(name).toLongLong(&ok);
    if (ok && *value >= 0 && *value <= max)
        return true;
    std::fprintf(stderr, "tq_datagen: --%s needs a number from 0 to %lld\n", qPrintable(name), max);
    return false;
}

// Removes an earlier database (and SQLite's side files) for --force.
bool removeDatabase(const QString& path)
{
    // Checks the database and its three side files in turn and skips any that do not exist. It
    // stops at the first file it cannot remove, so side files later in the list can remain.
    for (const QString& suffix :
         {QString(), QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
        if (QFileInfo::exists(path + suffix) && !QFile::remove(path + suffix))
            return false;
    }
    return true;
}

// The program's own new database, or one with the tables of an older
// version (for the upgrade's benchmark).
bool createDatabase(const QString& file, int version, QString* error)
{
    // The current version goes through EnsureDatabase, which is not given file. It depends on
    // SetProgramFolder having been called first, as main does.
    if (version == Schema::kVersion)
        return EnsureDatabase(error);
    // readCount lets --version 0 through, so this is where 0 is turned down.
    if (version < 1) {
        *error = QStringLiteral("no version %1").arg(version);
        return false;
    }
    // Creates the folder of the database first. Its result is ignored; a failure shows up as the
    // connection not opening.
    QDir().mkpath(QFileInfo(file).absolutePath());
    Db::ScopedConnection::Options options;
    options.create = true;
    Db::ScopedConnection connection(file, options);
    if (!connection.isOpen()) {
        *error = connection.errorText();
        return false;
    }
    // Builds the tables of the requested older version, not Schema::kVersion.
    return Schema::CreateSchema(connection.database(), error, version);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Creates <program-folder>/Data/Data.db filled with benchmark data."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("program-folder"),
                                 QStringLiteral("folder that receives Data/Data.db"));
    parser.addOptions(
        {{QStringLiteral("receipts"), QStringLiteral("receipts (default 200000)"), QStringLiteral("N")},
         {QStringLiteral("students"), QStringLiteral("students (default 100000)"), QStringLiteral("N")},
         {QStringLiteral("products"), QStringLiteral("charge items (default 10000)"), QStringLiteral("N")},
         {QStringLiteral("version"),
          QStringLiteral("make the tables of an older version (default: this program's)"),
          QStringLiteral("N")},
         {QStringLiteral("force"), QStringLiteral("replace an existing Data.db")}});
    // Exits by itself on --help and on unknown options.
    parser.process(app);
    // Exactly one folder must be given; showHelp(2) ends the program with exit code 2.
    if (parser.positionalArguments().size() != 1)
        parser.showHelp(2);

    // The Options defaults seed students and products. They are read into qint64 locals because
    // readCount writes qint64. The limits of 10,000,000 and 1,000,000 fit in int for the casts
    // below.
    DataGen::Options options;
    qint64 students = options.students;
    qint64 products = options.products;
    qint64 version = Schema::kVersion;
    if (!readCount(parser, QStringLiteral("receipts"), 100'000'000, &options.receipts) ||
        !readCount(parser, QStringLiteral("students"), 10'000'000, &students) ||
        !readCount(parser, QStringLiteral("products"), 1'000'000, &products) ||
        !readCount(parser, QStringLiteral("version"), Schema::kVersion, &version))
        return 2;
    options.students = int(students);
    options.products = int(products);
    // Zero receipts with zero charge items is allowed; only receipts without any charge item are
    // refused.
    if (options.receipts > 0 && options.products == 0) {
        std::fprintf(stderr, "tq_datagen: receipts need at least one charge item (--products)\n");
        return 2;
    }

    // Must come before DatabaseFile, whose path is derived from the program folder.
    SetProgramFolder(parser.positionalArguments().first());
    const QString file = DatabaseFile();
    // An existing file is never overwritten unless --force is given.
    if (QFileInfo::exists(file)) {
        if (!parser.isSet(QStringLiteral("force"))) {
            std::fprintf(stderr, "tq_datagen: %s exists; add --force to replace it\n", qPrintable(file));
            return 1;
        }
        if (!removeDatabase(file)) {
            std::fprintf(stderr, "tq_datagen: cannot remove %s\n", qPrintable(file));
            return 1;
        }
    }

    // The timer covers creating and filling the database, not the removal of an old one.
    QElapsedTimer timer;
    timer.start();
    QString error;
    if (!createDatabase(file, int(version), &error)) {
        std::fprintf(stderr, "tq_datagen: cannot create %s: %s\n", qPrintable(file), qPrintable(error));
        return 1;
    }
    DataGen::Counts counts;
    bool ok = false;
    {
        // The inner scope closes the connection before removeDatabase runs and before the file
        // size is read.
        Db::ScopedConnection connection(file);
        // FillDatabase runs only on an open connection. If the connection did not open, the error
        // text comes from the connection instead.
        ok = connection.isOpen() && DataGen::FillDatabase(connection.database(), options, &counts, &error);
        if (!connection.isOpen())
            error = connection.errorText();
    }
    if (!ok) {
        std::fprintf(stderr, "tq_datagen: filling %s failed: %s\n", qPrintable(file), qPrintable(error));
        // Removes the partly filled database; a failure to remove it is not reported.
        removeDatabase(file);
        return 1;
    }
    // For example, 200,000 receipts in 4 s gives 50000 receipts/s; zero elapsed time prints 0
    // instead of dividing by zero.
    const double seconds = timer.nsecsElapsed() / 1e9;
    std::printf("%s\n%lld receipts, %lld lines, %lld students, %lld charge items, %lld lookup entries\n"
                "%.2f s (%.0f receipts/s), %.1f MB\n",
                qPrintable(file), counts.receipts, counts.lines, counts.students, counts.products,
                counts.lookupEntries, seconds, seconds > 0 ? counts.receipts / seconds : 0.0,
                QFileInfo(file).size() / 1048576.0);
    return 0;
}
