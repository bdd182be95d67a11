// Libraries loaded on first use (libpq, libxlsxwriter): a start on the
// SQLite file loads neither, the first call loads the real library, and a
// library that cannot be loaded gives each function its fallback instead
// of a crash.
#include "TestSupport.h"

#include "core/OnDemandLibrary.h"
#include "data/Database.h"
#include "data/SqlHelpers.h"
#include "data/TextRows.h"
#include "spreadsheet/WorkbookReader.h"
#include "spreadsheet/WorkbookWriter.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <link.h>

// A function of a library that is not installed anywhere.
extern "C" int tq_function_of_missing_library(int value);

namespace {

OnDemandLibrary& missingLibrary()
{
    static OnDemandLibrary library("libtq-not-installed.so.7");
    return library;
}

/// Whether a shared library whose file name starts with @p stem
/// ("libpq.so") is loaded in this process.
bool isLoaded(const char* stem)
{
    struct Search
    {
        QByteArray stem;
        bool found = false;
    } search{stem};
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            auto* s = static_cast<Search*>(data);
            const QByteArray path(info->dlpi_name);
            if (path.mid(path.lastIndexOf('/') + 1).startsWith(s->stem))
                s->found = true;
            return 0;
        },
        &search);
    return search.found;
}

} // namespace

TQ_ON_DEMAND(missingLibrary(), int, tq_function_of_missing_library, (int value), (value), -1)

class TestOnDemandLibrary : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void loadedOnlyWhenFirstUsed();
    void missingLibraryGivesFallback();
};

void TestOnDemandLibrary::loadedOnlyWhenFirstUsed()
{
    // What a start on the SQLite file does before the login shows, and the
    // reads whose server branch calls libpq.
    TempProgramFolder folder;
    QVERIFY(folder.isValid());
    QString error;
    QVERIFY2(TestConnection(3, &error), qPrintable(error));
    QCOMPARE(
        QueryToStrings(QStringLiteral("SELECT Realname FROM tb_User ORDER BY Realname"), {}, &error).size(),
        2);
    QStringList names;
    QVERIFY2(ReadTextRows(
                 Db::Connection(), QStringLiteral("SELECT Realname, Power FROM tb_User"), {}, 2,
                 [&names](const QString* values) { names << values[0]; }, &error),
             qPrintable(error));
    QCOMPARE(names.size(), 2);
    QVERIFY2(!isLoaded("libpq.so"), "libpq was loaded by work on the SQLite file");
    QVERIFY2(!isLoaded("libxlsxwriter.so"), "libxlsxwriter was loaded before any .xlsx was written");

    // The first .xlsx written loads the real library, and the file is whole.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("导出.xlsx"));
    auto writer = Sheet::CreateWorkbookWriter(Sheet::Format::Xlsx);
    QVERIFY2(writer->begin(path, QStringLiteral("收据"),
                           {{QStringLiteral("收据号")}, {QStringLiteral("金额")}}, &error),
             qPrintable(error));
    QVERIFY(writer->writeRow({QStringLiteral("SJ180601001"), 1234.5}));
    QVERIFY2(writer->finish(&error), qPrintable(error));
    QVERIFY(isLoaded("libxlsxwriter.so"));
    const auto book = Sheet::ReadFirstWorksheet(path, &error);
    QVERIFY2(book, qPrintable(error));
    QCOMPARE(book->size(), 2);
    QCOMPARE(book->at(1).value(0), QStringLiteral("SJ180601001"));
    QCOMPARE(book->at(1).value(1), QStringLiteral("1234.5"));
}

void TestOnDemandLibrary::missingLibraryGivesFallback()
{
    // The warning names the library; every call answers the fallback.
    QTest::ignoreMessage(
        QtWarningMsg, QRegularExpression(QStringLiteral("^libtq-not-installed\\.so\\.7 cannot be loaded")));
    QCOMPARE(tq_function_of_missing_library(5), -1);
    QCOMPARE(tq_function_of_missing_library(6), -1);
    QCOMPARE(missingLibrary().symbol("tq_function_of_missing_library"), nullptr);
}

QTEST_GUILESS_MAIN(TestOnDemandLibrary)
#include "tst_ondemandlibrary.moc"
