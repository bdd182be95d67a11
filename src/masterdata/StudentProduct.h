#pragma once

#include "data/Records.h"
#include "data/SqlHelpers.h"

#include <QList>
#include <QSqlDatabase>
#include <QStringList>

/// The shared operations on students and charge items. They work on the
/// program-wide records CurrentStudent and CurrentProduct.

/// True when a student with CurrentStudent's School, Grade and StudentName
/// (without letter case) exists. A failing query is reported and reads false.
bool StudentExists();
/// Inserts CurrentStudent (all ten text columns, nothing trimmed); true when
/// a row was inserted. Failures are reported.
bool InsertStudent();

/// The same two inside the caller's transaction on @p db (receipt saving);
/// errors are returned in @p error instead of reported.
bool StudentExists(QSqlDatabase db, const TStudent& student, bool* exists, QString* error);
bool InsertStudent(QSqlDatabase db, const TStudent& student, QString* error);

/// True when a charge item named CurrentProduct.Name exists (without letter case).
bool ProductNameExists();
/// Inserts CurrentProduct (Code, Name, ProUnit, Price, Remark as given).
bool InsertProduct();
/// The distinct units of the charge items, in the order the database gives them.
QStringList GetProductUnits();

/// The charge items whose Code or Name contains @p text (trimmed; letter case
/// ignored; "%" and "_" are plain characters), or whose name's pinyin
/// initials contain it (IsInitialsText), newest first (Id descending);
/// every item for an empty text. At most @p limit items when it is above 0.
/// Price comes with two decimals. A failing query is reported and gives none.
QList<TProduct> SearchProducts(const QString& text, int limit = 0);

/// The students for the editor's picker: those with @p text (trimmed, letter
/// case ignored) in any of the ten shown columns (StudentName, StudentPhone,
/// School, Grade, IDCard, Address, Major, Teacher, Classtime, Classroom),
/// newest first; every student for an empty text. At most @p limit students
/// when it is above 0. A failing query is reported and gives none.
QList<TStudent> SearchStudents(const QString& text, int limit = 0);

/// The statement behind SearchStudents (its rows have kStudentSearchColumns
/// texts, turned into a student by StudentFromSearchRow), for readers on
/// other connections.
QString StudentSearchSql(const QString& text, int limit, SqlParams* params);
inline constexpr int kStudentSearchColumns = 11;
/// The columns of those rows whose texts repeat from student to student
/// (School, Grade, Major, Teacher, Classtime, Classroom), for ReadTextRows.
inline constexpr quint64 kStudentRepeatingColumns =
    (1 << 3) | (1 << 4) | (1 << 7) | (1 << 8) | (1 << 9) | (1 << 10);
TStudent StudentFromSearchRow(const QString* values);
/// The number of students, so that a reader of the whole list can make room
/// for it at once (a list grown step by step costs more than the count).
qsizetype StudentCount(QSqlDatabase db);
qsizetype StudentCount();
