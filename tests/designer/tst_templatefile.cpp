/*
 * Checks that report templates pass through the designer unchanged, and that saving to disk keeps
 * a backup and fails without damage. The helper throughTheDesigner opens a template and hands it
 * to a DesignDocument drawn by a DesignCanvas. It applies a fixed series of edits, undoes them
 * all, then saves and re-reads the file, returning an empty string when every comparison holds or
 * a message naming the first mismatch. Each test slot gets a fresh temporary folder from init,
 * which cleanup deletes, so dir() is only usable between those two calls. The remaining slots
 * exercise saveTemplate's backup and failure cases and openTemplate on a missing path or a folder.
 */
#include "DesignerFixtures.h"
#include "TestSupport.h"

#include "designer/DesignCanvas.h"
#include "designer/DesignDocument.h"
#include "designer/TemplateFile.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace designer;
using namespace report;

namespace {

/// Opens @p path, draws it on a canvas, runs commands and undoes them all,
/// saves it and reads it back; says what differs, or nothing.
QString throughTheDesigner(const QString& path, const QString& savedPath)
{
    QString error;
    // openTemplate fills error and returns an empty optional when the file cannot be read; the
    // message is passed straight back so the caller sees why.
    const std::optional<OpenedTemplate> opened = openTemplate(path, &error);
    if (!opened)
        return error;
    DesignDocument doc;
    doc.setTemplate(opened->report);
    DesignCanvas canvas(&doc);
    canvas.resize(900, 700);
    // grab renders the canvas; a null pixmap means nothing was drawn, and this is reported before
    // any editing starts.
    if (canvas.grab().isNull())
        return QStringLiteral("not drawn");
    const ReportPage& page = doc.page();
    QList<ObjectRef> all;
    // b == -1 stands for the page's own objects, b >= 0 for band b's, so every object gets an
    // ObjectRef {band, index}; a page with 2 loose objects and one band of 3 gives (-1,0), (-1,1),
    // (0,0), (0,1), (0,2).
    for (int b = -1; b < page.bands.size(); ++b) {
        const int count = int(b < 0 ? page.objects.size() : page.bands[b].objects.size());
        for (int i = 0; i < count; ++i)
            all.append({b, i});
    }
    // mid(0, 3) and mid(0, 2) take at most that many refs, so a template with fewer objects still
    // runs every command; the undo loop below must then take all of them back.
    doc.moveObjects(all, {3, 4}, true);
    doc.bringToFront(all.mid(0, 3));
    doc.addBand(BandKind::PageFooter);
    doc.changePage(QStringLiteral("页边距"), [](ReportPage& p) { p.leftMargin += 5; });
    doc.duplicateObjects(all.mid(0, 2));
    // A second grab paints the edited document, with the extra band and the duplicates in place.
    canvas.grab();
    // Undo until the stack has nothing left; only then must the model compare equal to what was
    // opened.
    while (doc.undoStack()->canUndo())
        doc.undoStack()->undo();
    if (!(doc.report() == opened->report))
        return QStringLiteral("not the same after undo");
    // The restored report is saved and then read back through the fixture reader rather than
    // openTemplate, and compared once more.
    if (!saveTemplate(savedPath, doc.report(), &error))
        return error;
    ReportTemplate again;
    if (!fixtures::readTemplateFile(savedPath, &again, &error))
        return error;
    // An empty string means success, which the callers check with QVERIFY2.
    return again == opened->report ? QString() : QStringLiteral("not the same after saving");
}

} // namespace

