/*
 * Keeps the whole student list, with one search key per student, and hands it out again while the
 * database change stamp stays the same. prefetch starts a read of every student on a worker, on
 * its own read-only connection, and records the stamp taken before that read starts. adopt runs
 * when the read ends and keeps the result only if the read succeeded. students() first waits for
 * and adopts a read under way, returns the kept list if the stamp still matches, and otherwise
 * reads at once through SearchStudents. m_pending is set only between prefetch and adopt.
 */
#include "masterdata/StudentCache.h"

#include "core/Pinyin.h"
#include "core/Workers.h"
#include "data/Database.h"
#include "data/ProgramFolder.h"
#include "data/TextRows.h"
#include "masterdata/StudentProduct.h"

#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

// What a read of every student gives; named outside this file's own
// namespace, since the cache's pending read holds one.
namespace StudentRead {
// ok stays false unless ReadTextRows succeeded; keys is filled only then.
struct Loaded
{
    bool ok = false;
    QList<TStudent> students;
    QStringList keys;
};
} // namespace StudentRead

namespace {

using StudentRead::Loaded;

// One key per student, in list order, so keys[i] belongs to students[i].
QStringList searchKeysOf(const QList<TStudent>& students)
{
    QStringList keys;
    keys.reserve(students.size());
    for (const TStudent& s : students)
        keys.append(StudentSearchKey(s.StudentName));
    return keys;
}

// Runs on the worker thread, so it opens its own connection on the given database; a connection
// that does not open gives ok false.
Loaded readAll(const Db::DatabasePtr& database)
{
    Loaded out;
    Db::ConnectionOptions options;
    options.readOnly = true;
    Db::ScopedConnection connection(*database, options);
    if (!connection.isOpen())
        return out;
    SqlParams params;
    // An empty text and limit 0 give the unfiltered statement with no limit, newest first.
    const QString sql = StudentSearchSql(QString(), 0, &params);
    QString error;
    // StudentCount gives 0 when the count fails, and reserving 0 changes nothing.
    out.students.reserve(StudentCount(connection.database()));
    out.ok = ReadTextRows(
        connection.database(), sql, params, kStudentSearchColumns,
        [&out](const QString* v) { out.students.append(StudentFromSearchRow(v)); }, &error,
        kStudentRepeatingColumns);
    if (out.ok)
        out.keys = searchKeysOf(out.students);
    return out;
}

} // namespace

QString StudentSearchKey(const QString& name)
{
    // The separator cannot be typed, so no search text runs from the name
    // into the initials.
    return name + QChar(0x1) + GetPinyinInitials(name);
}

struct StudentListCache::Pending
{
    QFutureWatcher<StudentRead::Loaded> watcher;
    quint64 stamp = 0;
};

StudentListCache::StudentListCache(QObject* parent) : QObject(parent) {}

// Waits so that the worker's read has ended before the watcher is destroyed.
StudentListCache::~StudentListCache()
{
    if (m_pending)
        m_pending->watcher.waitForFinished();
}

void StudentListCache::prefetch()
{
    if (m_pending)
        return;
    // The stamp is taken before the read starts: a change made meanwhile
    // alters the stamp, and the list read then is not trusted.
    const quint64 stamp = Db::ChangeStamp();
    if (stamp == 0 || (m_valid && stamp == m_stamp))
        return;
    m_pending = std::make_unique<Pending>();
    m_pending->stamp = stamp;
    connect(&m_pending->watcher, &QFutureWatcher<StudentRead::Loaded>::finished, this,
            &StudentListCache::adopt);
    m_pending->watcher.setFuture(QtConcurrent::run(BackgroundWorkers(), readAll, Db::Current()));
}

void StudentListCache::adopt()
{
    // adopt can run twice for one read: from students() after waitForFinished, and from the
    // finished signal. The second call finds m_pending already reset and does nothing.
    if (!m_pending)
        return;
    const StudentRead::Loaded loaded = m_pending->watcher.result();
    const quint64 stamp = m_pending->stamp;
    // Reset before the result is checked, so a failed read still lets the next prefetch start; the
    // previous list and m_valid are kept.
    m_pending.reset();
    if (!loaded.ok || stamp == 0)
        return;
    m_students = loaded.students;
    m_keys = loaded.keys;
    m_stamp = stamp;
    m_valid = true;
    Q_EMIT prefetched();
}

std::optional<QList<TStudent>> StudentListCache::students(QString* error)
{
    if (m_pending) {
        m_pending->watcher.waitForFinished();
        adopt();
    }
    const quint64 now = Db::ChangeStamp();
    // A stamp of 0 never matches, so it always leads to a fresh read.
    if (m_valid && now != 0 && now == m_stamp)
        return m_students;
    std::optional<QList<TStudent>> read = SearchStudents(QString(), 0, error);
    if (!read) {
        // Only the flag is cleared; the old list stays until a later read succeeds.
        m_valid = false;
        return std::nullopt;
    }
    m_students = std::move(*read);
    m_keys = searchKeysOf(m_students);
    // Unlike prefetch, the stamp is taken after the read.
    m_stamp = Db::ChangeStamp();
    m_valid = m_stamp != 0;
    return m_students;
}
