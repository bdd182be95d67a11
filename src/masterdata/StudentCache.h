#pragma once

#include "data/Records.h"

#include <QList>
#include <QStringList>
#include <QObject>

#include <memory>
#include <optional>

/// What the student picker searches for a student: the name and the pinyin
/// initials of the name ("张三" → "张三\x01ZS"), so that "zs" finds 张三 as
/// "张" does.
QString StudentSearchKey(const QString& name);

/// Every student, newest first, as the editor's student picker lists them.
///
/// The list of 100,000 students takes about as long to read as the picker
/// may take to open, so it is read once in the background when the editor
/// starts and kept for as long as the database stays unchanged; any change
/// (a saved receipt with a new student, an edit in the students window, a
/// write by another program) makes the next request read it anew.
class StudentListCache : public QObject
{
    Q_OBJECT
public:
    explicit StudentListCache(QObject* parent = nullptr);
    ~StudentListCache() override;

    /// Starts reading the list on a worker thread, unless the kept list is
    /// still current or a read is under way. The result is kept only if the
    /// database has not changed since the call. Cheap to call often.
    void prefetch();

    /// The current list: the kept one when the database is unchanged since
    /// it was read (waiting for a read under way), otherwise read now.
    /// Nothing when that read fails, with the reason in @p error.
    std::optional<QList<TStudent>> students(QString* error = nullptr);
    /// StudentSearchKey() of each student of the list students() returned
    /// last, in the same order; made with the list, off the interface thread
    /// when the list is read in the background.
    QStringList searchKeys() const { return m_keys; }

Q_SIGNALS:
    /// A background read has finished and its list is kept.
    void prefetched();

private:
    struct Pending;
    void adopt();

    std::unique_ptr<Pending> m_pending;
    QList<TStudent> m_students;
    QStringList m_keys;
    quint64 m_stamp = 0;
    bool m_valid = false;
};