/// Template files through the designer: opened, edited and undone, saved in
/// one step with the previous version kept, and read back unchanged.
class TestTemplateFile : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // A new temporary folder for each slot, so files written by one slot never meet another's.
    void init() { m_folder = std::make_unique<QTemporaryDir>(); }
    void cleanup() { m_folder.reset(); }

    void shippedTemplatesRoundTrip_data()
    {
        QTest::addColumn<QString>("file");
        // The names are UTF-8 literals, converted with QString::fromUtf8 before being joined to
        // the source-tree path; the raw names serve as row names.
        for (const char* name : {"A4收据.fr3", "三联套打.fr3"})
            QTest::newRow(name) << QStringLiteral(TQ_SOURCE_DIR "/Data/Template/") + QString::fromUtf8(name);
    }
    void shippedTemplatesRoundTrip()
    {
        QFETCH(QString, file);
        // The output goes to the temporary folder, never over the shipped file.
        const QString wrong = throughTheDesigner(file, dir().filePath(QStringLiteral("out.fr3")));
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    }

    // Templates made by other programs, partly understood, come back as read.
    void fixturesRoundTrip()
    {
        // The shared fixture set may be absent, and the macro skips the slot then instead of
        // failing.
        SKIP_WITHOUT_SHARED("fr3");
        const QDir folder(SharedFixtures(QStringLiteral("fr3")));
        const QStringList files =
            folder.entryList({QStringLiteral("*.fr3"), QStringLiteral("*.FR3")}, QDir::Files);
        // A folder with few or no files would otherwise pass, since the loop below would verify
        // nothing.
        QVERIFY(files.size() >= 10);
        // Each file is saved under its own name in the temporary folder, and a failure message
        // carries that name.
        for (const QString& name : files) {
            const QString wrong = throughTheDesigner(folder.filePath(name), dir().filePath(name));
            QVERIFY2(wrong.isEmpty(), qPrintable(name + QStringLiteral(": ") + wrong));
        }
    }

    void savingKeepsThePreviousVersion()
    {
        const QString path = dir().filePath(QStringLiteral("kept.fr3"));
        // Starts with the fixture's exact bytes on disk, so the first backup can be compared byte
        // for byte.
        QVERIFY(WriteFileBytes(path, fixtures::DesignTemplate));
        ReportTemplate t = fixtures::parseTemplate(fixtures::DesignTemplate);
        QString error;
        // Changing the margin before each save makes every saved version differ, so the backup can
        // be told apart from the new file.
        t.pages[0].leftMargin = 20;
        QVERIFY2(saveTemplate(path, t, &error), qPrintable(error));
        // After the first save, the .bak file holds the bytes that were on disk before it.
        QCOMPARE(FileBytes(path + ".bak"), QByteArray(fixtures::DesignTemplate));
        const QByteArray first = FileBytes(path);
        t.pages[0].leftMargin = 25;
        QVERIFY(saveTemplate(path, t, &error));
        QCOMPARE(FileBytes(path + ".bak"), first); // the version before the last save
        // Whatever else is still in the folder after removing the file and its backup is printed
        // on failure.
        QStringList left = FilesIn(dir().path());
        left.removeAll(QStringLiteral("kept.fr3"));
        left.removeAll(QStringLiteral("kept.fr3.bak"));
        QVERIFY2(left.isEmpty(), qPrintable(left.join(' '))); // no temporary file stays behind
    }

    // A save that cannot finish leaves the file on disk as it was.
    void failedSavesChangeNothing()
    {
        const ReportTemplate t = fixtures::parseTemplate(fixtures::DesignTemplate);
        QString error;
        // A missing parent folder makes the save fail, and a message must be given.
        QVERIFY(!saveTemplate(dir().filePath(QStringLiteral("no/such/folder/x.fr3")), t, &error));
        QVERIFY(!error.isEmpty());

        const QString path = dir().filePath(QStringLiteral("stuck.fr3"));
        QVERIFY(WriteFileBytes(path, "old"));
        // A non-empty folder named like the backup cannot be replaced by a file, so the save must
        // stop and its message contain the text checked below.
        QVERIFY(QDir().mkpath(path + ".bak/inside")); // a backup that cannot be replaced
        error.clear();
        QVERIFY(!saveTemplate(path, t, &error));
        QVERIFY(error.contains(QStringLiteral("没有保存")));
        // The original content "old" must survive the failed save.
        QCOMPARE(FileBytes(path), QByteArray("old"));

        // With owner-read permission only, canWrite must report the file as unwritable and
        // saveTemplate refuse it with the message checked below.
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner));
        QVERIFY(!canWrite(path));
        QVERIFY(!saveTemplate(path, t, &error));
        QVERIFY(error.contains(QStringLiteral("只读")));
        // Write permission is given back before the folder is removed in cleanup.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    }

    void openingWhatIsNotThere()
    {
        QString error;
        // A path that does not exist opens as a new, writable template equal to newReport().
        const auto opened = openTemplate(dir().filePath(QStringLiteral("new.fr3")), &error);
        QVERIFY(opened && opened->isNew && !opened->readOnly);
        QCOMPARE(opened->report, designer::newReport());
        // A folder path is refused, with a message.
        QVERIFY(!openTemplate(dir().path(), &error)); // a folder is no template
        QVERIFY(!error.isEmpty());
    }

private:
    // Recreated by init and reset by cleanup; dir() dereferences it, so it is only called inside a
    // test slot.
    std::unique_ptr<QTemporaryDir> m_folder;
    QTemporaryDir& dir() { return *m_folder; }
};

QTEST_MAIN(TestTemplateFile)
#include "tst_templatefile.moc"
